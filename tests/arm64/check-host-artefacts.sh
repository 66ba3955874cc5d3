#!/usr/bin/env bash
# The cross build takes the LV2 TTL and the factory preset files from the amd64 build instead
# of making them with its own programs (cmake/HostArtefacts.cmake). This makes them once the
# arm64 way, under emulation, and checks they are the same bytes: the arm64 vesk-lv2-ttl
# describes the bundle, and the arm64 vesk-make-presets saves every preset from the arm64
# Vesk.vst3 (and writes the LV2 presets).
# usage: check-host-artefacts.sh ARM64_BUILD_DIR AMD64_BUILD_DIR PRESET_SOURCE WORK_DIR VERSION
set -euo pipefail
here=$(realpath "$(dirname "$0")")
arm=$(realpath "$1")
host=$(realpath "$2")
source_file=$(realpath "$3")
work=$4
version=$5
run=("$here/run-arm64.sh")
bundles=plugin/Vesk_artefacts/Release
rm -rf "$work"
mkdir -p "$work/Vesk.lv2"
work=$(realpath "$work")
fail=0

SECONDS=0
"${run[@]}" "$arm/tools/lv2ttl/vesk-lv2-ttl" "$work/Vesk.lv2" Vesk.so "$version"
for ttl in "$host/lv2/Vesk.lv2/"*.ttl; do
    if cmp -s "$ttl" "$work/Vesk.lv2/$(basename "$ttl")"; then
        echo "same bytes: Vesk.lv2/$(basename "$ttl") ($(wc -c < "$ttl") bytes)"
    else
        echo "FAIL: Vesk.lv2/$(basename "$ttl") written by the arm64 plug-in differs from the amd64 one"
        diff "$ttl" "$work/Vesk.lv2/$(basename "$ttl")" | head -20 || true
        fail=1
    fi
done
echo "TTL written under emulation in ${SECONDS} s"

SECONDS=0
"${run[@]}" "$arm/tools/presets/vesk-make-presets" "$source_file" "$arm/$bundles/VST3/Vesk.vst3" \
    "$work/presets" > /dev/null
if diff -r "$host/presets" "$work/presets"; then
    echo "same bytes: presets/ ($(find "$work/presets" -type f | wc -l) files), saved under emulation in ${SECONDS} s"
else
    echo "FAIL: the presets saved by the arm64 plug-ins differ from the amd64 ones"
    fail=1
fi
exit $fail
