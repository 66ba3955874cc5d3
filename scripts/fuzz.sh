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
for target in FuzzState:state FuzzParameterText:text; do
    name=${target%%:*}; corpus=${target##*:}
    work="$build_dir/corpus-$corpus"
    mkdir -p "$work"
    echo "== $name for ${seconds}s"
    status=0
    "$build_dir/tests/fuzz/vesk_$name" -max_total_time="$seconds" -print_final_stats=1 -max_len=4096 \
        -artifact_prefix="$build_dir/" "$work" "tests/fuzz/corpus/$corpus" > "$build_dir/$name.log" 2>&1 || status=$?
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|cov: .*DONE|ERROR|SUMMARY" "$build_dir/$name.log" || true
    if [ "$status" -ne 0 ]; then
        echo "$name found a crash (see $build_dir/$name.log and $build_dir/crash-*)"
        exit 1
    fi
done
