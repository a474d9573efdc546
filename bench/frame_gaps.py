"""Frame gaps while long work runs: the real viewer at depth 10 on a private
Xvfb turns its view with a held Left arrow (real X input through XTEST); every
frame it swaps reaches the window as one X DAMAGE report, whose arrival is
timed here, and where the viewer has --frame-log, the frames' starts as it
logs them are timed too (the viewer's own clock: no X server or client in
between, so less noise on a loaded machine). Printed, per generator, the
median over --runs runs:

- the longest gap between two frames from the press of R, E and Return until
  their line is printed and half a second after, each as a ratio to the
  longest gap of the whole turn (2 pi seconds at 1 radian a second) turned
  alone just before that key (the goal: at most 1.5). A whole turn, because
  what a frame costs depends on where the view looks: most of a turn looks
  at the sea, and the frames that bring the land into view are the heaviest
  of all, so a shorter stretch alone may see no land while the key's window
  sees the land come in. "turning" is the median of those turns alone;
- the same key's window against the same view one turn earlier (the same
  stretch of the turn, alone), where the whole window fits in that turn;
- key to first new picture: from a Return (the view still) to the first frame
  after its parameter line;
- start-up: the first frame after the process starts, and the longest gap
  between frames from then until the first landscape is shown, with
  --erosion 20 and without, and with --heightmap FILE when given.

    frame_gaps.py --binary build-bench/fractal-terrain [OTHER ...] [--generators midpoint diamond-square]
                  [--runs 3] [--no-startup]

With several binaries (a baseline beside the build measured), their runs
alternate, one of each in turn, so that a machine whose load changes weighs
on all of them alike; each binary's medians get a row of their own.

A figure, not a test: nothing here passes or fails.
"""

import argparse
import math
import os
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

SEED = "3"
AFTER = 0.5       # seconds of frames kept after a key's line: the new landscape's first frames
TURN = 2 * math.pi   # seconds a held Left arrow takes to turn the view once round (1 radian a second)
GIVE_UP = 120.0   # seconds to wait for a line


class SwapWatch:
    """The client-side arrival times of the window's damage reports, one per swap."""

    def __init__(self, server, window):
        from Xlib import display
        from Xlib.ext import damage
        self.connection = display.Display(server.display)
        self.connection.damage_query_version()
        target = self.connection.create_resource_object("window", int(window))
        target.damage_create(damage.DamageReportRawRectangles)
        self.connection.flush()
        self.times = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            while True:
                event = self.connection.next_event()
                if type(event).__name__ == "DamageNotify":
                    self.times.append(time.monotonic())
        except Exception:   # the server went away: the run is over
            pass

    def longestGap(self, start, end):
        """The longest time without a frame between start and end."""
        inside = [t for t in self.times if start <= t <= end]
        marks = [start] + inside + [end]
        return max(b - a for a, b in zip(marks, marks[1:]))

    def firstAfter(self, moment):
        later = [t for t in self.times if t >= moment]
        return later[0] if later else None


class TimedViewer(harness.Viewer):
    """A viewer whose standard output lines are timed as they arrive."""

    def __init__(self, *args, **kwargs):
        self.lineTimes = []
        super().__init__(*args, **kwargs)

    def _collect(self, stream, lines):
        for line in stream:
            lines.append(line)
            if lines is self.outLines:
                self.lineTimes.append(time.monotonic())

    def waitForLine(self, count):
        """The arrival time of line number count (from 1), once it is there."""
        deadline = time.monotonic() + GIVE_UP
        while len(self.lineTimes) < count:
            if time.monotonic() > deadline:
                raise RuntimeError("no line %d: %r" % (count, self.stdout()[-500:]))
            time.sleep(0.001)
        return self.lineTimes[count - 1]


def deepArgs(generator):
    return ["--seed", SEED, "--depth", "10", "--generator", generator]


def logsFrames(binary):
    usage = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
    return "--frame-log" in usage


class FrameLog:
    """The frames' starts as the viewer's --frame-log gives them."""

    def __init__(self, path):
        self.path = path

    def longestGap(self, start, end):
        with open(self.path) as log:
            starts = [float(line.split()[0]) for line in log if line.strip()]
        marks = [start] + [t for t in starts if start <= t <= end] + [end]
        return max(b - a for a, b in zip(marks, marks[1:]))


def keyWindow(viewer, xtest, key):
    """Presses key; the span from the press until half a second after its line."""
    count = len(viewer.outLines)
    start = time.monotonic()
    xtest.key(key)
    xtest.flush()
    viewer.waitForLine(count + 1)
    time.sleep(AFTER)
    return start, time.monotonic()


def compared(measure, alone, span):
    """A key's longest gap by measure, the turn alone's before it, and the same
    stretch of that turn (None when the key's window is longer than a turn)."""
    start, end = span
    sameView = None
    if end - start <= alone[1] - alone[0]:
        sameView = measure.longestGap(start - TURN, end - TURN)
    return measure.longestGap(*span), measure.longestGap(*alone), sameView


