#!/usr/bin/env bash
# Sets up, builds and runs the tests, in two tiers:
#   bash scripts/test.sh            the contributor's suite: engine, oracle, plug-in, LV2, presets,
#                                   renderer, editor windows, real-time proofs, the real DAW
#   bash scripts/test.sh --release  the release checks: the benchmarks build, the Debian packages
#                                   (lint, install and removal, byte-for-byte rebuild), the arm64
#                                   and Windows cross builds with their suites under emulation,
#                                   fuzzing, and the AddressSanitizer/UBSan and ThreadSanitizer suites
# Every stage runs; the first that fails stops the run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VESK_BUILD_DIR:-build}
# ctest runs two tests more than cores, with the cores as a resource that the busy tests ask
# for (scripts/test-resources.sh), so the tests that mostly wait run beside the work.
resources=$(realpath -m "$build_dir")/test-resources.json
jobs=$(( $(nproc) + 2 ))
stage() {
    local begin=$SECONDS
    echo "== $*"
    "$@"
    echo "== $* : $(( SECONDS - begin )) s"
}

if [ "${1:-}" = --release ]; then
    stage bash scripts/setup.sh --release
    stage bash scripts/build.sh
    stage cmake --build "$build_dir" -j"$(nproc)" --target benchmarks
    bash scripts/test-resources.sh "$resources"
    stage ctest --test-dir "$build_dir" --output-on-failure -j$jobs --resource-spec-file "$resources" -L release
    stage bash scripts/fuzz.sh 30
    stage bash scripts/sanitize.sh address
    stage bash scripts/sanitize.sh thread
else
    stage bash scripts/setup.sh --test
    stage bash scripts/build.sh
    bash scripts/test-resources.sh "$resources"
    stage ctest --test-dir "$build_dir" --output-on-failure -j$jobs --resource-spec-file "$resources" -LE release
fi
