#!/usr/bin/env python3
"""The largest sample difference between two WAV files of the same shape (PCM or 32-bit float),
in full-scale units. usage: wav_difference.py A.wav B.wav [TOLERANCE]
Prints the difference; exits 1 if the files differ in shape or by more than TOLERANCE."""
import array
import struct
import sys


def read(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        sys.exit(f'{path}: not a WAV file')
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack_from('<I', data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if tag == b'fmt ':
            code, channels, rate, _, _, bits = struct.unpack_from('<HHIIHH', body)
            if code == 0xFFFE:   # WAVE_FORMAT_EXTENSIBLE: the real code opens the sub-format GUID
                code = struct.unpack_from('<H', body, 24)[0]
            fmt = (code, channels, rate, bits)
        elif tag == b'data':
            samples = body
        at += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(f'{path}: no fmt or data chunk')
    code, channels, rate, bits = fmt
    if code == 3 and bits == 32:
        values = array.array('f', samples)
    elif code == 1 and bits in (16, 32):
        scale = float(1 << (bits - 1))
        values = [v / scale for v in array.array('h' if bits == 16 else 'i', samples)]
    elif code == 1 and bits == 24:
        values = [int.from_bytes(samples[i:i + 3], 'little', signed=True) / 8388608.0
                  for i in range(0, len(samples) - 2, 3)]
    else:
        sys.exit(f'{path}: unsupported WAV format {code}/{bits} bits')
    return (channels, rate), values


def main():
    (shape_a, a), (shape_b, b) = read(sys.argv[1]), read(sys.argv[2])
    tolerance = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0
    if shape_a != shape_b or len(a) != len(b):
        print(f'shapes differ: {shape_a} {len(a)} samples against {shape_b} {len(b)}')
        return 1
    largest = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
    print(f'largest difference {largest:.3g} over {len(a)} samples ({shape_a[0]} channels, {shape_a[1]} Hz)')
    return 0 if largest <= tolerance else 1


if __name__ == '__main__':
    sys.exit(main())
