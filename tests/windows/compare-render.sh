#!/usr/bin/env bash
# vesk-render built for Windows (run under Wine) against the Linux one, on the demo clip: the
# clip rendered as `bash scripts/run.sh` does (the one-click glue first), with a factory preset,
# and with every stage on. First the shipped programs as the dispatcher runs them, then the same
# three renders with the engine pinned to each instruction set this CPU runs (vesk-render-isa,
# built for both). The renders must agree within 1e-6 of full scale; what each printed (the
# glue's choices, levels, gain reduction) must be the same text. Bit-identical renders are
# reported as "largest difference 0".
# usage: compare-render.sh LINUX_VESK_RENDER WINDOWS_VESK_RENDER.exe LINUX_RENDER_ISA WINDOWS_RENDER_ISA.exe WORK_DIR
set -euo pipefail
here=$(realpath "$(dirname "$0")")
linux_render=$(realpath "$1")
windows_render=("$here/run-wine.sh" "$(realpath "$2")")
linux_isa=$(realpath "$3")
windows_isa=("$here/run-wine.sh" "$(realpath "$4")")
work=$5
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
difference() { python3 "$here/../arm64/wav_difference.py" "$@"; }

"$linux_render" --demo "$work/demo.wav" > /dev/null
"${windows_render[@]}" --demo "$work/demo-windows.wav" > /dev/null
echo "demo clip written by each:"
difference "$work/demo.wav" "$work/demo-windows.wav" 1e-6 | sed 's/^/  /'

fail=0
compare() {   # LABEL NAME ARGS...  (LINUX and WINDOWS: the two commands)
    local label=$1 name=$2
    shift 2
    mkdir -p "$work/$label/linux" "$work/$label/windows"
    (cd "$work/$label/linux" && "${linux[@]}" ../../demo.wav "$name.wav" --quiet "$@" > "$name.txt")
    (cd "$work/$label/windows" && "${windows[@]}" ../../demo.wav "$name.wav" --quiet "$@" > "$name.txt")
    printf '  %-8s %-7s ' "$label" "$name"
    difference "$work/$label/linux/$name.wav" "$work/$label/windows/$name.wav" 1e-6 || fail=1
    # Windows' console writes CR LF; the text must be the same otherwise.
    diff --strip-trailing-cr "$work/$label/linux/$name.txt" "$work/$label/windows/$name.txt" > /dev/null ||
        { echo "  the summaries differ:"; diff --strip-trailing-cr "$work/$label/linux/$name.txt" "$work/$label/windows/$name.txt" | sed 's/^/    /'; fail=1; }
}
renders() {
    compare "$1" glue --glue
    compare "$1" preset --preset "Mastering Firm"
    # Every stage that has a kernel of its own, driven hard, in dual mono, with the auto gain.
    compare "$1" every --set compress=8 --set drive=8 --set tone=-3 --set xfmr=on --set density=on --set punch=40 \
        --set channel="DUAL MONO" --set schpf="90 Hz" --set mix=70 --set agc=on --block 333
}

echo "the shipped programs (the dispatcher's choice):"
linux=("$linux_render"); windows=("${windows_render[@]}")
renders shipped
for isa in portable SSE2 AVX2 AVX-512; do
    if ! "$linux_isa" "$isa" --list > /dev/null 2>&1; then
        echo "$isa: not on this CPU"
        continue
    fi
    echo "$isa:"
    linux=("$linux_isa" "$isa"); windows=("${windows_isa[@]}" "$isa")
    renders "$isa"
done
exit $fail
