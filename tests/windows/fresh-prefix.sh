#!/usr/bin/env bash
# Makes this run's Wine prefix anew (a run starts from a Windows where nothing of Vesk was ever
# installed), ending whatever Wine still runs in the previous one first; and a copy of it for
# the programs that open windows (run-wine-window.sh says why they need their own).
#   fresh-prefix.sh WINEPREFIX
set -euo pipefail
export WINEPREFIX=$1
# Two copies for the window programs, so that two of them can run at once, each with its own
# server on its own display.
display_prefixes=("$WINEPREFIX-display" "$WINEPREFIX-display2")
for prefix in "$WINEPREFIX" "${display_prefixes[@]}"; do
    WINEPREFIX=$prefix timeout 60 /usr/lib/wine/wineserver -k 2> /dev/null || true
    WINEPREFIX=$prefix timeout 60 /usr/lib/wine/wineserver -w 2> /dev/null || true
done
rm -rf "$WINEPREFIX" "${display_prefixes[@]}"
start=$SECONDS
VESK_WINEPREFIX=$WINEPREFIX "$(dirname "$0")/run-wine.sh" cmd /c exit 0
timeout 60 /usr/lib/wine/wineserver -w || true   # the registry written out before the copy
for prefix in "${display_prefixes[@]}"; do
    cp -a "$WINEPREFIX" "$prefix"
done
echo "Wine prefixes made in $(( SECONDS - start )) s: $WINEPREFIX, ${display_prefixes[*]}"
