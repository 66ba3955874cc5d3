#!/usr/bin/env bash
# Runs a Windows program that opens a window, under Wine, on the caller's (virtual) display.
# Wine's desktop belongs to the prefix's wineserver and takes the display of the program that
# started that server: in a server that headless tests started, or one left over from an
# earlier display, a window has no screen to appear on (and DXGI finds no output). So window
# programs run in a prefix of their own (fresh-prefix.sh makes it) and always in a server
# started afresh on this display. The callers hold the virtual display one at a time.
#   run-wine-window.sh WINEPREFIX PROGRAM.exe [ARGS...]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
export VESK_WINEPREFIX=$1
shift
WINEPREFIX=$VESK_WINEPREFIX timeout 60 /usr/lib/wine/wineserver -k 2> /dev/null || true
WINEPREFIX=$VESK_WINEPREFIX timeout 60 /usr/lib/wine/wineserver -w 2> /dev/null || true
exec "$here/run-wine.sh" "$@"
