#!/bin/sh
# Opens the built LV2 plug-in's editor in jalv (an LV2 host) on a virtual X display and
# checks a screenshot for the faceplate. jalv needs a JACK server: a private one runs with
# the dummy driver, so no sound card is needed.
# JACK 2 names a client's socket after the client and the user, not the server: jalv's "Vesk"
# would take the socket of another "Vesk" client on this machine (the Standalone's JACK check,
# or this check in another clone's suite), so it runs under the lock that check holds.
#   lv2-window.sh <folder holding Vesk.lv2> <plug-in URI> <screenshot.png>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
exec flock /dev/shm/vesk-jack-check-$(id -u).lock "$here/window-screenshot.sh" Vesk "$3" sh -c '
    server="vesk-editor-test-$$"
    jackd -n "$server" -d dummy -r 48000 -p 512 > /dev/null 2>&1 &
    jack=$!
    for i in $(seq 1 50); do
        JACK_DEFAULT_SERVER="$server" jack_lsp > /dev/null 2>&1 && break
        sleep 0.1
    done
    JACK_DEFAULT_SERVER="$server" LV2_PATH="$1" jalv.gtk3 "$2" &
    host=$!
    trap "kill $host $jack 2>/dev/null; exit 0" TERM INT
    wait $host || true
    kill $jack 2>/dev/null || true
' sh "$1" "$2"
