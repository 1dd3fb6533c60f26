#!/usr/bin/env python3
"""Records the sound server's sink monitor while clicking into the game.

usage: sound_latency.py clicks SECONDS X Y MONITOR
         press the left button (held 50 ms) every 0.85-1.15 s at X, Y on
         $DISPLAY for SECONDS, and print each click's latency to the first
         sound after it
         (with ZT_SOUND_LATENCIES=FILE also appended to FILE)
       sound_latency.py summary FILE
         the same figures over every session appended to FILE
       sound_latency.py level MONITOR SECONDS
         record SECONDS and print how loud it was and how much of it sounded

Sample times come from when the recorder's chunks arrive: the earliest
arrival relative to a chunk's place in the stream is taken as the stream's
offset from the wall clock (the recorder's own delay is thereby counted in
every figure, never subtracted).
"""
import ctypes
import os
import random
import statistics
import subprocess
import sys
import threading
import time
from array import array

RATE = 44100
THRESHOLD = 200  # of 32767; a sample one step of 8 bits from silence is 256
QUIET_BEFORE = 0.02  # s of silence wanted before a click for a clean onset
SEARCH = 0.25  # s after a click in which the onset must come


class Recorder:
    def __init__(self, monitor):
        self.proc = subprocess.Popen(
            ["parec", "--raw", "--format=s16le", "--channels=1", "--rate=%d" % RATE,
             "--latency-msec=2", "--device=" + monitor],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.samples = array("h")
        self.arrivals = []  # (wall time, samples received by then)
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        fd = self.proc.stdout.fileno()
        pending = b""
        while True:
            chunk = os.read(fd, 4096)
            now = time.monotonic()
            if not chunk:
                return
            pending += chunk
            whole = len(pending) // 2 * 2
            with self.lock:
                self.samples.frombytes(pending[:whole])
                self.arrivals.append((now, len(self.samples)))
            pending = pending[whole:]

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.thread.join(2)

    def offset(self, around=None, window=5.0):
        """Wall time of sample 0 (from the earliest arrivals near `around`)."""
        with self.lock:
            pairs = [(t - n / RATE) for t, n in self.arrivals
                     if around is None or abs(t - around) <= window]
        return min(pairs) if pairs else None


class Pointer:
    def __init__(self):
        x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("sound_latency: cannot open the X display")

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def button(self, down):
        """Returns the wall time at which the server had the event."""
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.x11.XSync(self.display, 0)
        return time.monotonic()


def onset(samples, start, end):
    for i in range(max(start, 0), min(end, len(samples))):
        if abs(samples[i]) > THRESHOLD:
            return i
    return None


def clicks(seconds, x, y, monitor):
    rec = Recorder(monitor)
    pointer = Pointer()
    time.sleep(1.0)
    times = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        # Sideways a little each time: the ship follows the pointer, and a
        # ship that stands still shoots the same enemy over and over.
        pointer.move(x + random.randint(-150, 150), y)
        time.sleep(0.05)
        times.append(pointer.button(True))
        time.sleep(0.05)
        pointer.button(False)
        # The laser sounds for 0.68 s: the next click comes after it ends.
        time.sleep(random.uniform(0.75, 1.05))
    time.sleep(0.5)
    rec.stop()
    samples = rec.samples
    latencies, noisy, missed = [], 0, 0
    for t in times:
        origin = rec.offset(around=t)
        at = int(round((t - origin) * RATE))
        if onset(samples, at - int(QUIET_BEFORE * RATE), at) is not None:
            noisy += 1  # another sound still ringing: no clean onset
            continue
        i = onset(samples, at, at + int(SEARCH * RATE))
        if i is None:
            missed += 1
            continue
        latencies.append((i - at) / RATE * 1000)
    keep = os.environ.get("ZT_SOUND_LATENCIES")
    if keep:
        with open(keep, "a") as f:
            f.write("clicks %d %d %d\n" % (len(times), noisy, missed))
            f.writelines("%.2f\n" % v for v in latencies)
    return report([len(times), noisy, missed], latencies)


def report(counts, latencies):
    if not latencies:
        print("no click was heard (%d clicks, %d not after silence)" % (counts[0], counts[1]))
        return 1
    latencies.sort()
    print("click to sound: %d clicks measured (of %d; %d not after silence, %d unheard in %d ms): "
          "median %.1f ms, p90 %.1f ms, min %.1f ms, max %.1f ms"
          % (len(latencies), counts[0], counts[1], counts[2], SEARCH * 1000,
             statistics.median(latencies), latencies[int(len(latencies) * 0.9)],
             latencies[0], latencies[-1]))
    return 0


def summary(path):
    counts, latencies = [0, 0, 0], []
    with open(path) as f:
        for line in f:
            words = line.split()
            if words[0] == "clicks":
                counts = [a + int(b) for a, b in zip(counts, words[1:])]
            else:
                latencies.append(float(words[0]))
    return report(counts, latencies)


def level(monitor, seconds):
    rec = Recorder(monitor)
    # An idle null sink hands its monitor's first samples over late.
    deadline = time.monotonic() + 5.0
    while not rec.arrivals and time.monotonic() < deadline:
        time.sleep(0.01)
    time.sleep(seconds)
    rec.stop()
    samples = rec.samples
    block = RATE // 100
    blocks = [samples[i:i + block] for i in range(0, len(samples) - block + 1, block)]
    sounding = sum(1 for b in blocks if max(abs(v) for v in b) > THRESHOLD)
    peak = max((abs(v) for v in samples), default=0)
    print("%.1f s recorded: peak %d of 32767, sound in %d of %d 10 ms blocks"
          % (len(samples) / RATE, peak, sounding, len(blocks)))
    return 0 if sounding else 1


def main(argv):
    if len(argv) == 6 and argv[1] == "clicks":
        return clicks(float(argv[2]), int(argv[3]), int(argv[4]), argv[5])
    if len(argv) == 3 and argv[1] == "summary":
        return summary(argv[2])
    if len(argv) == 4 and argv[1] == "level":
        return level(argv[2], float(argv[3]))
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
