"""Drives the built viewer under a private Xvfb: real X input, real pixels read back.

Every wait is bounded polling, so a slow machine makes a test slower, not flaky.
Leftovers are ended with SIGKILL, which nothing can hold up.
"""

import argparse
import os
import select
import signal
import subprocess
import sys
import threading
import time
import unittest

WINDOW_SIZE = 400

# Generous bounds: they only matter when something is wrong.
START_TIMEOUT = 30.0
CHANGE_TIMEOUT = 20.0
EXIT_TIMEOUT = 15.0

BINARY = None

# What every run that opens a window prints at start-up, whatever its options:
# an announcement, the parameters' line, then the key summary.
ANNOUNCEMENT = [
    "Press +/- to change number of points.",
    "Press [/] to change decay.",
    "Press </> to change the max displacement.",
    "Press return to redraw",
    "",
]
PARAMETERS = "N: 4,Decay: 0.5, Displacement: 100"
KEY_SUMMARY = [
    "arrow keys move camera",
    "mouse looks around",
    "L-alt modifies strafe/turn",
    "R-alt toggles strafe",
    "z/x strafe left/right",
    "space/c float up/down",
    "PageUp/Down look up/down",
    "",
    "asdw, fght and jkli move lights",
    "1,2,3 toggle lights",
    "F5 Toggle lighting",
    "F1 Toggle wireframe",
    "tab toggle plancam/playercam",
]
STARTUP_STDOUT = "".join(line + "\n" for line in ANNOUNCEMENT + [PARAMETERS] + KEY_SUMMARY)


def main():
    """Runs the unittest cases of the calling module; takes --binary <path>."""
    global BINARY
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--binary", required=True)
    args, rest = parser.parse_known_args()
    BINARY = os.path.abspath(args.binary)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def pollUntil(condition, timeout, interval=0.05):
    """Calls condition() until it returns something true; returns that, or the last value on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def lastLateTiles(frameLog):
    """The late-tile count (the sixth number) of the last frame in a frame log, or None."""
    try:
        with open(frameLog) as log:
            frames = [line.split() for line in log if line.strip() and not line.startswith("#")]
    except FileNotFoundError:
        return None
    complete = [fields for fields in frames if len(fields) >= 6]
    return int(complete[-1][5]) if complete else None


class XServer:
    """A private Xvfb; -displayfd lets it pick a free display number itself."""

    def __init__(self, extraArgs=()):
        readEnd, writeEnd = os.pipe()
        self.process = subprocess.Popen(
            # -noreset: otherwise the server resets whenever its last client
            # leaves (an xdotool poll, say), and a viewer connecting just then
            # fails to open the display.
            ["Xvfb", "-displayfd", str(writeEnd), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset", *extraArgs],
            pass_fds=(writeEnd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writeEnd)
        try:
            number = self._readDisplayNumber(readEnd)
        finally:
            os.close(readEnd)
        if number is None:
            self.stop()
            raise RuntimeError("Xvfb gave no display number")
        self.display = ":" + number

    def _readDisplayNumber(self, fd):
        text = b""
        deadline = time.monotonic() + START_TIMEOUT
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
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def xtest(self):
        """A connection for sending XTEST input faster than one xdotool call per event."""
        from Xlib import display
        return XTestInput(display.Display(self.display))

    def run(self, *command, timeout=10):
        return subprocess.run(command, env=self.env(), capture_output=True,
                              text=True, timeout=timeout)

    def stop(self):
        # SIGTERM lets Xvfb remove its lock file and socket, so the next server
        # that takes this display number does not trip over them.
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.process.wait()


class XTestInput:
    """Real X input through the XTEST extension, as xdotool sends it, over one connection."""

    def __init__(self, connection):
        from Xlib.ext import xtest
        self.connection, self._xtest = connection, xtest

    def move(self, dx, dy):
        """One relative motion of the pointer."""
        from Xlib import X
        self._xtest.fake_input(self.connection, X.MotionNotify, detail=True, x=dx, y=dy)

    def key(self, name):
        """A press and release of the key with this keysym name (e.g. "Return")."""
        self.press(name)
        self.release(name)

    def press(self, name):
        """The key with this keysym name goes down, and stays down until release."""
        from Xlib import X
        self._xtest.fake_input(self.connection, X.KeyPress, self._code(name))

    def release(self, name):
        from Xlib import X
        self._xtest.fake_input(self.connection, X.KeyRelease, self._code(name))

    def _code(self, name):
        from Xlib import XK
        code = self.connection.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise ValueError("no key for %r" % name)
        return code

    def send(self):
        """Sends what is buffered, without waiting for the server."""
        self.connection.flush()

    def flush(self):
        """Waits until the server has taken every request sent so far."""
        self.connection.sync()

    def close(self):
        self.connection.close()


class Picture:
    """The window's pixels as rows of (r, g, b) bytes."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def fromPpm(blob):
        # P6 header: magic, width, height, maxval, each followed by one whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while blob[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not blob[pos:pos + 1].isspace():
                pos += 1
            fields.append(blob[start:pos])
        pos += 1
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("unexpected image header %r" % fields)
        width, height = int(fields[1]), int(fields[2])
        data = blob[pos:pos + width * height * 3]
        if len(data) != width * height * 3:
            raise ValueError("short image")
        return Picture(width, height, data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def pixels(self, x0=0, y0=0, x1=None, y1=None):
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        for y in range(y0, y1):
            row = self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3]
            for i in range(0, len(row), 3):
                yield row[i], row[i + 1], row[i + 2]

    def count(self, predicate, *box):
        return sum(1 for p in self.pixels(*box) if predicate(p))

    def fraction(self, predicate, *box):
        x0, y0, x1, y1 = (box + (0, 0, self.width, self.height)[len(box):])
        return self.count(predicate, *box) / float((x1 - x0) * (y1 - y0))

    def colours(self):
        return set(self.pixels())

    def differingPixels(self, other):
        """Pixels that differ, not counting sea pixels that only changed their shade.

        The sea plane is drawn without a normal of its own, so its lit shade follows
        whatever normal GL holds from the previous frame and may flicker between
        frames of an unchanged scene.
        """
        a, b = self.data, other.data
        if a == b:
            return 0
        count = 0
        for i in range(0, len(a), 3):
            pa, pb = a[i:i + 3], b[i:i + 3]
            if pa != pb and not (isSea(pa) and isSea(pb)):
                count += 1
        return count


SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


def sanitizerReports(text):
    """The lines of text in which a sanitizer reports an error; none in a clean run."""
    return [line for line in text.splitlines() if any(mark in line for mark in SANITIZER_REPORTS)]


def isBlack(p):
    return p[0] < 8 and p[1] < 8 and p[2] < 8


def notBlack(p):
    return not isBlack(p)


def isSea(p):
    """The sea's hue: lit or not, only the blue channel is lit."""
    return p[0] < 8 and p[1] < 8 and p[2] >= 8


def isBluish(p):
    return p[2] > 40 and p[2] > 2 * max(p[0], p[1])


def isGreenish(p):
    return p[1] > 40 and p[1] > 2 * max(p[0], p[2])


def isPureRed(p):
    return p[0] > 200 and p[1] < 60 and p[2] < 60


def isPureGreen(p):
    return p[1] > 200 and p[0] < 60 and p[2] < 60


def isMarker(p):
    """The plan view's yellow "you are here" arrowhead."""
    return p[0] > 200 and p[1] > 200 and p[2] < 60


def markerCentre(picture):
    """The centre of the plan marker's pixels, or None when none shows."""
    points = [(x, y) for y in range(picture.height) for x in range(picture.width)
              if isMarker(picture.pixel(x, y))]
    if len(points) < 20:
        return None
    return (sum(x for x, _ in points) / len(points), sum(y for _, y in points) / len(points))


