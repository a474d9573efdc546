"""Resident memory stays flat over 200 new landscapes, every mode and view, and held movement.

The real viewer runs under its own Xvfb with --seed 1; its VmRSS is read after
the first 20 regenerations (eight warm-up rounds) and again at the end.
"""

import argparse
import os
import sys
import tempfile
import time
import unittest

import harness

# Losing a landscape's worth of data (289 vertices and 512 normals, about
# 12 KiB) on each of the 180 measured regenerations would add over 2 MiB.
# A healthy viewer's readings move too, all in the GL driver: now and then it
# maps a 1 MiB block for a few seconds, and once, within its first few rounds
# of modes and moves, its memory grows by about 800 KiB for good. So each
# figure is the lowest of three readings a round apart (the passing block is
# left out), the first taken after eight warm-up rounds, and the bound is
# 1 MiB: above the driver's one-time step should it come late, below what a
# loss of a few KiB per regeneration or per round of modes adds up to.
GROWTH_BOUND_KIB = 1024

WARM_UP_REGENERATIONS = 20
WARM_UP_ROUNDS = 8
REGENERATIONS = 200
ROUNDS = 12
READINGS = 3
TOGGLES = ("F1", "F2", "Tab", "F5", "F10", "1", "2", "3", "Alt_R")
HELD_KEYS = ("Up", "Down", "Left", "Right", "z", "x", "space", "c", "Prior", "Next",
             "a", "d", "w", "s", "f", "h", "t", "g", "j", "l", "i", "k")

SANITIZED = False


def residentKiB(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS for process %d" % pid)


def spread(total, parts, n):
    """The n-th of parts near-equal shares of total."""
    return total // parts + (1 if n < total % parts else 0)


class MemoryTest(unittest.TestCase):

    def setUp(self):
        # The viewer's working directory: nothing it might write lands in the tree.
        workDir = tempfile.TemporaryDirectory(prefix="terrain-memory-")
        self.addCleanup(workDir.cleanup)
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        self.viewer = harness.Viewer(self.server, ["--seed", "1"], cwd=workDir.name)
        self.addCleanup(self.viewer.kill)
        self.viewer.waitForFirstFrames()
        self.regenerations = 0
        self.startLines = harness.settledOutputLineCount(self.viewer)

    def regenerate(self, count):
        """Presses Return count times, each once the previous landscape's line is out.

        The viewer takes one event per frame from a bounded queue, so keys sent
        faster than it draws may be dropped; waiting makes every press count.
        Events are handled in order, so each line also means that everything
        sent before that Return has been handled.
        """
        for _ in range(count):
            self.viewer.key("Return")
            self.regenerations += 1
            expected = self.startLines + self.regenerations
            self.viewer.waitForOutputLines(expected)
            self.viewer.assertRunning()
            self.assertEqual(len(self.viewer.outLines), expected, "one line per Return expected")

    def useEverything(self, holdSeconds):
        # Each toggle twice: the mode is used and the view is left as it was.
        # Paced, so that no press is lost from the viewer's event queue.
        for key in TOGGLES:
            for _ in range(2):
                self.viewer.key(key)
                time.sleep(0.1)
        # Opposite moves in turn (the keys come in pairs), so every round
        # sees about the same views and the measurement does not wander off.
        for key in HELD_KEYS:
            self.viewer.keyDown(key)
            time.sleep(holdSeconds / len(HELD_KEYS))
            self.viewer.keyUp(key)
        for dx, dy in (("30", "20"), ("-30", "-20")):
            self.viewer.server.run("xdotool", "mousemove_relative", "--", dx, dy)
            time.sleep(0.1)

    def test_resident_memory_stays_flat_over_regenerations_and_modes(self):
        pid = self.viewer.process.pid
        # Every mode, view and movement used in each round, with new landscapes between.
        readings = []
        for n in range(WARM_UP_ROUNDS):
            self.useEverything(holdSeconds=0.5)
            self.regenerate(spread(WARM_UP_REGENERATIONS, WARM_UP_ROUNDS, n))
            readings.append(residentKiB(pid))
        first = min(readings[-READINGS:])

        readings = []
        for n in range(ROUNDS):
            self.useEverything(holdSeconds=0.5)
            self.regenerate(spread(REGENERATIONS - WARM_UP_REGENERATIONS, ROUNDS, n))
            readings.append(residentKiB(pid))
        last = min(readings[-READINGS:])
        self.assertEqual(self.regenerations, REGENERATIONS)

        print("resident memory after %d regenerations: %d KiB; after %d: %d KiB; growth %+d KiB "
              "(last readings %s KiB)"
              % (WARM_UP_REGENERATIONS, first, REGENERATIONS, last, last - first,
                 " ".join(str(r) for r in readings)), flush=True)

        self.viewer.key("Escape")
        self.assertEqual(self.viewer.waitForExit(60), 0, self.viewer.stderr())
        self.viewer.kill()
        self.assertEqual(harness.sanitizerReports(self.viewer.stderr()), [])
        if SANITIZED:
            # Freed blocks sit in AddressSanitizer's quarantine, so RSS climbs by design.
            print("sanitizer build: growth not judged", flush=True)
        else:
            self.assertLessEqual(last - first, GROWTH_BOUND_KIB,
                                 "resident memory grew by %d KiB" % (last - first))


def main():
    global SANITIZED
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--sanitized", action="store_true",
                        help="the binary is a sanitizer build: report the growth without judging it")
    args, rest = parser.parse_known_args()
    harness.BINARY = os.path.abspath(args.binary)
    SANITIZED = args.sanitized
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
