#!/bin/bash
# Times Vesk (defaults and every stage on) beside LSP Compressor Stereo and the do-nothing
# JUCE plug-in (bench/sidebyside) in one headless Ardour run. Needs root once for the packages:
#   apt-get install -y --no-install-recommends ardour lsp-plugins-lv2 x42-plugins calf-plugins zam-plugins
# Usage: bench/ardour/run-ardour-bench.sh [build-dir]   (default: build; Vesk_VST3 and
# VeskBenchNothing_VST3 must be built there; without the latter its row is left out)
# BENCH_SECONDS, BENCH_BLOCK, BENCH_ONLY (lsp or vesk: a control session without the other) and
# BENCH_INPUT (noise, the default, or silence: the plug-ins at rest) pass through to the Lua script.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../../build}")"
vst3="$build/plugin/Vesk_artefacts/Release/VST3/Vesk.vst3"
[ -d "$vst3" ] || { echo "no VST3 bundle at $vst3 (build the Vesk_VST3 target)" >&2; exit 1; }

export BENCH_DIR="${BENCH_DIR:-/tmp/vesk-ardour-bench}"
export HOME="$BENCH_DIR/home"
export XDG_CACHE_HOME="$HOME/.cache" XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$HOME/.vst3"
ln -sfn "$vst3" "$HOME/.vst3/Vesk.vst3"
nothing="$build/bench/sidebyside/VeskBenchNothing_artefacts/Release/VST3/Vesk Bench Nothing.vst3"
if [ -d "$nothing" ]; then
    ln -sfn "$nothing" "$HOME/.vst3/Vesk Bench Nothing.vst3"
else
    rm -f "$HOME/.vst3/Vesk Bench Nothing.vst3"
fi
export LV2_PATH="$build/lv2:/usr/lib/lv2"

# A stale scan makes Ardour answer NOT FOUND: rescan after every rebuild.
rm -rf "$XDG_CACHE_HOME/ardour7/vst"
for bundle in "$HOME/.vst3/"*.vst3; do
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$bundle" >/dev/null
done

# Each run is a fresh session.
export OUT_NAME="vesk-vs-lsp-$(date +%s)"
exec ardour7-lua "$here/vesk-vs-lsp.lua"
