#!/usr/bin/env python3
"""Synthesise Quillovar's two sound effects.

    python3 scripts/make_sounds.py            # writes resources/click.wav and resources/roar.wav
    python3 scripts/make_sounds.py --out DIR  # writes them into DIR instead

Both files are RIFF WAVE, PCM, mono, 22050 Hz, 8-bit unsigned (silence = 128),
with the plain 44-byte header.  The output is fully deterministic: every bit of
randomness comes from generators with fixed seeds, so running the script again
reproduces the committed files byte for byte.

click.wav  1258 samples (~57 ms): a crisp tap, the sound of a die hitting the table.
roar.wav   66027 samples (~2.99 s) plus the RIFF pad byte: a beast's roar.

Only the standard library is used.
"""

import argparse
import math
import os
import random
import struct
import sys

RATE = 22050
CLICK_SAMPLES = 1258
ROAR_SAMPLES = 66027


# ---------------------------------------------------------------------------
# Output


def wav_image(samples):
    """The bytes of an 8-bit mono PCM WAVE file holding `samples` (ints 0..255)."""
    data = bytes(samples)
    pad = b"\x00" if len(data) % 2 else b""  # RIFF chunks are word aligned
    fmt = struct.pack(
        "<HHIIHH",
        1,  # PCM
        1,  # mono
        RATE,
        RATE,  # bytes per second: one byte per frame
        1,  # block align
        8,  # bits per sample
    )
    body = (
        b"WAVE"
        + b"fmt " + struct.pack("<I", len(fmt)) + fmt
        + b"data" + struct.pack("<I", len(data)) + data + pad
    )
    return b"RIFF" + struct.pack("<I", len(body)) + body


def to_u8(signal, peak, rng):
    """Scale a float signal so its largest magnitude is `peak` (of 127) and
    quantise it to unsigned 8-bit with a little triangular dither."""
    top = max(abs(x) for x in signal) or 1.0
    gain = peak / top
    out = []
    for x in signal:
        v = x * gain
        if v != 0.0:
            v += (rng.random() - rng.random()) * 0.5
        out.append(max(0, min(255, 128 + int(round(v)))))
    return out


# ---------------------------------------------------------------------------
# Filters


