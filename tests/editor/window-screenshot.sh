#!/bin/sh
# Runs a program on a virtual X display (no window manager, no sound card), waits for its
# window, takes a screenshot of the screen and checks that the Vesk faceplate is on it.
#   window-screenshot.sh <window title> <screenshot.png> <program> [arguments...]
# The program may wait for the file named by $VESK_SCREENSHOT_TAKEN before it quits; a
# program that is still running after the screenshot is ended. Fails if no window appears,
# if the faceplate is not on the screen, or if the program fails.
set -eu
title="$1"; shot="$2"; shift 2
here="$(cd "$(dirname "$0")" && pwd)"

exec "$(dirname "$0")/with-display.sh" 1400x700x24 sh -c '
    title="$1"; shot="$2"; here="$3"; shift 3
    # The server is left bare (no window manager has made its atoms): the window must open
    # and draw all the same.
    work="$(mktemp -d)"
    VESK_SCREENSHOT_TAKEN="$work/taken" HOME="$work" "$@" > "$work/program.log" 2>&1 &
    pid=$!
    found=no
    for i in $(seq 1 300); do
        if xwininfo -root -tree 2>/dev/null | grep -q "\"$title\""; then found=yes; break; fi
        kill -0 $pid 2>/dev/null || break
        sleep 0.2
    done
    [ $found = yes ] && sleep 2   # the first frames
    python3 "$here/grab_screen.py" | pnmtopng > "$shot"   # one X request (xwd races closing windows)
    touch "$work/taken"
    status=0
    for i in $(seq 1 15); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
    if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid 2>/dev/null || true
    else wait $pid || status=$?; fi
    cat "$work/program.log"
    if [ $found != yes ]; then echo "no window \"$title\" appeared"; status=1; fi
    pngtopnm "$shot" > "$work/screen.ppm"
    python3 "$here/check-screenshot.py" "$work/screen.ppm" || status=1
    rm -rf "$work"
    exit $status
' sh "$title" "$shot" "$here" "$@"
