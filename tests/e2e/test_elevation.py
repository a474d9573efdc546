"""Elevation rasters read through GDAL, end to end: the bad inputs with their
lines and statuses, exports with no window, and an imported hill on screen.

Usage: test_elevation.py --binary PATH [unittest arguments]
"""

import os
import shutil
import tempfile
import unittest

import dem_fixtures
import harness
from test_options import differingPixels, envWithoutDisplay, pngPicture, runViewer

# The hill every test here reads: 129 x 129 cells of 30 m, 20 m up, with a
# 600 m hill north-east of the centre (column 88, row 40; rows run north to south).
SIZE, CELL = 129, 30.0
HILL = dict(column=88, row=40, base=20.0, peak=600.0, spread=14.0)
# From the first grid point to the last: 128 of the 129 equal parts of the square.
GROUND_WIDTH = SIZE * CELL * 128 / 129
UNITS_PER_METRE = 100 / GROUND_WIDTH


def hillRows(column=HILL["column"]):
    return dem_fixtures.hill(SIZE, column, HILL["row"], HILL["base"], HILL["peak"], HILL["spread"])


def filesUnder(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, dirs, files in os.walk(folder) for name in files + dirs)


class TempDirTestCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="fractal-terrain-elevation-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        dem_fixtures.writeAsciiGrid(self.path("hill.asc"), hillRows())

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)


def withinLevels(levels):
    return lambda p, q: max(abs(p[k] - q[k]) for k in range(3)) <= levels


def objHeights(path):
    with open(path) as f:
        return [float(line.split()[2]) for line in f if line.startswith("v ")]


class BadInputs(TempDirTestCase):
    """Each bad raster: one line naming it and the problem, status 2, no window, nothing written."""

    def setUp(self):
        super().setUp()
        os.mkdir(self.path("folder.tif"))
        self.write("notes.txt", "heights, roughly: low in the west\n")
        self.write("shapes.geojson", '{"type": "FeatureCollection", "features": []}\n')
        self.write("complex.vrt", '<VRTDataset rasterXSize="9" rasterYSize="9">'
                                  '<VRTRasterBand dataType="CFloat32" band="1"/></VRTDataset>\n')
        self.write("colour.vrt", '<VRTDataset rasterXSize="9" rasterYSize="9">' + "".join(
            '<VRTRasterBand dataType="Byte" band="%d"><ColorInterp>%s</ColorInterp></VRTRasterBand>' % (k + 1, c)
            for k, c in enumerate(("Red", "Green", "Blue"))) + "</VRTDataset>\n")
        dem_fixtures.writeAsciiGrid(self.path("empty.asc"), [[None] * 9] * 9, noData=-9999)

    CASES = [
        (["missing.tif"], "No such file or directory"),
        (["folder.tif"], "not a regular file"),
        (["notes.txt"], "not a raster that GDAL can read"),
        (["shapes.geojson"], "a raster with no band"),
        (["complex.vrt"], "complex values (an elevation band of real numbers is needed)"),
        (["colour.vrt"], "a colour image without an elevation band (red, green, blue)"),
        (["hill.asc", "--window", "5,5,0"], "the window 5,5,0 has no area"),
        (["hill.asc", "--window", "100,0,30"], "the window 100,0,30 reaches outside the 129 x 129 raster"),
        (["hill.asc", "--window", "0,129,1"], "the window 0,129,1 reaches outside the 129 x 129 raster"),
        (["empty.asc"], "every pixel of the square is no-data"),
    ]

    def test_each_bad_raster_gives_its_line_and_status_and_leaves_nothing(self):
        before = filesUnder(self.dir)
        # With no display, a window that was tried would end in another message;
        # with an export, the file would appear.
        for (name, *rest), problem in self.CASES:
            for export in ([], ["--export-heightmap", "out.tif", "--export-mesh", "out.obj"]):
                args = ["--heightmap", name, *rest, *export]
                with self.subTest(args=args):
                    result = runViewer(args, envWithoutDisplay(), cwd=self.dir)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertEqual(result.stderr,
                                     "fractal-terrain: cannot load heightmap '%s': %s\n" % (name, problem))
                    self.assertEqual(result.stdout, "")
                    self.assertEqual(filesUnder(self.dir), before)


