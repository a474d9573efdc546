#!/usr/bin/env python3
"""Peak resident memory of importing a 3601 x 3601 Int16 SRTM tile to depth 10.

Runs the real program twice with no window: exporting a generated depth-10
landscape as GeoTIFF (the program's own memory for such a landscape), then the
tile imported and exported the same way. Prints both peaks, their difference
and that difference against the tile's file size.
Usage: elevationMemory.py VIEWER
"""

import array
import math
import os
import shutil
import subprocess
import sys
import tempfile

SIDE = 3601


def writeTile(path):
    """Big-endian 16-bit heights, rows north to south: hills of a few kilometres."""
    columns = [math.sin(c / 300.0) for c in range(SIDE)]
    waves = [math.sin(c * 3.1 / 300.0) for c in range(SIDE)]
    with open(path, "wb") as f:
        for r in range(SIDE):
            a, b = 700 * math.cos(r * 1.3 / 300.0), 300 * math.cos(r * 2.3 / 300.0)
            row = array.array("h", (int(1200 + a * s + b * w) for s, w in zip(columns, waves)))
            if sys.byteorder == "little":
                row.byteswap()
            f.write(row.tobytes())


def peakKilobytes(viewer, args, cwd):
    """Runs one viewer in a child of its own, so its peak is the only one counted."""
    probe = ("import resource, subprocess, sys\n"
             "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)\n"
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    result = subprocess.run([sys.executable, "-c", probe, viewer, *args], cwd=cwd,
                            capture_output=True, text=True, check=True)
    return int(result.stdout.strip())


def main():
    viewer = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="elevationMemory.")
    try:
        tile = os.path.join(folder, "N45E006.hgt")
        writeTile(tile)
        size = os.path.getsize(tile)
        own = peakKilobytes(viewer, ["--seed", "1", "--depth", "10", "--export-heightmap", "own.tif"], folder)
        imported = peakKilobytes(viewer, ["--heightmap", tile, "--export-heightmap", "dem.tif"], folder)
        above = (imported - own) * 1024
        print("tile file                 %8.1f MB" % (size / 1e6))
        print("generated depth 10 peak   %8.1f MB" % (own * 1024 / 1e6))
        print("imported tile peak        %8.1f MB" % (imported * 1024 / 1e6))
        print("import above the viewer's %8.1f MB = %.2f x the file" % (above / 1e6, above / size))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
