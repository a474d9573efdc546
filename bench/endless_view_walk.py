"""The 120 s walk over the endless world on the real viewer: on a private Xvfb,
real X key events through XTEST hold the arrow forward for 60 s (3,000 units
at 50 a second), then turn and float for 60 s, at each depth, under the
default frame budget. The viewer's --frame-log gives every frame: the
intervals between frames while walking (percentiles 50 / 95 / 99 and the
longest, in ms, and the longest against twice the median), the triangles
drawn, and the frames whose every tile in view was drawn as the same frame
with every tile grown and built first would draw it (the log's sixth
number is 0): such a frame is that frame, so their share is a lower bound
on the frames within the level of detail's bound of it (a tile a level
coarser may still be within it). With --replay, the viewer's --view-log
records what each frame drew, and endless-replay draws the walk's frames
again as drawn and with every tile grown first, and counts those within
the bound (every frame, or every Nth with --every N). The viewer's resident memory is read
every second, and the peak after 120 s is set against the peak after 15 s;
at the end of the walk, what of it is malloc's main heap ([heap]: the
drawing thread's blocks, the GL driver's display lists among them). The
minor page faults over the walk are the process's and its drawing
thread's (a fault there is time out of a frame), and the drawing thread's
processor time over the walk is given in seconds (less swayed by other
load than the frame times).
The tiles grown per level, their growth time, and the tiles dropped are
the notes the viewer writes at the log's end when it exits.

    endless_view_walk.py --binary build-bench/fractal-terrain [--depths 8 10] [--seconds 120]
                         [--replay build-bench/bench/endless-replay [--every N] [--draw-all]]

A figure, not a test: nothing here passes or fails.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402
from walk import FrameLog, hold, percentile  # noqa: E402

SEED = "1"


def residentKb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def heapKb(pid):
    """The resident kB of the process's [heap] mapping."""
    kb, inHeap = 0, False
    with open("/proc/%d/smaps" % pid) as smaps:
        for line in smaps:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 5:
                inHeap = fields[-1] == "[heap]"
            elif inHeap and fields[0] == "Rss:":
                kb += int(fields[1])
    return kb


def minorFaults(pid, thread=None):
    """Minor faults so far of the process, or of one of its threads."""
    path = "/proc/%d/stat" % pid if thread is None else "/proc/%d/task/%d/stat" % (pid, thread)
    with open(path) as stat:
        # The fields after the command's closing parenthesis; minflt is the 10th of stat's.
        return int(stat.read().rsplit(")", 1)[1].split()[7])


def cpuSeconds(pid, thread):
    """Processor time so far (user and system) of one of the process's threads."""
    with open("/proc/%d/task/%d/stat" % (pid, thread)) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def walkOnce(server, depth, seconds, replay=None, every=1, drawAll=False):
    folder = tempfile.TemporaryDirectory()
    path = os.path.join(folder.name, "frames.txt")
    views = os.path.join(folder.name, "views.txt")
    viewer = harness.Viewer(server, ["--seed", SEED, "--depth", str(depth), "--generator", "endless",
                                     "--frame-log", path] + (["--view-log", views] if replay else []))
    try:
        viewer.waitForLandscape()
        xtest = server.xtest()
        memory, stop = [], threading.Event()

        def sample():
            begun = time.monotonic()
            while not stop.is_set():
                memory.append((time.monotonic() - begun, residentKb(viewer.process.pid)))
                stop.wait(1.0)
        sampler = threading.Thread(target=sample, daemon=True)
        half = seconds / 2
        pid = viewer.process.pid
        faultsBefore = (minorFaults(pid), minorFaults(pid, pid))
        cpuBefore = cpuSeconds(pid, pid)
        started = time.monotonic()
        sampler.start()
        hold(xtest, [(("Up",), half), (("Up", "Right"), half / 3), (("Up", "space"), half / 3),
                     (("Left", "c"), half / 3)])
        released = time.monotonic()
        faults = (minorFaults(pid) - faultsBefore[0], minorFaults(pid, pid) - faultsBefore[1])
        drawingCpu = cpuSeconds(pid, pid) - cpuBefore
        heap = heapKb(pid)
        stop.set()
        sampler.join()
        xtest.close()
        viewer.key("Escape")
        viewer.waitForExit(timeout=60)
        log = FrameLog(path, viewer.process.pid)
        frames = log.read()
    finally:
        viewer.kill()
    walking = [f for f in frames if started <= f[0] <= released]
    gaps = [(b[0] - a[0]) * 1000 for a, b in zip(walking, walking[1:])]
    early = max((kb for t, kb in memory if t <= 15), default=0)
    peak = max((kb for _, kb in memory), default=0)
    within = replayWalk(server, replay, views, started, released, every, drawAll) if replay else None
    return {
        "within": within,
        "frames": len(walking), "p50": percentile(gaps, 0.5), "p95": percentile(gaps, 0.95),
        "p99": percentile(gaps, 0.99), "longest": max(gaps), "median": statistics.median(gaps),
        "triangles": statistics.median(f[3] for f in walking), "early": early, "peak": peak,
        "curve": [(round(t), kb) for t, kb in memory if round(t) % 15 == 0],
        "faults": faults, "heap": heap, "drawingCpu": drawingCpu,
        "caughtUp": sum(1 for f in walking if len(f) > 5 and f[5] == 0) / max(1, len(walking)),
        "notes": log.notes,
    }


