#!/usr/bin/env python3
"""Ratios between pairs of frame benchmarks, measured interleaved.

A ratio of two frames a few percent apart is lost when one is measured
minutes after the other on a machine whose speed drifts. Here bench-frame
runs the pairs' rows in random order, several times over, and each ratio is
of the medians (and of the minima) of the same run.
Needs a display (scripts/bench provides one).
Usage: pairedRatios.py BENCH_FRAME FILTER BASE_SUFFIX OTHER_SUFFIX [REPETITIONS]
e.g. pairedRatios.py build-bench/bench/bench-frame 'look/' /plain /relief 10
"""

import collections
import json
import statistics
import subprocess
import sys
import tempfile


def runs(program, pattern, repetitions):
    """Each row's real times (ms), one per repetition, keyed by row name."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        ran = subprocess.run([program, "--benchmark_filter=" + pattern,
                              "--benchmark_repetitions=%d" % repetitions,
                              "--benchmark_enable_random_interleaving=true",
                              "--benchmark_out=" + out.name, "--benchmark_out_format=json"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if ran.returncode != 0:
            sys.stderr.write(ran.stderr)
            sys.exit(ran.returncode)
        report = json.load(open(out.name))
    times = collections.defaultdict(list)
    triangles = {}
    for row in report["benchmarks"]:
        if row.get("run_type") != "iteration":
            continue
        name = row["run_name"].split("/min_time")[0]
        times[name].append(row["real_time"])
        triangles[name] = row.get("triangles", 0)
    return times, triangles


def main():
    program, pattern, base, other = sys.argv[1:5]
    repetitions = int(sys.argv[5]) if len(sys.argv) > 5 else 10
    times, triangles = runs(program, pattern, repetitions)
    print("%-40s %12s %12s %10s %10s %9s %9s" % ("frame", base + " ms", other + " ms",
                                                 base + " tri", other + " tri", "ratio", "of minima"))
    for name in sorted(times):
        if not name.endswith(base):
            continue
        row = name[:-len(base)]
        first, second = times[name], times.get(row + other)
        if not second:
            continue
        print("%-40s %12.2f %12.2f %10d %10d %9.3f %9.3f" % (
            row, statistics.median(first), statistics.median(second),
            triangles[name], triangles[row + other],
            statistics.median(second) / statistics.median(first), min(second) / min(first)))
    print("(medians of %d interleaved repetitions each)" % repetitions)


if __name__ == "__main__":
    main()
