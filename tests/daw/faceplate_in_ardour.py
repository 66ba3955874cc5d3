#!/usr/bin/env python3
"""Vesk's faceplate in Ardour's own interface, as a user opens and closes it.

Ardour 7 or 8 (its full GTK interface, the dummy backend) runs under a window manager (openbox) on
the virtual X display this script is given (tests/editor/with-display.sh). It opens a session
with one track carrying Vesk from the installed tree, as VST3 or LV2, and shows its mixer. Then,
CLOSES times over: a double-click on Vesk's entry on the mixer strip opens the faceplate, the
faceplate must draw, and the window manager closes its window, as its close button does. Ardour
must still be running at every step and at the end, with no X error in its output: a host's
own X error handler ends the host on the first one, with everything unsaved in the session.

Nothing here waits a fixed time for Ardour: every step polls for what it needs (a window, the
drawn faceplate, the window gone) up to a limit. The entry is found by the colour Ardour's
theme gives a plug-in before the fader, so the pointer goes where the strip really is.

Ardour 7.3 sometimes aborts while tearing a session down, after the work is done: the check is
judged while it runs, and Ardour is stopped at the end rather than asked to quit.

usage: faceplate_in_ardour.py --root ROOT --format VST3|LV2 --work DIR [--closes N]
       (ROOT holds usr/lib/vst3/Vesk.vst3 and usr/lib/lv2/Vesk.lv2; DISPLAY names the display)
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "editor"))
import grab_screen  # noqa: E402  (the screen in one X request)
sys.path.insert(0, HERE)
from run_suite import ARDOUR_CONFIG, ARDOUR_LUA, ARDOUR_MAJOR, ardour_home  # noqa: E402

SESSION = "faceplate"
MAIN_TITLE = SESSION + " - Ardour"
START_SECONDS = 90     # Ardour's start with the session, on a busy machine
STEP_SECONDS = 20      # any one window appearing, drawing or going
MIXER_SECONDS = 10     # the mixer after alt+m, before a look decides the key went nowhere
OPEN_SECONDS = 10      # the faceplate after a double-click, before a look decides it was lost
# Ardour's default theme draws a plug-in before the fader in "widget:ruddy" (7c3a3a), shaded.
RUDDY = (0x7c, 0x3a, 0x3a)
X_ERRORS = ("X Window System error", "X Error", "BadWindow", "BadAtom", "BadDrawable", "BadMatch")

# The engine the interface starts on its own (no Audio/MIDI Setup dialog), the dummy backend
# shown, the first-run wizard done (.a7, .a8), and no tooltip over the strip.
CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device=""
               output-device="" sample-rate="48000" buffer-size="1024" n-periods="0"
               input-latency="0" output-latency="0" lm-input="" lm-output="" active="1"
               use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
"""
UI_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <UI>
    <Option name="use-tooltips" value="0"/>
  </UI>
