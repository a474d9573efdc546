"""The viewer's manners: an idle window costs nothing and wakes at once, the
overhead view shows where the pawn is; judged on the built binary under Xvfb."""

import os
import subprocess
import tempfile
import time

import harness
from test_options import pngPicture

# Over this many seconds of no input, the idle viewer's own CPU time.
IDLE_SECONDS = 3.0
# Far below what drawing the same frame over and over costs (a whole core or
# more), far above what waiting costs: room for a loaded machine's noise.
IDLE_CPU_LIMIT = 0.05


def cpuSeconds(pid):
    """User plus system CPU time of a process, from /proc/<pid>/stat."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def idleCpu(viewer, seconds=IDLE_SECONDS):
    """The share of one core the viewer used over seconds of no input."""
    before, started = cpuSeconds(viewer.process.pid), time.monotonic()
    time.sleep(seconds)
    return (cpuSeconds(viewer.process.pid) - before) / (time.monotonic() - started)


def distance(a, b):
    return ((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5


class ViewerRun(harness.ViewerTestCase):
    """A viewer started with the given arguments (none by default)."""
    ARGS = ()

    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        self.viewer = harness.Viewer(self.server, self.ARGS)
        self.addCleanup(self.viewer.kill)
        self.first = self.viewer.waitForFirstFrames()

    def settle(self):
        picture = self.viewer.waitForSteadyPicture()
        self.assertIsNotNone(picture, "the picture never settled")
        return picture


class Idle(ViewerRun):
    ARGS = ("--seed", "3")

    def test_a_still_picture_costs_almost_no_cpu(self):
        self.settle()
        share = idleCpu(self.viewer)
        print("idle viewer at depth 4: %.1f %% CPU" % (100 * share), flush=True)
        self.assertLess(share, IDLE_CPU_LIMIT)

    def test_a_key_after_idling_acts_and_the_viewer_idles_again(self):
        self.settle()
        idleCpu(self.viewer, 1.0)
        lines = harness.settledOutputLineCount(self.viewer)
        self.viewer.key("Return")
        self.assertTrue(self.viewer.waitForOutputLines(lines + 1), "Return after idling printed nothing")
        self.assertChanges(self.first, message="Return after idling drew no new landscape")
        self.settle()
        self.assertLess(idleCpu(self.viewer), IDLE_CPU_LIMIT, "the viewer kept drawing after the key")

    def test_mouse_motion_after_idling_turns_the_view(self):
        self.settle()
        idleCpu(self.viewer, 1.0)
        self.server.run("xdotool", "mousemove_relative", "--", "60", "0")
        self.assertChanges(self.first, message="mouse motion after idling did not turn the view")


def seaBlue(picture):
    """The sea's mean blue level, over the pixels of the sea's hue."""
    blues = [p[2] for p in picture.pixels() if harness.isSea(p)]
    return sum(blues) / len(blues) if blues else None


def pixelsChanged(a, b):
    """Every pixel that differs, the sea's shade included."""
    return sum(1 for i in range(0, len(a.data), 3) if a.data[i:i + 3] != b.data[i:i + 3])


class RestingPicture(ViewerRun):
    """What a user who stops touching the viewer keeps looking at: the picture
    later frames of the same view draw, not the first frame's, and then no
    more drawing."""
    ARGS = ("--seed", "3")

    def assertRestsOnTheSteadyPicture(self, what):
        resting = self.settle()
        self.assertLess(idleCpu(self.viewer, 1.0), IDLE_CPU_LIMIT, "the viewer kept drawing %s" % what)
        # Lighting off and on again: more frames of the very same view.
        self.pressAndWait("F5", resting)
        self.viewer.key("F5")
        redrawn, back = self.viewer.waitForPicture(lambda p: p.differingPixels(resting) < 500)
        redrawn = self.settle()
        self.assertEqual(pixelsChanged(redrawn, resting), 0,
                         "the picture at rest %s is not what later frames draw (sea blue %s, later %s)"
                         % (what, seaBlue(resting), seaBlue(redrawn)))
        return resting

    def test_left_alone_after_start_it_shows_the_steady_sea_and_sleeps(self):
        resting = self.assertRestsOnTheSteadyPicture("after start")
        # The start-up normal lights the first frame's sea almost fully; the
        # normal every later frame leaves makes it a dark blue.
        self.assertLess(seaBlue(resting), 150, "the sea at rest is the first frame's bright blue")

    def test_after_a_redraw_it_rests_on_the_steady_picture(self):
        for key in ("r", "Return"):
            with self.subTest(key=key):
                before = self.settle()
                self.pressAndWait(key, before)
                self.assertRestsOnTheSteadyPicture("after %s" % key)


