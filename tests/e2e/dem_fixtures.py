"""Elevation fixtures written as plain text or bytes, for the end-to-end tests and
the README's picture: Arc/Info ASCII grids and VRT files (both read by GDAL),
and 16-bit PNG heightmaps of the same heights for the program's own reader.
"""

import math
import struct
import zlib


def hill(size, column, row, base, peak, spread):
    """Rows of metres: a Gaussian hill of peak metres above base, centred on pixel (column, row)."""
    return [[base + peak * math.exp(-((c - column) ** 2 + (r - row) ** 2) / (2 * spread * spread))
             for c in range(size)] for r in range(size)]


def coast(size):
    """Rows of metres for the README: two hills, a ridge between them and a bay below sea level."""
    def height(c, r):
        x, y = c / (size - 1), r / (size - 1)
        hills = (900 * math.exp(-((x - 0.68) ** 2 + (y - 0.35) ** 2) / 0.02)
                 + 600 * math.exp(-((x - 0.3) ** 2 + (y - 0.55) ** 2) / 0.015))
        ridge = 250 * math.exp(-((x + y - 1.0) ** 2) / 0.01) * (0.6 + 0.4 * math.sin(9 * x))
        bay = -160 * math.exp(-((x - 0.1) ** 2 + (y - 0.1) ** 2) / 0.03)
        waves = 25 * math.sin(23 * x + 7 * y) * math.sin(17 * y - 5 * x)
        return 30 + hills + ridge + bay + waves
    return [[height(c, r) for c in range(size)] for r in range(size)]


def writeAsciiGrid(path, rows, cell=30.0, west=500000.0, south=4000000.0, noData=None):
    """An Arc/Info ASCII grid: first row north, cells of cell metres; None values are no-data."""
    lines = ["ncols %d" % len(rows[0]), "nrows %d" % len(rows), "xllcorner %.3f" % west,
             "yllcorner %.3f" % south, "cellsize %.6f" % cell]
    if noData is not None:
        lines.append("NODATA_value %g" % noData)
    for row in rows:
        lines.append(" ".join(("%g" % noData) if v is None else ("%.4f" % v) for v in row))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def writeVrt(path, source, size, geoTransform=None):
    """A VRT over a one-band source, with the geotransform given as text, or none at all."""
    transform = "<GeoTransform>%s</GeoTransform>" % geoTransform if geoTransform else ""
    with open(path, "w") as f:
        f.write('<VRTDataset rasterXSize="%d" rasterYSize="%d">%s'
                '<VRTRasterBand dataType="Float32" band="1"><SimpleSource>'
                '<SourceFilename relativeToVRT="1">%s</SourceFilename><SourceBand>1</SourceBand>'
                '</SimpleSource></VRTRasterBand></VRTDataset>\n' % (size, size, transform, source))


def writeHeightmapPng(path, rows, low, high):
    """A 16-bit greyscale PNG of rows (heights), black at low and white at high."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + b"".join(struct.pack(">H", round((v - low) / (high - low) * 65535)) for v in row)
                   for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 16, 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
                + chunk(b"IEND", b""))
