"""The endless world on the real binary: walking straight ahead for ten
seconds at depth 8 keeps land (and sea) under the pawn all the way, as the
tiles ahead are grown and drawn; the plain look's black clear colour never
shows below the horizon. The console and the caption name the generator.
The overhead view follows the pawn off the square the landscape holds,
its marker in the middle. The view log has a line for every frame the
frame log has, each with its camera and the tiles it may have seen.
"""

import os
import tempfile
import time

import harness

ARGS = ("--seed", "42", "--depth", "8", "--generator", "endless")
WALK_SECONDS = 10.0
# The start-up view looks down on the land: the whole window is below the
# horizon, so no pixel of it may keep the clear colour. A few pixels of
# shade so dark they read as black are allowed for.
MOST_BLACK = 0.002


class Walk(harness.ViewerTestCase):
    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        self.viewer = harness.Viewer(self.server, ARGS)
        self.addCleanup(self.viewer.kill)
        self.viewer.waitForLandscape()

    def test_walking_straight_keeps_land_under_the_pawn(self):
        self.assertIn("Generator: endless\n", self.viewer.stdout())
        self.assertIn("endless", self.viewer.caption())
        start = self.viewer.capture()
        self.assertLessEqual(start.fraction(harness.isBlack), MOST_BLACK)
        pictures = []
        self.viewer.keyDown("Up")
        try:
            begun = time.monotonic()
            while time.monotonic() - begun < WALK_SECONDS:
                time.sleep(0.5)
                pictures.append((time.monotonic() - begun, self.viewer.capture()))
        finally:
            self.viewer.keyUp("Up")
        self.viewer.assertRunning()
        self.assertGreaterEqual(len(pictures), 10)
        for seconds, picture in pictures:
            with self.subTest(seconds=round(seconds, 1)):
                self.assertLessEqual(picture.fraction(harness.isBlack), MOST_BLACK,
                                     "the clear colour shows %.1f s into the walk" % seconds)
                self.assertGreater(picture.fraction(harness.isGreenish) + picture.fraction(harness.isBluish), 0.9)
        # The walk went somewhere: the last picture is of other land than the first.
        self.assertGreater(pictures[-1][1].differingPixels(start), 20000)

    def test_the_overhead_view_follows_the_pawn_off_the_start_square(self):
        self.viewer.keyDown("Up")
        time.sleep(4.0)   # 200 units on: two squares off the one the landscape holds
        self.viewer.keyUp("Up")
        self.viewer.key("Tab")
        picture, shown = self.viewer.waitForPicture(lambda p: harness.markerCentre(p) is not None)
        self.assertTrue(shown, "no marker in the overhead view")
        x, y = harness.markerCentre(picture)
        middle = harness.WINDOW_SIZE / 2
        self.assertLess(((x - middle) ** 2 + (y - middle) ** 2) ** 0.5, 30, "the marker is off the view's centre")
        self.assertLessEqual(picture.fraction(harness.isBlack), MOST_BLACK, "land and sea under the pawn")


def frameCount(frameLog):
    with open(frameLog) as log:
        return sum(1 for line in log if line.strip() and not line.startswith("#"))


class ViewLog(harness.ViewerTestCase):
    def test_every_frame_logged_has_its_view(self):
        server = harness.XServer()
        self.addCleanup(server.stop)
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        frames, views = os.path.join(folder.name, "frames.txt"), os.path.join(folder.name, "views.txt")
        viewer = harness.Viewer(server, ARGS + ("--frame-log", frames, "--view-log", views))
        self.addCleanup(viewer.kill)
        viewer.waitForLandscape()
        viewer.keyDown("Up")
        # A second's walk, and on until a dozen frames are logged: a sanitizer
        # build under load draws only a few frames a second.
        time.sleep(1)
        harness.pollUntil(lambda: frameCount(frames) > 12, harness.CHANGE_TIMEOUT, 0.2)
        viewer.keyUp("Up")
        viewer.key("Escape")
        self.assertEqual(viewer.waitForExit(), 0)
        with open(views) as log:
            lines = log.read().splitlines()
        self.assertEqual(lines[0], "world 522404964 0.5 100 8 0 0")
        starts = []
        for line in lines[1:]:
            fields = line.split()
            self.assertEqual(fields[0], "frame")
            tiles = int(fields[43])
            self.assertEqual(len(fields), 44 + 4 * tiles, "the camera, then four numbers a tile")
            self.assertEqual(fields[39:43], ["0", "0", "400", "400"], "the viewport")
            starts.append(fields[1])
        with open(frames) as log:
            logged = [line.split()[0] for line in log.read().splitlines() if not line.startswith("#")]
        self.assertGreater(len(starts), 10)
        self.assertEqual(starts, logged)
        first = lines[1].split()
        wanted = {tuple(first[k:k + 2]): first[k + 3] for k in range(44, len(first), 4)}
        self.assertEqual(wanted.get(("0", "0")), "8", "the tile under the pawn, wanted at full depth")


if __name__ == "__main__":
    harness.main()
