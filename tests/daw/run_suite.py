#!/usr/bin/env python3
"""Vesk in a real DAW: Ardour 7 or 8 (headless Lua session, dummy backend) loads Vesk from an
installed tree (the unpacked .deb) as VST3 or LV2 and checks what a user would hear and keep:

  latency     Ardour reports 47 samples for the plug-in, inserted, bypassed and reopened
  render      audio played from disk through Vesk with host-set parameters at the host's block
              size, exported by Ardour (with its latency compensation), equals vesk-render's
              output within 1e-6, lined up sample for sample
  bypass      the host's bypass gives the input exactly, once Ardour has taken the 47 samples off
  session     a session saved with every parameter away from its default and AUTO GAIN's learned
              correction reopens with every parameter, the same correction in the plug-in's
              state, and the same sound as before saving
  presets     (LV2) Ardour lists every factory preset from the preset bundle the package
              installed, and loading one by its name sets every parameter to the preset's value
  slots       every factory preset, loaded by its name through Ardour's preset API (its
              preset menu's path) from the installed preset folder, returns within seconds (the
              last one while the transport plays) and sounds as vesk-render --preset, within
              1e-6; after each load and after reopening the saved session Ardour's controls,
              found by the parameters' names, read the values the plug-in holds; an automation
              lane on COMPRESS (Play) changes the sound at the automated time, from vesk-render's
              with COMPRESS 0 to the level of COMPRESS 10 (SLOT_FORMATS: the formats checked)

Ardour 7.3 sometimes aborts while tearing a headless session down, after the work is done and
with or without Vesk. Each check is therefore judged from what the Lua script printed and the
files it wrote, never from Ardour's exit status, and nothing is ever retried.

usage: run_suite.py --root ROOT --format VST3|LV2 --work DIR [--values VALUES_TSV] [--host-values PROGRAM]
       (ROOT holds usr/bin/vesk-render, usr/lib/vst3/Vesk.vst3 and usr/lib/lv2/Vesk.lv2;
       VALUES_TSV is the build's presets/values.tsv: preset, parameter id, plain value;
       PROGRAM is the build's vesk-host-values, tests/daw/HostValues.cpp)
"""
import argparse
import math
import array
import base64
import os
import re
import shutil
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LATENCY = 47
TOLERANCE = 1e-6
# After two seconds of music the reopened session's envelopes have nearly, not exactly, forgotten
# where they started: how long Ardour ran the plug-in on silence before each export varies from
# run to run, and the last of that difference fades with the envelopes. -80 dBFS is far below
# anything audible and far below a lost setting (the learned correction alone is over 20 dB).
SETTLED_TOLERANCE = 1e-4


def installed_ardour():
    """The major version of the Ardour Debian installed: 7 on Debian 12, 8 on Debian 13 (the
    newest when both are there). Its programs, libraries, data and settings carry the number."""
    import glob
    found = sorted(int(p[len("/usr/lib/ardour"):]) for p in glob.glob("/usr/lib/ardour[0-9]*")
                   if p[len("/usr/lib/ardour"):].isdigit())
    return found[-1] if found else 7


ARDOUR_MAJOR = installed_ardour()
ARDOUR_LUA = "ardour%d-lua" % ARDOUR_MAJOR
ARDOUR_LIB = "/usr/lib/ardour%d" % ARDOUR_MAJOR
ARDOUR_DATA = "/usr/share/ardour%d" % ARDOUR_MAJOR
ARDOUR_CONFIG = "ardour%d" % ARDOUR_MAJOR            # under $XDG_CONFIG_HOME
VST3_SCANNER = ARDOUR_LIB + "/ardour-vst3-scanner"
# A preset load that takes longer than this is a hang (Ardour 7.3 used to wait forever for
# its own lock when a VST3 controller called it back from inside the load).
LOAD_SECONDS = 5
AWAIT_SECONDS = 30
RUN_SECONDS = 150
# The slots session: a shorter take, silence between the slots (longer than any tail of the
# plug-in's filters), and the automation step into its slot.
SLOT_SECONDS = 4.0
SLOT_GAP = 1.0
AUTOMATION_STEP = 2.0
# The checks of Ardour's controls by parameter name, of every preset loaded through Ardour's
# preset API and of the automation lane run for these formats.
SLOT_FORMATS = {"VST3", "LV2"}

# Parameters whose values are choice indices or switches: a preset sets them exactly.
DISCRETE = {"model", "timing", "ratio", "density", "xfmr", "schpf", "channel", "meter", "agc", "bypass"}
IDS = ["model", "compress", "makeup", "timing", "attack", "recovery", "ratio", "density", "xfmr",
       "punch", "drive", "tone", "schpf", "mix", "channel", "meter", "cal", "agc", "bypass"]

