#!/usr/bin/env bash
# Configures and builds the plug-in formats, tools and tests into build/ (the benchmarks too
# are configured: cmake --build build --target benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VESK_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DVESK_BUILD_BENCHMARKS=ON > /dev/null
cmake --build "$build_dir" -j"$(nproc)"
