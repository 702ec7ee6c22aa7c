#!/usr/bin/env python3
"""The smoke test's audio: the test signal it plays through a host, and the checks of what the
host rendered from it.

    signal.py write FILE               writes the test signal (stereo, 48 kHz, 32-bit float)
    signal.py check FILE GAIN_DB       checks a render of it through a bell of GAIN_DB at 1 kHz
    signal.py same FILE FILE           checks that two renders hold the same samples, bit for bit

The signal, on both channels: silence, one impulse at IMPULSE_AT, silence long enough for any
filter to ring out, then a 1 kHz sine at -30 dBFS from SINE_FROM for SINE_LENGTH samples, and
silence to the end. A render is read as a WAV file of 32-bit floats and compared with the signal
itself (so a render without a plug-in must be the signal, sample for sample).

Each check prints "PASS name: detail" or "FAIL name: detail"; the status is 1 when one failed.
"""

import array
import math
import struct
import sys

RATE = 48000
CHANNELS = 2
LENGTH = 4 * RATE
IMPULSE_AT = RATE // 2
IMPULSE_LEVEL = 0.5
SINE_FROM = 3 * RATE // 2
SINE_LENGTH = 2 * RATE
SINE_FREQUENCY = 1000.0
SINE_LEVEL = 10.0 ** (-30.0 / 20.0)

# The gain is measured over whole periods in the middle of the sine, away from its edges.
MEASURE_FROM = SINE_FROM + RATE // 2
MEASURE_LENGTH = RATE

GAIN_TOLERANCE_DB = 0.05

WAVE_FORMAT_IEEE_FLOAT = 3
WAVE_FORMAT_EXTENSIBLE = 0xFFFE


def signal_frames():
    """The test signal, one value per frame (both channels carry it)."""
    frames = [0.0] * LENGTH
    frames[IMPULSE_AT] = IMPULSE_LEVEL

    for n in range(SINE_LENGTH):
        frames[SINE_FROM + n] = SINE_LEVEL * math.sin(2.0 * math.pi * SINE_FREQUENCY * n / RATE)

    return frames


def write_wav(path, frames):
    samples = array.array("f", (value for value in frames for _ in range(CHANNELS)))
    if sys.byteorder != "little":
        samples.byteswap()
    data = samples.tobytes()

    block_align = 4 * CHANNELS
    fmt = struct.pack("<HHIIHH", WAVE_FORMAT_IEEE_FLOAT, CHANNELS, RATE, RATE * block_align, block_align, 32)

    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_wav(path):
    """The channels of a 32-bit float WAV file, and their raw 32-bit words."""
    with open(path, "rb") as f:
        content = f.read()

    if content[0:4] != b"RIFF" or content[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")

    fmt = None
    data = None
    position = 12

    while position + 8 <= len(content):
        chunk_id = content[position:position + 4]
        (size,) = struct.unpack("<I", content[position + 4:position + 8])
        body = content[position + 8:position + 8 + size]

        if chunk_id == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk_id == b"data":
            data = body

        position += 8 + size + (size & 1)

    if fmt is None or data is None:
        raise ValueError(f"{path}: no format or no data")

    tag, channels, rate, _, _, bits = fmt
    if tag not in (WAVE_FORMAT_IEEE_FLOAT, WAVE_FORMAT_EXTENSIBLE) or bits != 32:
        raise ValueError(f"{path}: not 32-bit float (format {tag}, {bits} bits)")
    if rate != RATE:
        raise ValueError(f"{path}: {rate} Hz, not {RATE} Hz")

    usable = len(data) - len(data) % (4 * channels)
    words = array.array("I")
    words.frombytes(data[:usable])
    values = array.array("f")
    values.frombytes(data[:usable])
    if sys.byteorder != "little":
        words.byteswap()
        values.byteswap()

    return [values[c::channels] for c in range(channels)], words


def amplitude_at(samples, frequency, start, count):
    """The amplitude of one frequency in samples[start:start + count] (a single-bin DFT)."""
    re = im = 0.0
    step = 2.0 * math.pi * frequency / RATE

    for n in range(count):
        x = samples[start + n]
        re += x * math.cos(step * n)
        im -= x * math.sin(step * n)

    return 2.0 * math.hypot(re, im) / count


def peak_position(samples, start, end):
    best = start
    for n in range(start, end):
        if abs(samples[n]) > abs(samples[best]):
            best = n
    return best


class Report:
    def __init__(self):
        self.failed = False

    def check(self, passed, name, detail):
        print(f"{'PASS' if passed else 'FAIL'} {name}: {detail}")
        self.failed = self.failed or not passed


def check(path, gain_db):
    channels, words = read_wav(path)
    reference = signal_frames()
    report = Report()

    report.check(len(channels) == CHANNELS, "channels", f"{len(channels)}")
    length = min(len(c) for c in channels)
    report.check(length >= LENGTH, "length", f"{length} frames (signal {LENGTH})")
    if report.failed:
        return 1

    # Exponent bits all ones: infinity or NaN; all zeros with a mantissa: a denormal.
    non_finite = sum(1 for w in words if (w & 0x7F800000) == 0x7F800000)
    denormal = sum(1 for w in words if (w & 0x7F800000) == 0 and (w & 0x007FFFFF) != 0)
    report.check(non_finite == 0, "non-finite samples", f"{non_finite}")
    report.check(denormal == 0, "denormal samples", f"{denormal}")

    expected_amplitude = amplitude_at(reference, SINE_FREQUENCY, MEASURE_FROM, MEASURE_LENGTH)

    for index, samples in enumerate(channels):
        amplitude = amplitude_at(samples, SINE_FREQUENCY, MEASURE_FROM, MEASURE_LENGTH)
        measured = 20.0 * math.log10(amplitude / expected_amplitude) if amplitude > 0.0 else -math.inf
        report.check(abs(measured - gain_db) <= GAIN_TOLERANCE_DB, f"gain at 1 kHz, channel {index + 1}",
                     f"{measured:+.3f} dB (expected {gain_db:+.1f} dB)")

        # Searched from well before the impulse to just before the sine starts.
        peak = peak_position(samples, IMPULSE_AT - RATE // 4, SINE_FROM - RATE // 4)
        report.check(peak == IMPULSE_AT, f"impulse offset, channel {index + 1}",
                     f"{peak - IMPULSE_AT} samples")

    return 1 if report.failed else 0


def same(path_a, path_b):
    _, words_a = read_wav(path_a)
    _, words_b = read_wav(path_b)
    report = Report()

    if len(words_a) != len(words_b):
        report.check(False, "bit-exact renders", f"{len(words_a)} and {len(words_b)} samples")
        return 1

    differing = [i for i in range(len(words_a)) if words_a[i] != words_b[i]]
    detail = "identical" if not differing else f"{len(differing)} samples differ, first at frame {differing[0] // CHANNELS}"
    report.check(not differing, "bit-exact renders", detail)
    return 1 if report.failed else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "write":
        write_wav(argv[2], signal_frames())
        return 0
    if len(argv) == 4 and argv[1] == "check":
        return check(argv[2], float(argv[3]))
    if len(argv) == 4 and argv[1] == "same":
        return same(argv[2], argv[3])

    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
