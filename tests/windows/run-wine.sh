#!/usr/bin/env bash
# Runs a Windows program under Wine (64-bit), in the tests' own Wine prefix, with no dialog and
# no hang: no debug output, no offer to install Mono or Gecko, a time limit, no display unless
# the caller gives one. The prefix is made on first use; the caller ends it with
# `wineserver -k` (tests/windows: the last test of a run does).
#   run-wine.sh PROGRAM.exe [ARGS...]
# VESK_WINEPREFIX (default: build/tests/windows/wineprefix next to this run), VESK_WINE_TIMEOUT (s).
set -euo pipefail
here=$(dirname "$(realpath "$0")")
export WINEPREFIX=${VESK_WINEPREFIX:-${WINEPREFIX:-$PWD/wineprefix}}
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "run-wine.sh: Wine is missing (bash scripts/setup-win64.sh installs wine64)" >&2; exit 1; }
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    timeout 300 "$wine" wineboot --init > /dev/null 2>&1 || { echo "run-wine.sh: wineboot failed in $WINEPREFIX" >&2; exit 1; }
    timeout 60 /usr/lib/wine/wineserver -w || true
fi
exec timeout --kill-after=10 "${VESK_WINE_TIMEOUT:-900}" "$wine" "$@"
