#!/usr/bin/env python3
"""The Standalone app in a JACK graph, on a virtual display (run under tests/editor/with-display.sh).

With a dummy JACK server of its own (jackd -d dummy, named so that it meets no other server):
 1. Vesk starts with JACK chosen in its settings (as the Audio/MIDI Settings dialog stores it)
    and COMPRESS at 0; its ports appear in the graph; a test client plays a 1 kHz tone at
    -12 dBFS into Vesk:in_1/in_2 and measures Vesk:out_1/out_2.
 2. Vesk is closed and started again from the settings it saved itself, now with COMPRESS at 10:
    it joins JACK again (the device choice survived the restart) and the output is quieter.
 3. Without a server, Vesk still starts (its window appears) from the same settings, as it
    does with fresh settings, and keeps the JACK choice for the next start.
 4. From a damaged settings file, Vesk starts and quits normally.

JACK 2 names a client's socket after the client and the user alone, not the server
(/dev/shm/jack_<client>_<uid>_0): two of these checks at once on one machine (two clones'
suites side by side) would take each other's "Vesk" and "JuceJackDummy" sockets, and a
client would fail to open. So the check holds a lock beside those sockets while it runs
(editor.lv2_window and qtractor.session take the same one): in /dev/shm, which a root made for
another Debian release shares with the machine when its /dev is the machine's.

usage: jack_standalone.py VESK_EXECUTABLE TONE_CLIENT WORK_DIR
"""
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

vesk, tone_client, work = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
server = f"vesk-test-{os.getpid()}"
env = dict(os.environ, JACK_DEFAULT_SERVER=server, HOME=os.path.join(work, "home"))
settings_file = os.path.join(env["HOME"], ".config", "Vesk.settings")
failures = []


def fail(message):
    print("FAIL:", message)
    failures.append(message)


def juce_base64(data: bytes) -> str:
    """juce::MemoryBlock::toBase64Encoding: the size, a dot, then six bits at a time from the
    lowest bit up, in JUCE's own alphabet."""
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = int.from_bytes(data, "little")
    chars = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(table[(bits >> (6 * i)) & 63] for i in range(chars))


def plugin_state(**values) -> str:
    """Vesk's saved state as the Standalone keeps it: JUCE's binary XML wrapping ("VC2!",
    the text's length, the text and a zero) in JUCE's base64. Parameters not named take
    their defaults."""
    params = "".join(f'<PARAM id="{k}" value="{v}"/>' for k, v in values.items())
    text = f'<?xml version="1.0" encoding="UTF-8"?> <CORVALEVESK version="1">{params}</CORVALEVESK>'.encode()
    blob = b"VC2!" + len(text).to_bytes(4, "little") + text + b"\0"
    return juce_base64(blob)


def write_settings(properties, device_setup=None):
    """The Standalone's settings file (juce::PropertiesFile's XML)."""
    root = ET.Element("PROPERTIES")
    if device_setup is not None:
        value = ET.SubElement(root, "VALUE", name="audioSetup")
        value.append(device_setup)
    for name, val in properties.items():
        ET.SubElement(root, "VALUE", name=name, val=val)
    os.makedirs(os.path.dirname(settings_file), exist_ok=True)
    ET.ElementTree(root).write(settings_file, encoding="UTF-8", xml_declaration=True)


def read_settings():
    root = ET.parse(settings_file).getroot()
    setup = root.find("VALUE[@name='audioSetup']/DEVICESETUP")
    properties = {v.get("name"): v.get("val") for v in root.findall("VALUE") if v.get("val") is not None}
    return setup, properties


def jack_ports():
    result = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True)
    return result.stdout.split() if result.returncode == 0 else []


def wait_for(predicate, seconds):
    limit = time.monotonic() + seconds
    while time.monotonic() < limit:
        if predicate():
            return True
        time.sleep(0.2)
    return False


