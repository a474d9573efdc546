// Elevation rasters through GDAL without a window: fixtures written by GDAL
// itself from a known surface (a Gaussian hill on a slope), read back as
// landscapes and compared with the surface, the ground scale, the window, the
// no-data fill and the GeoTIFF export; our own PNGs still take their own path.
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_srs_api.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "elevationRaster.h"
#include "landscapeFiles.h"
#include "grownLandscape.h"
#include "tempFolder.h"

namespace {
// Builds small rasters from formulas, stores them in a temporary folder and checks what comes back
// against the same formulas. A rasterFixture describes the file, writeRaster stores it, and the
// elevation loader, or the landscape loader on top of it, reads it again by path. Two layouts meet
// in the comparisons: place.metres runs row by row, while grid.heights runs column by column and
// is scaled to view units. The export tests go the other way, from saveElevationGeoTiff to
// readBack, which opens the written file with GDAL directly.
const double pi = 3.14159265358979323846;

// Metres at pixel-centre coordinates (u, v): column u, row v of the raster.
typedef std::function<double(double u, double v)> surface;

// A 300 m hill of 20 pixels' spread centred at (uc, vc), on a slope rising
// 0.5 m per column, 100 m up at the first column.
surface hillOnSlope(double uc, double vc)
{
    // The centre is captured by value, so the surface stays usable after this call returns. At the
    // centre the hill adds its full 300 m; 20 pixels away r2 is 400, the exponent -0.5, and it
    // adds about 182 m.
    return [=](double u, double v) {
        const double r2 = (u - uc) * (u - uc) + (v - vc) * (v - vc);
        return 300 * std::exp(-r2 / (2 * 20 * 20)) + 0.5 * u + 100;
    };
}

// The defaults give a north-up GeoTIFF of 30 m pixels. A test must still set width, height and
// heights, since an empty std::function throws when called.
struct rasterFixture {
    const char* driver = "GTiff";
    int width = 0, height = 0;
    // GDAL's order: x of the outer corner of the first pixel, x step per column and per row, then
    // y of that corner, y step per column and per row. The last is negative because rows run
    // southwards.
    std::array<double, 6> transform = {500000, 30, 0, 5000000, 0, -30};
    int epsg = 32632;              // UTM zone 32 north, metres; 0 for none
    GDALDataType type = GDT_Float32;
    surface heights;
    // Setting this does two things in writeRaster: the chosen pixels get noData as their value,
    // and the band declares that value as its no-data mark.
    std::function<bool(int column, int row)> hole;   // no-data pixels, when set
    double noData = -9999;
};

// Writes the fixture at path through GDAL: a MEM raster copied by the driver.
void writeRaster(const std::string& path, const rasterFixture& f)
{
    // Drivers can be looked up by name only once they are registered; repeating the call for each
    // fixture does no harm.
    GDALAllRegister();
    // Going through memory lets one function serve every format used here: AAIGrid and SRTMHGT can
    // copy an existing dataset but cannot create an empty one to be filled.
    GDALDatasetH memory = GDALCreate(GDALGetDriverByName("MEM"), "", f.width, f.height, 1, f.type, nullptr);
    ASSERT_NE(memory, nullptr);
    std::array<double, 6> transform = f.transform;
    GDALSetGeoTransform(memory, transform.data());
    if (f.epsg) {
        OGRSpatialReferenceH reference = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(reference, f.epsg);
        // The dataset keeps its own copy of the reference, so the handle is destroyed here
        // straight afterwards.
        GDALSetSpatialRef(memory, reference);
        OSRDestroySpatialReference(reference);
    }
    // The cast comes before the multiplication, so the product is computed in std::size_t and not
    // in int.
    std::vector<double> values(std::size_t(f.width) * f.height);
    for (int row = 0; row < f.height; row++)
        for (int column = 0; column < f.width; column++)
            values[std::size_t(row) * f.width + column] =
                f.hole && f.hole(column, row) ? f.noData : f.heights(column, row);
    GDALRasterBandH band = GDALGetRasterBand(memory, 1);
    // Set before the copy is made, so that the driver can carry the mark over into the file.
    if (f.hole)
        GDALSetRasterNoDataValue(band, f.noData);
    // The buffer is always double; GDAL converts to the band's own type, so an Int16 fixture is
    // rounded to whole metres at this point.
    ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, 0, f.width, f.height, values.data(), f.width, f.height,
                           GDT_Float64, 0, 0),
              CE_None);
    // FALSE asks for a copy that need not be strict: the driver may go on where its format cannot
    // hold everything the memory raster has.
    GDALDatasetH copy = GDALCreateCopy(GDALGetDriverByName(f.driver), path.c_str(), memory, FALSE,
                                       nullptr, nullptr, nullptr);
    ASSERT_NE(copy, nullptr) << CPLGetLastErrorMsg();
    // Closing writes out what GDAL still holds back, so it must happen before a test opens the
    // path.
    GDALClose(copy);
    GDALClose(memory);
}