class Viewer:
    """One run of the viewer on a private X server, stdout and stderr collected as they come."""

    def __init__(self, server, args=(), cwd=None, ignoreSigint=False):
        self.server = server
        ignore = (lambda: signal.signal(signal.SIGINT, signal.SIG_IGN)) if ignoreSigint else None
        self.process = subprocess.Popen(
            [BINARY, *args], env=server.env(), cwd=cwd, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, preexec_fn=ignore)
        self.outLines, self.errLines = [], []
        self._readers = [
            threading.Thread(target=self._collect, args=(self.process.stdout, self.outLines), daemon=True),
            threading.Thread(target=self._collect, args=(self.process.stderr, self.errLines), daemon=True),
        ]
        for reader in self._readers:
            reader.start()
        self.window = None

    @staticmethod
    def _collect(stream, lines):
        for line in stream:
            lines.append(line)

    def stdout(self):
        return "".join(self.outLines)

    def stderr(self):
        return "".join(self.errLines)

    def findWindow(self):
        """The viewer's window id, once it is mapped."""
        def search():
            if self.process.poll() is not None:
                raise AssertionError("viewer ended during start-up (status %s): %s"
                                     % (self.process.returncode, self.stderr()))
            result = self.server.run("xdotool", "search", "--onlyvisible", "--pid",
                                     str(self.process.pid))
            ids = result.stdout.split()
            return ids[0] if ids else None
        self.window = pollUntil(search, START_TIMEOUT, interval=0.1)
        if not self.window:
            raise AssertionError("no viewer window appeared")
        return self.window

    def geometry(self):
        result = self.server.run("xdotool", "getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in result.stdout.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def caption(self):
        result = self.server.run("xdotool", "getwindowname", self.window)
        return result.stdout.rstrip("\n")

    def capture(self):
        result = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"],
                                env=self.server.env(), capture_output=True, timeout=10)
        if result.returncode != 0:
            raise AssertionError("capture failed: %s" % result.stderr.decode(errors="replace"))
        return Picture.fromPpm(result.stdout)

    def waitForPicture(self, predicate, timeout=CHANGE_TIMEOUT):
        """Polls the window until predicate(picture) holds; returns the last picture and the verdict."""
        last = [None]

        def check():
            self.assertRunning()
            last[0] = self.capture()
            return predicate(last[0])
        ok = pollUntil(check, timeout, interval=0.1)
        return last[0], bool(ok)

    def waitForFirstFrames(self):
        """Starts once the window shows the scene; any key sent earlier would be drained."""
        self.findWindow()
        picture, ok = self.waitForPicture(lambda p: p.fraction(notBlack) > 0.05, START_TIMEOUT)
        if not ok:
            raise AssertionError("the window stayed black")
        return picture

    def waitForLandscape(self, timeout=4 * START_TIMEOUT):
        """The first landscape's picture, once steady. From depth 9 (or with erosion from
        depth 7) it is made beside the view, which shows sea and sky meanwhile; its start-up
        lines print in the pass that shows it, so the steady pictures after them show it."""
        self.findWindow()

        def shown():
            self.assertRunning()
            return any(line.startswith(("N: ", "Loaded ")) for line in self.outLines)
        if not pollUntil(shown, timeout):
            raise AssertionError("the first landscape was never shown: %r" % self.stdout())
        _, drawn = self.waitForPicture(lambda p: p.fraction(notBlack) > 0.05, timeout)
        picture = self.waitForSteadyPicture(timeout)
        if not drawn or picture is None:
            raise AssertionError("the window stayed black or never settled")
        return picture

    def waitForChange(self, before, minPixels=500, timeout=CHANGE_TIMEOUT):
        return self.waitForPicture(lambda p: p.differingPixels(before) >= minPixels, timeout)

    def waitForSteadyPicture(self, timeout=CHANGE_TIMEOUT):
        """A picture that two captures in a row agree on: nothing is moving any more."""
        previous = [self.capture()]

        def steady():
            self.assertRunning()
            time.sleep(0.2)
            current = self.capture()
            same = current.differingPixels(previous[0]) == 0
            previous[0] = current
            return current if same else None
        return pollUntil(steady, timeout, interval=0)

    def waitForRestingPicture(self, quiet=1.5, timeout=4 * CHANGE_TIMEOUT, frameLog=None):
        """A steady picture that stays the same for quiet seconds more: over an endless
        world finer tiles keep arriving for a while, with pauses longer than a steady
        picture's between them. Given the viewer's --frame-log, it first waits for a
        frame that drew every tile as it will stay (no late tiles): under load a
        builder can pause longer than any quiet time."""
        deadline = time.monotonic() + timeout
        if frameLog is not None and not pollUntil(lambda: lastLateTiles(frameLog) == 0, timeout, 0.2):
            return None
        while time.monotonic() < deadline:
            picture = self.waitForSteadyPicture(max(1.0, deadline - time.monotonic()))
            if picture is None:
                return None
            time.sleep(quiet)
            if self.capture().differingPixels(picture) == 0:
                return picture
        return None

    def waitForOutputLines(self, count, timeout=CHANGE_TIMEOUT):
        return pollUntil(lambda: len(self.outLines) >= count, timeout)

    def key(self, *names):
        # XTEST events: the viewer has the focus and grabs input, as with a real keyboard.
        for name in names:
            self.server.run("xdotool", "key", name)

    def keyDown(self, name):
        self.server.run("xdotool", "keydown", name)

    def keyUp(self, name):
        self.server.run("xdotool", "keyup", name)

    def assertRunning(self):
        if self.process.poll() is not None:
            raise AssertionError("viewer ended unexpectedly (status %s): %s"
                                 % (self.process.returncode, self.stderr()))

    def waitForExit(self, timeout=EXIT_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait()
        for reader in self._readers:
            reader.join(5)
        self.process.stdout.close()
        self.process.stderr.close()


def settledOutputLineCount(viewer, quiet=0.5):
    """The number of stdout lines once none has come for quiet seconds (e.g. the start-up text)."""
    seen = [-1]

    def steady():
        count = len(viewer.outLines)
        same = count == seen[0] and count > 0
        seen[0] = count
        return same
    if not pollUntil(steady, START_TIMEOUT, interval=quiet):
        raise AssertionError("standard output did not settle: %r" % viewer.stdout())
    return seen[0]


class ViewerTestCase(unittest.TestCase):
    """Each test gets its own X server and a viewer already showing its first frames."""

    def setUp(self):
        self.server = XServer()
        self.addCleanup(self.server.stop)
        self.viewer = Viewer(self.server)
        self.addCleanup(self.viewer.kill)
        self.first = self.viewer.waitForFirstFrames()

    def assertChanges(self, before, minPixels=500, message=""):
        after, changed = self.viewer.waitForChange(before, minPixels)
        self.assertTrue(changed, message or "the picture did not change")
        return after

    def pressAndWait(self, key, before, minPixels=500):
        """Presses key and returns the first picture that differs from before."""
        self.viewer.key(key)
        return self.assertChanges(before, minPixels, "%s did not change the picture" % key)
