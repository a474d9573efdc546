"""A scripted walk over the real viewer: on a private Xvfb, real X key events
through XTEST walk, turn, float and strafe for 20 s along the same path every
run, from the start-up view and from a low viewpoint, at each depth, with each
generator and in each drawing mode, under the default frame budget. The
viewer's --frame-log gives every frame: the figures are the intervals between
frames while walking (percentiles 50 / 95 / 99, in ms), the bound the frames
were drawn at (median and largest), the time from the last key released to
the end of the first frame drawn at the resting bound (the resting picture),
and to the last frame before the viewer sleeps (the frames between compile
what that picture drew). Then the goals: each depth-10 walk's 95th percentile against
the same walk's at depth 4 in the same run, and the time to the resting
picture at depth 10. A low viewpoint whose resting frame draws less than a
tenth of the start-up view's triangles is not the low viewpoint: that walk
is started again, and reported as not valid after three tries.

    walk.py --binary build-bench/fractal-terrain [--depths 4 8 10]
            [--generators midpoint diamond-square] [--modes bezier triangles outlines]
            [--views start low] [--seconds 20] [--budget MS] [--logs FOLDER]

--logs keeps each walk's frame log as FOLDER/DEPTH-GENERATOR-VIEW-MODE.txt,
with the walk's start and release (monotonic seconds) on its first line.

A figure, not a test: nothing here passes or fails.
"""

import argparse
import os
import signal
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

QUIET = 1.0        # seconds without a frame: the viewer sleeps, the picture is at rest
IDLE_CPU = 0.05    # the share of one processor a sleeping viewer stays under
GIVE_UP = 120.0    # seconds to wait for a picture at rest before calling the run lost
LOW_VIEW_SHARE = 0.1   # the low viewpoint's resting frame draws at least this share of the start-up view's triangles
TRIES = 3          # walks started for one row when the low viewpoint came out wrong
SEED = "1"

# The keys that switch to each mode from the start-up Bezier surface.
MODE_KEYS = {"bezier": (), "triangles": ("F2",), "outlines": ("F2", "F1")}

# From the start-up place (-80, 100, -80), looking down at the landscape's
# centre, to the low viewpoint (-62, 20, -62) looking along it: forward 25
# units, down 80 and the head raised to about -0.12 radians, at 50 units and
# 1 radian a second.
TO_LOW_VIEWPOINT = [(("Up",), 0.51), (("c",), 1.6), (("Prior",), 0.665)]

# The walk: keys held together and for how long, 20 s in all at scale 1. At
# 50 units and 1 radian a second it stays near where it starts, in front of
# the landscape (100 units across) or over its corner, so that land stays in
# view while it walks in and back, looks round, up and down, floats, strafes
# and walks curves that it then walks back, and new land comes into view.
WALK = [
    (("Up",), 1.0),            # walk in
    (("Right",), 0.6),         # look right,
    (("Left",), 1.2),          # left,
    (("Right",), 0.6),         # and ahead again
    (("Next",), 0.5),          # look down
    (("Prior",), 0.5),         # and up again
    (("space",), 1.0),         # float up
    (("c",), 1.0),             # and down again
    (("Down",), 1.0),          # walk back
    (("z",), 1.0),             # strafe left
    (("x",), 1.0),             # and right
    (("Up", "Right"), 1.0),    # a curve to the right,
    (("Down", "Left"), 1.0),   # walked back
    (("Up", "Left"), 1.0),     # a curve to the left,
    (("Down", "Right"), 1.0),  # walked back
    (("Left",), 1.0),          # look left
    (("Right",), 1.0),         # and ahead again
    (("space",), 1.0),         # float up,
    (("Up",), 1.0),            # walk in
    (("c",), 1.0),             # float down
    (("Next",), 0.3),          # look down
    (("Prior",), 0.3),         # and up
    (("Down",), 1.0),          # walk back
]