// Uses EXPECT_TRUE because ASSERT macros need a function returning void. After a failed load the
// test is marked failed but goes on with whatever result holds.
elevation imported(const std::string& path, const elevationRequest& request = {})
{
    elevation result;
    std::string error;
    EXPECT_TRUE(loadElevation(path, request, result, error)) << error;
    return result;
}

// Source pixel-centre coordinate of grid point k of points over a window side.
double pointCoordinate(long first, long size, int points, int k)
{
    // Cuts the side into as many equal parts as there are points and takes the middle of part k;
    // the final -0.5 turns edge coordinates into pixel-centre ones. With 150 pixels and 129 points
    // from 0, k = 0 gives 0.081 and k = 128 gives 148.919. With size equal to points it is just
    // first + k.
    return first + (k + 0.5) * double(size) / points - 0.5;
}

// ---- resampled heights against the surface ----

struct resampleCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    int width, height;
    std::optional<int> depth;   // --depth, when given
    // A grid of depth d has 2^d + 1 points a side: 129 at depth 7, 513 at depth 9, 9 at depth 3.
    int expectedDepth;
    double tolerance;           // metres: the resampling's own error on this surface
};

// The tolerances: the hill's flank climbs up to 9 m per pixel, so a grid
// shifted by half a source pixel would miss by 4 m; averaging over whole
// pixels near a fractional footprint costs well under 1 m, and averaging over
// 17-pixel footprints at depth 3 flattens the hill's top by about 16 m.

class resampledHeights : public testing::TestWithParam<resampleCase> {};

// Checks two things at each grid point: the metres against the formula at the point's place in the
// source, and the grid's height against those metres times the scale.
TEST_P(resampledHeights, followTheSurfaceAtEachPoint)
{
    const resampleCase& c = GetParam();
    tempFolder folder("elevation");
    rasterFixture f;
    f.width = c.width;
    f.height = c.height;
    // The hill stands off the centre and the slope runs along columns only, so a mirrored or
    // transposed grid would miss the surface by far more than the tolerances.
    f.heights = hillOnSlope(c.width * 0.6, c.height * 0.4);
    const std::string path = folder / "utm.tif";
    writeRaster(path, f);
    elevationRequest request;
    request.depth = c.depth;
    elevation raster = imported(path, request);
    ASSERT_EQ(raster.grid.depth, c.expectedDepth);
    EXPECT_EQ(raster.sourceWidth, c.width);
    EXPECT_EQ(raster.sourceHeight, c.height);
    EXPECT_EQ(raster.filledPoints, 0);
    EXPECT_TRUE(raster.note.empty()) << raster.note;

    // The largest centred square: 200 x 150 gives side 150 from column 25, row 0; 150 x 220 gives
    // side 150 from column 0, row 35.
    const long side = std::min(c.width, c.height);
    const long x0 = (c.width - side) / 2, y0 = (c.height - side) / 2;
    const int points = raster.grid.points();
    double worst = 0;
    for (int j = 0; j < points; j++)
        for (int i = 0; i < points; i++) {
            const double expected = f.heights(pointCoordinate(x0, side, points, i),
                                              pointCoordinate(y0, side, points, j));
            const float metres = raster.place.metres[std::size_t(j) * points + i];
            // The largest miss is gathered and judged once after the loops, so a failure reports
            // the worst point instead of the first one.
            worst = std::max(worst, std::fabs(metres - expected));
            // The indices are swapped on purpose: i is the column in both, but it is the slow
            // index in grid.heights and the fast one in place.metres.
            ASSERT_NEAR(raster.grid.heights[std::size_t(i) * points + j], metres * raster.unitsPerMetre,
                        1e-4)
                << i << ", " << j;
        }
    EXPECT_LE(worst, c.tolerance) << "largest difference from the surface, in metres";
}