# Set A of vesk-in-ardour.lua, as typed on vesk-render's command line.
SET_A_TEXT = ["model=II", "compress=7", "makeup=1.5", "timing=VAR", "attack=3.75", "recovery=0.27",
              "ratio=4:1", "density=on", "xfmr=off", "punch=40", "drive=6", "tone=-2", "schpf=90 Hz",
              "mix=80", "channel=DUAL MONO", "meter=3", "cal=-15", "agc=off", "bypass=off"]
SET_A = {"VST3": [1, 0.7, 0.375, 6, 0.5, 0.5, 2, 1, 0, 0.4, 0.6, 0.3, 3, 0.8, 1, 3, 0.5, 0, 0],
         "LV2": [1, 7, 1.5, 6, 3.75, 0.27, 2, 1, 0, 40, 6, -2, 3, 80, 1, 3, -15, 0, 0]}
# Set B: every parameter but IN/OUT away from its default, AUTO GAIN on (III, 8,5, −3 dB,
# TIMING 3, attack and recovery moved, LIMIT, DENSITY, XFMR, PUNCH 25 %, CLEAN, TONE +3,5,
# 220 Hz, MIX 60 %, DUAL MONO, METER IN, CAL −12).
SET_B = {"VST3": [2, 0.85, 0.25, 2, 0.75, 0.8, 4, 1, 1, 0.25, 0, 0.85, 6, 0.6, 1, 1, 2 / 3, 1, 0],
         "LV2": [2, 8.5, -3, 2, 12, 1.5, 4, 1, 1, 25, 0, 3.5, 6, 60, 1, 1, -12, 1, 0]}


# ---------------------------------------------------------------- WAV files (float or PCM)

def ardour_format_root():
    import glob
    import xml.etree.ElementTree as ET
    shipped = sorted(glob.glob(ARDOUR_DATA + "/export/*.format"))
    if not shipped:
        raise SystemExit("FAIL: Ardour's export formats are not installed (%s/export)" % ARDOUR_DATA)
    return ET.parse(shipped[0]).getroot().tag

def read_wav(path):
    """(sample rate, channels, interleaved samples as floats)."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + " is not a WAV file")
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if chunk == b"data" and (size == 0 or pos + 8 + size > len(data)):
            # The writer died before it could close the file and write the sizes (Ardour's
            # abort): the samples it wrote run to the end of the file. Callers check the length.
            size = len(data) - pos - 8
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == 0xFFFE:                       # WAVE_FORMAT_EXTENSIBLE: the sub-format
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif chunk == b"data":
            tag, channels, rate, _, _, bits = fmt
            if tag == 3 and bits == 32:
                samples = array.array("f")
                samples.frombytes(body[:len(body) // 4 * 4])
            elif tag == 1 and bits == 16:
                ints = array.array("h")
                ints.frombytes(body[:len(body) // 2 * 2])
                samples = array.array("d", (v / 32768.0 for v in ints))
            else:
                raise ValueError("%s: unsupported sample format %d/%d bits" % (path, tag, bits))
            if sys.byteorder != "little":
                samples.byteswap()
            return rate, channels, samples
        pos += 8 + size + (size & 1)
    raise ValueError(path + " has no audio data")


def write_float_wav(path, rate, channels, samples):
    body = array.array("f", samples)
    if sys.byteorder != "little":
        body.byteswap()
    raw = body.tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(raw)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, channels, rate, rate * channels * 4, channels * 4, 32))
        f.write(b"data" + struct.pack("<I", len(raw)) + raw)


def compare(a, b, lag_window=0):
    """Largest absolute difference of two interleaved stereo signals at lag 0, and the lag in
    -lag_window..lag_window (in frames, b shifted against a) that fits best."""
    frames = min(len(a), len(b)) // 2
    at_zero = max((abs(a[i] - b[i]) for i in range(2 * frames)), default=float("inf"))
    best_lag, best = 0, at_zero
    for lag in range(-lag_window, lag_window + 1):
        if lag == 0:
            continue
        lo, hi = max(0, -lag), min(frames, frames - lag)
        step = max(1, (hi - lo) // 4000)            # a coarse look is enough to name the lag
        worst = max((abs(a[2 * i + c] - b[2 * (i + lag) + c]) for i in range(lo, hi, step) for c in (0, 1)),
                    default=float("inf"))
        if worst < best:
            best_lag, best = lag, worst
    return at_zero, best_lag


def lateness(a, b, frames, most=64):
    """How many frames the stereo signal a lags behind b (negative: ahead), exactly, from their
    first frames."""
    def misfit(lag):
        lo = max(0, -lag)
        return max(abs(a[2 * (i + lag) + c] - b[2 * i + c]) for i in range(lo, frames) for c in (0, 1))
    return min(range(-most, most + 1), key=misfit)


def rms(samples):
    return (sum(v * v for v in samples) / max(1, len(samples))) ** 0.5


# ---------------------------------------------------------------- the plug-in's saved state
ROOT_RE = re.compile(rb"<CORVALEVESK\b.*?</CORVALEVESK>", re.S)
B64_RE = re.compile(rb"[A-Za-z0-9+/]{60,}={0,2}")


JUCE_B64_RE = re.compile(rb'"(\d+)\.([A-Za-z0-9.+]+)"')
JUCE_ALPHABET = b".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(size, text):
    """JUCE's own base64 (MemoryBlock::toBase64Encoding), in which its LV2 client saves state:
    six bits per character, least significant first."""
    out = bytearray(size)
    bit = 0
    for ch in text:
        digit = JUCE_ALPHABET.index(ch)
        for b in range(6):
            if (digit >> b) & 1 and (bit + b) // 8 < size:
                out[(bit + b) // 8] |= 1 << ((bit + b) % 8)
        bit += 6
    return bytes(out)


def states_in(blob):
    """Every Vesk state document in a text, directly or inside base64 data (how hosts keep chunks)."""
    found = ROOT_RE.findall(blob)
    for size, text in JUCE_B64_RE.findall(blob):
        found += ROOT_RE.findall(juce_base64(int(size), text))
    for run in B64_RE.findall(blob):
        try:
            decoded = base64.b64decode(run + b"=" * (-len(run) % 4))
        except ValueError:
            continue
        found += ROOT_RE.findall(decoded)
    return found


LV2_AGC_RE = re.compile(rb'vesk#agcDb>\s+"?([-+0-9.eE]+)')


def saved_states(session_dir, snapshot_file):
    """(agcDb, {parameter id: value}) of each Vesk state that the snapshot holds. A VST3 chunk sits
    inside the snapshot file. The LV2's parameters are its control ports, which Ardour saves
    itself; the plug-in's own LV2 state (in the folder the snapshot names) holds the correction."""
    text = open(snapshot_file, "rb").read()
    docs = states_in(text)
    if not docs:
        states = []
        for proc_id, state_dir in re.findall(rb'<Processor id="(\d+)"[^>]*?type="lv2".*?state-dir="([^"]+)"', text, re.S):
            folder = os.path.join(session_dir, "plugins", proc_id.decode(), state_dir.decode())
            for root, _, files in os.walk(folder):
                for name in files:
                    found = LV2_AGC_RE.search(open(os.path.join(root, name), "rb").read())
                    if found:
                        states.append((float(found.group(1)), None))
        return states
    states = []
    for doc in docs:
        agc = re.search(rb'agcDb="([^"]+)"', doc)
        params = {k.decode(): float(v) for k, v in re.findall(rb'<PARAM id="([^"]+)" value="([^"]+)"', doc)}
        states.append((float(agc.group(1)) if agc else None, params))
    return states


