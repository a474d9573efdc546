"""The built viewer's command line, screenshots and caption, end to end.

Every test that needs a display starts its own Xvfb, so tests stay independent
and may run side by side.

Usage: test_options.py --binary PATH [unittest arguments]
"""

import os
import shutil
import subprocess
import tempfile
import unittest

import harness

SIZE = harness.WINDOW_SIZE


def runViewer(args, env, cwd=None):
    """One finite run of the viewer; returns the completed process, text output."""
    return subprocess.run([harness.BINARY, *args], env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=harness.START_TIMEOUT)


def envWithoutDisplay():
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def pngPicture(path):
    """The file's pixels as ImageMagick decodes them; fails unless it is a PNG."""
    info = subprocess.run(["identify", "-format", "%m %w %h", path],
                          capture_output=True, text=True, timeout=harness.START_TIMEOUT)
    if info.returncode != 0:
        raise AssertionError("not an image: %s" % info.stderr)
    kind, width, height = info.stdout.split()
    if kind != "PNG":
        raise AssertionError("%s is %s, not PNG" % (path, kind))
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"],
                          capture_output=True, timeout=harness.START_TIMEOUT, check=True).stdout
    width, height = int(width), int(height)
    if len(data) != width * height * 3:
        raise AssertionError("%s decodes to %d bytes, not %dx%d RGB" % (path, len(data), width, height))
    return harness.Picture(width, height, data)


def differingPixels(a, b, ignore=lambda p, q: False):
    """Pixels that differ between two same-sized pictures, except where ignore(p, q).

    Exact, unlike Picture.differingPixels: two files from the same run must agree
    to the byte, sea included.
    """
    a, b = a.data, b.data
    return sum(1 for i in range(0, len(a), 3)
               if a[i:i + 3] != b[i:i + 3] and not ignore(a[i:i + 3], b[i:i + 3]))


def bothSea(p, q):
    """Both pixels pure blue, as the sea is drawn: only their shade differs."""
    return p[0] == p[1] == q[0] == q[1] == 0 and p[2] > 0 and q[2] > 0


class TempDirTestCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="fractal-terrain-options-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)


class BadCommandLine(TempDirTestCase):
    """Rejected before any window opens: status 2 even with no display at all."""

    CASES = [
        (["--bogus"], "unknown option '--bogus'"),
        (["extra"], "unexpected argument 'extra'"),
        (["--seed"], "--seed needs a value"),
        (["--seed", "abc"], "bad value 'abc' for --seed: expected a whole number from 0 to 4294967295"),
        (["--seed", "4294967296"],
         "bad value '4294967296' for --seed: expected a whole number from 0 to 4294967295"),
        (["--frames", "0"], "bad value '0' for --frames: expected a whole number from 1 to 2147483647"),
        (["--frames", "-1"], "bad value '-1' for --frames: expected a whole number from 1 to 2147483647"),
        (["--screenshot"], "--screenshot needs a value"),
        (["--screenshot", "shot.bmp"], "bad value 'shot.bmp' for --screenshot: expected a file name ending in .png"),
        (["--version=2"], "--version takes no value"),
        (["--mouse-sensitivity", "0"],
         "bad value '0' for --mouse-sensitivity: expected a number from 0.01 to 100"),
        (["--mouse-sensitivity=fast"],
         "bad value 'fast' for --mouse-sensitivity: expected a number from 0.01 to 100"),
        (["--help", "--nope"], "unknown option '--nope'"),
        (["--generator", "plasma"], "bad value 'plasma' for --generator: expected midpoint, diamond-square or endless"),
        (["--generator"], "--generator needs a value"),
        (["--size", "199x400"],
         "bad value '199x400' for --size: expected WIDTHxHEIGHT, each from 200 to 16384, e.g. 640x480"),
        (["--size=640*480"],
         "bad value '640*480' for --size: expected WIDTHxHEIGHT, each from 200 to 16384, e.g. 640x480"),
        (["--max-fps", "-5"], "bad value '-5' for --max-fps: expected a whole number from 0 (no cap) to 1000"),
        (["--max-fps"], "--max-fps needs a value"),
        # Runs in the test's folder: the screenshot must not be written either.
        (["--screenshot", "never.png", "--frames", "x"],
         "bad value 'x' for --frames: expected a whole number from 1 to 2147483647"),
    ]

    def usage(self):
        result = runViewer(["--help"], envWithoutDisplay())
        self.assertEqual(result.returncode, 0)
        return result.stdout

    def test_each_bad_command_line_exits_2_naming_the_problem_then_the_usage(self):
        usage = self.usage()
        # A display that does not exist: trying to open a window would end in status 1.
        for env in (envWithoutDisplay(), dict(envWithoutDisplay(), DISPLAY=":9999")):
            for args, message in self.CASES:
                with self.subTest(args=args, display=env.get("DISPLAY")):
                    result = runViewer(args, env, cwd=self.dir)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertEqual(result.stdout, "")
                    self.assertEqual(result.stderr, "fractal-terrain: " + message + "\n" + usage)
        self.assertEqual(os.listdir(self.dir), [])

    def test_help_prints_the_usage_on_stdout_and_exits_0(self):
        result = runViewer(["--help"], envWithoutDisplay())
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")
        self.assertTrue(result.stdout.startswith("Usage: fractal-terrain [options]\n"))
        for option in ("--seed N", "--frames N", "--screenshot FILE.png", "--mouse-sensitivity X",
                       "--help", "--version"):
            self.assertIn(option, result.stdout)

    def test_h_is_help(self):
        short, long = runViewer(["-h"], envWithoutDisplay()), runViewer(["--help"], envWithoutDisplay())
        self.assertEqual((short.returncode, short.stdout, short.stderr), (0, long.stdout, ""))

    def test_version_prints_name_and_version_and_exits_0(self):
        result = runViewer(["--version"], envWithoutDisplay())
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")
        self.assertRegex(result.stdout, r"\Afractal-terrain \d+\.\d+\.\d+\n\Z")


