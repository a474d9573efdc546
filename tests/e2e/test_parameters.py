"""The parameter keys end to end: real key events change the depth, decay,
displacement and generator, as the console, the caption and the picture show."""

import os
import tempfile

import harness
from test_options import differingPixels

SEED = "7"
START_LINES = harness.STARTUP_STDOUT.count("\n")


def parameterLine(depth, decay="0.5", displacement="100"):
    return "N: %s,Decay: %s, Displacement: %s" % (depth, decay, displacement)


def seaMask(picture):
    return [harness.isSea(p) for p in picture.pixels()]


def agreement(a, b):
    return sum(1 for x, y in zip(a, b) if x == y) / float(len(a))


class ParameterKeyTest(harness.ViewerTestCase):

    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        self.viewer = harness.Viewer(self.server, ("--seed", SEED))
        self.addCleanup(self.viewer.kill)
        self.first = self.viewer.waitForFirstFrames()
        self.assertTrue(self.viewer.waitForOutputLines(START_LINES))

    def pressForLine(self, key):
        """Presses key and returns the one console line it printed."""
        before = len(self.viewer.outLines)
        self.viewer.key(key)
        self.assertTrue(self.viewer.waitForOutputLines(before + 1), "%s printed nothing" % key)
        return self.viewer.outLines[before].rstrip("\n")

    def test_plus_twice_then_minus_gives_depth_five(self):
        self.assertEqual(self.pressForLine("plus"), parameterLine(5))
        self.assertEqual(self.pressForLine("KP_Add"), parameterLine(6))
        self.assertEqual(self.pressForLine("minus"), parameterLine(5))
        self.assertEqual(self.viewer.caption(),
                         "fractal-terrain - N 5, decay 0.5, displacement 100, seed " + SEED)
        self.viewer.key("Escape")
        self.assertEqual(self.viewer.waitForExit(), 0)

    def test_displacement_and_decay_reshape_the_same_landscape(self):
        plan = self.pressAndWait("Tab", self.first, minPixels=4000)
        plan = self.viewer.waitForSteadyPicture()

        # Every height scaled by 110 / 100: the same coast, other shading.
        self.assertEqual(self.pressForLine("greater"), parameterLine(4, displacement="110"))
        higher = self.assertChanges(plan, minPixels=200, message="> did not change the picture")
        higher = self.viewer.waitForSteadyPicture()
        self.assertGreater(agreement(seaMask(higher), seaMask(plan)), 0.995)

        # A rougher version of the same landscape: the picture changes, the
        # coast mostly stays where it was.
        self.assertEqual(self.pressForLine("bracketright"), parameterLine(4, "0.55", "110"))
        rougher = self.assertChanges(higher, minPixels=200, message="] did not change the picture")
        rougher = self.viewer.waitForSteadyPicture()
        kept = agreement(seaMask(rougher), seaMask(higher))

        # A new landscape for comparison: its coast is elsewhere.
        self.assertEqual(self.pressForLine("Return"), parameterLine(4, "0.55", "110"))
        other = self.assertChanges(rougher, minPixels=200, message="Return did not change the picture")
        other = self.viewer.waitForSteadyPicture()
        self.assertGreater(kept, agreement(seaMask(other), seaMask(rougher)) + 0.05)
        self.assertGreater(kept, 0.9)

    def test_m_switches_generator_naming_it_in_the_console_and_the_caption(self):
        plan = self.pressAndWait("Tab", self.first, minPixels=4000)
        plan = self.viewer.waitForSteadyPicture()
        before = len(self.viewer.outLines)
        self.viewer.key("m")
        self.assertTrue(self.viewer.waitForOutputLines(before + 2), "m printed less than two lines")
        self.assertEqual(self.viewer.outLines[before:before + 2],
                         ["Generator: diamond-square\n", parameterLine(4) + "\n"])
        grown = self.assertChanges(plan, minPixels=200, message="m did not change the picture")
        grown = self.viewer.waitForSteadyPicture()
        self.assertLess(agreement(seaMask(grown), seaMask(plan)), 0.95, "the coast stayed where it was")
        self.assertEqual(self.viewer.caption(), "fractal-terrain - N 4, decay 0.5, displacement 100, "
                         "generator diamond-square, seed " + SEED)

        self.viewer.key("m")
        self.assertTrue(self.viewer.waitForOutputLines(before + 4))
        self.assertEqual(self.viewer.outLines[before + 2:before + 4],
                         ["Generator: endless\n", parameterLine(4) + "\n"])
        endless = self.assertChanges(grown, minPixels=200, message="m again did not change the picture")
        endless = self.viewer.waitForSteadyPicture()
        self.assertEqual(self.viewer.caption(), "fractal-terrain - N 4, decay 0.5, displacement 100, "
                         "generator endless, seed " + SEED)

        self.viewer.key("m")
        self.assertTrue(self.viewer.waitForOutputLines(before + 6))
        self.assertEqual(self.viewer.outLines[before + 4:before + 6],
                         ["Generator: midpoint\n", parameterLine(4) + "\n"])
        self.assertChanges(endless, minPixels=200, message="m a third time did not change the picture")
        self.assertEqual(self.viewer.caption(),
                         "fractal-terrain - N 4, decay 0.5, displacement 100, seed " + SEED)