# ---------------------------------------------------------------- running Ardour
def ardour_home(home, root, fmt):
    """The environment of an Ardour whose home is HOME. Ardour looks in ~/.vst3 and along
    LV2_PATH; both lead into the installed tree ROOT only. For the VST3, the bundle is linked
    into ~/.vst3 and scanned into Ardour's cache there (without a display: the scanner loads the
    plug-in). Returns the environment and the scanner's exit status (None for the LV2)."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
               LV2_PATH=os.path.join(root, "usr/lib/lv2"))
    if fmt != "VST3":
        return env, None
    bundle = os.path.join(home, ".vst3/Vesk.vst3")
    os.makedirs(os.path.dirname(bundle), exist_ok=True)
    os.symlink(os.path.join(root, "usr/lib/vst3/Vesk.vst3"), bundle)
    scanner_env = {k: v for k, v in env.items() if k != "DISPLAY"}
    scan = subprocess.run([VST3_SCANNER, "-f", bundle], env=dict(scanner_env, LD_LIBRARY_PATH=ARDOUR_LIB),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    return env, scan.returncode


def run_ardour(phase, fmt, env, work, session, out, log, must_finish=True, **extra):
    """Runs one phase of vesk-in-ardour.lua and returns the facts it printed. A call the
    script announced with "await" that has not returned AWAIT_SECONDS later, or a run longer
    than RUN_SECONDS, stops Ardour; the facts printed until then are returned (and with
    must_finish, a run that did not reach "ready" ends the suite)."""
    env = dict(env, VESK_FORMAT=fmt, VESK_PHASE=phase, VESK_SESSION=session, VESK_OUT=out, **extra)
    started = time.monotonic()
    proc = subprocess.Popen([ARDOUR_LUA, os.path.join(HERE, "vesk-in-ardour.lua")], env=env, cwd=work,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    lines = []          # (when it came, the line)

    def read():
        for raw in proc.stdout:
            lines.append((time.monotonic(), raw.decode("utf-8", "replace").rstrip("\n")))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    stopped = None
    while proc.poll() is None:
        time.sleep(0.1)
        waiting = None
        for when, line in list(lines):
            if line.startswith("VESK await "):
                waiting = (when, line[len("VESK await "):])
            elif line.startswith("VESK done "):
                waiting = None
        if waiting and time.monotonic() - waiting[0] > AWAIT_SECONDS:
            stopped = "%s did not return within %d s" % (waiting[1], AWAIT_SECONDS)
        elif time.monotonic() - started > RUN_SECONDS:
            stopped = "the run took longer than %d s" % RUN_SECONDS
        if stopped:
            proc.kill()
            break
    proc.wait()
    reader.join(timeout=10)
    text = "\n".join(line for _, line in lines)
    with open(os.path.join(work, "ardour-%s.log" % phase), "w") as f:
        f.write(text)
    facts = [line.split(" ")[1:] for _, line in lines if line.startswith("VESK ")]
    ended = ("stopped: " + stopped) if stopped else \
        "exit %d" % proc.returncode if proc.returncode >= 0 else "signal %d" % -proc.returncode
    log("%s %s: %.1f s, %s%s" % (ARDOUR_LUA, phase, time.monotonic() - started, ended,
        "" if proc.returncode == 0 else " (judged by what it wrote before teardown)"))
    if must_finish and not any(f[:2] == ["ready", phase] for f in facts):
        tail = "\n".join(text.splitlines()[-25:])
        raise SystemExit("FAIL: Ardour did not finish the %s phase; the end of its output:\n%s" % (phase, tail))
    return facts


def facts_of(facts, *head):
    return [f[len(head):] for f in facts if f[:len(head)] == list(head)]


def read_values(path):
    """{preset name: {parameter id: plain value}} in the file's order, from values.tsv."""
    presets = {}
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines()[1:]:
            name, pid, value = line.split("\t")
            presets.setdefault(name, {})[pid] = float(value)
    return presets


