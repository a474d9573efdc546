"""The progress bar of runs with no window, on the real binary: drawn on a
pseudo-terminal (Python's pty) for erosion and for growing or reading a large
landscape, wiped at the end or by SIGINT and SIGTERM, and absent from pipes
and --quiet runs, which see exactly today's output."""

import os
import re
import signal
import subprocess

import harness
from test_export import TempDirTestCase
from test_options import envWithoutDisplay, runViewer


def readToEnd(master):
    """All a pseudo-terminal's run writes from now on, until it closes the terminal."""
    terminal = b""
    while True:
        try:
            data = os.read(master, 4096)   # ends in EIO once the run has closed the terminal
        except OSError:
            break
        if not data:
            break
        terminal += data
    return terminal


def shownLines(terminal):
    """What one line of a terminal shows after each write that begins with a
    carriage return, as a terminal keeps it: a character written, space or
    not, takes its cell until erased (ESC [ K, erase to the end of the line).
    Also the column the cursor is left at."""
    cells, cursor, shown = [], 0, []
    for write in terminal.split("\r")[1:]:
        cursor = 0
        for part in re.split(r"(\x1b\[K)", write):
            if part == "\x1b[K":
                del cells[cursor:]
                continue
            for character in part:
                cells[cursor:cursor + 1] = [character]
                cursor += 1
        shown.append("".join(cells))
    return shown, cursor


class ProgressBar(TempDirTestCase):
    """A run with no window shows its erosion, and the growing or reading of a large
    landscape, on one line of a terminal, wiped at the end or when a signal ends
    the run, and leaves pipes and --quiet runs exactly as they were."""

    BAR = re.compile(r"^Eroding (\d+)/(\d+) \[[#.]{30}\] +(\d+) %$")

    def underTerminal(self, *args):
        """The run with standard error on a pseudo-terminal: (status, stdout, what the terminal got)."""
        master, slave = os.openpty()
        try:
            process = subprocess.Popen([harness.BINARY, *args], cwd=self.dir, env=envWithoutDisplay(),
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=slave)
        finally:
            os.close(slave)
        terminal = readToEnd(master)
        os.close(master)
        out = process.stdout.read().decode()
        process.stdout.close()
        return process.wait(timeout=harness.START_TIMEOUT), out, terminal.decode()

    def runs(self):
        """An export and a conversion of its file, both with erosion passes."""
        return [("grown", ["--seed", "42", "--depth", "8", "--erosion", "3"]),
                ("converted", ["--heightmap", "grown-pipe.png", "--erosion", "2"])]

    def test_the_bar_is_drawn_in_place_and_wiped_and_pipes_see_todays_lines(self):
        for name, args in self.runs():
            with self.subTest(name):
                piped = runViewer([*args, "--export-heightmap", name + "-pipe.png"], envWithoutDisplay(),
                                  cwd=self.dir)
                self.assertEqual((piped.returncode, piped.stdout, piped.stderr),
                                 (0, "Wrote %s-pipe.png\n" % name, ""))
                status, out, terminal = self.underTerminal(*args, "--export-heightmap", name + ".png")
                self.assertEqual((status, out), (0, "Wrote %s.png\n" % name))
                self.assertNotIn("\n", terminal, "the bar keeps to one line")
                self.assertTrue(terminal.startswith("\r"), repr(terminal))
                shown, cursor = shownLines(terminal)
                bars = shown[:-1]
                self.assertGreater(len(bars), 0, repr(terminal))
                for bar in bars:
                    self.assertRegex(bar, self.BAR, "each redraw shows its text alone, no padding after it")
                last = self.BAR.match(bars[-1])
                self.assertEqual((last.group(1), last.group(2), last.group(3)), (args[-1], args[-1], "100"))
                self.assertEqual((shown[-1], cursor), ("", 0), "the line is erased at the end: " + repr(terminal))
                self.assertEqual(self.read(name + ".png"), self.read(name + "-pipe.png"))

    def test_growing_or_reading_a_large_landscape_has_its_bar_too(self):
        # Depth 10 (long work, as in the viewer) without passes: the bar ends at the step's 100 %.
        made = runViewer(["--seed", "42", "--depth", "10", "--export-heightmap", "deep-pipe.png"], envWithoutDisplay(),
                         cwd=self.dir)
        self.assertEqual((made.returncode, made.stdout, made.stderr), (0, "Wrote deep-pipe.png\n", ""))
        for name, args, step in (("grown", ["--seed", "42", "--depth", "10"], "Growing depth 10"),
                                 ("converted", ["--heightmap", "deep-pipe.png"], "Reading heightmap")):
            with self.subTest(name):
                piped = runViewer([*args, "--export-heightmap", name + "-pipe.png"], envWithoutDisplay(), cwd=self.dir)
                self.assertEqual((piped.returncode, piped.stdout, piped.stderr), (0, "Wrote %s-pipe.png\n" % name, ""))
                status, out, terminal = self.underTerminal(*args, "--export-heightmap", name + ".png")
                self.assertEqual((status, out), (0, "Wrote %s.png\n" % name))
                self.assertTrue(terminal.startswith("\r"), repr(terminal))
                shown, cursor = shownLines(terminal)
                bars = shown[:-1]
                self.assertGreater(len(bars), 0, repr(terminal))
                for bar in bars:
                    self.assertRegex(bar, r"^%s \[[#.]{30}\] +\d+ %%$" % step)
                self.assertTrue(bars[-1].endswith("] 100 %"), bars[-1])
                self.assertEqual((shown[-1], cursor), ("", 0), repr(terminal))
                self.assertEqual(self.read(name + ".png"), self.read(name + "-pipe.png"))

    def test_an_interrupted_run_wipes_its_bar_and_ends_by_the_signal(self):
        for number in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=number):
                master, slave = os.openpty()
                try:
                    process = subprocess.Popen(
                        [harness.BINARY, "--seed", "42", "--depth", "10", "--erosion", "20", "--export-heightmap",
                         "never.png"], cwd=self.dir, env=envWithoutDisplay(), stdin=subprocess.DEVNULL,
                        stdout=subprocess.PIPE, stderr=slave)
                finally:
                    os.close(slave)
                terminal = b""
                while b"Eroding" not in terminal:
                    terminal += os.read(master, 4096)
                process.send_signal(number)
                terminal += readToEnd(master)
                os.close(master)
                self.assertEqual(process.wait(timeout=harness.EXIT_TIMEOUT), -number)
                self.assertEqual(process.stdout.read(), b"")
                process.stdout.close()
                shown, cursor = shownLines(terminal.decode())
                self.assertGreater(len(shown), 1, repr(terminal))
                self.assertEqual((shown[-1], cursor), ("", 0), repr(terminal[-200:]))
                self.assertEqual(os.listdir(self.dir), [], "nothing is written before the bar ends")

    def test_quiet_and_runs_without_erosion_print_nothing_on_the_terminal(self):
        for name, args in (("quiet", ["--seed", "42", "--depth", "8", "--erosion", "3", "--quiet"]),
                           ("plain", ["--seed", "42", "--depth", "8"])):
            with self.subTest(name):
                self.assertEqual(self.underTerminal(*args, "--export-heightmap", name + ".png"),
                                 (0, "Wrote %s.png\n" % name, ""))


if __name__ == "__main__":
    harness.main()