// The 129-pixel case needs no resampling, so its tolerance leaves room for little more than
// Float32 rounding. Depth 9 puts 513 points on 150 pixels and so interpolates, while depth 3 puts
// 9 there and averages about 17 pixels for each.
INSTANTIATE_TEST_SUITE_P(
    table, resampledHeights,
    testing::Values(resampleCase{"sameSizeIsACopy", 129, 129, std::nullopt, 7, 1e-3},
                    resampleCase{"wideRasterShrinksItsCentredSquare", 200, 150, std::nullopt, 7, 1.5},
                    resampleCase{"tallRasterShrinksItsCentredSquare", 150, 220, std::nullopt, 7, 1.5},
                    resampleCase{"chosenDepthGrowsByCubic", 150, 150, 9, 9, 0.5},
                    resampleCase{"chosenSmallDepthAverages", 150, 150, 3, 3, 20}),
    [](const testing::TestParamInfo<resampleCase>& info) { return std::string(info.param.name); });

// ---- true scale ----

struct scaleCase {
    const char* name;
    int epsg;
    std::array<double, 6> transform;
    double metresPerPixel;   // along a row, at the square's centre
};

class trueScale : public testing::TestWithParam<scaleCase> {};

// The scale follows from the ground distance between the first and last points, not from the
// raster's full width. For 30 m pixels that is 240 * 30 * 128 / 129 = 7144.19 m, which makes about
// 0.014 units per metre.
TEST_P(trueScale, mapsTheGroundWidthToOneHundredUnitsAndHeightsAlike)
{
    const scaleCase& c = GetParam();
    tempFolder folder("elevation");
    rasterFixture f;
    f.width = f.height = 240;
    f.epsg = c.epsg;
    f.transform = c.transform;
    f.heights = hillOnSlope(150, 90);
    const std::string path = folder / "scaled.tif";
    writeRaster(path, f);
    elevationRequest request;
    // The exaggeration must appear in grid.heights alone: unitsPerMetre is expected without it,
    // and place.metres stays in true metres.
    request.verticalExaggeration = 2.5f;
    elevation raster = imported(path, request);
    ASSERT_EQ(raster.grid.depth, 7);
    // From the first grid point to the last: 128 of the 129 equal parts of 240 pixels.
    const double width = 240 * c.metresPerPixel * 128 / 129;
    EXPECT_NEAR(raster.groundWidth, width, width * 1e-6);
    EXPECT_NEAR(raster.unitsPerMetre, 100 / width, 100 / width * 1e-6);
    const int points = raster.grid.points();
    // Two opposite corners and one point between them. 4000 splits into i = 31, j = 1, where the
    // two layouts have different indices, so mixing them up would show.
    for (int k : {0, 4000, points * points - 1}) {
        const int i = k / points, j = k % points;
        EXPECT_NEAR(raster.grid.heights[k],
                    raster.place.metres[std::size_t(j) * points + i] * 2.5 * 100 / width, 1e-3);
    }
}

