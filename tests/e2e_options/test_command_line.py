"""The built viewer's command line, screenshots and caption, end to end.

Every test that needs a display starts its own Xvfb, so tests stay independent
and may run side by side. The viewer ignores SIGTERM and SIGINT (SDL catches
them), so anything left running is ended with SIGKILL.

Usage: test_command_line.py --binary PATH [unittest arguments]
"""

import argparse
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

BINARY = None
SIZE = 400
TIMEOUT = 30.0   # generous: only reached when something is wrong

# The console text of every run that opens a window, whatever its options.
CONSOLE = (
    "Press +/- to change number of points.\n"
    "Press [/] to change decay.\n"
    "Press </> to change the max displacement.\n"
    "Press return to redraw\n"
    "\n"
    "N: 4,Decay: 0.5, Displacement: 100\n"
    "arrow keys move camera\n"
    "mouse looks around\n"
    "L-alt modifies strafe/turn\n"
    "R-alt toggles strafe\n"
    "z/x strafe left/right\n"
    "space/c float up/down\n"
    "PageUp/Down look up/down\n"
    "\n"
    "asdw, fght and jkli move lights\n"
    "1,2,3 toggle lights\n"
    "F5 Toggle lighting\n"
    "F1 Toggle wireframe\n"
    "tab toggle plancam/playercam\n"
)


def pollUntil(condition, timeout=TIMEOUT, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


class XServer:
    """A private Xvfb; -displayfd lets it choose a free display number."""

    def __init__(self):
        readEnd, writeEnd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writeEnd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(writeEnd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writeEnd)
        try:
            number = self._readLine(readEnd)
        finally:
            os.close(readEnd)
        if not number:
            self.stop()
            raise RuntimeError("Xvfb gave no display number")
        self.display = ":" + number

    @staticmethod
    def _readLine(fd):
        text = b""
        deadline = time.monotonic() + TIMEOUT
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                return None
            chunk = os.read(fd, 64)
            if not chunk:
                return None
            text += chunk
        return text.decode().strip()

    def env(self):
        return dict(os.environ, DISPLAY=self.display)

    def run(self, *command):
        return subprocess.run(command, env=self.env(), capture_output=True, timeout=TIMEOUT)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def runViewer(args, env, cwd=None):
    """One finite run of the viewer; returns the completed process, text output."""
    return subprocess.run([BINARY, *args], env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=TIMEOUT)


def envWithoutDisplay():
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def pngPixels(path):
    """(width, height, RGB bytes rows top first) as ImageMagick decodes the file."""
    info = subprocess.run(["identify", "-format", "%m %w %h", path],
                          capture_output=True, text=True, timeout=TIMEOUT)
    if info.returncode != 0:
        raise AssertionError("not an image: %s" % info.stderr)
    kind, width, height = info.stdout.split()
    if kind != "PNG":
        raise AssertionError("%s is %s, not PNG" % (path, kind))
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"],
                          capture_output=True, timeout=TIMEOUT, check=True).stdout
    return int(width), int(height), data


def differingPixels(a, b, ignore=lambda p, q: False):
    """Pixels that differ between two same-sized RGB byte strings, except where ignore(p, q)."""
    return sum(1 for i in range(0, len(a), 3)
               if a[i:i + 3] != b[i:i + 3] and not ignore(a[i:i + 3], b[i:i + 3]))


def isSea(p, q):
    """Both pixels pure blue, as the sea is drawn: only their shade differs."""
    return p[0] == p[1] == q[0] == q[1] == 0 and p[2] > 0 and q[2] > 0


def litFraction(data):
    return sum(1 for i in range(0, len(data), 3) if max(data[i:i + 3]) > 8) / (len(data) / 3)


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
        (["--help", "--nope"], "unknown option '--nope'"),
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
        for option in ("--seed N", "--frames N", "--screenshot FILE.png", "--help", "--version"):
            self.assertIn(option, result.stdout)

    def test_version_prints_name_and_version_and_exits_0(self):
        result = runViewer(["--version"], envWithoutDisplay())
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")
        self.assertRegex(result.stdout, r"\Afractal-terrain \d+\.\d+\.\d+\n\Z")


