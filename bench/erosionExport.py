#!/usr/bin/env python3
"""A headless export worn by erosion passes, wall and CPU time, against the
same export with no passes measured interleaved in the same run; on every
core the process may use, then restricted to two (taskset -c 0,1), as on a
two-core machine.

Usage: erosionExport.py FRACTAL_TERRAIN [PASSES] [REPETITIONS]
e.g. erosionExport.py build-bench/fractal-terrain 20 3
"""

import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timedRun(command, target):
    """One run: (wall seconds, CPU seconds of the child, user + system)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command + ["--export-heightmap", target], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def measure(prefix, binary, passes, repetitions, folder):
    recipe = [binary, "--seed", "3", "--depth", "10", "--generator", "diamond-square"]
    rows = {"erosion %d" % passes: recipe + ["--erosion", str(passes)], "erosion 0": recipe}
    times = {name: [] for name in rows}
    for _ in range(repetitions):
        for name, command in rows.items():   # interleaved, so a drift hits both
            times[name].append(timedRun(prefix + command, os.path.join(folder, "e.png")))
    for name, runs in times.items():
        wall = statistics.median(run[0] for run in runs)
        cpu = statistics.median(run[1] for run in runs)
        print("  %-11s wall %6.2f s (min %5.2f)  CPU %6.2f s  CPU/wall %4.1f" %
              (name, wall, min(run[0] for run in runs), cpu, cpu / wall))
    eroded = statistics.median(run[0] for run in times["erosion %d" % passes])
    bare = statistics.median(run[0] for run in times["erosion 0"])
    print("  ratio to no erosion %.2f; per pass %.3f s wall" % (eroded / bare, (eroded - bare) / passes))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = sys.argv[1]
    passes = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    folder = tempfile.mkdtemp(prefix="erosionExport.")
    try:
        print("every core the process may use (%d):" % len(os.sched_getaffinity(0)))
        measure([], binary, passes, repetitions, folder)
        if shutil.which("taskset") and {0, 1} <= os.sched_getaffinity(0):
            print("two cores (taskset -c 0,1):")
            measure(["taskset", "-c", "0,1"], binary, passes, repetitions, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
