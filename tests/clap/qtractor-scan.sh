#!/usr/bin/env bash
# Vesk.clap as Qtractor's plug-in scanner sees it: the scanner reads "CLAP:<file>" lines and
# prints one line per plug-in found,
#   CLAP|<name>|<audio in>:<out>|<MIDI in>:<out>|<controls in>:<out>|<flags>|<file>|<index>|<id>
# Judged by that line: Vesk, stereo in and out, no MIDI, the nineteen parameters as inputs,
# a GUI, state (EXT) and real-time processing.
#   usage: qtractor-scan.sh SCANNER VESK.clap
set -uo pipefail
scanner=$1
clap=$(realpath "$2")
printed=$(echo "CLAP:$clap" | timeout 60 "$scanner" 2> /dev/null)
status=$?
echo "$printed" | sed 's/^/  /'
[ $status -eq 0 ] || { echo "FAIL: the scanner ended with status $status"; exit 1; }
[ "$(echo "$printed" | grep -c '^CLAP|')" -eq 1 ] || { echo "FAIL: not exactly one CLAP plug-in listed"; exit 1; }
IFS='|' read -r type name audio midi controls flags file index id <<< "$(echo "$printed" | grep '^CLAP|')"
fail=0
check() {   # WHAT EXPECTED ACTUAL
    [ "$2" = "$3" ] && echo "  $1: $3" || { echo "FAIL: $1 is '$3', not '$2'"; fail=1; }
}
check name Vesk "$name"
check "audio ports (in:out)" 2:2 "$audio"
check "MIDI ports (in:out)" 0:0 "$midi"
check "parameters (in:out)" 19:0 "$controls"
for flag in GUI EXT RT; do
    [[ ",$flags," == *",$flag,"* ]] && echo "  flag $flag" || { echo "FAIL: flag $flag missing from '$flags'"; fail=1; }
done
check file "$clap" "$file"
check index 0 "$index"
[[ $id =~ ^0x[0-9a-f]+$ ]] || { echo "FAIL: the unique ID '$id' is not a hexadecimal number"; fail=1; }
exit $fail