class FrameLog:
    """The viewer's --frame-log, read as it grows."""

    def __init__(self, path, pid):
        self.path, self.pid, self.frames, self.notes = path, pid, [], []

    def read(self):
        with open(self.path) as log:
            lines = log.read().split("\n")
        # The last piece is empty, or a line still being written; notes start with '#'.
        self.frames = [tuple(float(f) for f in line.split()) for line in lines[:-1] if not line.startswith("#")]
        self.notes = [line[2:] for line in lines[:-1] if line.startswith("#")]
        return self.frames

    def cpuSeconds(self):
        """The viewer's processor time so far (user and system, every thread)."""
        with open("/proc/%d/stat" % self.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def waitForRest(self):
        """The frames once none has come for QUIET seconds, the last drawn
        at rest, and the viewer has used almost no processor time meanwhile
        (no frame still being drawn, nothing built beside the view); None
        when that never happens. A frame longer than QUIET writes its line
        only at its end: without the processor time, a slow resting frame
        passed for the viewer asleep and was left out."""
        cpu = [(time.monotonic(), self.cpuSeconds())]

        def quiet():
            now = time.monotonic()
            cpu.append((now, self.cpuSeconds()))
            while len(cpu) > 2 and cpu[1][0] <= now - QUIET:
                cpu.pop(0)
            frames = self.read()
            if not frames or frames[-1][4] != 0 or cpu[0][0] > now - QUIET:
                return False
            last = frames[-1]
            return now - (last[0] + last[1] / 1000) > QUIET and cpu[-1][1] - cpu[0][1] < IDLE_CPU * QUIET
        return self.read() if harness.pollUntil(quiet, GIVE_UP, interval=0.1) else None


def hold(xtest, steps, scale=1.0):
    """Holds each step's keys for its time; the next keys go down before the
    last go up, so some key acts all the time. Returns when the last is up."""
    down = ()
    for keys, seconds in steps:
        for key in keys:
            if key not in down:
                xtest.press(key)
        for key in down:
            if key not in keys:
                xtest.release(key)
        xtest.flush()
        down = keys
        time.sleep(seconds * scale)
    for key in down:
        xtest.release(key)
    xtest.flush()
    return time.monotonic()


def percentile(values, share):
    """Nearest-rank percentile of values."""
    ordered = sorted(values)
    return ordered[max(0, min(len(ordered) - 1, int(round(share * len(ordered))) - 1))]


def walkOnce(server, depth, generator, mode, view, scale, budget, keep=None):
    """The figures of one walk, or None when the viewer never came to rest;
    its frame log copied to keep when given."""
    folder = tempfile.TemporaryDirectory()
    path = os.path.join(folder.name, "frames.txt")
    args = ["--seed", SEED, "--depth", str(depth), "--generator", generator, "--frame-log", path]
    if budget is not None:
        args += ["--frame-budget", budget]
    viewer = harness.Viewer(server, args)
    xtest = server.xtest()
    log = FrameLog(path, viewer.process.pid)
    try:
        # From depth 9 the first landscape is grown beside the view, whose
        # frames stop meanwhile: a rest before its line is not its picture.
        viewer.findWindow()
        if not harness.pollUntil(lambda: any(line.startswith("N: ") for line in viewer.outLines), GIVE_UP):
            return None
        if log.waitForRest() is None:
            return None
        for key in MODE_KEYS[mode]:
            xtest.key(key)
            xtest.flush()
            if log.waitForRest() is None:
                return None
        if view == "low":
            startTriangles = log.frames[-1][3]
            hold(xtest, TO_LOW_VIEWPOINT)
            if log.waitForRest() is None:
                return None
            # The keys' motion is a rate times the frames' elapsed time, and
            # the frame that takes a key's release loses the time since the
            # one before: slow frames there leave the path elsewhere, and it
            # has ended looking at no land.
            if log.frames[-1][3] < LOW_VIEW_SHARE * startTriangles:
                return {"invalid": log.frames[-1][3]}
        started = time.monotonic()
        released = hold(xtest, WALK, scale)
        frames = log.waitForRest()
        if frames is None:
            return None
        if keep:
            with open(path) as log, open(keep, "w") as copy:
                copy.write("# walk %.6f %.6f\n" % (started, released) + log.read())
        return figures(frames, started, released)
    finally:
        xtest.close()
        viewer.kill()
        folder.cleanup()


def figures(frames, started, released):
    """Intervals, bounds and the time to rest from the frames' lines."""
    walked = [f for f in frames if started <= f[0] <= released]
    ends = [f[0] + f[1] / 1000 for f in walked]
    intervals = [1000 * (b - a) for a, b in zip(ends, ends[1:])]
    bounds = [f[2] for f in walked if f[4] == 1]
    # The first frame drawn after the release with the view still: the
    # picture at the resting bound; the frames after it compile what it drew
    # and leave the picture as it is, until the viewer sleeps.
    still = next((f for f in frames if f[0] >= released - 0.05 and f[4] == 0), frames[-1])
    last = frames[-1]
    return {
        "frames": len(walked),
        "p50": percentile(intervals, 0.50), "p95": percentile(intervals, 0.95), "p99": percentile(intervals, 0.99),
        "boundMedian": statistics.median(bounds) if bounds else float("nan"),
        "boundMax": max(bounds) if bounds else float("nan"),
        "rest": still[0] + still[1] / 1000 - released,
        "restBound": still[2],
        "asleep": last[0] + last[1] / 1000 - released,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--depths", type=int, nargs="+", default=[4, 8, 10])
    parser.add_argument("--generators", nargs="+", default=["midpoint", "diamond-square"])
    parser.add_argument("--modes", nargs="+", default=list(MODE_KEYS), choices=list(MODE_KEYS))
    parser.add_argument("--views", nargs="+", default=["start", "low"], choices=["start", "low"])
    parser.add_argument("--seconds", type=float, default=20.0, help="the walk's length (the path scaled)")
    parser.add_argument("--budget", help="--frame-budget for the viewer (default: the viewer's own)")
    parser.add_argument("--logs", help="a folder to keep each walk's frame log in")
    args = parser.parse_args()
    harness.BINARY = os.path.abspath(args.binary)
    # Ended from outside, the viewer and the X server are ended too.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    scale = args.seconds / sum(seconds for _, seconds in WALK)

    server = harness.XServer()
    results = {}
    try:
        print("walk of %.0f s; frame intervals in ms; bound in px; rest: last key up to the end of the first"
              " frame at the resting bound; sleep: to the last frame before the viewer sleeps" % args.seconds)
        print("%-32s %6s %7s %7s %7s %6s %6s %7s %7s" % ("walk", "frames", "p50", "p95", "p99", "bound", "max",
                                                       "rest s", "sleep s"))
        for generator in args.generators:
            for view in args.views:
                for mode in args.modes:
                    for depth in args.depths:
                        name = "%d/%s/%s/%s" % (depth, generator, view, mode)
                        keep = None
                        if args.logs:
                            os.makedirs(args.logs, exist_ok=True)
                            keep = os.path.join(args.logs, name.replace("/", "-") + ".txt")
                        for _ in range(TRIES):
                            r = walkOnce(server, depth, generator, mode, view, scale, args.budget, keep)
                            if r is None or "invalid" not in r:
                                break
                        if r is None:
                            print("%-32s never came to rest" % name, flush=True)
                        elif "invalid" in r:
                            print("%-32s not valid: the low viewpoint drew %d triangles, %d tries" % (
                                name, r["invalid"], TRIES), flush=True)
                            r = None
                        results[(depth, generator, view, mode)] = r
                        if r is None:
                            continue
                        print("%-32s %6d %7.1f %7.1f %7.1f %6.2f %6.2f %7.3f %7.3f" % (
                            name, r["frames"], r["p50"], r["p95"], r["p99"], r["boundMedian"], r["boundMax"],
                            r["rest"], r["asleep"]), flush=True)
    finally:
        server.stop()
    printGoals(results, args)


def printGoals(results, args):
    if 4 not in args.depths or 10 not in args.depths:
        return
    print("\ngoals: depth-10 95th percentile / depth-4's (<= 1.15), time to the resting picture at depth 10 (<= 0.5 s)")
    for generator in args.generators:
        for view in args.views:
            for mode in args.modes:
                deep, shallow = results.get((10, generator, view, mode)), results.get((4, generator, view, mode))
                if not deep or not shallow:
                    continue
                print("%-28s p95 %7.1f / %5.1f = %5.2fx   rest %.3f s at %.2f px" % (
                    "%s/%s/%s" % (generator, view, mode), deep["p95"], shallow["p95"], deep["p95"] / shallow["p95"],
                    deep["rest"], deep["restBound"]), flush=True)


if __name__ == "__main__":
    main()