class Biquad:
    """RBJ band-pass biquad (0 dB peak gain) whose centre can be moved while it runs."""

    def __init__(self):
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0
        self.set(1000.0, 1.0)

    def set(self, freq, q):
        w = 2.0 * math.pi * freq / RATE
        alpha = math.sin(w) / (2.0 * q)
        a0 = 1.0 + alpha
        self.b0 = alpha / a0
        self.b2 = -alpha / a0
        self.a1 = -2.0 * math.cos(w) / a0
        self.a2 = (1.0 - alpha) / a0

    def __call__(self, x):
        y = self.b0 * x + self.b2 * self.x2 - self.a1 * self.y1 - self.a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def smooth_noise(rng, count, step):
    """`count` values of band-limited random wander in [-1, 1]: random points every
    `step` samples joined by cosine interpolation."""
    points = [rng.uniform(-1.0, 1.0) for _ in range(count // step + 2)]
    out = []
    for n in range(count):
        i, frac = divmod(n, step)
        w = 0.5 - 0.5 * math.cos(math.pi * frac / step)
        out.append(points[i] * (1.0 - w) + points[i + 1] * w)
    return out


def contour(points, t):
    """Cosine-interpolated value of a breakpoint curve [(time, value), ...] at t."""
    if t <= points[0][0]:
        return points[0][1]
    for (t0, v0), (t1, v1) in zip(points, points[1:]):
        if t <= t1:
            w = 0.5 - 0.5 * math.cos(math.pi * (t - t0) / (t1 - t0))
            return v0 + (v1 - v0) * w
    return points[-1][1]


# ---------------------------------------------------------------------------
# The click


def make_click():
    rng = random.Random(0x51C1)
    ping = Biquad()
    ping.set(2300.0, 9.0)  # the short ring of a hard die on wood
    body = Biquad()
    body.set(900.0, 4.0)
    signal = []
    prev = 0.0
    for n in range(CLICK_SAMPLES):
        t = n / RATE
        attack = min(1.0, n / 6.0)
        burst = attack * math.exp(-t / 0.0016)  # the hit itself: ~1.6 ms
        ring = attack * math.exp(-t / 0.0075)  # what rings on after it
        white = rng.uniform(-1.0, 1.0)
        crisp = white - prev  # first difference: takes the hiss out of the low end
        prev = white
        x = 0.9 * burst * crisp + ring * (2.2 * ping(white) + 1.2 * body(white))
        signal.append(x)
    # Fade the last 10 ms to true silence so the end never clicks on its own.
    fade = int(0.010 * RATE)
    for i in range(fade):
        signal[CLICK_SAMPLES - 1 - i] *= i / fade
    return to_u8(signal, 110.0, rng)


# ---------------------------------------------------------------------------
# The roar


def make_roar():
    rng = random.Random(0x0A12)
    count = ROAR_SAMPLES
    length = count / RATE

    # Pitch: a low growl that rises as the beast opens up, then sinks into the tail.
    pitch = [(0.00, 58.0), (0.30, 78.0), (0.75, 104.0), (1.25, 95.0),
             (2.00, 74.0), (length, 52.0)]
    # Loudness: a swell of about half a second, a held peak, a long decaying tail.
    def envelope(t):
        if t < 0.50:
            x = t / 0.50
            return x * x * (3.0 - 2.0 * x)  # smoothstep swell
        if t < 1.35:
            return 1.0 - 0.12 * (t - 0.50) / 0.85
        return 0.88 * math.exp(-(t - 1.35) / 0.62)

    drift = smooth_noise(rng, count, 1800)     # slow pitch wander
    jitter = smooth_noise(rng, count, 90)      # roughness within a few cycles
    flutter_wander = smooth_noise(rng, count, 2500)
    breath_wander = smooth_noise(rng, count, 700)

    f1, f2, f3 = Biquad(), Biquad(), Biquad()
    breath_band = Biquad()
    breath_band.set(1700.0, 0.8)
    chest = 0.0

    phase = 0.0  # radians of the fundamental
    flutter_phase = 0.0
    signal = []
    for n in range(count):
        t = n / RATE
        env = envelope(t)
        f0 = contour(pitch, t) * (1.0 + 0.035 * drift[n] + 0.012 * jitter[n])
        phase += 2.0 * math.pi * f0 / RATE
        if phase > 4.0 * math.pi:
            phase -= 4.0 * math.pi  # kept over two periods for the sub-harmonic

        # Sawtooth-like source, band-limited by summing harmonics; louder means brighter.
        tilt = 1.45 - 0.5 * env
        top = min(60, int(4800.0 / f0))
        s1 = math.sin(phase)
        c2 = 2.0 * math.cos(phase)
        prev_s, cur_s = 0.0, s1
        source = 0.0
        for k in range(1, top + 1):
            source += cur_s / (k ** tilt)
            prev_s, cur_s = cur_s, c2 * cur_s - prev_s
        # Period doubling: alternate cycles differ, which gives the throat its rasp.
        source *= 1.0 + 0.28 * math.sin(0.5 * phase)

        # Growl flutter: the amplitude shakes at 20-30 Hz.
        flutter_rate = 25.0 + 4.0 * flutter_wander[n]
        flutter_phase += 2.0 * math.pi * flutter_rate / RATE
        flutter = 1.0 - (0.22 + 0.25 * env) * (0.5 + 0.5 * math.sin(flutter_phase))
        source *= flutter

        # The mouth: formants that open up with loudness and close in the tail.
        if n % 32 == 0:
            opening = env
            f1.set(330.0 + 420.0 * opening, 3.0)
            f2.set(1000.0 + 350.0 * opening, 5.0)
            f3.set(2400.0 + 200.0 * opening, 7.0)
        voiced = 1.0 * f1(source) + 0.8 * f2(source) + 0.45 * f3(source)
        chest += (source - chest) * 0.08  # one-pole low pass: the chest resonance
        voiced += 0.3 * chest

        # Breath: filtered noise, strongest in the onset and in the dying tail.
        breath_env = 0.10 + 0.10 * (1.0 - min(1.0, t / 0.25)) + 0.08 * max(0.0, t - 1.8)
        breath = breath_band(rng.uniform(-1.0, 1.0)) * breath_env * (1.0 + 0.5 * breath_wander[n])

        signal.append(env * (voiced + 2.2 * breath * flutter))

    # Soft clipping: rounds the loudest peaks off instead of flattening them.
    top = max(abs(x) for x in signal)
    drive = 2.2
    norm = math.tanh(drive)
    signal = [math.tanh(drive * x / top) / norm for x in signal]

    # Fade the last 40 ms to silence.
    fade = int(0.040 * RATE)
    for i in range(fade):
        signal[count - 1 - i] *= i / fade
    return to_u8(signal, 112.0, rng)


# ---------------------------------------------------------------------------


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, os.pardir, "resources"),
                        help="folder for click.wav and roar.wav (default: resources/)")
    args = parser.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    for name, samples in (("click.wav", make_click()), ("roar.wav", make_roar())):
        path = os.path.join(args.out, name)
        with open(path, "wb") as f:
            f.write(wav_image(samples))
        print(f"{os.path.normpath(path)}: {len(samples)} samples")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