class FiniteRuns(TempDirTestCase):
    """--frames and --screenshot under a private X server."""

    def setUp(self):
        super().setUp()
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)

    def run_ok(self, *args):
        result = runViewer(list(args), self.server.env(), cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        self.assertEqual(result.stdout, harness.STARTUP_STDOUT)
        return result

    def shot(self, name, *args):
        self.run_ok("--screenshot", self.path(name), *args)
        picture = pngPicture(self.path(name))
        self.assertEqual((picture.width, picture.height), (SIZE, SIZE))
        return picture

    def test_frames_alone_ends_with_status_0_printing_only_the_usual_lines(self):
        self.run_ok("--frames", "5")
        self.run_ok("--frames", "1", "--seed", "3")
        self.run_ok("--frames", "2", "--mouse-sensitivity", "0.5")
        self.assertEqual(os.listdir(self.dir), [])

    def test_screenshot_alone_saves_the_first_frame_and_ends(self):
        picture = self.shot("first.png", "--seed", "11")
        self.assertGreater(picture.fraction(harness.notBlack), 0.2, "the saved picture is almost black")
        self.assertEqual(sorted(os.listdir(self.dir)), ["first.png"])

    def test_the_same_seed_gives_the_same_picture(self):
        a = self.shot("a.png", "--seed", "42", "--frames", "3")
        b = self.shot("b.png", "--seed", "42", "--frames", "3")
        self.assertEqual(differingPixels(a, b), 0)

    def test_different_seeds_give_different_pictures(self):
        a = self.shot("a.png", "--seed", "42", "--frames", "3")
        b = self.shot("b.png", "--seed", "43", "--frames", "3")
        self.assertGreater(differingPixels(a, b), 1000)

    def test_an_unwritable_path_gives_status_1_and_leaves_no_file(self):
        os.mkdir(self.path("taken.png"))
        for name in ("missing/shot.png", "taken.png"):
            with self.subTest(path=name):
                target = self.path(name)
                result = runViewer(["--screenshot", target, "--frames", "2"], self.server.env(), cwd=self.dir)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, harness.STARTUP_STDOUT)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertIn("'%s'" % target, lines[0])
                self.assertEqual(os.listdir(self.dir), ["taken.png"])
                self.assertEqual(os.listdir(self.path("taken.png")), [])


class Interactive(TempDirTestCase):
    """The caption and the F12 key, in a running viewer driven with real X key events."""

    def start(self, *args):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        self.viewer = harness.Viewer(self.server, args, cwd=self.dir)
        self.addCleanup(self.viewer.kill)
        self.viewer.waitForFirstFrames()
        return self.viewer

    def test_caption_names_the_parameters(self):
        viewer = self.start()
        self.assertEqual(viewer.caption(), "fractal-terrain - N 4, decay 0.5, displacement 100")

    def test_caption_names_a_given_seed(self):
        viewer = self.start("--seed", "42")
        self.assertEqual(viewer.caption(), "fractal-terrain - N 4, decay 0.5, displacement 100, seed 42")

    def test_f12_twice_saves_two_new_files_and_never_overwrites(self):
        with open(self.path("terrain-0001.png"), "wb") as taken:
            taken.write(b"someone else's file")
        viewer = self.start("--seed", "5")
        shown = viewer.waitForSteadyPicture()
        self.assertIsNotNone(shown, "the picture never settled")
        consoleLines = harness.STARTUP_STDOUT.count("\n")

        viewer.key("F12")
        self.assertTrue(viewer.waitForOutputLines(consoleLines + 1), "no line after the first F12")
        viewer.key("F12")
        self.assertTrue(viewer.waitForOutputLines(consoleLines + 2), "no line after the second F12")

        self.assertEqual("".join(viewer.outLines[consoleLines:]),
                         "Saved terrain-0002.png\nSaved terrain-0003.png\n")
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["terrain-0001.png", "terrain-0002.png", "terrain-0003.png"])
        with open(self.path("terrain-0001.png"), "rb") as taken:
            self.assertEqual(taken.read(), b"someone else's file")
        # Nothing moves while no key is held, so each file is what the window shows,
        # but for the shade of the sea: it takes whatever normal was left current,
        # which changes from frame to frame.
        for name in ("terrain-0002.png", "terrain-0003.png"):
            saved = pngPicture(self.path(name))
            self.assertEqual((saved.width, saved.height), (SIZE, SIZE))
            self.assertEqual(differingPixels(saved, shown, ignore=bothSea), 0, name)

        viewer.key("Escape")
        self.assertEqual(viewer.waitForExit(), 0)
        # Ended: kill() only waits for the last of its output to be read.
        viewer.kill()
        self.assertEqual(viewer.stderr(), "")


if __name__ == "__main__":
    harness.main()
