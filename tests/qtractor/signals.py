# The test signal, and the comparison of what Qtractor played back with vesk-render's file.
#   signals.py make INPUT.wav INPUT.f32
#   signals.py compare RENDERED.wav RECORDED.f32 LATENCY   (exit status 0: the same within 1e-6)
import math, struct, sys

RATE = 48000

def make(wav, raw):
    # Three seconds at three levels, each side its own tone: the compressor moves in all of them.
    frames = []
    for n in range(3 * RATE):
        level = (0.05, 0.6, 0.2)[n // RATE]
        frames.append((level * math.sin(2 * math.pi * 220 * n / RATE), level * math.sin(2 * math.pi * 330 * n / RATE + 1.0)))
    data = b''.join(struct.pack('<ff', l, r) for l, r in frames)
    with open(raw, 'wb') as f:
        f.write(data)
    with open(wav, 'wb') as f:   # 32-bit float WAV
        f.write(b'RIFF' + struct.pack('<I', 4 + 26 + 8 + len(data)) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<IHHIIHHH', 18, 3, 2, RATE, RATE * 8, 8, 32, 0))
        f.write(b'data' + struct.pack('<I', len(data)) + data)

def read_wav(path):
    blob = open(path, 'rb').read()
    at, fmt, data = 12, None, None
    while at < len(blob):
        tag, size = blob[at:at + 4], struct.unpack('<I', blob[at + 4:at + 8])[0]
        if tag == b'fmt ': fmt = struct.unpack('<HHIIHH', blob[at + 8:at + 24])
        if tag == b'data': data = blob[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    assert fmt[0] in (3, 0xFFFE) and fmt[1] == 2 and fmt[5] == 32, 'not a stereo float WAV: %s' % (fmt,)
    return list(struct.iter_unpack('<ff', data))

def compare(rendered, recorded, latency, cycle=512):
    want = read_wav(rendered)
    got = list(struct.iter_unpack('<ff', open(recorded, 'rb').read()))
    # The host delays by whole cycles and does not compensate the plug-in's latency (vesk-render
    # does): the sound comes back some cycles plus the latency later.
    def difference(delay):
        return max(max(abs(g[0] - w[0]), abs(g[1] - w[1])) for g, w in zip(got[delay:], want))
    delays = [k * cycle + latency for k in range(8) if k * cycle + latency + len(want) <= len(got)]
    if not delays:
        print('FAIL: %d frames recorded, too few for %d rendered' % (len(got), len(want)))
        return 1
    worst, delay = min((difference(d), d) for d in delays)
    peak = max(max(abs(w[0]), abs(w[1])) for w in want)
    print('Qtractor\'s output %d samples later (%d cycles and the latency): largest difference from vesk-render %.3g over %d frames (peak %.3f)'
          % (delay, (delay - latency) // cycle, worst, len(want), peak))
    if worst <= 1e-6:
        return 0
    # Where it differs tells a block out of step (a span, better matched at another delay) from
    # settings or a reset that came late (from the start, then gone).
    wrong = [n for n, (g, w) in enumerate(zip(got[delay:], want)) if max(abs(g[0] - w[0]), abs(g[1] - w[1])) > 1e-6]
    print('different from frame %d to frame %d (%d frames)' % (wrong[0], wrong[-1], len(wrong)))
    for second in range(len(want) // RATE):
        span = slice(second * RATE, (second + 1) * RATE)
        best = min((max(max(abs(g[0] - w[0]), abs(g[1] - w[1])) for g, w in zip(got[d:][span], want[span])), d) for d in delays)
        print('second %d: closest %d samples later (difference %.3g)' % (second, best[1], best[0]))
    return 1

if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2], sys.argv[3])
    else:
        sys.exit(compare(sys.argv[2], sys.argv[3], int(sys.argv[4])))
