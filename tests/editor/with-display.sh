#!/bin/sh
# Runs a command on a virtual X display of its own and exits with its status. Xvfb takes a
# display number only when nobody holds it (its lock file is made atomically) and says when it
# is ready (-displayfd), so tests started side by side never share one (xvfb-run -a can: it
# looks for a free number, then starts). Numbers from 100 up, away from :0, which a headless
# program whose toolkit falls back to :0 would otherwise find.
#   with-display.sh WIDTHxHEIGHTxDEPTH command [arguments...]
set -eu
screen=$1
shift
ready=$(mktemp)
display=
n=$(( 100 + $$ % 400 ))
for attempt in $(seq 1 40); do
    : > "$ready"
    Xvfb ":$n" -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp 3> "$ready" 2> /dev/null &
    server=$!
    for i in $(seq 1 100); do
        [ -s "$ready" ] && break
        kill -0 $server 2> /dev/null || break
        sleep 0.1
    done
    if [ -s "$ready" ]; then
        display=$(tr -d '[:space:]' < "$ready")
        break
    fi
    kill $server 2> /dev/null || true
    wait $server 2> /dev/null || true
    n=$(( n + 1 + attempt ))
done
rm -f "$ready"
if [ -z "$display" ]; then
    echo "with-display.sh: no virtual X server could start" >&2
    exit 1
fi
status=0
DISPLAY=":$display" "$@" || status=$?
kill $server 2> /dev/null || true
wait $server 2> /dev/null || true
exit $status
