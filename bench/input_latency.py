"""Key press to effect while the mouse moves: the viewer on a private Xvfb gets
relative mouse motion through XTEST at a steady rate, then one Return; the
figure is the time from the press to the parameter line on standard output,
with the mouse still moving. Printed with the frame time of the same build on
the same server, for comparison (the goal: within two frames).

    input_latency.py --binary build-bench/fractal-terrain [--rates 60 125 250 500 1000]
                     [--seconds 5] [--runs 2]

A figure, not a test: nothing here passes or fails.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

GIVE_UP = 30.0   # seconds to wait for the line before calling it lost


def frameTime(server, binary, frames=300, repeats=3):
    """Seconds per pass: --frames N+1 against --frames 1, medians of a few runs."""
    def took(count):
        started = time.monotonic()
        subprocess.run([binary, "--frames", str(count)], env=server.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=120)
        return time.monotonic() - started
    one = statistics.median(took(1) for _ in range(repeats))
    many = statistics.median(took(frames + 1) for _ in range(repeats))
    return (many - one) / frames


class Mouse:
    """Relative motions at a steady rate, back and forth so the view stays put."""

    def __init__(self, xtest, rate):
        self.xtest, self.rate = xtest, rate
        self.started = time.monotonic()
        self.sent = 0

    def keepUp(self):
        due = int((time.monotonic() - self.started) * self.rate)
        while self.sent < due:
            step = 5 if self.sent % 2 else -5
            self.xtest.move(step, -step)
            self.sent += 1
        self.xtest.send()


def latency(server, rate, seconds):
    """Seconds from a Return to its parameter line after `seconds` of motion at `rate`; None if lost."""
    viewer = harness.Viewer(server)
    xtest = server.xtest()
    try:
        viewer.waitForFirstFrames()
        lines = harness.settledOutputLineCount(viewer)
        mouse = Mouse(xtest, rate)
        while time.monotonic() - mouse.started < seconds:
            mouse.keepUp()
            time.sleep(0.0005)
        xtest.key("Return")
        xtest.send()
        pressed = time.monotonic()
        while len(viewer.outLines) <= lines:
            if time.monotonic() - pressed > GIVE_UP:
                return None
            mouse.keepUp()
            time.sleep(0.0005)
        return time.monotonic() - pressed
    finally:
        xtest.close()
        viewer.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--rates", type=int, nargs="+", default=[60, 125, 250, 500, 1000],
                        help="mouse events per second")
    parser.add_argument("--seconds", type=float, default=5.0, help="motion before the key press")
    parser.add_argument("--runs", type=int, default=2, help="runs per rate")
    args = parser.parse_args()
    harness.BINARY = os.path.abspath(args.binary)

    server = harness.XServer()
    try:
        frame = frameTime(server, harness.BINARY)
        print("frame time: %.1f ms (--frames 301 against --frames 1, medians of 3)" % (frame * 1000))
        print("mouse events/s: Return took effect after (each run) = in frames; median in frames")
        for rate in args.rates:
            figures = [latency(server, rate, args.seconds) for _ in range(args.runs)]
            shown = ", ".join("lost (> %.0f s)" % GIVE_UP if f is None else "%.1f ms" % (f * 1000)
                              for f in figures)
            frames = ", ".join("-" if f is None else "%.1f" % (f / frame) for f in figures)
            # A lost press counts as longer than any measured one.
            median = statistics.median(GIVE_UP if f is None else f for f in figures) / frame
            print("%5d: %s = %s; median %.1f" % (rate, shown, frames, median), flush=True)
    finally:
        server.stop()


if __name__ == "__main__":
    main()
