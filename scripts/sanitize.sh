#!/usr/bin/env bash
# Runs the tests under a sanitizer, each in its own build folder:
#   bash scripts/sanitize.sh address   AddressSanitizer + UndefinedBehaviorSanitizer, whole suite
#   bash scripts/sanitize.sh thread    ThreadSanitizer, the concurrency tests and Vesk.clap's
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?address or thread}
bash scripts/setup.sh --release
build_dir=build-$kind
if [ "$kind" = thread ]; then
    bash scripts/instrumented-build.sh thread vesk_concurrency_tests vesk_clap_tests
else
    bash scripts/instrumented-build.sh address   # the fuzzers' folder too (scripts/fuzz.sh)
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
# The real-window checks are not configured in these builds (tests/editor). FLAC reading
# runs too: JUCE's left shift of negative samples, which UBSan reported, is mended
# (cmake/juce-mends/).
if [ "$kind" = thread ]; then
    # Vesk.clap's own threads (its message thread, the host's audio and main threads) too.
    ctest --test-dir "$build_dir" --output-on-failure -L 'concurrency|clap'
else
    resources=$(realpath -m "$build_dir")/test-resources.json
    bash scripts/test-resources.sh "$resources"
    ctest --test-dir "$build_dir" --output-on-failure -j$(( $(nproc) + 2 )) \
          --resource-spec-file "$resources"
fi