// Measured in degrees: 3 / 3600 = 1 / 1200, so 1200 pixel steps span one degree.
const double degree = 1.0 / 1200;   // a 3-arc-second pixel
// The three references differ in their unit: metres, degrees and feet. A US survey foot is 1200 /
// 3937 m, so a pixel of 100 feet is about 30.48 m wide.
INSTANTIATE_TEST_SUITE_P(
    table, trueScale,
    testing::Values(
        scaleCase{"utmMetres", 32632, {500000, 30, 0, 5000000, 0, -30}, 30},
        // 240 rows from 45.1 N to 44.9 N: the centre on the 45th parallel, where a
        // degree of longitude is 78846.8 m on the WGS 84 ellipsoid.
        scaleCase{"geographicDegreesAt45North", 4326, {6, degree, 0, 45.1, 0, -degree}, 78846.83 / 1200},
        scaleCase{"californiaUsSurveyFeet", 2227, {6000000, 100, 0, 2000000, 0, -100}, 100 * 1200.0 / 3937}),
    [](const testing::TestParamInfo<scaleCase>& info) { return std::string(info.param.name); });

// A side of 1201 pixels is shrunk to 1025 points, the grid of depth 10, so this covers the tile
// format and averaging together.
TEST(elevationRaster, srtmTileOf1201PointsBecomesTheDeepestGrid)
{
    tempFolder folder("elevation");
    rasterFixture f;
    f.driver = "SRTMHGT";
    f.width = f.height = 1201;
    f.epsg = 4326;
    f.type = GDT_Int16;
    // Moved out by half a pixel so that pixel centres, not edges, fall on whole degrees: the first
    // column lies at 6 E and the last, 1200 steps on, at 7 E.
    f.transform = {6 - degree / 2, degree, 0, 46 + degree / 2, 0, -degree};
    f.heights = hillOnSlope(700, 500);
    // GDAL's driver for this format takes the tile's place from the file name, its south-west
    // corner, so the name must agree with the transform.
    const std::string path = folder / "N45E006.hgt";
    writeRaster(path, f);
    elevation raster = imported(path);
    ASSERT_EQ(raster.grid.depth, 10);
    EXPECT_EQ(raster.sourceWidth, 1201);
    // A spherical earth of 6371 km is within half a percent of the ellipsoid here.
    const double sphere = 1201 * degree * 1024 / 1025 * pi / 180 * 6371000 * std::cos(45.5 * pi / 180);
    EXPECT_NEAR(raster.groundWidth, sphere, sphere * 0.005);
    double worst = 0;
    // Every eighth point keeps the check short and still reaches both edges, since 1024 is a
    // multiple of 8.
    for (int j = 0; j < 1025; j += 8)
        for (int i = 0; i < 1025; i += 8)
            worst = std::max(worst, std::fabs(raster.place.metres[std::size_t(j) * 1025 + i] -
                                              f.heights(pointCoordinate(0, 1201, 1025, i),
                                                        pointCoordinate(0, 1201, 1025, j))));
    EXPECT_LE(worst, 1.0) << "whole metres in the tile, then averaged";
    // Only the first 30 characters are compared, so the text cuts off inside a word.
    EXPECT_EQ(elevationSummary(raster).substr(0, 30), "1201 x 1201 pixels, 78.1 km wi");
}

// ---- the window ----

TEST(elevationRaster, aWindowTakesExactlyItsPixels)
{
    tempFolder folder("elevation");
    rasterFixture f;
    f.width = 60;
    f.height = 40;
    // Each pixel's value spells its own column and row, for instance 11007 at column 7, row 11.
    // The values are whole and small enough for Float32 to hold exactly, which allows comparing
    // with ASSERT_EQ.
    f.heights = [](double u, double v) { return u + 1000 * v; };
    const std::string path = folder / "ramp.tif";
    writeRaster(path, f);
    elevationRequest request;
    request.window = rasterWindow{7, 11, 17};   // 17 points: copied, not resampled
    elevation raster = imported(path, request);
    ASSERT_EQ(raster.grid.depth, 4);
    for (int j = 0; j < 17; j++)
        for (int i = 0; i < 17; i++)
            ASSERT_EQ(raster.place.metres[std::size_t(j) * 17 + i], float((7 + i) + 1000 * (11 + j)))
                << i << ", " << j;
    // The origin moves with the window's first pixel: 210 m east to 500210 and 330 m south to
    // 4999670, while the pixel size stays as it was.
    EXPECT_DOUBLE_EQ(raster.place.transform[0], 500000 + 7 * 30);
    EXPECT_DOUBLE_EQ(raster.place.transform[3], 5000000 - 11 * 30);
    EXPECT_DOUBLE_EQ(raster.place.transform[1], 30);
}

