#!/usr/bin/env bash
# One album decision rendered anywhere: the album is decided and rendered once on this machine
# (--glue, --json), then its tracks are rendered again one by one from that report with GNU
# parallel, as the manual's recipe spreads them over machines (--sshlogin : is this machine,
# standing in for the remote ones). Every track must come out byte for byte as the album run
# wrote it, at 32 bits and at 16 (dithered).
# usage: distributed-album.sh VESK_RENDER PYTHON3 WORK_DIR
set -euo pipefail
render=$(realpath "$1") python=$2 work=$3
rm -rf "$work"
mkdir -p "$work/album"
cd "$work"
# Three tracks that differ: a chord over noise with a swell, at three levels and tempos.
"$python" - <<'PY'
import math, random, struct, wave
for n, (gain, rate_hz, swell) in enumerate([(0.5, 110.0, 3.0), (0.2, 147.0, 5.0), (0.8, 98.0, 1.5)]):
    r = random.Random(n)
    w = wave.open("album/%02d Track %d.wav" % (n + 1, n + 1), "wb")
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
    frames = bytearray()
    for i in range(48000 * 8):
        t = i / 48000.0
        env = gain * (0.55 + 0.45 * math.sin(swell * t))
        for c in range(2):
            v = env * (0.5 * math.sin(2 * math.pi * rate_hz * t) + 0.3 * math.sin(2 * math.pi * (rate_hz * 3 + c) * t)) + 0.02 * (r.random() - 0.5)
            frames += struct.pack("<h", max(-32767, min(32767, int(v * 32767))))
    w.writeframes(bytes(frames)); w.close()
PY
for bits in 32 16; do
    rm -rf "mastered-$bits" "spread-$bits"
    # The album, decided once and rendered on this machine.
    "$render" --quiet --glue --bits "$bits" --out-dir "mastered-$bits" --json "mastered-$bits/report.json" album/*.wav > /dev/null
    # The manual's recipe: every track on whichever machine parallel gives it, from the report.
    mkdir -p "spread-$bits"
    parallel --will-cite --sshlogin : --basefile "mastered-$bits/report.json" \
        "$render" --quiet --bits "$bits" --settings-from "mastered-$bits/report.json" {} "spread-$bits/{/.}.wav" ::: album/*.wav > /dev/null
    for track in album/*.wav; do
        name=$(basename "$track")
        if ! cmp -s "mastered-$bits/$name" "spread-$bits/$name"; then
            echo "FAIL: $name at $bits bits rendered from the report differs from the album run's"
            exit 1
        fi
    done
    echo "$(ls album | wc -l) tracks at $bits bits: the same bytes as the album run"
done
