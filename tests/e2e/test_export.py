"""Landscape files end to end: export with no window, bad inputs, the E key and
a heightmap loaded back into the viewer.

Usage: test_export.py --binary PATH [unittest arguments]
"""

import os
import resource
import signal
import shutil
import socket
import struct
import subprocess
import tempfile
import unittest
import zlib

import harness
from test_options import differingPixels, envWithoutDisplay, pngPicture, runViewer


def pngFile(width, height, colourType=0, bitDepth=8, value=lambda x, y: (x * 37 + y * 11) % 256):
    """A PNG written here with zlib alone, independent of the program's libpng code."""
    channels = {0: 1, 2: 3, 4: 2}[colourType]
    rows = b""
    for y in range(height):
        rows += b"\0" + bytes(value(x, y) for x in range(width) for _ in range(channels))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, bitDepth, colourType, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def textChunks(png):
    """The tEXt chunks of a PNG's bytes, key to text, read here without libpng."""
    text, at = {}, 8
    while at + 8 <= len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        if kind == b"tEXt":
            key, _, value = png[at + 8:at + 8 + length].partition(b"\0")
            text[key.decode("latin-1")] = value.decode("latin-1")
        at += 12 + length
    return text


def filesUnder(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, dirs, files in os.walk(folder) for name in files + dirs)


class TempDirTestCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="fractal-terrain-export-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()