def check_presets(values_path, lv2, env, work, out, log, check):
    """The factory presets in Ardour, from the bundle in the installed tree (LV2_PATH holds
    nothing else): every preset listed for Vesk, and two of them loaded by name."""
    wanted = read_values(values_path)
    manifest = open(os.path.join(lv2, "Vesk-presets.lv2", "manifest.ttl"), encoding="utf-8").read()
    installed = re.findall(r'rdfs:label "((?:[^"\\]|\\.)*)"', manifest)
    check(sorted(installed) == sorted(wanted) and len(wanted) > 0,
          "presets: the installed bundle's manifest names the %d presets the build made" % len(wanted))
    # The two presets that differ in the most parameters (the first pair on a tie): loading the
    # second over the first must move every one of those.
    names = list(wanted)
    pair = max(((a, b) for i, a in enumerate(names) for b in names[i + 1:]),
               key=lambda ab: sum(wanted[ab[0]][k] != wanted[ab[1]][k] for k in IDS))
    session = os.path.join(work, "presets-session")
    shutil.rmtree(session, ignore_errors=True)
    facts = run_ardour("presets", "LV2", env, work, session, out, log, VESK_PRESETS="|".join(pair))
    listed = {" ".join(f[1:]) for f in facts_of(facts, "preset", "factory")}
    missing = [n for n in names if n not in listed]
    check(not missing, "presets: Ardour lists all %d factory presets for Vesk (missing: %s; it lists %d factory, %d user)"
          % (len(names), missing, len(listed), len(facts_of(facts, "preset", "user"))))
    loaded = facts_of(facts, "loaded")
    for i, name in enumerate(pair):
        ok = i < len(loaded) and loaded[i][0] == "true" and " ".join(loaded[i][1:]) == name
        params = {f[0]: float(f[1]) for f in facts_of(facts, "param", "preset%d" % (i + 1))}
        off = {k: (params.get(k), w) for k, w in wanted[name].items()
               if params.get(k) is None
               or (params[k] != w if k in DISCRETE else abs(params[k] - w) > 1e-4 * max(1.0, abs(w)))}
        check(ok and len(params) == len(IDS) and not off,
              "presets: \"%s\" loaded by name in Ardour sets all %d of Ardour's controls to the preset's values "
              "(loaded: %s; off: %s)" % (name, len(wanted[name]), loaded[i] if i < len(loaded) else None, off))


def read_take(facts, path):
    """The take a run recorded, as it lies on disk under its region (stereo, interleaved),
    also written to path for vesk-render: (rate, samples, path)."""
    region = facts_of(facts, "region")[0]
    frames = int(region[1]) - int(region[0])
    offset = int(region[2])
    sources = sorted(facts_of(facts, "source"), key=lambda f: int(f[0]))
    channels = []
    for source in sources:
        rate, _, samples = read_wav(" ".join(source[1:]))
        channels.append(samples[offset:offset + frames])
    left, right = channels[0], channels[-1]
    dry = array.array("f", [0.0]) * (2 * frames)
    dry[0::2], dry[1::2] = left, right
    write_float_wav(path, rate, 2, dry)
    return rate, dry, path