def replayWalk(server, replay, views, started, released, every, drawAll):
    """endless-replay's line for the walk's frames, on the same display."""
    env = dict(os.environ, DISPLAY=server.display)
    result = subprocess.run([replay, views, "--from", repr(started), "--to", repr(released), "--every", str(every)]
                            + (["--draw-all"] if drawAll else []),
                            env=env, stdout=subprocess.PIPE, universal_newlines=True, check=True)
    return result.stdout.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--depths", type=int, nargs="+", default=[8, 10])
    parser.add_argument("--seconds", type=float, default=120.0)
    parser.add_argument("--replay", help="endless-replay, to count the frames within the bound")
    parser.add_argument("--every", type=int, default=1, help="replay every Nth frame")
    parser.add_argument("--draw-all", action="store_true", help="replay the frames drawn as wanted too")
    args = parser.parse_args()
    harness.BINARY = os.path.abspath(args.binary)
    print("depth  frames  p50 ms  p95 ms  p99 ms  longest ms  longest/2xmedian  triangles  "
          "peak MB 15 s  peak MB end  ratio  frames caught up  heap MB end  faults (drawing thread)  drawing thread CPU s")
    curves, tiles = [], []
    for depth in args.depths:
        server = harness.XServer()
        try:
            r = walkOnce(server, depth, args.seconds, args.replay, args.every, args.draw_all)
        finally:
            server.stop()
        print("%5d  %6d  %6.1f  %6.1f  %6.1f  %10.1f  %16.2f  %9d  %12.0f  %11.0f  %5.2f  %15.1f %%  %11.0f  %d (%d)  %.1f" % (
            depth, r["frames"], r["p50"], r["p95"], r["p99"], r["longest"], r["longest"] / (2 * r["median"]),
            r["triangles"], r["early"] / 1024, r["peak"] / 1024, r["peak"] / max(1, r["early"]),
            100 * r["caughtUp"], r["heap"] / 1024, r["faults"][0], r["faults"][1], r["drawingCpu"]))
        if r["within"]:
            print("  depth %d replayed: %s" % (depth, r["within"]))
        curves.append((depth, r["curve"]))
        tiles.append((depth, r["notes"]))
        sys.stdout.flush()
    for depth, curve in curves:
        print("memory at depth %d (s: MB): %s" % (depth, ", ".join("%d: %.0f" % (t, kb / 1024) for t, kb in curve)))
    for depth, notes in tiles:
        print("tiles at depth %d (the whole run, start-up included): %s" % (depth, "; ".join(notes)))


if __name__ == "__main__":
    main()
