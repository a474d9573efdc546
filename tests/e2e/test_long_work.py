"""Long work beside the view, on the real binary at depths 9 and 10: erosion
passes, new landscapes and the first landscape are made on a thread of their
own while the window keeps drawing and answering; the keys pressed meanwhile
act in order, and the landscapes they leave are those of the same keys
pressed slowly. A large heightmap is read beside the view too.

Pictures of landscapes are compared in the plan view (Tab), whose camera
does not depend on the pawn, over the middle of the window, which the pawn's
marker never reaches.
"""

import glob
import os
import signal
import struct
import tempfile
import time
import zlib

import harness
from test_options import differingPixels, envWithoutDisplay, pngPicture, runViewer

SEED = "3"
DEEP = ("--seed", SEED, "--depth", "10", "--generator", "diamond-square")
# The middle of the plan view: land only, the marker at the pawn (off the
# landscape's corner at start) stays outside.
MIDDLE = (100, 100, 300, 300)


def parameterLine(depth, passes=0):
    line = "N: %d,Decay: 0.5, Displacement: 100" % depth
    return line + (", Erosion: %d" % passes if passes else "") + "\n"


def middle(picture):
    x0, y0, x1, y1 = MIDDLE
    rows = [picture.data[(y * picture.width + x0) * 3:(y * picture.width + x1) * 3] for y in range(y0, y1)]
    return harness.Picture(x1 - x0, y1 - y0, b"".join(rows))


def differing(a, b):
    return middle(a).differingPixels(middle(b))


class LongWorkCase(harness.ViewerTestCase):
    ARGS = DEEP

    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        self.viewer = self.open(self.ARGS)

    def open(self, args, cwd=None):
        viewer = harness.Viewer(self.server, args, cwd=cwd)
        self.addCleanup(viewer.kill)
        viewer.waitForLandscape()
        harness.settledOutputLineCount(viewer)
        return viewer

    def linesAfter(self, viewer, start, count):
        """The count lines printed after the first start ones, once they are all there."""
        self.assertTrue(viewer.waitForOutputLines(start + count, timeout=4 * harness.CHANGE_TIMEOUT),
                        viewer.stdout()[-1500:])
        return viewer.outLines[start:start + count]

    def planPicture(self, viewer):
        """The plan view of the landscape shown once nothing moves; back to the pawn's view after.
        Each Tab is waited for by its change: on a loaded machine two captures can agree on
        the view before it while the next frame is still being drawn."""
        before = viewer.capture()
        viewer.key("Tab")
        self.assertTrue(viewer.waitForChange(before, minPixels=4000)[1], "Tab showed no plan view")
        picture = viewer.waitForSteadyPicture()
        self.assertIsNotNone(picture, "the plan view never settled")
        viewer.key("Tab")
        self.assertTrue(viewer.waitForChange(picture, minPixels=4000)[1], "Tab did not go back")
        return picture


class Erosion(LongWorkCase):

    def test_the_view_turns_while_r_erodes_and_three_presses_are_three_passes(self):
        viewer = self.viewer
        plain = self.planPicture(viewer)
        viewer.waitForSteadyPicture()
        start = len(viewer.outLines)
        # Three passes queued, one after another, while Left turns the view.
        viewer.key("r", "r", "r")
        viewer.keyDown("Left")
        during = []
        try:
            while len(viewer.outLines) < start + 3:
                viewer.assertRunning()
                caption = viewer.caption()
                picture = viewer.capture()
                if "Eroding" in caption and len(viewer.outLines) < start + 3:
                    during.append(picture)
                if len(during) >= 2 and during[-1].differingPixels(during[0]) >= 500:
                    break
            self.assertGreaterEqual(len(during), 2, "no two pictures while the caption said Eroding")
            self.assertGreaterEqual(during[-1].differingPixels(during[0]), 500,
                                    "the view did not turn while the passes ran")
        finally:
            viewer.keyUp("Left")
        self.assertEqual(self.linesAfter(viewer, start, 3), [parameterLine(10, n) for n in (1, 2, 3)])
        eroded = self.planPicture(viewer)
        self.assertGreater(differing(eroded, plain), 500, "three passes left the picture as it was")

        # The same landscape as one started with three passes.
        viewer.key("Escape")
        self.assertEqual(viewer.waitForExit(), 0, viewer.stderr())
        again = self.open(DEEP + ("--erosion", "3"))
        self.assertIn(parameterLine(10, 3), again.stdout())
        self.assertEqual(differing(self.planPicture(again), eroded), 0)

    def test_shift_r_right_after_r_gives_the_landscape_back(self):
        viewer = self.viewer
        plain = self.planPicture(viewer)
        start = len(viewer.outLines)
        viewer.key("r", "shift+r")
        self.assertEqual(self.linesAfter(viewer, start, 2), [parameterLine(10, 1), parameterLine(10)])
        self.assertEqual(viewer.caption(), "fractal-terrain - N 10, decay 0.5, displacement 100, "
                         "generator diamond-square, seed " + SEED)
        self.assertEqual(differing(self.planPicture(viewer), plain), 0)


