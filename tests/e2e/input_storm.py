"""A seeded storm of real X input: the viewer survives it and still answers.

Presses and holds of every bound key, unbound keys, bursts of mouse motion
and window close requests, in a random but replayable order; never Escape.
Afterwards the viewer must still be running, draw a changed picture for Tab
and end with status 0 on Escape.

    input_storm.py --binary build/fractal-terrain [--seconds 600] [--seed N] [--depth N]
                   [--core-dir DIR]

The seed is printed; STORM_SEED or --seed replays a storm. --depth runs it over
a larger landscape (helper threads, chunks, display lists, the E writer);
--core-dir keeps the viewer's core dump there, should it crash.
"""

import argparse
import os
import random
import resource
import shutil
import sys
import tempfile
import time
import unittest

import harness
from test_lifecycle import requestClose

PRESSED = ("Return", "Tab", "F1", "F2", "F5", "F10", "1", "2", "3", "Alt_R", "F12", "e", "m",
           "F4", "F9", "F11", "F3", "r", "shift+r")
HELD = ("Up", "Down", "Left", "Right", "Alt_L", "z", "x", "space", "c", "Prior", "Next",
        "a", "d", "w", "s", "f", "h", "t", "g", "j", "l", "i", "k")
# Not the parameter keys (- + = [ ] < >): they print lines of their own.
UNBOUND = ("q", "y", "u", "o", "p", "b", "n", "0", "4", "9", "F6",
           "F7", "F8", "Home", "End", "Insert", "Delete", "BackSpace", "Shift_L",
           "Control_R", "Caps_Lock", "KP_Enter", "Menu")

SECONDS = 45.0
SEED = None
DEPTH = None
CORE_DIR = None

# xdotool runs one chain of commands per call; a chain is a short burst of input.
ACTIONS_PER_CHAIN = 12


