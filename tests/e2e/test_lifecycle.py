"""How the viewer ends: only Escape stops it; the window's close request does not."""

from Xlib import X, display, protocol

import harness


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


if __name__ == "__main__":
    harness.main()
