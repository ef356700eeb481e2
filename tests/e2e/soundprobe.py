#!/usr/bin/python3
# Listens to a PulseAudio sink's monitor while it drives the program's window
# through the X test extension, and reports what reached the recorder when.
#
#   soundprobe.py latency WINDOW X Y PRESSES [GAP]
#       presses the mouse button PRESSES times at X,Y of WINDOW (the pointer
#       leaves the button before each release, so no command runs; GAP more
#       seconds of quiet between presses, 0 by default) and prints,
#       for each press, the milliseconds from the press (handled by the X
#       server) to the first loud sample reaching the recorder, and how long
#       the sound lasted from its first loud sample to its last, and for how
#       many milliseconds it was loud: "press N MS LENGTH LOUD", or
#       "press N silent".
#   soundprobe.py roar WINDOW X Y W H SECONDS
#       records for up to SECONDS while it watches the box X,Y,W,H of WINDOW
#       on screen, and prints the times (ms from the start) of the first and
#       last loud sample to arrive, the milliseconds that were loud and the
#       milliseconds from the first loud sample to the last (as recorded),
#       then the time of the first change of the box: "sound FIRST LAST LOUD
#       LENGTH" (or "sound none") and "change MS" (or "change none").
#
# The monitor is read with parec (PULSE_SERVER and the sink named by
# QUILLOVAR_SINK in the environment) as 16-bit mono at 48 kHz, in small pieces
# so that a sample's arrival time is known to a millisecond or two.  Run with
# Debian's own python3: it holds python3-xlib.
import os
import subprocess
import sys
import threading
import time
from array import array

from Xlib import X, display
from Xlib.ext import xtest

RATE = 48000
LOUD = 600  # of 32767: well above the resampler's dither, well below a click


class Recorder:
    """parec on the monitor; keeps every piece with its arrival time."""

    def __init__(self):
        sink = os.environ.get("QUILLOVAR_SINK", "quillovar_test")
        self.proc = subprocess.Popen(
            ["parec", "-d", sink + ".monitor", "--raw", "--format=s16le", "--rate=%d" % RATE,
             "--channels=1", "--latency-msec=2"],
            stdout=subprocess.PIPE, bufsize=0)
        self.pieces = []  # (arrival time, first sample index, samples)
        self.count = 0
        self.lock = threading.Lock()
        self.started = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()
        if not self.started.wait(10):
            sys.exit("soundprobe: parec gave no samples within 10 s")

    def run(self):
        fd = self.proc.stdout.fileno()
        left = b""
        while True:
            data = os.read(fd, 4096)
            now = time.monotonic()
            if not data:
                return
            data = left + data
            cut = len(data) - len(data) % 2
            left = data[cut:]
            samples = array("h", data[:cut])
            with self.lock:
                self.pieces.append((now, self.count, samples))
                self.count += len(samples)
            self.started.set()

    def first_loud_after(self, since):
        """Arrival time of the first piece after `since` holding a loud sample."""
        with self.lock:
            pieces = list(self.pieces)
        for arrived, _, samples in pieces:
            if arrived > since and any(abs(v) >= LOUD for v in samples):
                return arrived
        return None

    def loud_span(self, since):
        """Arrival times of the first and last loud piece after `since`."""
        with self.lock:
            pieces = list(self.pieces)
        loud = [arrived for arrived, _, samples in pieces
                if arrived > since and any(abs(v) >= LOUD for v in samples)]
        return (loud[0], loud[-1]) if loud else None

    def loud_samples(self, since):
        """Index of the first and last loud sample after `since`, and how
        many loud samples there are: a gap the server fills with silence
        (an underrun) lengthens the span but not the count."""
        with self.lock:
            pieces = list(self.pieces)
        first = last = None
        count = 0
        for arrived, start, samples in pieces:
            if arrived <= since:
                continue
            for i, v in enumerate(samples):
                if abs(v) >= LOUD:
                    if first is None:
                        first = start + i
                    last = start + i
                    count += 1
        return (first, last, count) if first is not None else None

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def window_origin(d, wid):
    win = d.create_resource_object("window", wid)
    at = win.translate_coords(d.screen().root, 0, 0)
    return -at.x, -at.y


def quiet_for(rec, seconds, bound):
    """Waits until nothing loud has arrived for `seconds` (at most `bound`)."""
    end = time.monotonic() + bound
    while time.monotonic() < end:
        now = time.monotonic()
        if rec.first_loud_after(now - seconds) is None:
            return True
        time.sleep(0.05)
    return False


def latency(wid, x, y, presses, gap):
    d = display.Display()
    ox, oy = window_origin(d, wid)
    rec = Recorder()
    quiet_for(rec, 0.5, 10)
    for n in range(1, presses + 1):
        xtest.fake_input(d, X.MotionNotify, x=ox + x, y=oy + y)
        d.sync()
        time.sleep(0.3)
        xtest.fake_input(d, X.ButtonPress, 1)
        d.sync()  # the server has handled the press
        pressed = time.monotonic()
        heard = None
        while time.monotonic() < pressed + 2:
            heard = rec.first_loud_after(pressed)
            if heard is not None:
                break
            time.sleep(0.001)
        # Off the button, then release: no command runs.
        xtest.fake_input(d, X.MotionNotify, x=ox + x, y=oy - 40)
        d.sync()
        time.sleep(0.05)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
        quiet_for(rec, 0.3, 5)
        time.sleep(gap)
        if heard is None:
            print("press %d silent" % n, flush=True)
        else:
            first, last, count = rec.loud_samples(pressed)
            print("press %d %.1f %.0f %.1f" % (n, (heard - pressed) * 1000, (last - first + 1) * 1000 / RATE,
                                              count * 1000 / RATE), flush=True)
    rec.stop()


def roar(wid, x, y, w, h, seconds):
    d = display.Display()
    ox, oy = window_origin(d, wid)
    root = d.screen().root
    rec = Recorder()
    start = time.monotonic()

    def box():
        return root.get_image(ox + x, oy + y, w, h, X.ZPixmap, 0xFFFFFFFF).data

    first = box()
    changed = None
    print("ready", flush=True)
    while time.monotonic() < start + seconds:
        if changed is None and box() != first:
            changed = time.monotonic()
        if changed is not None and time.monotonic() > changed + 1:
            break
        time.sleep(0.005)
    span = rec.loud_span(start)
    loud = rec.loud_samples(start)
    rec.stop()
    print("sound none" if span is None else
          "sound %.0f %.0f %.1f %.0f" % ((span[0] - start) * 1000, (span[1] - start) * 1000, loud[2] * 1000 / RATE,
                                         (loud[1] - loud[0] + 1) * 1000 / RATE))
    print("change none" if changed is None else "change %.0f" % ((changed - start) * 1000))


def main(argv):
    if len(argv) in (6, 7) and argv[1] == "latency":
        latency(int(argv[2], 0), int(argv[3]), int(argv[4]), int(argv[5]), float(argv[6]) if len(argv) == 7 else 0)
    elif len(argv) == 8 and argv[1] == "roar":
        roar(int(argv[2], 0), *map(int, argv[3:7]), float(argv[7]))
    else:
        sys.exit("usage: soundprobe.py latency WINDOW X Y PRESSES [GAP] | roar WINDOW X Y W H SECONDS")


if __name__ == "__main__":
    main(sys.argv)