class DeepIdle(ViewerRun):
    ARGS = ("--seed", "3", "--depth", "10")

    def setUp(self):
        # Growing and preparing 1025 x 1025 points before the first picture
        # takes seconds, and many times that on a loaded machine.
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        self.viewer = harness.Viewer(self.server, self.ARGS)
        self.addCleanup(self.viewer.kill)
        self.first = self.viewer.waitForLandscape()

    def test_a_still_deep_landscape_costs_almost_no_cpu(self):
        self.settle()
        # The resting picture is drawn from the pieces' arrays, compiling
        # none, and the viewer sleeps once it is drawn.
        caughtUp = harness.pollUntil(lambda: idleCpu(self.viewer, 0.5) < IDLE_CPU_LIMIT,
                                     4 * harness.START_TIMEOUT, interval=0)
        self.assertTrue(caughtUp, "the still deep landscape never stopped drawing")
        share = idleCpu(self.viewer)
        print("idle viewer at depth 10: %.1f %% CPU" % (100 * share), flush=True)
        self.assertLess(share, IDLE_CPU_LIMIT)


def differingBeyond(a, b, levels):
    """Pixels where a channel of a and b differs by more than levels. Two runs
    that draw the same depth-10 relief picture differ by one level in a few
    pixels' channels; a bound changed moves land by whole pixels."""
    return sum(1 for i in range(len(a.data)) if abs(a.data[i] - b.data[i]) > levels)


# The rounding that tells two runs of one picture apart, in colour levels.
SAME_PICTURE_LEVELS = 1


class FrameBudget(harness.ViewerTestCase):
    """While a key acts, a frame budget too tight for any frame coarsens the
    level of detail to its ceiling; once the key is released the picture at
    rest is that of a --frames run at the resting bound. The relief look
    switches the coloured lights off, so the held light key moves nothing
    on screen: each picture is comparable with a run that never moved."""
    ARGS = ("--seed", "3", "--depth", "10", "--look", "relief")
    CEILING = "32"   # frameBudget::ceiling, pixels

    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        # The pictures to compare with, drawn first: a depth-10 run takes seconds.
        self.resting = self.finiteRun(folder.name, "resting.png")
        self.coarsest = self.finiteRun(folder.name, "coarsest.png", "--pixel-error", self.CEILING)
        self.assertGreater(differingBeyond(self.coarsest, self.resting, SAME_PICTURE_LEVELS), 500,
                           "the ceiling's picture is the resting one: the test would show nothing")
        self.viewer = harness.Viewer(self.server, self.ARGS + ("--frame-budget", "1"))
        self.addCleanup(self.viewer.kill)
        self.viewer.waitForLandscape()

    def finiteRun(self, folder, name, *args):
        path = os.path.join(folder, name)
        subprocess.run([harness.BINARY, *self.ARGS, *args, "--frames", "3", "--screenshot", path],
                       env=self.server.env(), stdout=subprocess.DEVNULL, check=True,
                       timeout=4 * harness.START_TIMEOUT)
        return pngPicture(path)

    def assertRestsAt(self, expected, message):
        """The picture becomes expected and stays so. Waited for by its content, not by two
        captures that agree: a depth-10 frame on a slow build outlasts the time between them."""
        picture, same = self.viewer.waitForPicture(
            lambda p: differingBeyond(p, expected, SAME_PICTURE_LEVELS) == 0, timeout=4 * harness.START_TIMEOUT)
        apart = differingBeyond(picture, expected, SAME_PICTURE_LEVELS)
        self.assertTrue(same, "%s (%d pixels apart)" % (message, apart))
        steady = self.viewer.waitForSteadyPicture(timeout=4 * harness.START_TIMEOUT)
        self.assertIsNotNone(steady, "the picture never settled")
        self.assertEqual(differingBeyond(steady, expected, SAME_PICTURE_LEVELS), 0, message + ", once settled")

    def test_a_held_key_coarsens_to_the_ceiling_and_the_release_rests_at_the_resting_bound(self):
        self.assertRestsAt(self.resting, "before any key the picture is not the --frames run's")
        # The red light, behind the eye, moves further away.
        self.viewer.keyDown("d")
        try:
            held, coarsened = self.viewer.waitForPicture(
                lambda p: differingBeyond(p, self.coarsest, SAME_PICTURE_LEVELS) == 0,
                timeout=2 * harness.START_TIMEOUT)
        finally:
            self.viewer.keyUp("d")
        self.assertTrue(coarsened, "held, the picture never became the %s-pixel bound's (%d pixels apart)"
                        % (self.CEILING, differingBeyond(held, self.coarsest, SAME_PICTURE_LEVELS)))
        # Released, the viewer draws finer: first wait for the coarse picture to go.
        self.viewer.waitForPicture(lambda p: differingBeyond(p, held, SAME_PICTURE_LEVELS) > 0,
                                   timeout=2 * harness.START_TIMEOUT)
        self.assertRestsAt(self.resting, "released, the picture at rest is not the --frames run's")


