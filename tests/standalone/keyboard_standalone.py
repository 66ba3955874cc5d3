#!/usr/bin/env python3
"""The Standalone app from the keyboard alone, as a user without a mouse meets it (on a virtual
display, run under tests/editor/with-display.sh): the window is given the keyboard focus, then
only real key presses (xdotool, through the X server's test extension): three times Up on each
control and Tab to the next, through all twenty. Vesk is then closed as a window manager's close
button closes it (it saves its settings) and the state it saved must hold every parameter where
the keys took it.
   keyboard_standalone.py VESK_STANDALONE CLOSE_WINDOW WORK_DIR"""
import os
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

vesk, close_window, work = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
env = dict(os.environ, HOME=os.path.join(work, "home"))
settings_file = os.path.join(env["HOME"], ".config", "Vesk.settings")

# Where three presses of Up take each control from its default (the levers already up and the
# glue button stay as they are; MIX is at its top). Plain values as the state keeps them.
EXPECTED = {"model": 2, "compress": 3.3, "meter": 3, "cal": -16.5, "makeup": 1.2, "bypass": 0, "agc": 1,
            "channel": 0, "timing": 4, "ratio": 3, "density": 1, "xfmr": 1, "punch": 3, "drive": 3.3,
            "tone": 0.3, "schpf": 3, "mix": 100}


def juce_unbase64(text):
    """juce::MemoryBlock::fromBase64Encoding: the size, a dot, then six bits at a time from the
    lowest bit up, in JUCE's own alphabet."""
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    size, _, chars = text.partition(".")
    bits = 0
    for i, c in enumerate(chars):
        bits |= table.index(c) << (6 * i)
    return (bits & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def saved_parameters():
    root = ET.parse(settings_file).getroot()
    state = next(v.get("val") for v in root.findall("VALUE") if v.get("name") == "filterState")
    blob = juce_unbase64(state)
    assert blob[:4] == b"VC2!", "not JUCE's binary XML"
    length = int.from_bytes(blob[4:8], "little")
    xml = ET.fromstring(blob[8:8 + length].rstrip(b"\0"))
    return {p.get("id"): float(p.get("value")) for p in xml.iter("PARAM")}


def window():
    found = subprocess.run(["xdotool", "search", "--name", "^Vesk$"], capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def viewable(target):
    """Whether the window is mapped and on the screen (keys and the focus need it there)."""
    info = subprocess.run(["xwininfo", "-id", target], capture_output=True, text=True).stdout
    return "IsViewable" in info


def has_focus(target):
    focused = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()
    return focused == target


def wait_for(predicate, seconds):
    limit = time.monotonic() + seconds
    while time.monotonic() < limit:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


app = subprocess.Popen([vesk], env=env, stdout=open(os.path.join(work, "vesk.log"), "w"), stderr=subprocess.STDOUT)
try:
    if not wait_for(lambda: window() is not None, 30):
        sys.exit("FAIL: no Vesk window appeared")
    target = window()
    if not wait_for(lambda: viewable(target), 30):
        sys.exit("FAIL: Vesk's window never came on the screen")
    # The focus to the app's window, as a desktop gives it, and seen there before any key: a
    # key sent earlier goes nowhere. From here on, keys only; they wait in the app's queue in
    # the order they were pressed, whatever the machine's load.
    subprocess.run(["xdotool", "windowfocus", "--sync", target], check=True)
    if not wait_for(lambda: has_focus(target), 10):
        sys.exit("FAIL: Vesk's window never had the keyboard focus")
    for control in range(20):
        subprocess.run(["xdotool", "key", "--delay", "40", "Up", "Up", "Up"], check=True)
        time.sleep(0.15)
        if control < 19:
            subprocess.run(["xdotool", "key", "Tab"], check=True)
            time.sleep(0.1)
    if not has_focus(target):
        sys.exit("FAIL: the keyboard focus left Vesk's window while the keys were pressed")
finally:
    if window() is not None:
        subprocess.run([close_window, window()])
    else:
        app.send_signal(signal.SIGINT)
    try:
        app.wait(timeout=20)
    except subprocess.TimeoutExpired:
        app.kill()
        app.wait()

failures = 0
saved = saved_parameters()
for pid, want in EXPECTED.items():
    got = saved.get(pid)
    ok = got is not None and abs(got - want) < 1e-3
    failures += 0 if ok else 1
    print("%s %s: %s (want %s)" % ("ok  " if ok else "FAIL", pid, got, want))
for pid, default in (("attack", 10.0), ("recovery", 0.4)):
    ok = saved.get(pid, default) > default + 1e-3
    failures += 0 if ok else 1
    print("%s %s: %s (want above %s)" % ("ok  " if ok else "FAIL", pid, saved.get(pid), default))
print("the Standalone from the keyboard alone:", "every control reached and set" if not failures else "%d wrong" % failures)
sys.exit(1 if failures else 0)
