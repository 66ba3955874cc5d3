#!/usr/bin/env bash
# Makes this run's Wine prefix anew (a run starts from a Windows where nothing of Vesk was ever
# installed), ending whatever Wine still runs in the previous one first.
#   fresh-prefix.sh WINEPREFIX
set -euo pipefail
export WINEPREFIX=$1
timeout 60 /usr/lib/wine/wineserver -k 2> /dev/null || true
timeout 60 /usr/lib/wine/wineserver -w 2> /dev/null || true
rm -rf "$WINEPREFIX"
start=$SECONDS
VESK_WINEPREFIX=$WINEPREFIX "$(dirname "$0")/run-wine.sh" cmd /c exit 0
echo "Wine prefix made in $(( SECONDS - start )) s: $WINEPREFIX"
