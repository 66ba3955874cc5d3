#!/bin/sh
# Runs a program on a virtual X display (no window manager, no sound card) until it ends,
# and exits with its status.   virtual-display.sh [--no-wm-atoms] <program> [arguments...]
# The window-manager atoms are made first, as a window manager that ran before would have
# made them; --no-wm-atoms leaves the server as bare as it starts.
set -eu
seed=1
if [ "${1:-}" = --no-wm-atoms ]; then
    seed=0
    shift
fi
exec "$(dirname "$0")/with-display.sh" 1400x700x24 sh -c '
    seed=$1; shift
    if [ "$seed" = 1 ]; then
        for a in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
                 _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
            xprop -root -f _ATOM_SEED 32a -set _ATOM_SEED "$a"
        done
    fi
    work="$(mktemp -d)"
    status=0
    HOME="$work" "$@" || status=$?
    rm -rf "$work"
    exit $status' sh "$seed" "$@"