</Ardour>
"""


class Failure(Exception):
    pass


def run(env, *command):
    return subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout


def windows(env):
    """The window manager's windows: {id: title}, or None when the listing failed (wmctrl
    ends with BadWindow when a window closes while it reads the titles)."""
    listing = subprocess.run(["wmctrl", "-l"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True)
    if listing.returncode != 0:
        return None
    found = {}
    for line in listing.stdout.splitlines():
        parts = line.split(None, 3)
        if len(parts) >= 3:
            found[parts[0]] = parts[3] if len(parts) == 4 else ""
    return found


def gone(env, window):
    """Whether the window is no longer listed (a failed listing proves nothing)."""
    listing = windows(env)
    return listing is not None and window not in listing


def active(env):
    """The window that has the focus, as a number (0 when none)."""
    text = run(env, "xdotool", "getactivewindow").strip()
    return int(text) if text.isdigit() else 0


def screen(env):
    """The whole screen as (width, height, rgb bytes), in one request on the root window (xwd
    walks the window tree first and fails when a window closes meanwhile)."""
    return grab_screen.grab(env.get("DISPLAY"))


def save_screen(env, path):
    width, height, rgb = screen(env)
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + rgb)


def ruddy(r, g, b):
    """A pixel of the theme's ruddy fill under the entry's shading (darker or lighter)."""
    if not 60 <= r <= 170 or abs(g - b) > 8:
        return False
    return abs(g / r - RUDDY[1] / RUDDY[0]) < 0.06


def find_entry(env):
    """The centre of Vesk's entry on the mixer strip, or None: the longest row of the theme's
    ruddy fill on the screen (the meters' red marks and the record button are short)."""
    width, height, rgb = screen(env)
    best = (0, 0, 0)            # (length, x of its middle, y)
    for y in range(0, height, 2):
        row, run = y * width * 3, 0
        for x in range(width):
            i = row + 3 * x
            if ruddy(rgb[i], rgb[i + 1], rgb[i + 2]):
                run += 1
                if run > best[0]:
                    best = (run, x - run // 2, y)
            else:
                run = 0
    if best[0] < 30:
        return None
    return best[1], best[2]


def geometry(env, window):
    """The window's (x, y, width, height) on the screen, or None."""
    info = run(env, "xwininfo", "-id", window)
    found = {}
    for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
        for line in info.splitlines():
            if line.strip().startswith(key + ":"):
                found[key] = int(line.split(":")[1])
    if len(found) < 4:
        return None
    return found["Absolute upper-left X"], found["Absolute upper-left Y"], found["Width"], found["Height"]


def drawn(env, window):
    """Whether the window shows a drawn faceplate: many colours, not a blank or grey frame."""
    place = geometry(env, window)
    if not place:
        return False
    width, height, rgb = screen(env)
    x0, y0 = max(0, place[0]), max(0, place[1])
    x1 = min(width, x0 + place[2])
    y1 = min(height, y0 + place[3])
    colours = set()
    for y in range(y0, y1, 3):
        for x in range(x0, x1, 3):
            i = 3 * (y * width + x)
            colours.add(rgb[i:i + 3])
    return len(colours) > 300


def wait(what, predicate, seconds, alive):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not alive():
            raise Failure("Ardour ended while waiting for " + what)
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise Failure("no %s within %d s" % (what, seconds))


def focus(env, window, alive):
    """Gives the window the focus and waits until the window manager has given it: a key sent
    before then goes to whatever had the focus, or nowhere."""
    subprocess.run(["wmctrl", "-i", "-a", window], env=env)
    wait("the focus on window %s" % window, lambda: active(env) == int(window, 16), STEP_SECONDS, alive)


def show_mixer(env, main_id, alive):
    """Ardour's mixer (alt+m), judged by Vesk's entry on its strip. The key is sent with the
    focus in place, and again only once a look has shown the mixer did not come: alt+m
    toggles between the editor and the mixer, so a second press on a slow first one would
    take the mixer away again (the next look would then see that, and press once more)."""
    end = time.monotonic() + START_SECONDS
    while time.monotonic() < end:
        focus(env, main_id, alive)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+m"], env=env)
        try:
            return wait("Vesk's entry on the mixer strip", lambda: find_entry(env), MIXER_SECONDS, alive)
        except Failure:
            if not alive():
                raise
    raise Failure("no mixer with Vesk's entry on its strip within %d s of alt+m presses" % START_SECONDS)


def open_faceplate(env, main_id, n, plugin_windows, alive):
    """Opens the faceplate as a hand does: onto Vesk's entry in the window that has the focus,
    a moment for the strip to see the pointer arrive, then the double-click. A double-click
    that opened nothing is tried again, but only once a look has shown no faceplate: on an
    entry whose window is open, a double-click would close it again."""
    for attempt in range(3):
        subprocess.run(["xdotool", "mousemove", "0", "0"], env=env)
        spot = wait("Vesk's entry on the mixer strip", lambda: find_entry(env), STEP_SECONDS, alive)
        if active(env) != int(main_id, 16):
            focus(env, main_id, alive)
        subprocess.run(["xdotool", "mousemove", str(spot[0]), str(spot[1])], env=env)
        time.sleep(0.3)
        subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"], env=env)
        try:
            return wait("faceplate window (open %d)" % n, plugin_windows, OPEN_SECONDS, alive)[0]
        except Failure:
            if not alive():
                raise
    raise Failure("no faceplate window after three double-clicks on its entry (open %d)" % n)


def close_window(env, window, n, alive):
    """Closes the faceplate as the window manager's close button does, and asks again if a
    look shows the window still there: a close request for a window already going is harmless."""
    for attempt in range(2):
        subprocess.run(["wmctrl", "-i", "-c", window], env=env)
        try:
            return wait("faceplate window to close (close %d)" % n, lambda: gone(env, window),
                        STEP_SECONDS, alive)
        except Failure:
            if not alive():
                raise
    raise Failure("the faceplate window stayed open after two close requests (close %d)" % n)


def prepare_home(root, fmt, work):
    home = os.path.join(work, "home")
    config = os.path.join(home, ".config", ARDOUR_CONFIG)
    os.makedirs(config)
    open(os.path.join(config, ".a%d" % ARDOUR_MAJOR), "w").close()
    with open(os.path.join(config, "config"), "w") as f:
        f.write(CONFIG)
    with open(os.path.join(config, "ui_config"), "w") as f:
        f.write(UI_CONFIG)
    env, _ = ardour_home(home, root, fmt)
    os.makedirs(env["XDG_DATA_HOME"])     # GTK keeps its recently used files there
    return env


def make_session(env, fmt, work):
    session = os.path.join(work, "session")
    headless = dict(env, VESK_FORMAT=fmt, VESK_SESSION=session)
    headless.pop("DISPLAY", None)
    done = subprocess.run([ARDOUR_LUA, os.path.join(HERE, "faceplate-session.lua")], env=headless, cwd=work,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    text = done.stdout.decode("utf-8", "replace")
    with open(os.path.join(work, "ardour-session.log"), "w") as f:
        f.write(text)
    path = os.path.join(session, SESSION + ".ardour")
    # Judged by what it wrote: the teardown after the save may abort.
    if "VESK ready faceplate" not in text or not os.path.exists(path):
        raise SystemExit("FAIL: Ardour made no session with Vesk as %s:\n%s"
                         % (fmt, "\n".join(text.splitlines()[-20:])))
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--format", required=True, choices=["VST3", "LV2"])
    ap.add_argument("--work", required=True)
    ap.add_argument("--closes", type=int, default=20)
    args = ap.parse_args()
    fmt, root = args.format, os.path.abspath(args.root)
    if "DISPLAY" not in os.environ:
        raise SystemExit("FAIL: no DISPLAY (run under tests/editor/with-display.sh)")
    work = os.path.abspath(os.path.join(args.work, "faceplate-" + fmt.lower()))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    env = prepare_home(root, fmt, work)
    session = make_session(env, fmt, work)

    log_path = os.path.join(work, "ardour.log")
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    ardour = None
    try:
        wait("window manager", lambda: subprocess.run(["wmctrl", "-m"], env=env, stdout=subprocess.DEVNULL,
                                                      stderr=subprocess.DEVNULL).returncode == 0,
             STEP_SECONDS, lambda: wm.poll() is None)
        with open(log_path, "w") as log:
            ardour = subprocess.Popen(["ardour", "-n", "-a", session], env=env, cwd=work, stdout=log,
                                      stderr=subprocess.STDOUT, start_new_session=True)

        def alive():
            return ardour.poll() is None

        def main_window():
            shown = windows(env)
            if shown is None:
                return None
            # While it starts, Ardour's windows are titled "Ardour"; any other is a question.
            others = [t for t in shown.values() if t not in (MAIN_TITLE, "Ardour", "")]
            if others:
                raise Failure("Ardour shows a window the session should not need: %s" % others)
            return [w for w, t in shown.items() if t == MAIN_TITLE]

        main_id = wait("main window", main_window, START_SECONDS, alive)[0]
        show_mixer(env, main_id, alive)

        def plugin_windows():
            return [w for w, t in (windows(env) or {}).items() if t.startswith("Vesk: ")]

        started = time.monotonic()
        for n in range(1, args.closes + 1):
            window = open_faceplate(env, main_id, n, plugin_windows, alive)
            wait("drawn faceplate (open %d)" % n, lambda: drawn(env, window), STEP_SECONDS, alive)
            # A click on the faceplate's bare plate, left of its controls, as a user touches it
            # before closing: the faceplate has the pointer's events when its window goes.
            x, y, width, height = geometry(env, window)
            subprocess.run(["xdotool", "mousemove", str(x + width // 50), str(y + height * 11 // 20),
                            "click", "1"], env=env)
            time.sleep(0.2)
            close_window(env, window, n, alive)
        time.sleep(1.0)       # what a late X error would still take down
        if not alive():
            raise Failure("Ardour ended after the last close")
        with open(log_path, encoding="utf-8", errors="replace") as f:
            errors = [line.rstrip() for line in f if any(e in line for e in X_ERRORS)]
        if errors:
            raise Failure("Ardour's output has X errors: %s" % errors[:5])
        print("PASS  Ardour's interface opened, drew and closed the %s faceplate %d times in %.1f s and "
              "is still running, with no X error" % (fmt, args.closes, time.monotonic() - started))
        return 0
    except Failure as failure:
        try:
            save_screen(env, os.path.join(work, "screen.ppm"))
        except (OSError, RuntimeError) as error:
            print("(no screen saved: %s)" % error)
        tail = ""
        if os.path.exists(log_path):
            with open(log_path, encoding="utf-8", errors="replace") as f:
                tail = "".join(f.readlines()[-25:])
        print("FAIL  %s (%s): %s\nthe screen: %s\nthe end of Ardour's output:\n%s"
              % (fmt, "Ardour still running" if ardour and ardour.poll() is None else
                 "Ardour exited with %s" % (ardour.returncode if ardour else None),
                 failure, os.path.join(work, "screen.ppm"), tail))
        return 1
    finally:
        if ardour and ardour.poll() is None:
            os.killpg(ardour.pid, signal.SIGKILL)
            ardour.wait()
        wm.terminate()
        wm.wait()


if __name__ == "__main__":
    sys.exit(main())