def vesk_render(render, source, target, block, arguments):
    """vesk-render's output for the source with these arguments (None when it fails)."""
    done = subprocess.run([render, source, target, "--block", str(block), "--quiet"] + arguments,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        return None
    return read_wav(target)[2]


def host_values(program, files):
    """{file name without .vstpreset: {parameter id: (normalised, plain)}}: the values Vesk
    hands a host after each preset file (tests/daw/HostValues.cpp)."""
    done = subprocess.run([program] + files, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    values = {}
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        fields = line.split("\t")
        if len(fields) == 4:
            values.setdefault(fields[0], {})[fields[1]] = (float(fields[2]), float(fields[3]))
    return values


def first_difference(a, b, tolerance):
    """The first frame at which two interleaved stereo signals differ by more than tolerance."""
    for i in range(min(len(a), len(b))):
        if abs(a[i] - b[i]) > tolerance:
            return i // 2
    return None


# Which of the plug-in's values Ardour's controls hold: for a VST3, a continuous parameter's
# normalised value (0..1) and a stepped one's plain value (its step index, which is also its
# plain value in Vesk); for a format with control ports (LV2), every plain value.
NORMALISED, PLAIN = 0, 1
STEPPED = ("model", "timing", "ratio", "density", "xfmr", "schpf", "channel", "meter", "agc", "bypass")


def as_saved_by_normalised_plain_values(path):
    """Rewrites an Ardour session as a Vesk whose stepped VST3 plain values were their
    normalised ones made it: each stepped parameter's value in Ardour's port list and in its
    control divided by the parameter's step count."""
    steps = {0: 2, 3: 6, 6: 4, 7: 1, 8: 1, 12: 6, 14: 1, 15: 3, 17: 1, 18: 1}   # index: step count
    text = open(path, encoding="utf-8").read()
    start, end = text.index("<vst3 "), text.index("</vst3>")
    ports = iter(range(19))

    def port(m):
        i = next(ports)
        return m.group(0) if i not in steps else '%s value="%r"/>' % (m.group(1), float(m.group(2)) / steps[i])

    def control(m):
        i = int(m.group(3))
        return m.group(0) if i not in steps else '%s value="%r" parameter="%d"' % (m.group(1), float(m.group(2)) / steps[i], i)

    vst3 = re.sub(r'(<Port id="\d+") value="([^"]+)"/>', port, text[start:end])
    text = re.sub(r'(<Controllable name="[^"]+" id="\d+" flags="[^"]*") value="([^"]+)" parameter="(\d+)"', control,
                  text[:start] + vst3 + text[end:])
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def control_units(fmt, pid):
    return NORMALISED if fmt == "VST3" and pid not in STEPPED else PLAIN


def controls_off(fmt, facts, tag, slot, values):
    """The parameters whose Ardour control does not read the plug-in's value: {id: (Ardour's,
    the plug-in's)}. values: {id: (normalised, plain)} as the plug-in holds them."""
    read = {f[0]: f[1:] for f in facts_of(facts, "control", tag, str(slot))}
    off = {}
    for pid in IDS:
        got, want = read.get(pid), values.get(pid, (None, None))[control_units(fmt, pid)]
        if not got or got[0] == "missing" or want is None:
            off[pid] = (got[1] if got and len(got) > 1 else "no control", want)
        elif abs(float(got[1]) - want) > 1e-6 * max(1.0, abs(want)):
            off[pid] = (float(got[1]), want)
    return off


def check_slots(fmt, values_path, render, host_program, preset_folder, env, work, out, block, log, check):
    """Every factory preset loaded through Ardour's preset API from the installed preset
    folder, one per track in a session of one slot of the take per track (vesk-in-ardour.lua's
    "slots" phase); the last one loaded while the transport plays; and a track whose COMPRESS
    follows an automation lane. One export holds every slot's sound."""
    wanted = read_values(values_path)
    names = list(wanted)
    session = os.path.join(work, "slots-session")
    shutil.rmtree(session, ignore_errors=True)
    facts = run_ardour("slots", fmt, env, work, session, out, log, must_finish=False,
                       VESK_PRESETS="|".join(names), VESK_SECONDS=str(SLOT_SECONDS), VESK_GAP=str(SLOT_GAP),
                       VESK_STEP=str(AUTOMATION_STEP))

    # --- every preset loads, and returns within seconds
    done = {" ".join(f[3:]): f for f in facts_of(facts, "done", "preset")}
    hung = [" ".join(f) for f in facts_of(facts, "await", "preset") if " ".join(f) not in done]
    for i, name in enumerate(names):
        loaded = done.get(name)
        rolling = i == len(names) - 1
        ok = loaded is not None and loaded[0] == "true" and float(loaded[1]) <= LOAD_SECONDS \
            and loaded[2] == ("true" if rolling else "false")
        check(ok, "preset \"%s\" loaded through Ardour's preset API%s returns within %d s (%s)"
              % (name, " while the transport plays" if rolling else "", LOAD_SECONDS,
                 "it did not return: Ardour was stopped" if name in hung else
                 "not reached" if loaded is None else
                 "loaded: %s, %s s, transport rolling: %s" % tuple(loaded[:3])))
    if not any(f[:2] == ["ready", "slots"] for f in facts):
        check(False, "slots: Ardour did not get through loading the presets; nothing more to judge")
        return

    # --- the sound of each slot against vesk-render
    rate, take, take_path = read_take(facts, os.path.join(work, "slot-input.wav"))
    frames = len(take) // 2
    slots = {int(f[0]): (int(f[1]), int(f[2]), " ".join(f[3:])) for f in facts_of(facts, "slot")}
    origin = slots[0][0]
    _, _, exported = read_wav(os.path.join(out, "slots.wav"))

    def slot_sound(k):
        begin = 2 * (slots[k][0] - origin)
        return exported[begin:begin + 2 * frames]

    for k, name in enumerate(names):
        reference = vesk_render(render, take_path, os.path.join(work, "preset-%d.wav" % k), block, ["--preset", name])
        sound = slot_sound(k)
        diff = max((abs(a - b) for a, b in zip(sound, reference)), default=float("inf")) if reference else float("inf")
        lag = compare(sound, reference, lag_window=64)[1] if reference and diff > TOLERANCE else 0
        check(reference is not None and len(sound) == len(reference) and diff <= TOLERANCE,
              "preset \"%s\" in Ardour sounds as vesk-render --preset: largest difference %.3g%s"
              % (name, diff, " (best lag %d)" % lag if lag else ""))

    # --- Ardour's controls read the plug-in's values, after the load and after reopening
    held = host_values(host_program, [os.path.join(preset_folder, name + ".vstpreset") for name in names])
    reopened = run_ardour("slots-reopen", fmt, env, work, session, out, log, must_finish=False)
    for tag, run, when in (("loaded", facts, "after loading"), ("reopened", reopened, "after reopening the session")):
        for k, name in enumerate(names):
            off = controls_off(fmt, run, tag, k, held.get(name, {}))
            check(not off, "Ardour's controls (parameters by name) read the plug-in's values %s \"%s\" "
                  "(off, Ardour's vs the plug-in's: %s)" % (when, name, off))

    # --- the automation lane: COMPRESS from its lowest to its highest at the step
    automation = facts_of(facts, "automation")[0]
    k = len(names)
    step = int(automation[0]) - slots[k][0]
    sound = slot_sound(k)
    low = vesk_render(render, take_path, os.path.join(work, "compress-low.wav"), block, ["--set", "compress=0"])
    high = vesk_render(render, take_path, os.path.join(work, "compress-high.wav"), block, ["--set", "compress=10"])
    ramp, window = rate // 100, 2 * block + LATENCY
    # Ardour's alignment of the slot first, on the part before the step: a slot Ardour left
    # uncompensated is reported as such, not as automation that played at the wrong time.
    late = lateness(sound, low, frames=min(rate // 10, step - ramp - window))
    check(late == 0, "automation slot: Ardour compensates its latency, the slot lines up with vesk-render "
          "(%d samples late)" % late)
    if late > 0:
        sound = sound[2 * late:]
    changed = first_difference(sound, low, TOLERANCE)
    check(changed is not None and step - ramp - window <= changed <= step + window,
          "automation: COMPRESS (control %s, %s to %s) played from its lane: the export equals vesk-render "
          "with COMPRESS 0 until the step and departs from it at sample %s of the slot; the step (a ramp of %d) "
          "ends at %d" % (automation[3], automation[1], automation[2], changed, ramp, step))
    after = 2 * (step + rate)                   # from a second after the step: the envelopes have followed
    db = lambda x: 20 * math.log10(max(1e-12, rms(x[after:])))
    check(abs(db(sound) - db(high)) < 0.5 and abs(db(high) - db(low)) > 1.0,
          "automation: a second after the step the slot is at COMPRESS 10's level: %.2f dB RMS, vesk-render "
          "%.2f dB at 10 and %.2f dB at 0" % (db(sound), db(high), db(low)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--format", required=True, choices=["VST3", "LV2"])
    ap.add_argument("--work", required=True)
    ap.add_argument("--block", type=int, default=256)
    ap.add_argument("--seconds", type=float, default=8.0)
    ap.add_argument("--values", help="the build's presets/values.tsv (check the factory presets)")
    ap.add_argument("--host-values", help="vesk-host-values (tests/daw/HostValues.cpp)")
    args = ap.parse_args()
    fmt, root = args.format, os.path.abspath(args.root)
    started = time.monotonic()

    def log(text):
        print(text, flush=True)

    render = os.path.join(root, "usr/bin/vesk-render")
    vst3 = os.path.join(root, "usr/lib/vst3/Vesk.vst3")
    lv2 = os.path.join(root, "usr/lib/lv2")
    for needed in (render, vst3, os.path.join(lv2, "Vesk.lv2")):
        if not os.path.exists(needed):
            raise SystemExit("FAIL: the installed tree lacks " + needed)

    work = os.path.abspath(os.path.join(args.work, fmt.lower()))
    shutil.rmtree(work, ignore_errors=True)
    home = os.path.join(work, "home")
    out = os.path.join(work, "export")
    session = os.path.join(work, "session")
    os.makedirs(os.path.join(home, ".config", ARDOUR_CONFIG, "export"))
    os.makedirs(out)
    # An export format's root element is named after the Ardour class that reads it: take the
    # name from one of the formats Ardour ships, so that the file here follows the installed Ardour.
    format_root = ardour_format_root()
    for name in ("float-wav.format", "float-wav.preset"):
        with open(os.path.join(HERE, name), encoding="utf-8") as source:
            text = source.read().replace("@FORMAT_ROOT@", format_root)
        with open(os.path.join(home, ".config", ARDOUR_CONFIG, "export", name), "w", encoding="utf-8") as target:
            target.write(text)

    env, scanned = ardour_home(home, root, fmt)
    env.update(VESK_BLOCK=str(args.block), VESK_SECONDS=str(args.seconds))
    env.pop("DISPLAY", None)
    if fmt == "VST3":
        log("VST3 scan: exit %d" % scanned)
        # Ardour looks for a VST3 plug-in's presets in ~/.vst3/presets/<vendor>/<name> and
        # /usr/share/vst3/presets/<vendor>/<name>: the first leads to the installed folder.
        os.makedirs(os.path.join(home, ".vst3/presets/Corvale"))
        os.symlink(os.path.join(root, "usr/share/vst3/presets/Corvale/Vesk"), os.path.join(home, ".vst3/presets/Corvale/Vesk"))

    failures = []

    def check(ok, text):
        log(("PASS  " if ok else "FAIL  ") + text)
        if not ok:
            failures.append(text)

    # One export per Ardour run, chained through the saved session (vesk-in-ardour.lua says why).
    created = run_ardour("create", fmt, env, work, session, out, log)
    bypassed = run_ardour("bypass", fmt, env, work, session, out, log)
    learned_run = run_ardour("learn", fmt, env, work, session, out, log)
    reopened = run_ardour("reopen", fmt, env, work, session, out, log)

    # --- latency
    for tag, facts in (("inserted", created), ("bypassed", bypassed), ("reopened", reopened)):
        insert = facts_of(facts, "latency", tag, "insert")
        route = facts_of(facts, "latency", tag, "route")
        value = insert[0][0] if insert else None
        check(value == str(LATENCY) and route and route[0][0] == str(LATENCY),
              "latency %s: Ardour reports %s samples for Vesk, %s for its track (want %d)"
              % (tag, value, route[0][0] if route else None, LATENCY))

    # --- the input as it lies on disk, and vesk-render's output for it
    rate, dry, dry_path = read_take(created, os.path.join(work, "input.wav"))
    frames = len(dry) // 2
    log("input: %d frames at %d Hz from disk, RMS %.1f dBFS" % (frames, rate, 20 * math.log10(max(1e-12, rms(dry)))))

    reference = os.path.join(work, "vesk-render.wav")
    block = int(facts_of(created, "block")[0][0])
    command = [render, dry_path, reference, "--block", str(block), "--quiet"]
    for setting in SET_A_TEXT:
        command += ["--set", setting]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    log("vesk-render --block %d: exit %d\n  %s" % (block, done.returncode, done.stdout.decode().strip().replace("\n", "\n  ")))
    check(done.returncode == 0, "vesk-render renders the input")

    # --- host-set parameters reached the plug-in
    read_a = [float(f[1]) for f in facts_of(created, "param", "A")]
    check(len(read_a) == 19 and all(abs(r - w) <= 1e-6 * max(1.0, abs(w)) for r, w in zip(read_a, SET_A[fmt])),
          "host-set parameters read back as set: %s" % read_a)

    # --- rendered in Ardour == vesk-render
    _, _, ardour = read_wav(os.path.join(out, "set.wav"))
    _, _, rendered = read_wav(reference)
    diff, lag = compare(ardour, rendered, lag_window=64)
    check(len(ardour) == len(rendered) and diff <= TOLERANCE,
          "render: Ardour's export through Vesk equals vesk-render's output: largest difference %.3g at lag 0 "
          "(%d vs %d samples; best lag %d), output RMS %.1f dB vs input %.1f dB"
          % (diff, len(ardour), len(rendered), lag, 20 * math.log10(max(1e-12, rms(ardour))),
             20 * math.log10(max(1e-12, rms(dry)))))

    # --- host bypass == the input, lined up by Ardour's compensation of 47 samples
    # VST3: Ardour's bypass is the plug-in's own bypass parameter. LV2: Ardour switches the
    # plug-in's designated enable port, and Vesk bypasses itself as the VST3 does.
    if fmt == "VST3":
        bypass_param = facts_of(bypassed, "bypass-param")
        check(bypass_param and float(bypass_param[0][0]) == 1.0,
              "the host's bypass switches Vesk's own bypass parameter (reads %s)" % (bypass_param[0][0] if bypass_param else None))
    _, _, through = read_wav(os.path.join(out, "bypass.wav"))
    diff, lag = compare(through, dry, lag_window=64)
    check(len(through) == len(dry) and diff == 0.0,
          "bypass: the export equals the input exactly (largest difference %.3g, best lag %d) with %s samples compensated"
          % (diff, lag, facts_of(bypassed, "latency", "bypassed", "insert")[0][0]))

    # --- the saved session
    # What the plug-in itself saved, before and after reopening: the AUTO GAIN correction, and
    # (VST3) all nineteen values in their own units.
    before = saved_states(session, facts_of(learned_run, "saved")[0][0])
    after = saved_states(session, facts_of(reopened, "saved")[0][0])
    check(len(before) == 1 and len(after) == 1, "session: one Vesk state in each snapshot (%d, %d)" % (len(before), len(after)))
    if len(before) == 1 and len(after) == 1:
        (agc_before, params_before), (agc_after, params_after) = before[0], after[0]
        if fmt == "VST3":
            differ = [k for k in IDS if params_before.get(k) != params_after.get(k)]
            check(sorted(params_before) == sorted(IDS) and not differ,
                  "session: all nineteen parameters come back, as the plug-in saves them (differ: %s)" % differ)
        check(agc_before is not None and abs(agc_before) > 0.5,
              "session: the saved state holds AUTO GAIN's learned correction (agcDb %s dB)" % agc_before)
        check(agc_after is not None and agc_before is not None and abs(agc_after - agc_before) <= 1e-6,
              "session: the reopened plug-in holds the same correction (agcDb %s dB)" % agc_after)
    saved = [float(f[1]) for f in facts_of(learned_run, "param", "saved")]
    back = [float(f[1]) for f in facts_of(reopened, "param", "reopened")]
    off = [IDS[i] for i, (a, w) in enumerate(zip(saved, SET_B[fmt])) if abs(a - w) > 1e-3 * max(1.0, abs(w))]
    check(len(saved) == 19 and not off, "session: the saved values are set B, away from the defaults (off: %s)" % off)
    moved = [IDS[i] for i, (a, b) in enumerate(zip(saved, back)) if abs(a - b) > 1e-4]
    check(len(back) == 19 and not moved, "session: the host reads the same nineteen values after reopening (moved: %s)" % moved)
    if fmt == "VST3":
        # A session saved by an older Vesk, whose VST3 gave stepped parameters their normalised
        # value as the plain one: Ardour kept those in the session beside the plug-in's state,
        # which must bring back the same settings.
        older = session + "-older"
        shutil.rmtree(older, ignore_errors=True)
        shutil.copytree(session, older)
        as_saved_by_normalised_plain_values(os.path.join(older, "vesk.ardour"))
        older_run = run_ardour("reopen", fmt, env, work, older, out, log)
        back = [float(f[1]) for f in facts_of(older_run, "param", "reopened")]
        off = [IDS[i] for i, (a, w) in enumerate(zip(back, SET_B[fmt])) if abs(a - w) > 1e-3 * max(1.0, abs(w))]
        check(len(back) == 19 and not off, "session: one saved when stepped plain values were normalised "
              "reopens with set B (off: %s)" % off)

    # The sound: the reopened session against the export made right after saving. Both play
    # with the correction from their first block; the first two seconds may differ a little
    # because the compressor's envelopes start from what each run heard before (a lost
    # correction would be off by the whole correction there).
    _, _, learned = read_wav(os.path.join(out, "learned.wav"))
    _, _, again = read_wav(os.path.join(out, "reopened.wav"))
    settle = 2 * 2 * rate      # two seconds of stereo frames: longer than the release of set B's TIMING 3 (0.9 s)
    diff, _ = compare(again[settle:], learned[settle:])
    check(len(again) == len(learned) == len(dry) and diff <= SETTLED_TOLERANCE,
          "session: the reopened session sounds as it did when saved: largest difference %.3g after 2 s" % diff)
    start_db = 20 * math.log10(max(1e-12, rms(again[:settle])) / max(1e-12, rms(learned[:settle])))
    check(abs(start_db) < 0.5, "session: the first 2 s after reopening is within 0.5 dB of the saved session's "
          "(%.3f dB; largest sample difference %.3g)" % (start_db, compare(again[:settle], learned[:settle])[0]))

    if fmt == "LV2" and args.values:
        check_presets(args.values, lv2, env, work, out, log, check)
    if fmt in SLOT_FORMATS and args.values and args.host_values:
        check_slots(fmt, args.values, render, args.host_values, os.path.join(root, "usr/share/vst3/presets/Corvale/Vesk"),
                    env, work, out, block, log, check)

    log("%s suite: %.1f s, %d failure(s)" % (fmt, time.monotonic() - started, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