TEST(elevationRaster, withoutAWindowTheCentredSquareIsTaken)
{
    tempFolder folder("elevation");
    rasterFixture f;
    f.width = 61;
    // The shorter side is 17, already a grid size, so the values are copied and the chosen columns
    // can be read straight from them.
    f.height = 17;
    f.heights = [](double u, double v) { return u + 1000 * v; };
    const std::string path = folder / "ramp.tif";
    writeRaster(path, f);
    elevation raster = imported(path);
    ASSERT_EQ(raster.grid.depth, 4);
    EXPECT_EQ(raster.place.metres[0], 22.0f);                   // column (61 - 17) / 2, row 0
    EXPECT_EQ(raster.place.metres[17 * 17 - 1], 38.0f + 16000);  // its last column, the last row
}

// problem holds only the end of the message; the test puts the common start with the path in front
// of it.
struct badWindowCase {
    rasterWindow window;
    std::string problem;
};

TEST(elevationRaster, windowsWithoutAreaOrOutsideAreRefused)
{
    tempFolder folder("elevation");
    rasterFixture f;
    f.width = 60;
    f.height = 40;
    f.heights = [](double u, double) { return u; };
    const std::string path = folder / "ramp.tif";
    writeRaster(path, f);
    // The second and third windows reach just one pixel too far: 50 + 11 = 61 of 60 columns, 30 +
    // 11 = 41 of 40 rows. In the last, column plus side is more than a 32-bit int can hold, and it
    // must still be reported as outside.
    for (const badWindowCase& c : {badWindowCase{{3, 4, 0}, "the window 3,4,0 has no area"},
                                   badWindowCase{{50, 0, 11}, "the window 50,0,11 reaches outside the 60 x 40 raster"},
                                   badWindowCase{{0, 30, 11}, "the window 0,30,11 reaches outside the 60 x 40 raster"},
                                   badWindowCase{{2147483647, 0, 1},
                                                 "the window 2147483647,0,1 reaches outside the 60 x 40 raster"}}) {
        elevationRequest request;
        request.window = c.window;
        elevation raster;
        std::string error;
        EXPECT_FALSE(loadElevation(path, request, raster, error));
        EXPECT_EQ(error, "cannot load heightmap '" + path + "': " + c.problem);
    }
}

// ---- no-data ----

TEST(elevationRaster, noDataHolesAreFilledFromAroundThemAndCounted)
{
    tempFolder folder("elevation");
    rasterFixture f;
    f.driver = "AAIGrid";
    f.epsg = 0;
    f.width = f.height = 65;
    f.heights = hillOnSlope(45, 40);
    // A block of 6 x 6 pixels, which gives the 36 filled points expected below.
    f.hole = [](int column, int row) { return column >= 10 && column < 16 && row >= 20 && row < 26; };
    const std::string path = folder / "holed.asc";
    writeRaster(path, f);
    elevation raster = imported(path);
    ASSERT_EQ(raster.grid.depth, 6);   // 65 points: every pixel is a point
    EXPECT_EQ(raster.filledPoints, 36);
    // Starting far outside the heights lets the first ring pixel replace both. The ring is the
    // one-pixel border round the hole, and a weighted mean of known heights cannot leave the range
    // of its inputs.
    double ringLow = 1e9, ringHigh = -1e9;
    for (int row = 19; row <= 26; row++)
        for (int column = 9; column <= 16; column++)
            if (!f.hole(column, row)) {
                ringLow = std::min(ringLow, double(raster.place.metres[row * 65 + column]));
                ringHigh = std::max(ringHigh, double(raster.place.metres[row * 65 + column]));
            }
    for (int row = 20; row < 26; row++)
        for (int column = 10; column < 16; column++) {
            const float filled = raster.place.metres[row * 65 + column];
            EXPECT_GE(filled, ringLow) << column << ", " << row;
            EXPECT_LE(filled, ringHigh) << column << ", " << row;
            // Inverse distance weighting reaches up the hill's curved flank
            // too: within a few percent of the ring's 50 m spread, not exact.
            EXPECT_NEAR(filled, f.heights(column, row), 10.0) << column << ", " << row;
        }
    // The surface is nowhere below 100 m here, so a -9999 left in place or blended into a
    // neighbour would pull the lowest height under 90.
    EXPECT_GT(raster.lowMetres, 90) << "no no-data value left as a height";
}