class KeysMeanwhile(LongWorkCase):
    """Keys pressed while the first landscape's erosion passes run (the caption says so):
    every one of them waits for it, then acts in order."""
    # Enough passes that the caption shows them running before they end, even on many cores.
    PASSES = 8
    ARGS = ("--seed", "5", "--depth", "9", "--generator", "diamond-square", "--erosion", str(PASSES))
    STARTUP_LINES = len(harness.ANNOUNCEMENT) + 1 + len(harness.KEY_SUMMARY)

    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)

    def pressSlowly(self, keys, lines):
        """Each key once the lines of the one before it are printed; returns the lines and the picture."""
        viewer = self.open(self.ARGS)
        start = len(viewer.outLines)
        for key, count in zip(keys, lines):
            before = len(viewer.outLines)
            viewer.key(key)
            self.linesAfter(viewer, before, count)
        return viewer.outLines[start:], self.planPicture(viewer)

    def assertAsIfPressedSlowly(self, keys, lines, expected):
        viewer = harness.Viewer(self.server, self.ARGS)
        self.addCleanup(viewer.kill)
        viewer.findWindow()
        self.assertTrue(harness.pollUntil(lambda: viewer.assertRunning() or "Eroding" in viewer.caption(),
                                          harness.START_TIMEOUT), viewer.caption())
        viewer.key(*keys)
        printed = self.linesAfter(viewer, 0, self.STARTUP_LINES + sum(lines))
        self.assertEqual(printed[5], parameterLine(9, self.PASSES), "the start-up lines come first")
        self.assertEqual(printed[self.STARTUP_LINES:], expected)
        quick = self.planPicture(viewer)
        viewer.key("Escape")
        self.assertEqual(viewer.waitForExit(), 0, viewer.stderr())
        slowLines, slow = self.pressSlowly(keys, lines)
        self.assertEqual(slowLines, expected)
        self.assertEqual(differing(quick, slow), 0, "the keys pressed quickly left another landscape")

    def test_return_then_plus_and_r_before_the_landscape_is_ready(self):
        self.assertAsIfPressedSlowly(("Return", "plus", "r"), (1, 1, 1),
                                     [parameterLine(9, self.PASSES), parameterLine(10, self.PASSES),
                                      parameterLine(10, self.PASSES + 1)])

    def test_three_returns_print_three_lines_and_leave_the_third_landscape(self):
        # Waiting behind each other they make one landscape, the one three slow presses leave.
        self.assertAsIfPressedSlowly(("Return", "Return", "Return"), (1, 1, 1),
                                     [parameterLine(9, self.PASSES)] * 3)


class Ending(harness.ViewerTestCase):
    """Escape, signals and a lost display while the first landscape's twenty
    passes run: the viewer ends at once, by its usual status, the work
    abandoned (its landscape never shown), no file left behind."""

    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        folder = tempfile.TemporaryDirectory(prefix="terrain-long-")
        self.addCleanup(folder.cleanup)
        self.dir = folder.name

    def startEroding(self):
        viewer = harness.Viewer(self.server, DEEP + ("--erosion", "20"), cwd=self.dir)
        self.addCleanup(viewer.kill)
        viewer.findWindow()
        self.assertTrue(harness.pollUntil(lambda: viewer.assertRunning() or "Eroding" in viewer.caption(),
                                          harness.START_TIMEOUT), viewer.caption())
        viewer.key("e")   # waits for the landscape, which never comes
        return viewer

    def assertEndedEarly(self, viewer, status, stderr=""):
        self.assertEqual(viewer.waitForExit(), status, viewer.stderr())
        self.assertEqual(viewer.stderr(), stderr)
        self.assertNotIn("N: 10", viewer.stdout(), "the work was finished, not abandoned")
        self.assertEqual(os.listdir(self.dir), [])

    def test_escape_and_signals_end_it_during_the_work(self):
        for ending in ("Escape", signal.SIGINT, signal.SIGTERM):
            with self.subTest(ending=ending):
                viewer = self.startEroding()
                if ending == "Escape":
                    viewer.key("Escape")
                    self.assertEndedEarly(viewer, 0)
                else:
                    viewer.process.send_signal(ending)
                    self.assertEndedEarly(viewer, -ending)

    def test_a_lost_display_ends_it_during_the_work(self):
        viewer = self.startEroding()
        name = self.server.display
        self.server.stop()
        self.assertEndedEarly(viewer, 1, "fractal-terrain: lost the connection to the X display %s\n" % name)


