"""Start-up without a usable display: one line on stderr naming the failed step, status 1."""

import os
import subprocess
import unittest

import harness


def runViewer(env):
    # Killed if it hangs: a viewer that wrongly starts would otherwise run forever.
    return subprocess.run([harness.BINARY], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=30)


class StartFailureTest(unittest.TestCase):

    def assertFailsWith(self, result, prefix):
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "", "nothing belongs on stdout when start-up fails")
        ours = [line for line in result.stderr.splitlines() if line.startswith("fractal-terrain:")]
        self.assertEqual(len(ours), 1, result.stderr)
        self.assertTrue(ours[0].startswith(prefix), ours[0])
        self.assertGreater(len(ours[0]), len(prefix), "the reason is missing")
        # Libraries may print their own lines first; ours is the last word.
        self.assertEqual(result.stderr.splitlines()[-1], ours[0])

    def test_without_a_display_sdl_init_fails(self):
        cases = {
            "DISPLAY unset": None,
            "DISPLAY names no server": ":4095",
        }
        for name, display in cases.items():
            with self.subTest(name):
                env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
                if display is not None:
                    env["DISPLAY"] = display
                self.assertFailsWith(runViewer(env), "fractal-terrain: SDL_Init failed: ")

    def test_x_server_without_glx_fails_to_open_the_window(self):
        server = harness.XServer(["-extension", "GLX"])
        self.addCleanup(server.stop)
        self.assertFailsWith(runViewer(server.env()), "fractal-terrain: SDL_SetVideoMode failed: ")


if __name__ == "__main__":
    harness.main()