TEST(elevationRaster, aSquareOfNothingButNoDataIsRefused)
{
    tempFolder folder("elevation");
    rasterFixture f;
    f.driver = "AAIGrid";
    f.epsg = 0;
    f.width = f.height = 40;
    f.heights = [](double, double) { return 5; };
    // Data is left in columns 0 to 9 only, so the first window, from column 20, holds none at all.
    f.hole = [](int column, int) { return column >= 10; };
    const std::string path = folder / "empty.asc";
    writeRaster(path, f);
    elevationRequest request;
    request.window = rasterWindow{20, 0, 20};
    elevation raster;
    std::string error;
    EXPECT_FALSE(loadElevation(path, request, raster, error));
    EXPECT_EQ(error, "cannot load heightmap '" + path + "': every pixel of the square is no-data");
    // The window's columns 10 to 19 are empty over 20 rows, hence 200 filled. With 5 m everywhere
    // else, the filling must give 5 again, so low and high can be compared exactly.
    request.window = rasterWindow{0, 0, 20};   // half of it has data: filled
    EXPECT_TRUE(loadElevation(path, request, raster, error)) << error;
    EXPECT_EQ(raster.filledPoints, 200);
    EXPECT_EQ(raster.highMetres, 5.0);
    EXPECT_EQ(raster.lowMetres, 5.0);
}

// ---- GeoTIFF export ----

struct geoTiff {
    int width = 0, height = 0;
    std::array<double, 6> transform = {};
    std::string projection;
    std::vector<float> values;
};

// Returns an empty result with width 0 when the file cannot be opened; the callers assert the
// width before they index values.
geoTiff readBack(const std::string& path)
{
    geoTiff read;
    GDALDatasetH set = GDALOpen(path.c_str(), GA_ReadOnly);
    EXPECT_NE(set, nullptr) << path;
    if (!set)
        return read;
    EXPECT_STREQ(GDALGetDriverShortName(GDALGetDatasetDriver(set)), "GTiff");
    EXPECT_EQ(GDALGetRasterCount(set), 1);
    GDALRasterBandH band = GDALGetRasterBand(set, 1);
    EXPECT_EQ(GDALGetRasterDataType(band), GDT_Float32);
    read.width = GDALGetRasterXSize(set);
    read.height = GDALGetRasterYSize(set);
    GDALGetGeoTransform(set, read.transform.data());
    // The returned text belongs to the dataset, so it is copied into a string before GDALClose.
    read.projection = GDALGetProjectionRef(set);
    read.values.resize(std::size_t(read.width) * read.height);
    EXPECT_EQ(GDALRasterIO(band, GF_Read, 0, 0, read.width, read.height, read.values.data(), read.width,
                           read.height, GDT_Float32, 0, 0),
              CE_None);
    GDALClose(set);
    return read;
}

// Compares the meaning of the two references and not their text, since a GeoTIFF stores a
// reference as keys and its wording may change on the way.
bool sameProjection(const std::string& wkt, int epsg)
{
    OGRSpatialReferenceH read = OSRNewSpatialReference(wkt.c_str());
    OGRSpatialReferenceH wanted = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(wanted, epsg);
    // The handle is null when the text cannot be parsed; that counts as different.
    const bool same = read && OSRIsSame(read, wanted);
    OSRDestroySpatialReference(read);
    OSRDestroySpatialReference(wanted);
    return same;
}