class NoWindow(TempDirTestCase):
    """Rasters exported with no display: true scale, exaggeration, GeoTIFF files, assumed metres."""

    def test_heights_keep_their_true_proportion_and_the_exaggeration_multiplies_them(self):
        env = envWithoutDisplay()
        for exaggeration in ("1", "2.5"):
            with self.subTest(exaggeration=exaggeration):
                args = ["--heightmap", "hill.asc", "--export-mesh", "m.obj"]
                if exaggeration != "1":
                    args += ["--vertical-exaggeration", exaggeration]
                result = runViewer(args, env, cwd=self.dir)
                self.assertEqual((result.returncode, result.stderr, result.stdout), (0, "", "Wrote m.obj\n"))
                heights = objHeights(self.path("m.obj"))
                self.assertEqual(len(heights), SIZE * SIZE)
                expected = float(exaggeration) * UNITS_PER_METRE
                self.assertAlmostEqual(max(heights), 620 * expected, places=3)
                self.assertAlmostEqual(min(heights), 20 * expected, delta=0.01 * expected)

    def test_a_geotiff_export_is_written_whole_as_float32_metres(self):
        result = runViewer(["--heightmap", "hill.asc", "--export-heightmap", "dem.tif"],
                           envWithoutDisplay(), cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr, result.stdout), (0, "", "Wrote dem.tif\n"))
        with open(self.path("dem.tif"), "rb") as f:
            data = f.read()
        self.assertEqual(data[:4], b"II*\0")
        self.assertGreaterEqual(len(data), SIZE * SIZE * 4)
        self.assertEqual(filesUnder(self.dir), ["dem.tif", "hill.asc"])

    def test_a_rotated_or_missing_geotransform_takes_pixels_as_one_metre_with_one_line(self):
        dem_fixtures.writeVrt(self.path("rotated.vrt"), "hill.asc", SIZE, "0, 30, 4, 0, 4, -30")
        dem_fixtures.writeVrt(self.path("bare.vrt"), "hill.asc", SIZE)
        for name, what in (("rotated.vrt", "a rotated geotransform"), ("bare.vrt", "no geotransform")):
            with self.subTest(name=name):
                result = runViewer(["--heightmap", name, "--export-mesh", "m.obj"], envWithoutDisplay(),
                                   cwd=self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr,
                                 "fractal-terrain: '%s' has %s: its pixels are taken as 1 m\n" % (name, what))
                self.assertEqual(result.stdout, "Wrote m.obj\n")
                # 1 m pixels: the square is 30 times narrower, so the hill 30 times steeper.
                self.assertAlmostEqual(max(objHeights(self.path("m.obj"))), 620 * 100 / (SIZE * 128 / 129),
                                       places=2)


class WithWindow(TempDirTestCase):
    """An imported hill in the running viewer: its line, its caption, its picture."""

    def test_the_start_up_line_and_caption_name_the_file_size_width_and_heights(self):
        server = harness.XServer()
        self.addCleanup(server.stop)
        viewer = harness.Viewer(server, ["--heightmap", "hill.asc"], cwd=self.dir)
        self.addCleanup(viewer.kill)
        viewer.waitForFirstFrames()
        summary = "129 x 129 pixels, 3.84 km wide, heights 20 to 620 m"
        self.assertIn("\nLoaded hill.asc: %s, 0 no-data points filled, N: 7\n" % summary, viewer.stdout())
        self.assertNotIn(harness.PARAMETERS, viewer.stdout())
        self.assertEqual(viewer.caption(), "fractal-terrain - hill.asc, %s, N 7" % summary)
        self.assertEqual(viewer.stderr(), "")

    def shot(self, env, name, *args):
        result = runViewer([*args, "--frames", "3", "--screenshot", self.path(name)], env, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        return pngPicture(self.path(name))

    def sameHeightsAsPng(self, name, rows):
        """Our own PNG heightmap of rows (metres) at the view's true scale, and its range option."""
        view = [[v * UNITS_PER_METRE for v in row] for row in rows]
        low, high = min(map(min, view)), max(map(max, view))
        high = max(high, low + 1)   # flat: every sample black
        dem_fixtures.writeHeightmapPng(self.path(name), view, low, high)
        return ["--heightmap", name, "--height-range", "%.6f:%.6f" % (low, high)]

    def test_the_imported_hill_shows_where_the_fixture_has_it(self):
        server = harness.XServer()
        self.addCleanup(server.stop)
        env = server.env()
        imported = self.shot(env, "imported.png", "--heightmap", "hill.asc")
        same = self.shot(env, "same.png", *self.sameHeightsAsPng("same-heights.png", hillRows()))
        mirrored = self.shot(env, "mirrored.png",
                             *self.sameHeightsAsPng("mirrored-heights.png", hillRows(SIZE - 1 - HILL["column"])))
        flat = self.shot(env, "flat.png", *self.sameHeightsAsPng("flat-heights.png", [[20.0] * SIZE] * SIZE))
        # Through GDAL or through our own PNG reader, the same heights look the
        # same: the PNG's 16-bit rounding moves a shade by a level here and there.
        self.assertEqual(differingPixels(imported, same, ignore=withinLevels(2)), 0)
        # The hill mirrored east to west, or no hill at all, looks clearly different.
        for other, name in ((mirrored, "mirrored"), (flat, "flat")):
            changed = differingPixels(imported, other, ignore=withinLevels(2))
            self.assertGreater(changed, imported.width * imported.height // 20, "%s: %d" % (name, changed))

if __name__ == "__main__":
    harness.main()