class PlanMarker(ViewerRun):
    ARGS = ("--seed", "3")

    def planView(self):
        plan = self.pressAndWait("Tab", self.first, minPixels=4000)
        plan = self.settle()
        centre = harness.markerCentre(plan)
        self.assertIsNotNone(centre, "no marker in the plan view")
        return plan, centre

    def test_the_marker_shows_only_in_the_plan_view(self):
        self.assertIsNone(harness.markerCentre(self.first), "a marker in the player's view")
        plan, centre = self.planView()
        # The pawn starts at x = z = -80: right of and below the centre,
        # +z being up the picture and +x to the left.
        self.assertGreater(centre[0], 300)
        self.assertGreater(centre[1], 300)
        back = self.pressAndWait("Tab", plan, minPixels=4000)
        self.assertIsNone(harness.markerCentre(back), "the marker stayed in the player's view")

    def test_holding_up_moves_the_marker_the_way_it_points(self):
        plan, start = self.planView()
        self.viewer.keyDown("Up")
        try:
            moved = harness.pollUntil(
                lambda: (lambda c: c and distance(c, start) > 10)(harness.markerCentre(self.viewer.capture())),
                harness.CHANGE_TIMEOUT)
        finally:
            self.viewer.keyUp("Up")
        self.assertTrue(moved, "holding Up did not move the marker")
        end = harness.markerCentre(self.settle())
        # Facing yaw -0.785 from (-80, -80): towards the landscape's centre,
        # which is up and to the left in the picture.
        self.assertLess(end[0], start[0] - 5)
        self.assertLess(end[1], start[1] - 5)

    def test_a_tap_after_idling_moves_the_pawn_a_step_not_the_whole_wait(self):
        plan, start = self.planView()
        idleCpu(self.viewer, 3.0)
        self.viewer.key("Up")
        end = harness.markerCentre(self.settle())
        self.assertIsNotNone(end, "the marker left the picture")
        # Three seconds of walking would be 150 world units: far off the picture.
        self.assertLess(distance(start, end), 8, "the pawn jumped after the wait")


# The figures' panel, as the overlay lays it out at its default scale: a line
# every 18 pixels from 4 pixels down, each 14 pixels high.
FIGURE_LINE_TOP, FIGURE_LINE_STEP, FIGURE_LINE_HEIGHT = 4, 18, 14
FIGURE_LINES = ("rate", "triangles", "depth", "position")


def figureLine(picture, name, width=300):
    """The pixels of one line of the figures, as bytes to compare."""
    top = FIGURE_LINE_TOP + FIGURE_LINES.index(name) * FIGURE_LINE_STEP
    return bytes(c for p in picture.pixels(0, top, width, top + FIGURE_LINE_HEIGHT) for c in p)


def isWhite(p):
    return min(p) > 240


class Figures(ViewerRun):
    ARGS = ("--seed", "3")

    def test_f4_shows_the_figures_and_f4_again_hides_them(self):
        before = self.settle()
        shown = self.pressAndWait("F4", before, minPixels=300)
        for name in FIGURE_LINES:
            line = figureLine(shown, name)
            self.assertGreater(sum(1 for i in range(0, len(line), 3) if min(line[i:i + 3]) > 240), 40,
                               "no text on the %s line" % name)
        self.assertEqual(before.count(isWhite, 0, 0, 200, 70), 0, "white text before F4")
        hidden = self.pressAndWait("F4", shown, minPixels=300)
        self.assertLess(hidden.differingPixels(before), 200, "F4 again did not hide the figures")

    def test_the_triangle_count_and_depth_change_with_depth(self):
        self.viewer.key("F4")
        shown = self.settle()
        lines = harness.settledOutputLineCount(self.viewer)
        self.viewer.key("plus")
        self.assertTrue(self.viewer.waitForOutputLines(lines + 1), "plus printed no parameter line")
        deeper, changed = self.viewer.waitForPicture(
            lambda p: figureLine(p, "depth") != figureLine(shown, "depth"))
        self.assertTrue(changed, "the depth figure did not change")
        self.assertNotEqual(figureLine(deeper, "triangles"), figureLine(shown, "triangles"),
                            "the triangle count did not change with depth")
        # The position is the same: the pawn did not move.
        self.assertEqual(figureLine(deeper, "position"), figureLine(shown, "position"))


