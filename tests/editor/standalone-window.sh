#!/bin/sh
# Starts the Standalone app on a virtual X display (no sound card, no window manager),
# waits for its window, takes a screenshot and checks that the faceplate is on it.
#   standalone-window.sh <Vesk Standalone executable> <screenshot.png>
set -eu
app="$1"
shot="$2"
here="$(cd "$(dirname "$0")" && pwd)"

exec xvfb-run -a -s "-screen 0 1400x700x24 -noreset" sh -c '
    app="$1"; shot="$2"; here="$3"
    # JUCE looks these atoms up without creating them: a bare server must know them first.
    for a in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
             _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
        xprop -root -f _ATOM_SEED 32a -set _ATOM_SEED "$a"
    done
    home="$(mktemp -d)"
    HOME="$home" "$app" > "$home/app.log" 2>&1 &
    pid=$!
    found=no
    for i in $(seq 1 150); do
        if xwininfo -root -tree 2>/dev/null | grep -q "\"Vesk\""; then found=yes; break; fi
        if ! kill -0 $pid 2>/dev/null; then break; fi
        sleep 0.2
    done
    [ $found = yes ] && sleep 2   # let the first frames paint
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$shot"
    pngtopnm "$shot" > "$home/screen.ppm"
    xwininfo -root -tree > "$home/windows.txt" 2>&1 || true
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    if [ $found != yes ]; then
        echo "no Vesk window appeared"; cat "$home/app.log"; rm -rf "$home"; exit 1
    fi
    status=0
    python3 "$here/check-screenshot.py" "$home/screen.ppm" || status=$?
    rm -rf "$home"
    exit $status
' sh "$app" "$shot" "$here"