def pngHeader(width, height, colourType):
    """A PNG whose header says width x height of the colour type, with next to no pixels after it."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colourType, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"")) + chunk(b"IEND", b""))


class LargeImport(harness.ViewerTestCase):
    """A depth-10 --heightmap is read beside the view: the window draws the sea while the
    caption says it is read, then shows the landscape a run that reads it before the window
    shows. A bad file keeps its line and status 2: before any window when the header shows it,
    once the window is open when only the pixels do (the window then closes)."""

    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        folder = tempfile.TemporaryDirectory(prefix="terrain-import-")
        self.addCleanup(folder.cleanup)
        self.dir = folder.name
        made = runViewer(DEEP + ("--export-heightmap", "big.png"), envWithoutDisplay(), cwd=self.dir)
        self.assertEqual(made.returncode, 0, made.stderr)
        with open(self.path("big.png"), "rb") as f:
            self.big = f.read()

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def test_the_sea_is_drawn_while_the_file_is_read_and_the_landscape_is_todays(self):
        viewer = harness.Viewer(self.server, ("--heightmap", "big.png"), cwd=self.dir)
        self.addCleanup(viewer.kill)
        viewer.findWindow()
        whileReading = []

        def loaded():
            caption = viewer.caption()
            if any(line.startswith("Loaded ") for line in viewer.outLines):
                return True
            viewer.assertRunning()
            picture = viewer.capture()
            if caption.startswith("fractal-terrain - Reading heightmap") and not viewer.outLines:
                whileReading.append(picture)
            return False
        self.assertTrue(harness.pollUntil(loaded, 4 * harness.START_TIMEOUT, interval=0), viewer.stdout())
        self.assertTrue(any(p.fraction(harness.isSea) > 0.2 for p in whileReading),
                        "no frame of sea while the caption said the file was read (%d pictures)" % len(whileReading))
        viewer.waitForSteadyPicture()
        self.assertTrue(harness.pollUntil(lambda: viewer.caption() == "fractal-terrain - big.png, N 10", 10),
                        viewer.caption())
        viewer.key("F12")
        self.assertTrue(harness.pollUntil(lambda: glob.glob(self.path("terrain-*.png")), harness.CHANGE_TIMEOUT))
        time.sleep(0.5)   # written whole under a temporary name, then renamed: complete once it is there
        shown = pngPicture(glob.glob(self.path("terrain-*.png"))[0])
        today = runViewer(["--heightmap", "big.png", "--frames", "3", "--screenshot", "today.png"],
                          self.server.env(), cwd=self.dir)
        self.assertEqual((today.returncode, today.stderr), (0, ""))
        self.assertEqual(differingPixels(shown, pngPicture(self.path("today.png"))), 0)
        self.assertEqual(viewer.stderr(), "")

    def test_bad_headers_end_before_any_window_and_bad_pixels_once_it_is_open(self):
        damagedHeader = bytearray(self.big)
        damagedHeader[30] ^= 0xFF   # the header's CRC no longer matches
        self.write("damaged-header.png", bytes(damagedHeader))
        self.write("colour.png", pngHeader(1025, 1025, 2))
        self.write("truncated.png", self.big[:len(self.big) // 2])
        damagedPixels = bytearray(self.big)
        damagedPixels[len(self.big) // 2] ^= 0xFF
        self.write("damaged-pixels.png", bytes(damagedPixels))
        cases = [
            # Without a display: a window asked for would end in status 1.
            ("damaged-header.png", envWithoutDisplay(), "damaged PNG data (IHDR: CRC error)"),
            ("colour.png", envWithoutDisplay(), "a colour image (a greyscale heightmap is needed)"),
            ("truncated.png", self.server.env(), "the file ends too early"),
            ("damaged-pixels.png", self.server.env(), "damaged PNG data (IDAT: CRC error)"),
        ]
        for name, env, problem in cases:
            with self.subTest(name):
                result = runViewer(["--heightmap", name], env, cwd=self.dir)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (2, "", "fractal-terrain: cannot load heightmap '%s': %s\n" % (name, problem)))


if __name__ == "__main__":
    harness.main()