def has_window():
    """Whether Vesk's window is on the display; None when the tree could not be read (xwininfo
    ends with BadWindow when a window closes while it walks the tree)."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True)
    return '"Vesk"' in tree.stdout if tree.returncode == 0 else None


class Standalone:
    """The app, started on the display; closed with SIGINT, which JUCE takes as a request to
    quit (it then saves its settings)."""

    def __init__(self, label):
        self.log_path = os.path.join(work, f"vesk-{label}.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([vesk], env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
                fail("Vesk did not quit on SIGINT")
        self.log.close()
        return self.process.returncode


def measure(label):
    """The tone through Vesk: the RMS level of each of its outputs, in dBFS."""
    result = subprocess.run([tone_client, "Vesk:in_1,Vesk:in_2", "Vesk:out_1,Vesk:out_2", "2"],
                            env=env, capture_output=True, text=True, timeout=60)
    print(f"  {label}: tone at -12.00 dBFS in, out: " + " ".join(result.stdout.split()))
    if result.returncode != 0:
        fail(f"{label}: the tone client failed: {result.stderr.strip()}")
        return None
    levels = [float(line.split()[1]) for line in result.stdout.splitlines()]
    return levels


def start_server():
    jackd = subprocess.Popen(["jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"],
                             env=env, stdout=open(os.path.join(work, "jackd.log"), "w"), stderr=subprocess.STDOUT)
    if subprocess.run(["jack_wait", "-w", "-t", "20", "-s", server], env=env, capture_output=True).returncode != 0:
        jackd.kill()
        sys.exit("FAIL: the dummy JACK server did not start (see jackd.log)")
    return jackd


def seed_x_atoms():
    # JUCE 7.0.5 looks these atoms up without creating them: a bare X server must know them.
    for atom in ["WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                 "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                 "_NET_WM_STATE_HIDDEN"]:
        subprocess.run(["xprop", "-root", "-f", "_ATOM_SEED", "32a", "-set", "_ATOM_SEED", atom], check=True)


def run_with_jack(label, expect_ports_seconds=30):
    app = Standalone(label)
    joined = wait_for(lambda: {"Vesk:in_1", "Vesk:in_2", "Vesk:out_1", "Vesk:out_2"} <= set(jack_ports()),
                      expect_ports_seconds)
    levels = None
    if joined:
        print(f"  {label}: Vesk joined the graph: " + " ".join(p for p in jack_ports() if p.startswith("Vesk:")))
        levels = measure(label)
    else:
        fail(f"{label}: Vesk's ports did not appear in the JACK graph")
    status = app.close()
    if status not in (0, None):
        fail(f"{label}: Vesk exited with status {status}")
    return levels


one_at_a_time = open(f"/dev/shm/vesk-jack-check-{os.getuid()}.lock", "w")
fcntl.flock(one_at_a_time, fcntl.LOCK_EX)
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
seed_x_atoms()
jackd = start_server()
try:
    # 1. JACK chosen as the settings dialog stores it (the server's "system" ports as the
    #    device), the input not muted, COMPRESS at 0.
    write_settings({"shouldMuteInput": "0", "filterState": plugin_state(compress=0, agc=0)},
                   ET.Element("DEVICESETUP", deviceType="JACK", audioOutputDeviceName="system",
                              audioInputDeviceName="system"))
    gentle = run_with_jack("COMPRESS 0")
    setup, properties = read_settings()
    saved = dict(setup.attrib) if setup is not None else {}
    print(f"  saved device set-up: {saved}")
    if saved.get("deviceType") != "JACK":
        fail("Vesk did not keep JACK in its settings")

    # 2. Started again from what it saved, with COMPRESS at 10.
    properties["filterState"] = plugin_state(compress=10, agc=0)
    write_settings(properties, setup)
    hard = run_with_jack("COMPRESS 10")

    if gentle and hard:
        for channel, (a, b) in enumerate(zip(gentle, hard), 1):
            print(f"  out_{channel}: {a:.2f} dBFS at COMPRESS 0, {b:.2f} dBFS at COMPRESS 10 ({b - a:+.2f} dB)")
            if not -30 < a < 0:
                fail(f"out_{channel}: the tone does not come through Vesk ({a:.2f} dBFS)")
            if b > a - 3:
                fail(f"out_{channel}: COMPRESS 10 does not lower the level by 3 dB or more")
finally:
    jackd.terminate()
    jackd.wait(timeout=20)

# 3. No server: Vesk starts all the same (it falls back to ALSA), with the JACK settings and
#    with none, and keeps the JACK choice for the next start.
for label, keep_settings in (("no server, JACK remembered", True), ("no server, fresh settings", False)):
    if not keep_settings:
        os.remove(settings_file)
    app = Standalone(label)
    if wait_for(lambda: has_window() or app.process.poll() is not None, 30) and wait_for(has_window, 5):
        print(f"  {label}: the window opened")
    else:
        fail(f"{label}: Vesk's window did not open")
    time.sleep(1)
    if app.process.poll() is not None:
        fail(f"{label}: Vesk stopped by itself")
    status = app.close()
    if status not in (0, None):
        fail(f"{label}: Vesk exited with status {status}")
    setup, _ = read_settings()
    print(f"  {label}: saved device set-up: {dict(setup.attrib) if setup is not None else None}")
    if keep_settings and (setup is None or setup.get("deviceType") != "JACK"):
        fail(f"{label}: the JACK choice was lost")
    if not keep_settings and setup is not None and setup.get("deviceType") == "JACK":
        fail(f"{label}: Vesk chose JACK with no server running")
    wait_for(lambda: has_window() is False, 5)

# 4. Damaged settings (an entity that names itself, a processing instruction inside text, a
#    character reference cut off at the end): Vesk starts, shows its window and quits normally.
with open(settings_file, "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE PROPERTIES [<!ENTITY a "&xa;">]>\n'
            '<PROPERTIES>&a;<?x y?>z<VALUE name="x" val="1"/>&#x')
app = Standalone("damaged settings")
if not (wait_for(lambda: has_window() or app.process.poll() is not None, 30) and wait_for(has_window, 5)):
    fail("damaged settings: Vesk's window did not open")
status = app.close()
if status not in (0, None):
    fail(f"damaged settings: Vesk exited with status {status}")
else:
    print("  damaged settings: the window opened and Vesk quit normally")

if failures:
    for name in os.listdir(work):
        if name.endswith(".log"):
            print(f"--- {name}\n" + open(os.path.join(work, name)).read())
    sys.exit(1)
print("PASS: the Standalone processes audio through JACK, keeps its device set-up, and starts without a "
      "server and from damaged settings")
