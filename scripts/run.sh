#!/usr/bin/env bash
# Sets up, builds, and runs Vesk's main job without a host: writes a music-like demo clip,
# lets the one-click glue (AUTO) listen to it and set the compressor, renders the clip
# through the plug-in's processor and prints what the compressor did. It installs and builds
# only the plug-ins and vesk-render (the tests have scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${VESK_BUILD_DIR:-build}
# A build folder the test suite configured keeps its tests; a new one starts without them.
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVESK_BUILD_BENCHMARKS=OFF > /dev/null
fi
cmake --build "$build_dir" -j"$(nproc)" --target Vesk_VST3 Vesk_LV2 Vesk_CLAP Vesk_Standalone vesk-render
mkdir -p out
"$build_dir"/tools/render/vesk-render --demo out/demo-in.wav
"$build_dir"/tools/render/vesk-render out/demo-in.wav out/demo-out.wav --glue "$@"
echo "Rendered out/demo-out.wav"
