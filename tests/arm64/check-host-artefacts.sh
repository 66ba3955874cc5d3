#!/usr/bin/env bash
# The cross build takes the LV2 TTL and the factory preset files from the amd64 build instead
# of making them with its own plug-ins (cmake/HostArtefacts.cmake). This makes them once the
# arm64 way, under emulation, and checks they are the same bytes: JUCE's TTL writer built for
# arm64 loads the arm64 libVesk.so, and the arm64 vesk-make-presets saves every preset from the
# arm64 Vesk.vst3 and Vesk.lv2.
# usage: check-host-artefacts.sh ARM64_BUILD_DIR AMD64_BUILD_DIR PRESET_SOURCE WORK_DIR
set -euo pipefail
here=$(realpath "$(dirname "$0")")
arm=$(realpath "$1")
host=$(realpath "$2")
source_file=$(realpath "$3")
work=$4
run=("$here/run-arm64.sh")
bundles=plugin/Vesk_artefacts/Release
rm -rf "$work"
mkdir -p "$work/Vesk.lv2"
work=$(realpath "$work")
fail=0

cp "$arm/$bundles/LV2/Vesk.lv2/libVesk.so" "$work/Vesk.lv2/"
SECONDS=0
"${run[@]}" "$arm/tests/arm64/vesk_lv2_ttl_writer" "$work/Vesk.lv2/libVesk.so"
for ttl in "$host/$bundles/LV2/Vesk.lv2/"*.ttl; do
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
    "$arm/$bundles/LV2/Vesk.lv2" "$work/presets" > /dev/null
if diff -r "$host/presets" "$work/presets"; then
    echo "same bytes: presets/ ($(find "$work/presets" -type f | wc -l) files), saved under emulation in ${SECONDS} s"
else
    echo "FAIL: the presets saved by the arm64 plug-ins differ from the amd64 ones"
    fail=1
fi
exit $fail
