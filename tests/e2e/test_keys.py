"""Key presses as the user makes them, judged by what the window shows afterwards."""

import os
import signal
import time

import harness

# The plan camera looks down from 250 with a 45 degree field of view: the
# terrain's square (+-50) fills about pixels 103..297 on both axes; land on
# its border, nearer the camera, may spill a few pixels beyond.
PLAN_INSIDE = (110, 110, 290, 290)
PLAN_SQUARE_EDGE = (88, 312)


def isUnlitTerrain(p):
    return p in ((0, 255, 0), (0, 0, 255))


def topOfTerrain(picture):
    """The first row from the top holding terrain; a stray marker point does not count."""
    for y in range(picture.height):
        if picture.count(harness.notBlack, 0, y, picture.width, y + 1) >= 3:
            return y
    return picture.height


def outsidePlanSquare(picture, predicate):
    lo, hi = PLAN_SQUARE_EDGE
    return sum(1 for y in range(400) for x in range(400)
               if not (lo <= x < hi and lo <= y < hi) and predicate(picture.pixel(x, y)))


class KeyTest(harness.ViewerTestCase):

    def assertSamePicture(self, a, b, message):
        # Same state, same frame: only a handful of pixels may differ.
        self.assertLess(a.differingPixels(b), 200, message)

    def assertDifferent(self, a, b, message, minPixels=1000):
        self.assertGreaterEqual(a.differingPixels(b), minPixels, message)

    def test_return_prints_one_parameter_line_and_draws_a_new_landscape(self):
        startLines = harness.STARTUP_STDOUT.count("\n")
        self.viewer.waitForOutputLines(startLines)
        self.pressAndWait("Return", self.first)
        self.viewer.waitForOutputLines(startLines + 1)
        self.assertEqual(self.viewer.stdout(), harness.STARTUP_STDOUT + harness.PARAMETERS + "\n")

    def test_key_presses_made_while_the_viewer_is_busy_are_all_handled(self):
        # Stopped, the viewer stands for one that takes long over a frame: the
        # presses wait in the X connection, many more than SDL's queue holds.
        presses = 200
        startLines = harness.STARTUP_STDOUT.count("\n")
        self.viewer.waitForOutputLines(startLines)
        xtest = self.server.xtest()
        self.addCleanup(xtest.close)
        os.kill(self.viewer.process.pid, signal.SIGSTOP)
        try:
            for _ in range(presses):
                xtest.key("Return")
                xtest.flush()
                # Apart in time, as a typist's are: a release and the next press
                # of the same key at one instant would read as the key held.
                time.sleep(0.005)
        finally:
            os.kill(self.viewer.process.pid, signal.SIGCONT)
        self.viewer.waitForOutputLines(startLines + presses)
        self.assertEqual(harness.settledOutputLineCount(self.viewer), startLines + presses)
        self.assertEqual(self.viewer.stdout(), harness.STARTUP_STDOUT + (harness.PARAMETERS + "\n") * presses)

    def test_f2_then_f1_switch_to_triangles_then_outlines_and_back(self):
        bezier = self.first
        triangles = self.pressAndWait("F2", bezier)
        outlines = self.pressAndWait("F1", triangles)
        self.assertDifferent(triangles, bezier, "triangles look like the smooth surface")
        self.assertDifferent(outlines, bezier, "outlines look like the smooth surface")
        self.assertDifferent(outlines, triangles, "outlines look like filled triangles")
        # Outlines are unlit lines over the lit sea: few tones, flat green lines,
        # and the sea showing between them where filled land hid it.
        self.assertLess(len(outlines.colours()), len(triangles.colours()) / 2)
        self.assertGreater(outlines.count(harness.isPureGreen), 300)
        self.assertGreater(outlines.fraction(harness.isBluish), triangles.fraction(harness.isBluish) + 0.005)

        again = self.pressAndWait("F1", outlines)
        self.assertSamePicture(again, triangles, "F1 did not bring the triangles back")
        back = self.pressAndWait("F2", again)
        self.assertSamePicture(back, bezier, "F2 did not bring the smooth surface back")

    def test_f1_on_the_smooth_surface_only_takes_effect_once_f2_leaves_it(self):
        self.viewer.key("F1", "F2")
        outlines = self.assertChanges(self.first, message="F1 then F2 changed nothing")
        self.assertGreater(outlines.count(harness.isPureGreen), 300, "F2 did not show outlines")
        self.assertLess(len(outlines.colours()), len(self.first.colours()) / 2)

    def test_tab_shows_the_terrain_square_from_above_and_tab_again_returns(self):
        plan = self.pressAndWait("Tab", self.first, minPixels=4000)
        self.assertGreater(plan.fraction(harness.notBlack, *PLAN_INSIDE), 0.995,
                           "the middle of the overhead view is not all terrain")
        # The pawn starts outside the square: only its marker may show there.
        self.assertEqual(outsidePlanSquare(plan, lambda p: harness.notBlack(p) and not harness.isMarker(p)), 0,
                         "the overhead view shows something outside the terrain square")
        self.assertGreater(outsidePlanSquare(plan, harness.isMarker), 50, "no marker where the pawn starts")
        back = self.pressAndWait("Tab", plan, minPixels=4000)
        self.assertSamePicture(back, self.first, "Tab again did not return to the player's view")

    def test_f10_shows_red_and_green_axes_crossing_at_the_centre_of_the_plan_view(self):
        plan = self.pressAndWait("Tab", self.first, minPixels=4000)
        self.assertEqual(plan.count(harness.isPureRed), 0)
        self.assertEqual(outsidePlanSquare(plan, harness.isPureGreen), 0)

        grid = self.pressAndWait("F10", plan, minPixels=100)
        # Outside the terrain square the axes lie on black: the red x axis as a
        # horizontal line through the centre, the green z axis as a vertical one.
        lo, hi = PLAN_SQUARE_EDGE
        redRows = [y for y in range(400) if sum(
            1 for x in list(range(0, lo)) + list(range(hi, 400)) if harness.isPureRed(grid.pixel(x, y))) > 100]
        greenColumns = [x for x in range(400) if sum(
            1 for y in list(range(0, lo)) + list(range(hi, 400)) if harness.isPureGreen(grid.pixel(x, y))) > 100]
        self.assertTrue(redRows and all(195 <= y <= 205 for y in redRows), redRows)
        self.assertTrue(greenColumns and all(195 <= x <= 205 for x in greenColumns), greenColumns)

        hidden = self.pressAndWait("F10", grid, minPixels=100)
        self.assertSamePicture(hidden, plan, "F10 again did not hide the grid")

    def test_f5_switches_between_shaded_and_flat_colours(self):
        flat = self.pressAndWait("F5", self.first)
        terrain = flat.count(harness.notBlack)
        self.assertGreater(flat.count(isUnlitTerrain) / terrain, 0.99,
                           "without lighting the terrain is not in its plain green and blue")
        self.assertGreater(len(self.first.colours()), 30, "the lit picture is not shaded")
        shaded = self.pressAndWait("F5", flat)
        self.assertSamePicture(shaded, self.first, "F5 again did not restore the shading")

    def assertHeldArrowMovesTheTerrain(self, key, downwards):
        # Walking keeps the eye's height: every point ahead sinks in the picture
        # as the player nears it and rises as the player backs away.
        before = self.viewer.waitForSteadyPicture()
        self.assertIsNotNone(before, "the picture never settled")
        top = topOfTerrain(before)

        # Held until the top edge has clearly moved: on a loaded machine a few
        # frames may pass before the first step shows.
        def edgeMoved():
            newTop = topOfTerrain(self.viewer.capture())
            return newTop > top + 2 if downwards else (newTop < top - 2 or newTop == 0)
        self.viewer.keyDown(key)
        try:
            moved = harness.pollUntil(edgeMoved, harness.CHANGE_TIMEOUT)
        finally:
            self.viewer.keyUp(key)
        self.assertTrue(moved, "holding %s did not move the view" % key)
        after = self.viewer.waitForSteadyPicture()
        self.assertIsNotNone(after, "the view kept moving after %s was released" % key)
        newTop = topOfTerrain(after)
        if downwards:
            self.assertGreater(newTop, top + 2, "the terrain did not sink in the picture")
        else:
            self.assertTrue(newTop < top - 2 or newTop == 0, "the terrain did not rise in the picture")

    def test_holding_up_walks_towards_the_terrain(self):
        self.assertHeldArrowMovesTheTerrain("Up", downwards=True)

    def test_holding_down_walks_away_from_the_terrain(self):
        self.assertHeldArrowMovesTheTerrain("Down", downwards=False)

if __name__ == "__main__":
    harness.main()