def gaps(server, binary, generator, folder):
    """Per key, with the view turning: the longest gap in its window, in the
    whole turn alone before it and in the same view one turn earlier, by the
    window's damage and, where there is one, by the frame log; key to new picture."""
    harness.BINARY = binary   # the viewer started below
    log = os.path.join(folder, "frames.log")
    args = deepArgs(generator) + (["--frame-log", log] if logsFrames(binary) else [])
    viewer = TimedViewer(server, args, cwd=folder)
    xtest = server.xtest()
    try:
        viewer.waitForLandscape()
        harness.settledOutputLineCount(viewer)
        watch = SwapWatch(server, viewer.window)
        measures = {"": watch}
        if "--frame-log" in args:
            measures["logged "] = FrameLog(log)
        xtest.connection.flush()
        viewer.keyDown("Left")
        time.sleep(1.0)   # the first turned frames compile what comes into view
        figures = {}
        for key, name in (("r", "R"), ("e", "E"), ("Return", "Return")):
            start = time.monotonic()
            time.sleep(TURN + 0.1)
            alone = (start, time.monotonic())
            span = keyWindow(viewer, xtest, key)
            for prefix, measure in measures.items():
                during, before, sameView = compared(measure, alone, span)
                figures[prefix + name] = during
                figures[prefix + "turning " + name] = before
                figures[prefix + "same view " + name] = sameView
        viewer.keyUp("Left")
        time.sleep(1.0)
        count = len(viewer.outLines)
        pressed = time.monotonic()
        xtest.key("Return")
        xtest.flush()
        printed = viewer.waitForLine(count + 1)
        shown = None
        while shown is None and time.monotonic() - printed < 5:
            time.sleep(0.01)
            shown = watch.firstAfter(printed - 0.001)
        figures["key to new picture"] = None if shown is None else shown - pressed
        return figures
    finally:
        xtest.close()
        viewer.kill()


def startup(server, binary, args, folder):
    """Seconds to the first frame, and the longest gap from it until the landscape is shown."""
    harness.BINARY = binary
    started = time.monotonic()
    viewer = TimedViewer(server, args, cwd=folder)
    try:
        viewer.findWindow()
        watch = SwapWatch(server, viewer.window)
        viewer.keyDown("Left")
        shown = viewer.waitForLine(6)   # the key help, then the landscape's line
        viewer.keyUp("Left")
        first = watch.firstAfter(started)
        return first - started, watch.longestGap(first, shown), shown - started
    finally:
        viewer.kill()


def medians(runs):
    """Per figure, the median of the runs that have it."""
    return {name: statistics.median(run[name] for run in runs if run.get(name) is not None)
            for name in runs[0] if any(run.get(name) is not None for run in runs)}


def ratios(runs, prefix, name, against):
    """The median over runs of a key's longest gap over its baseline's."""
    pairs = [(run[prefix + name], run[prefix + against + name]) for run in runs
             if run.get(prefix + against + name) is not None]
    return statistics.median(during / before for during, before in pairs) if pairs else None


def gapRow(runs, prefix=""):
    figures = medians(runs)
    keys = ("R", "E", "Return")
    base = statistics.median(figures[prefix + "turning " + name] for name in keys)
    cells = []
    for name in keys:
        sameView = ratios(runs, prefix, name, "same view ")
        cells.append("%s %.0f (%.2fx; same view %s)" % (
            name, figures[prefix + name] * 1000, ratios(runs, prefix, name, "turning "),
            "-" if sameView is None else "%.2fx" % sameView))
    return "turning %.0f; %s" % (base * 1000, ", ".join(cells))


def label(binary, binaries):
    return "" if len(binaries) == 1 else "[%s] " % binary


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, nargs="+")
    parser.add_argument("--generators", nargs="+", default=["midpoint", "diamond-square"])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--no-startup", action="store_true", help="leave out the start-up figures")
    parser.add_argument("--heightmap", help="also start with --heightmap FILE (a large one is read beside the view)")
    args = parser.parse_args()
    binaries = [os.path.abspath(binary) for binary in args.binary]
    import tempfile
    server = harness.XServer()
    try:
        with tempfile.TemporaryDirectory(prefix="frame-gaps-") as folder:
            print("depth 10, seed %s, the view turning (held Left): longest frame gap, ms (x the whole turn alone "
                  "before the key; x the same view a turn earlier)" % SEED)
            for generator in args.generators:
                runs = {binary: [] for binary in binaries}
                for _ in range(args.runs):
                    for binary in binaries:
                        runs[binary].append(gaps(server, binary, generator, folder))
                for binary in binaries:
                    latency = medians(runs[binary]).get("key to new picture")
                    print("%s%-15s by damage: %s; Return to new picture %s"
                          % (label(binary, binaries), generator, gapRow(runs[binary]),
                             "-" if latency is None else "%.0f ms" % (latency * 1000)), flush=True)
                    if "logged R" in runs[binary][0]:
                        print("%s%-15s by frame log: %s" % (label(binary, binaries), "", gapRow(runs[binary], "logged ")),
                              flush=True)
            if args.no_startup:
                return
            print("start-up, held Left: first frame after (s), longest gap until the landscape (ms), "
                  "landscape shown after (s)")
            starts = [deepArgs("diamond-square"), deepArgs("diamond-square") + ["--erosion", "20"]]
            if args.heightmap:
                starts.append(["--heightmap", os.path.abspath(args.heightmap)])
            for args_ in starts:
                runs = {binary: [] for binary in binaries}
                for _ in range(args.runs):
                    for binary in binaries:
                        runs[binary].append(startup(server, binary, args_, folder))
                for binary in binaries:
                    first, gap, shown = (statistics.median(run[k] for run in runs[binary]) for k in range(3))
                    print("%s%-45s %.2f s, %.0f ms, %.1f s"
                          % (label(binary, binaries), " ".join(args_), first, gap * 1000, shown), flush=True)
    finally:
        server.stop()


if __name__ == "__main__":
    main()
