#!/usr/bin/env bash
# vesk-render built for arm64 (run under emulation) against the amd64 one: the demo clip each
# writes, then the same clip rendered by both as `bash scripts/run.sh` does (the one-click glue
# first), with a factory preset and with every stage on. The renders must agree within 1e-6 of
# full scale.
# usage: compare-render.sh AMD64_VESK_RENDER ARM64_VESK_RENDER WORK_DIR
set -euo pipefail
here=$(realpath "$(dirname "$0")")
amd64=$(realpath "$1")
arm64=("$here/run-arm64.sh" "$(realpath "$2")")
work=$3
rm -rf "$work"
mkdir -p "$work/amd64" "$work/arm64"
work=$(realpath "$work")
difference() { python3 "$here/wav_difference.py" "$@"; }

"$amd64" --demo "$work/demo.wav" > /dev/null
"${arm64[@]}" --demo "$work/demo-arm64.wav" > /dev/null
echo "demo clip written by each (reported only):"
difference "$work/demo.wav" "$work/demo-arm64.wav" 1 | sed 's/^/  /'

fail=0
compare() {
    local name=$1
    shift
    SECONDS=0
    (cd "$work/amd64" && "$amd64" ../demo.wav "$name.wav" "$@" > "$name.txt")
    local amd64_seconds=$SECONDS
    (cd "$work/arm64" && "${arm64[@]}" ../demo.wav "$name.wav" "$@" > "$name.txt")
    echo "$name ($*): amd64 ${amd64_seconds} s, arm64 under emulation $((SECONDS - amd64_seconds)) s"
    difference "$work/amd64/$name.wav" "$work/arm64/$name.wav" 1e-6 | sed 's/^/  /' || fail=1
    # What each printed (the glue's choices, levels, gain reduction) is the same text.
    diff "$work/amd64/$name.txt" "$work/arm64/$name.txt" > /dev/null ||
        { echo "  the summaries differ:"; diff "$work/amd64/$name.txt" "$work/arm64/$name.txt" | sed 's/^/    /'; fail=1; }
}
compare glue --glue
compare preset --preset "Mastering Firm"
# Every stage that has a kernel of its own, driven hard, in dual mono, with the auto gain.
compare every --set compress=8 --set drive=8 --set tone=-3 --set xfmr=on --set density=on --set punch=40 \
    --set channel="DUAL MONO" --set schpf="90 Hz" --set mix=70 --set agc=on --block 333
exit $fail
