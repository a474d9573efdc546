#!/usr/bin/env python3
"""Peak resident memory of the viewer drawing frames at each depth.

Prints one line per depth and its growth over the default depth 4, measured
in the same run. Each viewer draws enough frames for every piece in view to
be compiled (a frame compiles a few), so the peak is the steady one.
Needs a display (scripts/bench provides one).
Usage: peakMemory.py VIEWER [--generator NAME] [DEPTH ...]
"""

import resource
import subprocess
import sys

# Enough frames for every piece in view to be compiled, at most 64 a frame:
# midpoint's depth-10 start-up view draws 2676 pieces, 42 frames' worth.
FRAMES = 100


def peakKilobytes(viewer, depth, generator):
    """Runs one viewer in a child of its own, so its peak is the only one counted."""
    probe = ("import resource, subprocess, sys\n"
             "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)\n"
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    result = subprocess.run([sys.executable, "-c", probe, viewer, "--seed", "1",
                             "--depth", str(depth), "--frames", str(FRAMES)]
                            + (["--generator", generator] if generator else []),
                            capture_output=True, text=True, check=True)
    return int(result.stdout.strip())


def main():
    viewer = sys.argv[1]
    arguments = sys.argv[2:]
    generator = None
    if arguments[:1] == ["--generator"]:
        generator = arguments[1]
        arguments = arguments[2:]
    depths = [int(d) for d in arguments] or [4, 8, 10]
    baseline = peakKilobytes(viewer, 4, generator)
    print("%-8s %12s %16s   generator %s" % ("depth", "peak MB", "above depth 4",
                                            generator or "default"))
    for depth in depths:
        peak = baseline if depth == 4 else peakKilobytes(viewer, depth, generator)
        print("%-8d %12.1f %16.1f" % (depth, peak / 1024.0, (peak - baseline) / 1024.0))


if __name__ == "__main__":
    main()
