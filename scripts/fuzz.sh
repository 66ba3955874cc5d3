#!/usr/bin/env bash
# Fuzzes the saved-state reader and the parameters' text conversions with libFuzzer.
#   bash scripts/fuzz.sh [seconds per target]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/setup.sh --release
# The AddressSanitizer build folder, which the sanitized suite shares (scripts/instrumented-build.sh).
build_dir=build-address
bash scripts/instrumented-build.sh address vesk_FuzzState vesk_FuzzParameterText
# The two fuzzers run side by side (each is one process on one core), each for the full time.
targets=(FuzzState:state FuzzParameterText:text)
pids=()
for target in "${targets[@]}"; do
    name=${target%%:*}; corpus=${target##*:}
    work="$build_dir/corpus-$corpus"
    mkdir -p "$work"
    echo "== $name for ${seconds}s"
    "$build_dir/tests/fuzz/vesk_$name" -max_total_time="$seconds" -print_final_stats=1 -max_len=4096 \
        -artifact_prefix="$build_dir/$name-" "$work" "tests/fuzz/corpus/$corpus" > "$build_dir/$name.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    name=${targets[$i]%%:*}
    status=0
    wait "${pids[$i]}" || status=$?
    echo "== $name"
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|cov: .*DONE|ERROR|SUMMARY" "$build_dir/$name.log" || true
    if [ "$status" -ne 0 ]; then
        echo "$name found a crash (see $build_dir/$name.log and $build_dir/$name-crash-*)"
        failed=1
    fi
done
exit $failed