// Follows one raster through loading, building the landscape and exporting. The exaggeration of 3
// shows in the height field, while the export is written from file.contents.place and must keep
// the file's own metres.
TEST(elevationRaster, anImportedSquareExportsAtItsOwnPlaceInMetres)
{
    tempFolder folder("elevation");
    rasterFixture f;
    f.width = 200;
    f.height = 150;
    f.heights = hillOnSlope(120, 60);
    writeRaster(folder / "utm.tif", f);
    landscapeRecipe recipe;
    recipe.heightmap = folder / "utm.tif";
    recipe.verticalExaggeration = 3;   // the view's heights, not the file's
    landscapeFile file;
    std::string error;
    ASSERT_TRUE(loadLandscapeFile(recipe, file, error)) << error;
    heightField land;
    EXPECT_EQ(makeLandscape(recipe, file, land), std::nullopt);
    ASSERT_TRUE(file.throughGdal);
    ASSERT_EQ(land.depth(), 7);
    // Point (3, 5) is column 3, row 5, hence index 5 * 129 + 3 in the row-by-row metres.
    EXPECT_FLOAT_EQ(land.height(3, 5), file.contents.place.metres[5 * 129 + 3] * 3 *
                                           float(file.contents.unitsPerMetre));
    ASSERT_TRUE(saveElevationGeoTiff(file.contents.place, 129, folder / "out.tif", error)) << error;

    geoTiff back = readBack(folder / "out.tif");
    ASSERT_EQ(back.width, 129);
    ASSERT_EQ(back.height, 129);
    const double step = 30.0 * 150 / 129;   // the centred square: columns 25..174
    // The origin is the outer corner of column 25, so x starts at 500750; the square uses all 150
    // rows, so y is unchanged. The step grows from 30 m to about 34.88 m because 129 points now
    // cover the 150 pixels.
    const std::array<double, 6> expected = {500000 + 25 * 30, step, 0, 5000000, 0, -step};
    for (int k = 0; k < 6; k++)
        EXPECT_NEAR(back.transform[k], expected[k], 1e-6) << k;
    EXPECT_TRUE(sameProjection(back.projection, 32632)) << back.projection;
    EXPECT_EQ(back.values, file.contents.place.metres);
    // Also shows that the export leaves no other file beside its result.
    EXPECT_EQ(folder.names(), (std::set<std::string>{"out.tif", "utm.tif"}));
}

TEST(elevationRaster, aGeneratedLandscapeExportsUnitsAsMetresAroundTheOrigin)
{
    tempFolder folder("elevation");
    const heightField land = grownLandscape(11, 5);
    std::string error;
    ASSERT_TRUE(saveElevationGeoTiff(localPlace(land), land.points(), folder / "g.tif", error)) << error;
    geoTiff back = readBack(folder / "g.tif");
    ASSERT_EQ(back.width, 33);
    // 33 points have 32 steps over 100 units, 3.125 each. The points are pixel centres, so the
    // corner lies half a step further out, at -51.5625, and the last centre falls on 50.
    const double s = 100.0 / 32;
    const std::array<double, 6> expected = {-50 - s / 2, s, 0, 50 + s / 2, 0, -s};
    for (int k = 0; k < 6; k++)
        EXPECT_DOUBLE_EQ(back.transform[k], expected[k]) << k;
    EXPECT_TRUE(back.projection.empty());
    // Pixel (column i, row j) lies at x = i * s - 50, northing -z; its value is height(i, j).
    for (int j = 0; j < 33; j++)
        for (int i = 0; i < 33; i++)
            ASSERT_EQ(back.values[std::size_t(j) * 33 + i], land.height(i, j));
}

