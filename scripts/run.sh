#!/usr/bin/env bash
# Sets up, builds, and runs Vesk's main job without a host: writes a music-like demo clip,
# lets the one-click glue (AUTO) listen to it and set the compressor, renders the clip
# through the plug-in's processor and prints what the compressor did.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir=${VESK_BUILD_DIR:-build}
mkdir -p out
"$build_dir"/tools/render/vesk-render --demo out/demo-in.wav
"$build_dir"/tools/render/vesk-render out/demo-in.wav out/demo-out.wav --glue "$@"
echo "Rendered out/demo-out.wav"