class NoWindow(TempDirTestCase):
    """The export options on a machine without any display."""

    def fakeDisplay(self):
        """A display that nobody serves: sockets where any X client would connect,
        the file one and the abstract one that libxcb tries first."""
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        for number in range(4000, 4100):
            name = "/tmp/.X11-unix/X%d" % number
            if os.path.exists(name):
                continue
            listeners = []
            try:
                for address in (name, "\0" + name):
                    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    self.addCleanup(listener.close)
                    listener.bind(address)
                    listener.listen(8)
                    listener.setblocking(False)
                    listeners.append(listener)
            except OSError:
                continue
            finally:
                if os.path.exists(name):
                    self.addCleanup(os.unlink, name)
            return ":%d" % number, listeners
        self.skipTest("no free display number for the fake display")

    def export(self, env, *args):
        return runViewer(["--seed", "42", "--depth", "6", *args], env, cwd=self.dir)

    def test_endless_exports_name_their_generator_and_erosion_leaves_them_as_grown(self):
        plain = self.export(envWithoutDisplay(), "--generator", "endless", "--export-heightmap", "plain.png")
        self.assertEqual(plain.returncode, 0, plain.stderr)
        self.assertEqual(plain.stdout, "Wrote plain.png\n")
        self.assertEqual(textChunks(self.read("plain.png"))["Generator"], "endless")
        eroded = self.export(envWithoutDisplay(), "--generator", "endless", "--erosion", "4",
                             "--export-heightmap", "eroded.png")
        self.assertEqual(eroded.returncode, 0, eroded.stderr)
        self.assertEqual(eroded.stdout, "Erosion needs a bounded landscape: the endless world is left as grown\n"
                                        "Wrote eroded.png\n")
        self.assertEqual(self.read("eroded.png"), self.read("plain.png"))
        bounded = self.export(envWithoutDisplay(), "--generator", "diamond-square", "--export-heightmap", "ds.png")
        self.assertEqual(bounded.returncode, 0, bounded.stderr)
        self.assertNotEqual(self.read("ds.png"), self.read("plain.png"))

    def test_export_needs_no_display_and_connects_to_none(self):
        display, listeners = self.fakeDisplay()
        for env in (envWithoutDisplay(), dict(envWithoutDisplay(), DISPLAY=display)):
            with self.subTest(display=env.get("DISPLAY")):
                result = self.export(env, "--export-heightmap", "land.png", "--export-mesh", "land.obj")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                self.assertEqual(result.stdout, "Wrote land.png and land.obj\n")
                self.assertEqual(pngPicture(self.path("land.png")).width, 65)
        for listener in listeners:
            with self.assertRaises(BlockingIOError, msg="the export connected to the X display"):
                listener.accept()

    def test_the_same_options_give_byte_identical_files(self):
        env = envWithoutDisplay()
        for name in ("a", "b"):
            result = self.export(env, "--export-heightmap", name + ".png", "--export-mesh", name + ".obj")
            self.assertEqual(result.returncode, 0, result.stderr)
            result = self.export(env, "--export-heightmap", name + ".r16")
            self.assertEqual(result.stdout, "Wrote %s.r16\n" % name)
        for suffix in (".png", ".obj", ".r16"):
            self.assertEqual(self.read("a" + suffix), self.read("b" + suffix), suffix)
        self.assertEqual(len(self.read("a.r16")), 65 * 65 * 2)

    def test_running_out_of_memory_ends_with_one_line_and_leaves_no_file(self):
        """Under a shrinking address-space limit a depth-10 export either writes
        both files whole, or ends with status 1 and one line, leaving nothing."""
        with open(harness.BINARY, "rb") as f:
            if b"__asan_init" in f.read():
                self.skipTest("the sanitizer reserves more address space than any limit allows")

        def limited(megabytes, *args):
            limit = megabytes << 20
            return subprocess.run(
                [harness.BINARY, *args], cwd=self.dir, env=envWithoutDisplay(),
                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60,
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))

        # The least address space in which the program starts at all (its
        # libraries are mapped), found by halving; the scan starts above it.
        low, high = 1, 4096
        while low < high:
            middle = (low + high) // 2
            if limited(middle, "--version").returncode == 0:
                high = middle
            else:
                low = middle + 1
        failures = 0
        for megabytes in range(low + 160, low, -8):
            result = limited(megabytes, "--seed", "3", "--depth", "10", "--export-heightmap", "d.png",
                             "--export-mesh", "d.obj")
            if result.returncode == 0:
                self.assertEqual(filesUnder(self.dir), ["d.obj", "d.png"])
                for name in ("d.obj", "d.png"):
                    os.remove(self.path(name))
                continue
            failures += 1
            self.assertEqual(result.returncode, 1, "%d MB: %s" % (megabytes, result.stderr))
            lines = result.stderr.splitlines()
            self.assertEqual(len(lines), 1, result.stderr)
            self.assertRegex(lines[0], r"^fractal-terrain: (out of memory|out of system resources \(.+\)|"
                                       r"cannot write 'd\.(png|obj)': .+)$")
            self.assertEqual(filesUnder(self.dir), [], "%d MB left files behind" % megabytes)
        self.assertGreater(failures, 0, "no limit was tight enough to fail")
    def test_erosion_wears_the_exported_landscape_and_is_recorded(self):
        env = envWithoutDisplay()
        for name, args in (("plain", []), ("eroded", ["--erosion", "3"]), ("again", ["--erosion", "3"])):
            result = self.export(env, *args, "--export-heightmap", name + ".png", "--export-mesh", name + ".obj")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout, "Wrote %s.png and %s.obj\n" % (name, name))
        self.assertEqual(self.read("eroded.png"), self.read("again.png"))
        self.assertNotEqual(self.read("eroded.obj"), self.read("plain.obj"))
        text = textChunks(self.read("eroded.png"))
        self.assertEqual(text.get("Erosion"), "3 (tiled droplets)")
        self.assertEqual(text.get("Seed"), "42")
        self.assertNotIn("Erosion", textChunks(self.read("plain.png")))

    def test_the_relief_look_exports_a_coloured_mesh(self):
        result = self.export(envWithoutDisplay(), "--look", "relief", "--export-mesh", "m.obj")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "Wrote m.obj (with m.mtl and m-colour.png)\n")
        self.assertEqual(sorted(filesUnder(self.dir)), ["m-colour.png", "m.mtl", "m.obj"])
        self.assertIn(b"mtllib m.mtl\n", self.read("m.obj"))
        self.assertIn(b"map_Kd m-colour.png\n", self.read("m.mtl"))
        picture = pngPicture(self.path("m-colour.png"))
        self.assertEqual((picture.width, picture.height), (65, 65))

    def test_a_heightmap_converts_to_a_mesh_without_a_window(self):
        self.write("grey.png", pngFile(9, 9))
        result = runViewer(["--heightmap", "grey.png", "--height-range", "-1:1", "--export-mesh", "m.obj"],
                           envWithoutDisplay(), cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("m.obj")) as f:
            vertices = [line.split() for line in f if line.startswith("v ")]
        self.assertEqual(len(vertices), 81)
        # Point (i=1, j=0) is pixel column 1, row 0: value 37 of 255 over -1..1.
        self.assertAlmostEqual(float(vertices[9][2]), -1 + 2 * 37 / 255, places=5)