class FiniteRuns(TempDirTestCase):
    """--frames and --screenshot under a private X server."""

    def setUp(self):
        super().setUp()
        self.server = XServer()
        self.addCleanup(self.server.stop)

    def run_ok(self, *args):
        result = runViewer(list(args), self.server.env(), cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        self.assertEqual(result.stdout, CONSOLE)
        return result

    def shot(self, name, *args):
        self.run_ok("--screenshot", self.path(name), *args)
        width, height, data = pngPixels(self.path(name))
        self.assertEqual((width, height), (SIZE, SIZE))
        return data

    def test_frames_alone_ends_with_status_0_printing_only_the_usual_lines(self):
        self.run_ok("--frames", "5")
        self.run_ok("--frames", "1", "--seed", "3")
        self.assertEqual(os.listdir(self.dir), [])

    def test_screenshot_alone_saves_the_first_frame_and_ends(self):
        data = self.shot("first.png", "--seed", "11")
        self.assertGreater(litFraction(data), 0.2, "the saved picture is almost black")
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
                self.assertEqual(result.stdout, CONSOLE)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertIn("'%s'" % target, lines[0])
                self.assertEqual(os.listdir(self.dir), ["taken.png"])
                self.assertEqual(os.listdir(self.path("taken.png")), [])


class RunningViewer:
    """An endless run of the viewer, its output collected as it comes."""

    def __init__(self, server, args, cwd):
        self.server = server
        self.process = subprocess.Popen([BINARY, *args], env=server.env(), cwd=cwd,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.out, self.err = [], []
        self.readers = [threading.Thread(target=self._collect, args=(s, l), daemon=True)
                        for s, l in ((self.process.stdout, self.out), (self.process.stderr, self.err))]
        for reader in self.readers:
            reader.start()
        self.window = None

    @staticmethod
    def _collect(stream, lines):
        for line in stream:
            lines.append(line)

    def assertRunning(self):
        if self.process.poll() is not None:
            for reader in self.readers:
                reader.join(5)
            raise AssertionError("viewer ended (status %s): %s" % (self.process.returncode, "".join(self.err)))

    def findWindow(self):
        def search():
            self.assertRunning()
            ids = self.server.run("xdotool", "search", "--onlyvisible", "--pid",
                                  str(self.process.pid)).stdout.split()
            return ids[0].decode() if ids else None
        self.window = pollUntil(search)
        if not self.window:
            raise AssertionError("no viewer window appeared")
        return self.window

    def capture(self):
        """The window's pixels as the X server shows them, RGB rows top first."""
        result = self.server.run("import", "-window", self.window, "-depth", "8", "rgb:-")
        if result.returncode != 0:
            raise AssertionError("capture failed: %s" % result.stderr.decode(errors="replace"))
        return result.stdout

    def waitForScene(self):
        """Keys sent before the loop starts are drained, so wait for a drawn frame."""
        self.findWindow()
        if not pollUntil(lambda: self.assertRunning() or litFraction(self.capture()) > 0.05):
            raise AssertionError("the window stayed black")

    def waitForSteadyPicture(self):
        """A picture two captures agree on: whatever moved after start-up has settled."""
        previous = [self.capture()]

        def steady():
            time.sleep(0.2)
            current = self.capture()
            same = current == previous[0]
            previous[0] = current
            return current if same else None
        picture = pollUntil(steady, interval=0)
        if not picture:
            raise AssertionError("the picture never settled")
        return picture

    def caption(self):
        return self.server.run("xdotool", "getwindowname", self.window).stdout.decode().rstrip("\n")

    def key(self, name):
        self.server.run("xdotool", "key", name)

    def waitForLines(self, count):
        return pollUntil(lambda: self.assertRunning() or len(self.out) >= count)

    def waitForExit(self):
        try:
            return self.process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        for reader in self.readers:
            reader.join(5)
        self.process.stdout.close()
        self.process.stderr.close()


class Interactive(TempDirTestCase):
    """The caption and the F12 key, in a running viewer driven with real X key events."""

    def start(self, *args):
        self.server = XServer()
        self.addCleanup(self.server.stop)
        self.viewer = RunningViewer(self.server, args, self.dir)
        self.addCleanup(self.viewer.kill)
        self.viewer.waitForScene()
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
        consoleLines = CONSOLE.count("\n")

        viewer.key("F12")
        self.assertTrue(viewer.waitForLines(consoleLines + 1), "no line after the first F12")
        viewer.key("F12")
        self.assertTrue(viewer.waitForLines(consoleLines + 2), "no line after the second F12")

        self.assertEqual("".join(viewer.out[consoleLines:]),
                         "Saved terrain-0002.png\nSaved terrain-0003.png\n")
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["terrain-0001.png", "terrain-0002.png", "terrain-0003.png"])
        with open(self.path("terrain-0001.png"), "rb") as taken:
            self.assertEqual(taken.read(), b"someone else's file")
        # Nothing moves while no key is held, so each file is what the window shows,
        # but for the shade of the sea: it takes whatever normal was left current,
        # which changes from frame to frame.
        for name in ("terrain-0002.png", "terrain-0003.png"):
            width, height, data = pngPixels(self.path(name))
            self.assertEqual((width, height), (SIZE, SIZE))
            self.assertEqual(differingPixels(data, shown, ignore=isSea), 0, name)

        viewer.key("Escape")
        self.assertEqual(viewer.waitForExit(), 0)
        self.assertEqual("".join(viewer.err), "")


def main():
    global BINARY
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--binary", required=True)
    args, rest = parser.parse_known_args()
    BINARY = os.path.abspath(args.binary)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