class Storm:
    """Builds the random input and sends it; counts what it sent and what the viewer must print."""

    def __init__(self, server, window, seed):
        self.server, self.window = server, window
        self.random = random.Random(seed)
        self.held = set()
        self.presses = {}
        self.events = 0          # X events: each key press, key release, motion and close request
        self.keyEvents = 0
        self.closeRequests = 0
        self.motions = 0

    def press(self, key, chain):
        chain += ["key", key]
        self.presses[key] = self.presses.get(key, 0) + 1
        self.keyEvents += 2

    def nextAction(self, chain):
        roll = self.random.random()
        if roll < 0.35:
            self.press(self.random.choice(PRESSED), chain)
        elif roll < 0.55:
            key = self.random.choice(HELD)
            chain += ["keyup" if key in self.held else "keydown", key]
            self.held ^= {key}
            self.keyEvents += 1
        elif roll < 0.75:
            chain += ["key", self.random.choice(UNBOUND)]
            self.keyEvents += 2
        elif roll < 0.93:
            for _ in range(self.random.randint(3, 15)):
                chain += ["mousemove_relative", "--",
                          str(self.random.randint(-60, 60)), str(self.random.randint(-60, 60))]
                self.motions += 1
        else:
            chain += ["sleep", "%.2f" % self.random.uniform(0.05, 0.4)]

    def send(self, chain):
        result = self.server.run("xdotool", *chain, timeout=30)
        if result.returncode != 0:
            raise AssertionError("xdotool failed: %s" % result.stderr)

    def run(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.random.random() < 0.05:
                requestClose(self.server, self.window)
                self.closeRequests += 1
                continue
            chain = []
            for _ in range(ACTIONS_PER_CHAIN):
                self.nextAction(chain)
            self.send(chain)
        self.releaseAll()
        self.events = self.keyEvents + self.motions + self.closeRequests

    def releaseAll(self):
        if self.held:
            chain = []
            for key in sorted(self.held):
                chain += ["keyup", key]
            self.keyEvents += len(self.held)
            self.held.clear()
            self.send(chain)


def outputLineCount(storm):
    """Each Return prints a parameter line, each F12 and each E a "Saved" line, each M a
    "Generator" line and a parameter line, each R and Shift+R a parameter line or, at 0
    passes, one saying so."""
    return (sum(storm.presses.get(key, 0) for key in ("Return", "F12", "e", "r", "shift+r"))
            + 2 * storm.presses.get("m", 0))


def isErosionLimit(line):
    # At 0 or 50 passes, or on the endless world, which erosion leaves as grown.
    return line.startswith("Erosion is already at its ") or line.startswith("Erosion needs a bounded landscape")


class InputStormTest(unittest.TestCase):

    def setUp(self):
        # F12 saves pictures into the working directory: keep them out of the tree.
        workDir = tempfile.TemporaryDirectory(prefix="terrain-storm-")
        self.addCleanup(workDir.cleanup)
        self.workDir = workDir.name
        if CORE_DIR:
            self.addCleanup(self.keepCoreDumps)
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        args = ("--depth", str(DEPTH)) if DEPTH else ()
        self.viewer = harness.Viewer(self.server, args, cwd=workDir.name)
        self.addCleanup(self.viewer.kill)
        self.viewer.waitForFirstFrames()

    def keepCoreDumps(self):
        for name in os.listdir(self.workDir):
            if name.startswith("core"):
                kept = os.path.join(CORE_DIR, "%s-seed%d-depth%s" % (name, SEED, DEPTH or 4))
                shutil.copy(os.path.join(self.workDir, name), kept)
                print("core dump kept as %s" % kept, flush=True)

    def test_viewer_survives_the_storm_and_still_answers(self):
        viewer = self.viewer
        startLines = harness.settledOutputLineCount(viewer)
        storm = Storm(self.server, viewer.window, SEED)
        started = time.monotonic()
        storm.run(SECONDS)
        took = time.monotonic() - started
        print("storm seed %d, depth %s: %.1f s, %d X events (%d key, %d motion, %d close requests); "
              "%d Return, %d F12, %d E, %d M, %d R, %d Shift+R, %d F3"
              % (SEED, DEPTH or 4, took, storm.events, storm.keyEvents, storm.motions, storm.closeRequests,
                 storm.presses.get("Return", 0), storm.presses.get("F12", 0), storm.presses.get("e", 0),
                 storm.presses.get("m", 0), storm.presses.get("r", 0), storm.presses.get("shift+r", 0),
                 storm.presses.get("F3", 0)),
              flush=True)

        # Nothing is lost, however fast the storm: one line per Return and per
        # F12 (a "Saved" line), and one new file per "Saved" line.
        viewer.assertRunning()
        # E's pairs are written one after another beside the view, so under load
        # the last lines may come seconds after the storm: wait for them all,
        # then for quiet, so that a line too many shows too.
        viewer.waitForOutputLines(startLines + outputLineCount(storm), timeout=120)
        lines = harness.settledOutputLineCount(viewer, quiet=2.0)
        handled = viewer.outLines[startLines:lines]
        self.assertEqual(len(handled), outputLineCount(storm),
                         "%s\nstderr: %s" % (viewer.stdout()[-2000:], viewer.stderr()[-1000:]))
        savedLines = [line for line in handled if line.startswith("Saved ")]
        generatorLines = [line for line in handled if line.startswith("Generator: ")]
        self.assertEqual(len(handled) - len(savedLines) - len(generatorLines),
                         sum(1 for line in handled if line.startswith("N: ") or isErosionLimit(line)),
                         "only parameter, erosion limit, Generator and Saved lines expected: %r" % handled)
        # M cycles through the three generators, starting from midpoint.
        self.assertEqual(generatorLines, ["Generator: %s\n" % ("diamond-square", "endless", "midpoint")[k % 3]
                                          for k in range(storm.presses.get("m", 0))])
        files = os.listdir(self.workDir)
        shots = sorted(name for name in files if name.startswith("terrain-"))
        pairs = sorted(name[:-len(".png")] for name in files
                       if name.startswith("landscape-") and name.endswith(".png") and "-colour" not in name)
        # E in the relief look also writes the mesh's material and colour map.
        suffixes = {pair: (".png", ".obj", ".mtl", "-colour.png") if pair + ".mtl" in files else (".png", ".obj")
                    for pair in pairs}
        self.assertEqual(sorted(["Saved %s\n" % name for name in shots] +
                                ["Saved %s\n" % " and ".join(
                                    [", ".join(pair + s for s in suffixes[pair][:-1]), pair + suffixes[pair][-1]])
                                 for pair in pairs]),
                         sorted(savedLines))
        self.assertEqual(sorted(files),
                         sorted(shots + [pair + suffix for pair in pairs for suffix in suffixes[pair]]))
        print("handled: %d Return, M, R or Shift+R, %d F12 or E"
              % (len(handled) - len(savedLines) - len(generatorLines), len(savedLines)), flush=True)

        # Still answering: once input is quiet, a Return prints its line and Tab
        # changes the picture (the overhead view always shows the lit or ambient land).
        before = viewer.waitForSteadyPicture()
        self.assertIsNotNone(before, "the picture kept moving after every key was released")
        viewer.key("Return")
        self.assertTrue(viewer.waitForOutputLines(lines + 1), "Return printed nothing after the storm")
        before = viewer.waitForSteadyPicture()
        self.assertIsNotNone(before, "the picture kept moving after the new landscape")
        viewer.key("Tab")
        _, changed = viewer.waitForChange(before, minPixels=2000)
        self.assertTrue(changed, "Tab did not change the picture after the storm")

        viewer.key("Escape")
        self.assertEqual(viewer.waitForExit(60), 0, viewer.stderr())
        viewer.kill()
        self.assertEqual(harness.sanitizerReports(viewer.stderr()), [])


def main():
    global SECONDS, SEED, DEPTH, CORE_DIR
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--seconds", type=float, default=SECONDS, help="how long the storm lasts")
    parser.add_argument("--seed", type=int, default=None,
                        help="replay a storm (default: STORM_SEED, else a new seed)")
    parser.add_argument("--depth", type=int, default=None, help="the viewer's --depth")
    parser.add_argument("--core-dir", default=None, help="keep a crashing viewer's core dump here")
    args, rest = parser.parse_known_args()
    DEPTH = args.depth
    if args.core_dir:
        CORE_DIR = os.path.abspath(args.core_dir)
        os.makedirs(CORE_DIR, exist_ok=True)
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    harness.BINARY = os.path.abspath(args.binary)
    SECONDS = args.seconds
    if args.seed is not None:
        SEED = args.seed
    elif os.environ.get("STORM_SEED"):
        SEED = int(os.environ["STORM_SEED"])
    else:
        SEED = random.SystemRandom().randrange(2 ** 32)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