class BadInputs(TempDirTestCase):
    """Each bad input: one line naming the file and the problem, its status, nothing left behind."""

    def setUp(self):
        super().setUp()
        self.write("colour.png", pngFile(17, 17, colourType=2))
        self.write("wide.png", pngFile(17, 9))
        self.write("sixteen.png", pngFile(16, 16))
        good = pngFile(17, 17)
        self.write("truncated.png", good[:len(good) // 2])
        damaged = bytearray(good)
        damaged[30] ^= 0xFF   # the header's CRC no longer matches
        self.write("damaged.png", bytes(damaged))
        self.write("text.png", b"P2\n17 17\n255\n")
        os.mkdir(self.path("folder.png"))
        os.mkdir(self.path("taken.obj"))

    def cases(self):
        d = self.dir
        load = "cannot load heightmap '%s/%s': "
        cases = [
            (["--heightmap", d + "/missing.png"], 2, load % (d, "missing.png") + "No such file or directory"),
            (["--heightmap", d + "/folder.png"], 2, load % (d, "folder.png") + "not a regular file"),
            (["--heightmap", d + "/text.png"], 2, load % (d, "text.png") + "not a PNG file"),
            (["--heightmap", d + "/truncated.png"], 2, load % (d, "truncated.png") + "the file ends too early"),
            (["--heightmap", d + "/damaged.png"], 2, load % (d, "damaged.png") + "damaged PNG data (IHDR: CRC error)"),
            (["--heightmap", d + "/colour.png"], 2,
             load % (d, "colour.png") + "a colour image (a greyscale heightmap is needed)"),
            (["--heightmap", d + "/wide.png"], 2,
             load % (d, "wide.png") + "17 x 9 pixels (a square of 2^N + 1 pixels per side, 3 to 1025, is needed)"),
            (["--heightmap", d + "/sixteen.png"], 2,
             load % (d, "sixteen.png") + "16 x 16 pixels (a square of 2^N + 1 pixels per side, 3 to 1025, is needed)"),
            (["--export-heightmap", d + "/no/such/land.png"], 1,
             "cannot write '%s/no/such/land.png': No such file or directory" % d),
            (["--export-mesh", d + "/taken.obj"], 1, "cannot write '%s/taken.obj': Is a directory" % d),
        ]
        if os.geteuid() != 0:   # root reads whatever the mode says
            self.write("locked.png", pngFile(17, 17))
            os.chmod(self.path("locked.png"), 0)
            cases.append((["--heightmap", d + "/locked.png"], 2, load % (d, "locked.png") + "Permission denied"))
        return cases

    def test_each_bad_input_gives_its_line_and_status_and_leaves_nothing(self):
        before = filesUnder(self.dir)
        # With no display, a window that was tried would end in another message.
        for args, status, message in self.cases():
            with self.subTest(args=args):
                result = runViewer(args, envWithoutDisplay(), cwd=self.dir)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(result.stderr, "fractal-terrain: " + message + "\n")
                self.assertEqual(result.stdout, "")
                self.assertEqual(filesUnder(self.dir), before)


class WithWindow(TempDirTestCase):
    """The E key and loaded heightmaps in the running viewer."""

    def setUp(self):
        super().setUp()
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)

    def start(self, *args):
        viewer = harness.Viewer(self.server, args, cwd=self.dir)
        self.addCleanup(viewer.kill)
        viewer.waitForFirstFrames()
        return viewer

    def test_e_twice_writes_two_numbered_pairs_and_never_overwrites(self):
        self.write("landscape-0001.obj", b"someone else's\n")
        viewer = self.start("--seed", "5")
        count = harness.settledOutputLineCount(viewer)
        for number in (2, 3):
            viewer.key("e")
            self.assertTrue(viewer.waitForOutputLines(count + 1), viewer.stdout())
            count += 1
            self.assertEqual(viewer.outLines[-1],
                             "Saved landscape-%04d.png and landscape-%04d.obj\n" % (number, number))
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["landscape-0001.obj", "landscape-0002.obj", "landscape-0002.png",
                          "landscape-0003.obj", "landscape-0003.png"])
        self.assertEqual(self.read("landscape-0001.obj"), b"someone else's\n")
        self.assertEqual(self.read("landscape-0002.png"), self.read("landscape-0003.png"))
        # The first landscape of seed 5 is the one the export option writes.
        result = runViewer(["--seed", "5", "--export-heightmap", "same.png"], envWithoutDisplay(), cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("same.png"), self.read("landscape-0002.png"))
        self.assertEqual(viewer.stderr(), "")

    def test_e_names_the_generator_and_keeps_the_seed_only_while_it_regrows_the_landscape(self):
        viewer = self.start("--seed", "5", "--generator", "diamond-square")
        count = harness.settledOutputLineCount(viewer)
        viewer.key("e")
        self.assertTrue(viewer.waitForOutputLines(count + 1), viewer.stdout())
        first = textChunks(self.read("landscape-0001.png"))
        self.assertEqual(first["Generator"], "diamond-square")
        self.assertEqual(first["Seed"], "5")
        # Seed, generator and parameters grow that landscape again, file for file.
        result = runViewer(["--seed", "5", "--generator", "diamond-square", "--export-heightmap", "same.png"],
                           envWithoutDisplay(), cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("same.png"), self.read("landscape-0001.png"))
        result = runViewer(["--seed", "5", "--export-heightmap", "midpoint.png"], envWithoutDisplay(), cwd=self.dir)
        self.assertNotEqual(self.read("midpoint.png"), self.read("landscape-0001.png"))
        self.assertNotIn("Generator", textChunks(self.read("midpoint.png")))

        # M grows new landscapes (endless, then midpoint): the seed no longer describes them.
        viewer.key("m")
        self.assertTrue(viewer.waitForOutputLines(count + 3), viewer.stdout())
        viewer.key("m")
        self.assertTrue(viewer.waitForOutputLines(count + 5), viewer.stdout())
        self.assertEqual(viewer.outLines[count + 3], "Generator: midpoint\n")
        viewer.key("e")
        self.assertTrue(viewer.waitForOutputLines(count + 6), viewer.stdout())
        self.assertEqual(viewer.outLines[count + 5], "Saved landscape-0002.png and landscape-0002.obj\n")
        second = textChunks(self.read("landscape-0002.png"))
        self.assertNotIn("Seed", second)
        self.assertNotIn("Generator", second)
        self.assertEqual(viewer.stderr(), "")

    def test_e_on_an_endless_world_writes_the_square_centred_on_the_pawn(self):
        # The pawn starts at x = z = -80: at depth 4 (spacing 6.25) the nearest
        # lattice point is -81.25, the square's centre.
        viewer = self.start("--seed", "5", "--generator", "endless")
        count = harness.settledOutputLineCount(viewer)
        viewer.key("e")
        self.assertTrue(viewer.waitForOutputLines(count + 1), viewer.stdout())
        self.assertEqual(viewer.outLines[count], "Saved landscape-0001.png and landscape-0001.obj\n")
        text = textChunks(self.read("landscape-0001.png"))
        self.assertEqual(text["World position"], "-81.25,-81.25")
        self.assertEqual(text["Generator"], "endless")
        result = runViewer(["--seed", "5", "--generator", "endless", "--at", "-80,-80",
                            "--export-heightmap", "same.png", "--export-mesh", "same.obj"],
                           envWithoutDisplay(), cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("same.png"), self.read("landscape-0001.png"))
        self.assertEqual(self.read("same.obj"), self.read("landscape-0001.obj"))
        result = runViewer(["--seed", "5", "--generator", "endless", "--export-heightmap", "origin.png"],
                           envWithoutDisplay(), cwd=self.dir)
        self.assertEqual(textChunks(self.read("origin.png"))["World position"], "0,0")
        self.assertNotEqual(self.read("origin.png"), self.read("landscape-0001.png"))
        self.assertEqual(viewer.stderr(), "")

    def test_a_pair_being_written_is_finished_when_the_viewer_ends(self):
        """E at depth 10 writes beside the view; Escape or SIGTERM right after it
        still leave one whole pair and no temporary file."""
        for ending in ("Escape", "SIGTERM"):
            with self.subTest(ending=ending):
                for name in os.listdir(self.dir):
                    os.remove(self.path(name))
                viewer = self.start("--seed", "6", "--depth", "10")
                count = harness.settledOutputLineCount(viewer)
                # F12's line comes with the next frame, so E has been taken by then.
                viewer.key("e", "F12")
                self.assertTrue(viewer.waitForOutputLines(count + 1), viewer.stdout())
                self.assertEqual(viewer.outLines[count], "Saved terrain-0001.png\n")
                if ending == "Escape":
                    viewer.key("Escape")
                    self.assertEqual(viewer.waitForExit(), 0, viewer.stderr())
                else:
                    viewer.process.send_signal(signal.SIGTERM)
                    self.assertEqual(viewer.waitForExit(), -signal.SIGTERM, viewer.stderr())
                self.assertWholeDepth10Pair(viewer)
                self.assertEqual(viewer.stderr(), "")

    def test_a_pair_being_written_is_finished_when_the_display_is_lost(self):
        viewer = self.start("--seed", "6", "--depth", "10")
        count = harness.settledOutputLineCount(viewer)
        viewer.key("e", "F12")
        self.assertTrue(viewer.waitForOutputLines(count + 1), viewer.stdout())
        name = self.server.display
        self.server.stop()
        self.assertEqual(viewer.waitForExit(), 1, viewer.stderr())
        viewer.kill()
        self.assertWholeDepth10Pair(viewer)
        self.assertEqual(viewer.stderr(), "fractal-terrain: lost the connection to the X display %s\n" % name)

    def assertWholeDepth10Pair(self, viewer):
        """The pair E asked for, whole, its line printed, and no temporary file."""
        self.assertEqual(viewer.outLines[-1], "Saved landscape-0001.png and landscape-0001.obj\n")
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["landscape-0001.obj", "landscape-0001.png", "terrain-0001.png"])
        picture = pngPicture(self.path("landscape-0001.png"))
        self.assertEqual((picture.width, picture.height), (1025, 1025))
        with open(self.path("landscape-0001.obj")) as obj:
            faces = sum(1 for line in obj if line.startswith("f "))
        self.assertEqual(faces, 1024 * 1024 * 2)

    def test_a_loaded_heightmap_is_named_and_return_grows_a_new_landscape(self):
        runViewer(["--seed", "8", "--depth", "5", "--export-heightmap", "h.png"], envWithoutDisplay(), cwd=self.dir)
        viewer = self.start("--heightmap", "h.png")
        lines = harness.settledOutputLineCount(viewer)
        self.assertEqual(viewer.caption(), "fractal-terrain - h.png, N 5")
        out = viewer.stdout()
        self.assertIn("\nLoaded h.png: N: 5, heights from ", out)
        self.assertNotIn(harness.PARAMETERS, out)
        before = viewer.capture()
        viewer.key("Return")
        self.assertTrue(viewer.waitForOutputLines(lines + 1))
        self.assertEqual(viewer.outLines[lines], "N: 5,Decay: 0.5, Displacement: 100\n")
        viewer.waitForChange(before)
        self.assertTrue(harness.pollUntil(
            lambda: viewer.caption() == "fractal-terrain - N 5, decay 0.5, displacement 100", 10),
            viewer.caption())

    def test_an_exported_then_loaded_heightmap_looks_like_the_landscape_it_came_from(self):
        env = self.server.env()
        shot = ["--frames", "3", "--screenshot"]
        generated = runViewer(["--seed", "42", *shot, self.path("generated.png")], env, cwd=self.dir)
        self.assertEqual(generated.returncode, 0, generated.stderr)
        exported = runViewer(["--seed", "42", "--export-heightmap", "h.png"], envWithoutDisplay(), cwd=self.dir)
        self.assertEqual(exported.returncode, 0, exported.stderr)
        loaded = runViewer(["--heightmap", "h.png", *shot, self.path("loaded.png")], env, cwd=self.dir)
        self.assertEqual(loaded.returncode, 0, loaded.stderr)
        a, b = pngPicture(self.path("generated.png")), pngPicture(self.path("loaded.png"))
        # The heights differ by at most half a 16-bit step of their range (about
        # 0.0005 world units here), far below the 0.1 units one pixel spans at
        # the nearest visible ground. So a pixel may change only where it sits
        # on a rounding edge: a shade by a few levels, or along the coast, where
        # land and sea plane meet at height 0 and the depth test picks either.
        changed = differingPixels(a, b)
        self.assertLessEqual(changed, a.width * a.height // 1000, "%d pixels changed" % changed)
        inland = 0
        for i in range(0, len(a.data), 3):
            p, q = a.data[i:i + 3], b.data[i:i + 3]
            if max(abs(p[k] - q[k]) for k in range(3)) > 8 and not (harness.isSea(p) or harness.isSea(q)):
                inland += 1
        self.assertEqual(inland, 0, "%d pixels away from the sea changed by more than 8 levels" % inland)

if __name__ == "__main__":
    harness.main()