class LargestLandscapeTest(harness.ViewerTestCase):

    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        self.viewer = harness.Viewer(self.server, ("--seed", SEED, "--depth", "10"))
        self.addCleanup(self.viewer.kill)

    def test_depth_ten_opens_and_escape_ends_it(self):
        self.viewer.waitForLandscape()
        self.assertEqual(self.viewer.caption(),
                         "fractal-terrain - N 10, decay 0.5, displacement 100, seed " + SEED)
        self.viewer.key("Escape")
        self.assertEqual(self.viewer.waitForExit(timeout=120), 0)
        self.assertIn(parameterLine(10), self.viewer.stdout())


class EndlessWorldTest(harness.ViewerTestCase):

    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.frames = os.path.join(folder.name, "frames.txt")
        self.viewer = harness.Viewer(self.server, ("--seed", SEED, "--depth", "8",
                                                   "--generator", "endless", "--erosion", "3",
                                                   "--frame-log", self.frames))
        self.addCleanup(self.viewer.kill)

    def test_endless_names_itself_and_erosion_leaves_it_as_grown(self):
        self.viewer.waitForFirstFrames()
        self.assertEqual(self.viewer.caption(), "fractal-terrain - N 8, decay 0.5, displacement 100, "
                         "generator endless, seed " + SEED)
        # Once every tile in view is drawn at its level and every piece
        # compiled (a few a frame, slow under sanitizers).
        steady = self.viewer.waitForRestingPicture(frameLog=self.frames)
        self.assertGreater(steady.count(harness.isGreenish), 2000, "no land in sight")
        refused = "Erosion needs a bounded landscape: the endless world is left as grown\n"
        self.assertTrue(self.viewer.waitForOutputLines(START_LINES + 2))
        announced = len(harness.ANNOUNCEMENT)
        self.assertEqual(self.viewer.outLines[announced:announced + 3],
                         ["Generator: endless\n", refused, parameterLine(8) + "\n"])
        before = len(self.viewer.outLines)
        self.viewer.key("r")
        self.assertTrue(self.viewer.waitForOutputLines(before + 1))
        self.assertEqual(self.viewer.outLines[before:], [refused])
        self.assertEqual(differingPixels(self.viewer.waitForRestingPicture(frameLog=self.frames), steady), 0)
        self.viewer.key("Escape")
        self.assertEqual(self.viewer.waitForExit(timeout=120), 0)


class LargestDiamondSquareTest(harness.ViewerTestCase):

    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        self.viewer = harness.Viewer(self.server, ("--seed", SEED, "--depth", "10",
                                                   "--generator", "diamond-square"))
        self.addCleanup(self.viewer.kill)

    def test_depth_ten_diamond_square_shows_land_and_names_its_generator(self):
        first = self.viewer.waitForLandscape()
        self.assertEqual(self.viewer.caption(), "fractal-terrain - N 10, decay 0.5, displacement 100, "
                         "generator diamond-square, seed " + SEED)
        self.assertGreater(first.count(harness.isGreenish), 2000, "no land in sight")
        self.viewer.key("Escape")
        self.assertEqual(self.viewer.waitForExit(timeout=120), 0)
        self.assertIn(parameterLine(10), self.viewer.stdout())
        self.assertNotIn("Generator:", self.viewer.stdout())


if __name__ == "__main__":
    harness.main()