TEST(elevationRaster, anUnwritableGeoTiffNamesThePathAndLeavesNothing)
{
    tempFolder folder("elevation");
    heightField land;
    land.setDepth(2);
    std::string error;
    // The folder "no" is never created, so opening the file for writing must fail with the
    // system's own reason.
    const std::string path = (folder / "no" / "such.tif").string();
    EXPECT_FALSE(saveElevationGeoTiff(localPlace(land), land.points(), path, error));
    EXPECT_EQ(error, "cannot write '" + path + "': No such file or directory");
    EXPECT_TRUE(folder.names().empty());
}

// ---- our own PNGs ----

TEST(elevationRaster, ourOwnPngHeightmapsKeepTheirReaderAndTheirRange)
{
    tempFolder folder("elevation");
    const heightField land = grownLandscape(3, 4);
    std::string error;
    const std::string path = folder / "h.png";
    ASSERT_TRUE(saveHeightmap(land, 3u, path, error)) << error;
    EXPECT_FALSE(isElevationRaster(path));
    // Neither this file nor the next exists in the folder, so the answer has to come without
    // reading any contents.
    EXPECT_TRUE(isElevationRaster(folder / "h.tif"));
    EXPECT_TRUE(isElevationRaster(folder / "N45E006.hgt"));

    landscapeRecipe recipe;
    recipe.heightmap = path;
    recipe.depth = 9;
    recipe.depthChosen = true;   // no effect: a PNG's size is its depth
    landscapeFile file;
    ASSERT_TRUE(loadLandscapeFile(recipe, file, error)) << error;
    // Read with the PNG reader directly, as the measure for what loadLandscapeFile returns for the
    // same path.
    heightmap direct;
    ASSERT_TRUE(loadHeightmap(path, std::nullopt, direct, error)) << error;
    EXPECT_FALSE(file.throughGdal);
    EXPECT_EQ(file.contents.grid.depth, 4);
    EXPECT_TRUE(file.contents.grid.rangeFromFile);
    EXPECT_EQ(file.contents.grid.heights, direct.heights);
    EXPECT_EQ(file.contents.grid.range.high, land.highest());
}

// Neighbouring squares of the endless world, exported as the export option
// does, hold the same Float32 bits on the edge x = 50 they share, and each
// lies at its own place.
TEST(elevationRaster, neighbouringEndlessSquaresShareTheirEdgeBitForBit)
{
    tempFolder folder("elevation");
    std::array<geoTiff, 2> back;
    for (int k = 0; k < 2; k++) {
        landscapeRecipe recipe = grownRecipe(17, 6);
        recipe.generator = heightField::endless;
        // Squares are 100 units wide, so centres at x = 0 and x = 100 put the right edge of the
        // first on the left edge of the second.
        recipe.at = {100.0 * k, 0};
        heightField land;
        makeLandscape(recipe, landscapeFile(), land);
        std::string error;
        const std::string name = "at" + std::to_string(k) + ".tif";
        ASSERT_TRUE(saveElevationGeoTiff(localPlace(land), land.points(), folder / name, error)) << error;
        back[k] = readBack(folder / name);
        ASSERT_EQ(back[k].width, 65);
        // The corner lies half a step of 100 / 64 outside the first point: -50.78125 for the first
        // square, 49.21875 for the second. These are exact in binary, so plain equality holds.
        EXPECT_EQ(back[k].transform[0], 100.0 * k - 50 - 100.0 / 64 / 2);
        EXPECT_EQ(back[k].transform[3], 50 + 100.0 / 64 / 2);
    }
    int compared = 0;
    for (int row = 0; row < 65; row++) {
        // Column 64 of the first square against column 0 of the second. Comparing bytes is
        // stricter than ==, which would take 0 and -0 as equal.
        ASSERT_EQ(std::memcmp(&back[0].values[std::size_t(row) * 65 + 64], &back[1].values[std::size_t(row) * 65],
                              sizeof(float)),
                  0)
            << "row " << row;
        compared++;
    }
    EXPECT_EQ(compared, 65);
    // Shows that the two squares really are different pieces of land, not the same one written
    // twice.
    EXPECT_NE(back[0].values, back[1].values);
}
}
