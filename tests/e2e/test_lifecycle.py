"""How the viewer ends: Escape with status 0; SIGINT and SIGTERM by that signal;
a lost display with status 1; the window's close request not at all. And input
that comes faster than frames: every key still acts, once."""

import signal
import time

from Xlib import X, display, protocol

import harness

STARTUP_LINES = harness.STARTUP_STDOUT.count("\n")

# The goal is a second or two; the bound is looser so a loaded machine (or the
# sanitizer build) makes the test slower, not flaky. The old viewer never ended.
ENDING_TIMEOUT = 5.0


def requestClose(server, windowId):
    """Sends the ICCCM close request a window manager sends for the close button."""
    connection = display.Display(server.display)
    try:
        window = connection.create_resource_object("window", int(windowId))
        protocols = connection.intern_atom("WM_PROTOCOLS")
        deleteWindow = connection.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [deleteWindow, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        connection.flush()
    finally:
        connection.close()


class LifecycleTest(harness.ViewerTestCase):

    def assertEndsWithStatusZero(self):
        self.viewer.key("Escape")
        self.assertEqual(self.viewer.waitForExit(), 0)

    def test_escape_ends_with_status_zero_and_nothing_more_on_stdout(self):
        self.viewer.waitForOutputLines(18)
        before = self.viewer.stdout()
        self.assertEndsWithStatusZero()
        self.viewer.kill()
        self.assertEqual(self.viewer.stdout(), before)

    def test_close_request_is_ignored_and_the_viewer_keeps_drawing(self):
        requestClose(self.server, self.viewer.window)
        # Events are taken in order: once Tab shows, the close request has been handled.
        plan = self.pressAndWait("Tab", self.first, minPixels=4000)
        self.viewer.assertRunning()
        self.pressAndWait("Tab", plan, minPixels=4000)
        self.assertEndsWithStatusZero()

    def test_escape_ends_the_viewer_from_the_plan_view(self):
        self.pressAndWait("Tab", self.first, minPixels=4000)
        self.assertEndsWithStatusZero()

    def test_after_a_flood_of_mouse_motion_every_return_acts_once_and_escape_ends(self):
        self.viewer.waitForOutputLines(STARTUP_LINES)
        xtest = self.server.xtest()
        self.addCleanup(xtest.close)
        # Far more motion than frames: back and forth, as fast as XTEST takes it.
        for n in range(2000):
            xtest.move(7 if n % 2 else -7, -3 if n % 2 else 3)
        # Apart as a hand makes them: SDL takes a release followed within 2 ms by
        # a press of the same key for the keyboard's auto-repeat.
        for _ in range(20):
            xtest.key("Return")
            xtest.flush()
            time.sleep(0.02)
        self.viewer.waitForOutputLines(STARTUP_LINES + 20)
        lines = harness.settledOutputLineCount(self.viewer, quiet=1.0)
        self.assertEqual(self.viewer.outLines[STARTUP_LINES:lines], [harness.PARAMETERS + "\n"] * 20)
        xtest.key("Escape")
        xtest.flush()
        self.assertEqual(self.viewer.waitForExit(), 0, self.viewer.stderr())

    def assertEndsBySignal(self, viewer, number):
        sent = time.monotonic()
        viewer.process.send_signal(number)
        status = viewer.waitForExit(ENDING_TIMEOUT)
        took = time.monotonic() - sent
        self.assertEqual(status, -number, "status %s after %.2f s: %s" % (status, took, viewer.stderr()))
        print("%s ended the viewer in %.3f s" % (signal.Signals(number).name, took), flush=True)
        viewer.kill()
        self.assertEqual(viewer.stderr(), "")
        self.assertEqual(viewer.stdout(), harness.STARTUP_STDOUT)

    def test_sigint_and_sigterm_end_the_viewer_by_that_signal(self):
        # By the signal itself, after SDL is shut down: a shell sees 128 + signal
        # and a script running the viewer stops on Ctrl+C as it should.
        self.viewer.waitForOutputLines(STARTUP_LINES)
        self.assertEndsBySignal(self.viewer, signal.SIGINT)
        second = harness.Viewer(self.server)
        self.addCleanup(second.kill)
        second.waitForFirstFrames()
        second.waitForOutputLines(STARTUP_LINES)
        self.assertEndsBySignal(second, signal.SIGTERM)

    def test_sigterm_still_ends_the_viewer_after_ignored_close_requests(self):
        requestClose(self.server, self.viewer.window)
        self.pressAndWait("Tab", self.first, minPixels=4000)
        self.viewer.assertRunning()
        self.assertEndsBySignal(self.viewer, signal.SIGTERM)

    def test_signals_during_large_landscapes_on_helper_threads_end_the_viewer(self):
        # At depth 10 helper threads draw integers and normals for each new
        # landscape; a signal that the kernel hands to one of them still ends
        # the viewer by that signal.
        self.viewer.kill()
        for number in (signal.SIGTERM, signal.SIGINT):
            viewer = harness.Viewer(self.server, ("--depth", "10"))
            self.addCleanup(viewer.kill)
            viewer.waitForFirstFrames()
            for _ in range(3):
                viewer.key("Return")
            viewer.process.send_signal(number)
            status = viewer.waitForExit(ENDING_TIMEOUT * 3)
            self.assertEqual(status, -number, viewer.stderr())
            self.assertEqual(viewer.stderr(), "")

    def test_sigint_ignored_at_start_stays_ignored(self):
        # A background job of a non-interactive shell, or nohup, starts it so.
        self.viewer.kill()
        viewer = harness.Viewer(self.server, ignoreSigint=True)
        self.addCleanup(viewer.kill)
        first = viewer.waitForFirstFrames()
        viewer.process.send_signal(signal.SIGINT)
        self.viewer = viewer
        self.pressAndWait("Tab", first, minPixels=4000)   # a pass after the signal
        viewer.assertRunning()
        self.assertEndsWithStatusZero()

    def test_losing_the_display_ends_the_viewer_with_status_1_and_one_line(self):
        name = self.server.display
        self.server.stop()
        self.assertEqual(self.viewer.waitForExit(ENDING_TIMEOUT), 1, self.viewer.stderr())
        self.viewer.kill()
        self.assertEqual(self.viewer.stderr(),
                         "fractal-terrain: lost the connection to the X display %s\n" % name)


if __name__ == "__main__":
    harness.main()