def terrainBox(picture):
    """The bounding box (x0, y0, x1, y1) of what is neither black nor the marker."""
    xs, ys = [], []
    for y in range(picture.height):
        for x in range(picture.width):
            p = picture.pixel(x, y)
            if harness.notBlack(p) and not harness.isMarker(p):
                xs.append(x)
                ys.append(y)
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def pointerGrabbed(server):
    """True when another client holds the pointer grab: ours is refused."""
    from Xlib import X, display
    connection = display.Display(server.display)
    try:
        root = connection.screen().root
        status = root.grab_pointer(False, X.ButtonPressMask, X.GrabModeAsync, X.GrabModeAsync,
                                   X.NONE, X.NONE, X.CurrentTime)
        if status == X.GrabSuccess:
            connection.ungrab_pointer(X.CurrentTime)
            connection.sync()
        return status == X.AlreadyGrabbed
    finally:
        connection.close()


class Window(ViewerRun):
    ARGS = ("--seed", "3", "--size", "640x480")

    def planView(self):
        self.pressAndWait("Tab", self.first, minPixels=4000)
        return self.settle()

    def test_the_window_has_the_size_asked_and_the_square_stays_square(self):
        self.assertEqual(self.viewer.geometry(), (640, 480))
        x0, y0, x1, y1 = terrainBox(self.planView())
        # The +-50 square seen from 250 up with a 45 degree vertical field of
        # view spans 0.483 of the height, in a 480-pixel window about 232 pixels.
        self.assertAlmostEqual(y1 - y0, 232, delta=6)
        self.assertAlmostEqual(x1 - x0, y1 - y0, delta=4, msg="the square is stretched")
        self.assertAlmostEqual((x0 + x1) / 2, 320, delta=4)
        self.assertAlmostEqual((y0 + y1) / 2, 240, delta=4)

    def test_f11_fills_the_screen_and_f11_again_returns_to_the_window(self):
        before = self.planView()
        self.viewer.key("F11")
        self.assertTrue(harness.pollUntil(lambda: self.viewer.geometry() == (1024, 768), harness.CHANGE_TIMEOUT),
                        "F11 did not make the window fill the screen")
        self.viewer.key("F11")
        self.assertTrue(harness.pollUntil(lambda: self.viewer.geometry() == (640, 480), harness.CHANGE_TIMEOUT),
                        "F11 again did not bring the window back")
        after = self.settle()
        self.assertLess(after.differingPixels(before), 200, "the window came back with another picture")

    def test_f9_releases_the_pointer_and_pauses_mouse_look_and_f9_again_grabs(self):
        self.assertTrue(pointerGrabbed(self.server), "the pointer is not grabbed at start")
        self.viewer.key("F9")
        self.assertTrue(harness.pollUntil(lambda: not pointerGrabbed(self.server), harness.CHANGE_TIMEOUT),
                        "F9 did not release the pointer")
        still = self.settle()
        self.server.run("xdotool", "mousemove_relative", "--", "80", "0")
        time.sleep(1.0)
        self.assertLess(self.viewer.capture().differingPixels(still), 200, "mouse look did not pause")

        self.viewer.key("F9")
        self.assertTrue(harness.pollUntil(lambda: pointerGrabbed(self.server), harness.CHANGE_TIMEOUT),
                        "F9 again did not grab the pointer")
        self.server.run("xdotool", "mousemove_relative", "--", "80", "0")
        self.assertChanges(still, message="mouse look did not come back")


class TooLarge(harness.unittest.TestCase):
    def test_a_window_larger_than_the_screen_is_refused_in_one_line(self):
        server = harness.XServer()
        self.addCleanup(server.stop)
        result = server.run(harness.BINARY, "--size", "1025x700", timeout=30)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr, "fractal-terrain: bad value '1025x700' for --size: "
                                        "larger than the screen (1024x768)\n")


if __name__ == "__main__":
    harness.main()
