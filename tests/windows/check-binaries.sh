#!/usr/bin/env bash
# The Windows binaries as shipped: PE32+ for x86-64; importing only DLLs that Windows itself
# has (none of MinGW's runtime: libstdc++, libgcc, winpthread, libssp or zlib are linked in),
# each found in the Wine prefix's system32; ASLR with high-entropy addresses and DEP; and no
# aligned move of a 32- or 64-byte vector to or from memory (GCC does not realign Windows'
# 16-byte stack for them: such a move on a spilled vector would fault).
#   check-binaries.sh WINEPREFIX BINARY...   (install-remove.sh checks the installer so too)
set -euo pipefail
system32=$1/drive_c/windows/system32
shift
fail=0
for binary in "$@"; do
    name=$(basename "$binary")
    kind=$(file -b "$binary")
    echo "$name: $kind"
    case $kind in PE32+*x86-64*) ;; *) echo "  not a PE32+ x86-64 binary"; fail=1 ;; esac
    headers=$(x86_64-w64-mingw32-objdump -p "$binary")
    dlls=$(sed -n 's/^\s*DLL Name: //p' <<< "$headers" | sort -fu)
    echo "  imports: $(tr '\n' ' ' <<< "$dlls")"
    while read -r dll; do
        if grep -qiE '^(lib.*|zlib1)\.dll$' <<< "$dll" || [ -z "$(find "$system32" -maxdepth 1 -iname "$dll")" ]; then
            echo "  $dll is not one of Windows' own DLLs"; fail=1
        fi
    done <<< "$dlls"
    for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
        grep -q "^\s*$flag\$" <<< "$headers" || { echo "  no $flag in DllCharacteristics"; fail=1; }
    done
    echo "  $(grep -m1 '^DllCharacteristics' <<< "$headers")"
    aligned=$(x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$binary" |
              grep -cE 'vmov(ap[sd]|dqa(32|64)?)\s+(%[yz]mm[0-9]+,.*\(|.*\(.*%[yz]mm)' || true)
    echo "  aligned 32/64-byte vector moves to or from memory: $aligned"
    [ "$aligned" -eq 0 ] || fail=1
done
exit $fail
