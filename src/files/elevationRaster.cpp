// elevationRaster: a raster read through GDAL, its square chosen and
// measured in metres, and turned into the landscape's heights.
#include "elevationRaster.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gdalDataset.h"
#include "rasterResample.h"
#include "stepProgress.h"

namespace {
const double landscapeWidth = 100;   // view units from the first grid point to the last
// Squares wider than this are first averaged down to it by GDAL, so that a
// huge raster never needs a full-resolution copy in memory.
const long largestRead = 8193;
// An import's steps: reading the pixels is the first readShare of them, the
// no-data fill and the resampling the rest.
const std::uint32_t stepsOfImport = 1000;
const double readShare = 0.9;

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower((unsigned char)c));
    return text;
}

// The reasons a path is no file to read, as the PNG heightmaps give them.
bool readableFile(const std::string& path, std::string& problem)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        problem = "not a regular file";
        return false;
    }
    return true;
}

// The first band that is neither a colour, an alpha nor a palette band.
GDALRasterBandH elevationBand(GDALDatasetH data, std::string& problem)
{
    const int count = GDALGetRasterCount(data);
    if (count == 0) {
        problem = "a raster with no band";
        return nullptr;
    }
    std::string colours;
    for (int k = 1; k <= count; k++) {
        GDALRasterBandH band = GDALGetRasterBand(data, k);
        GDALColorInterp use = GDALGetRasterColorInterpretation(band);
        if (use == GCI_Undefined || use == GCI_GrayIndex) {
            if (GDALDataTypeIsComplex(GDALGetRasterDataType(band))) {
                problem = "complex values (an elevation band of real numbers is needed)";
                return nullptr;
            }
            return band;
        }
        colours += (colours.empty() ? "" : ", ") + lowerCase(GDALGetColorInterpretationName(use));
    }
    problem = "a colour image without an elevation band (" + colours + ")";
    return nullptr;
}

std::string windowText(const rasterWindow& window)
{
    return std::to_string(window.x0) + "," + std::to_string(window.y0) + "," +
           std::to_string(window.size);
}

// The chosen window checked against the raster, or its largest centred square.
bool chooseWindow(long width, long height, const std::optional<rasterWindow>& chosen,
                  rasterWindow& window, std::string& problem)
{
    if (!chosen) {
        const long side = std::min(width, height);
        window = {(width - side) / 2, (height - side) / 2, side};
        return true;
    }
    window = *chosen;
    if (window.size == 0) {
        problem = "the window " + windowText(window) + " has no area";
        return false;
    }
    if (window.x0 + window.size > width || window.y0 + window.size > height) {
        problem = "the window " + windowText(window) + " reaches outside the " +
                  std::to_string(width) + " x " + std::to_string(height) + " raster";
        return false;
    }
    return true;
}

// The largest depth whose grid does not outnumber the square's pixels (at
// least the smallest one), unless one was chosen.
int gridDepth(long size, std::optional<int> chosen)
{
    if (chosen)
        return *chosen;
    int depth = heightField::minDepth;
    while (depth < heightField::maxDepth && (1L << (depth + 1)) + 1 <= size)
        depth++;
    return depth;
}

// Metres that one pixel spans along a row: degrees of longitude are measured
// on the ellipsoid's parallel through the window's centre, projected units by
// their length in metres, and a raster without a projection is taken to be in
// metres. Returns 0 when the geotransform cannot tell (none, or rotated).
double metresPerPixel(GDALDatasetH data, const double transform[6], const rasterWindow& window)
{
    if (transform[2] != 0 || transform[4] != 0 || !(transform[1] != 0) ||
        !std::isfinite(transform[1]))
        return 0;
    const double width = std::fabs(transform[1]);
    OGRSpatialReferenceH reference = GDALGetSpatialRef(data);
    if (!reference)
        return width;
    if (OSRIsGeographic(reference)) {
        const double radiansPerUnit = OSRGetAngularUnits(reference, nullptr);
        const double latitude =
            (transform[3] + (window.y0 + window.size / 2.0) * transform[5]) * radiansPerUnit;
        const double semiMajor = OSRGetSemiMajor(reference, nullptr);
        const double inverseFlattening = OSRGetInvFlattening(reference, nullptr);
        const double flattening = inverseFlattening > 0 ? 1 / inverseFlattening : 0;
        const double eccentricity2 = flattening * (2 - flattening);
        const double sine = std::sin(latitude);
        const double primeVertical = semiMajor / std::sqrt(1 - eccentricity2 * sine * sine);
        return width * radiansPerUnit * primeVertical * std::cos(latitude);
    }
    if (OSRIsProjected(reference))
        return width * OSRGetLinearUnits(reference, nullptr);
    return width;
}

// GDAL's word on how far the pixels' reading is, 0..1: the first readShare
// of the steps. A stop asked for ends the reading (it then fails).
int CPL_STDCALL pixelsRead(double complete, const char*, void* data)
{
    auto* steps = static_cast<stepProgress*>(data);
    steps->reach(std::uint32_t(std::clamp(complete, 0.0, 1.0) * readShare * steps->now().total));
    return steps->stopRequested() ? FALSE : TRUE;
}

// The window's values as floats, row by row, side by side; a square wider
// than largestRead comes averaged down to that width.
bool readSquare(GDALRasterBandH band, const rasterWindow& window, long side, stepProgress* steps,
                std::vector<float>& values, std::string& problem)
{
    values.assign(std::size_t(side) * std::size_t(side), 0.0f);
    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    extra.eResampleAlg = side < window.size ? GRIORA_Average : GRIORA_NearestNeighbour;
    if (steps) {
        extra.pfnProgress = pixelsRead;
        extra.pProgressData = steps;
    }
    if (GDALRasterIOEx(band, GF_Read, int(window.x0), int(window.y0), int(window.size),
                       int(window.size), values.data(), int(side), int(side), GDT_Float32, 0, 0,
                       &extra) != CE_None) {
        problem = "its pixels cannot be read (" + gdalReason() + ")";
        return false;
    }
    return true;
}

// Marks each value valid (1) or no-data (0): the band's no-data value, its
// mask or alpha band, and NaN. Returns how many are no-data, or -1 on failure.
long markNoData(GDALRasterBandH band, const rasterWindow& window, long side,
                const std::vector<float>& values, std::vector<unsigned char>& valid,
                std::string& problem)
{
    valid.assign(values.size(), 1);
    const int flags = GDALGetMaskFlags(band);
    if (!(flags & (GMF_ALL_VALID | GMF_NODATA))) {
        GDALRasterIOExtraArg extra;
        INIT_RASTERIO_EXTRA_ARG(extra);
        if (GDALRasterIOEx(GDALGetMaskBand(band), GF_Read, int(window.x0), int(window.y0),
                           int(window.size), int(window.size), valid.data(), int(side), int(side),
                           GDT_Byte, 0, 0, &extra) != CE_None) {
            problem = "its no-data mask cannot be read (" + gdalReason() + ")";
            return -1;
        }
    }
    int hasNoData = 0;
    const float noData = float(GDALGetRasterNoDataValue(band, &hasNoData));
    const bool byValue = (flags & GMF_NODATA) && hasNoData;
    long missing = 0;
    for (std::size_t k = 0; k < values.size(); k++) {
        if (std::isnan(values[k]) || (byValue && values[k] == noData))
            valid[k] = 0;
        missing += valid[k] == 0;
    }
    return missing;
}

// The geotransform of the grid's pixels: the source's for the window, each
// pixel window.size / points source pixels wide. Without a source transform,
// local metres, north up.
std::array<double, 6> gridTransform(const double source[6], bool known, const rasterWindow& window,
                                    int points)
{
    const double step = double(window.size) / points;
    if (!known)
        return {double(window.x0), step, 0, -double(window.y0), 0, -step};
    return {source[0] + window.x0 * source[1] + window.y0 * source[2], source[1] * step,
            source[2] * step, source[3] + window.x0 * source[4] + window.y0 * source[5],
            source[4] * step, source[5] * step};
}

// The heightmap in view units: grid point (i, j) from raster row j, column i.
void toLandscape(const std::vector<float>& metres, int depth, const elevationRequest& request,
                 elevation& result)
{
    const int points = (1 << depth) + 1;
    double scale = result.unitsPerMetre * request.verticalExaggeration;
    double offset = 0;
    if (request.heights) {
        const double span = result.highMetres - result.lowMetres;
        scale = span > 0 ? (double(request.heights->high) - request.heights->low) / span : 0;
        offset = request.heights->low - result.lowMetres * scale;
    }
    heightmap& grid = result.grid;
    grid.depth = depth;
    grid.heights.assign(std::size_t(points) * points, 0.0f);
    for (int j = 0; j < points; j++)
        for (int i = 0; i < points; i++)
            grid.heights[std::size_t(i) * points + j] =
                float(offset + scale * metres[std::size_t(j) * points + i]);
    grid.range = {float(offset + scale * result.lowMetres), float(offset + scale * result.highMetres)};
    grid.rangeFromFile = false;
}

// What an open raster's header tells: the band read, the square and the grid's depth.
struct rasterShape {
    GDALRasterBandH band = nullptr;
    rasterWindow window;
    int depth = 0;
};

bool shapeOf(GDALDatasetH data, const elevationRequest& request, elevation& result, rasterShape& shape,
             std::string& problem)
{
    shape.band = elevationBand(data, problem);
    if (!shape.band)
        return false;
    result.sourceWidth = GDALGetRasterXSize(data);
    result.sourceHeight = GDALGetRasterYSize(data);
    if (!chooseWindow(result.sourceWidth, result.sourceHeight, request.window, shape.window, problem))
        return false;
    shape.depth = gridDepth(shape.window.size, request.depth);
    return true;
}

// Everything after the file is open: band, window, pixels, fill, resampling.
bool importRaster(GDALDatasetH data, const std::string& path, const elevationRequest& request,
                  elevation& result, std::string& problem)
{
    rasterShape shape;
    if (!shapeOf(data, request, result, shape, problem))
        return false;
    GDALRasterBandH band = shape.band;
    const rasterWindow window = shape.window;
    stepProgress* steps = request.progress;
    if (steps)
        steps->begin(stepsOfImport);
    const long side = std::min(window.size, largestRead);
    std::vector<float> values;
    std::vector<unsigned char> valid;
    if (!readSquare(band, window, side, steps, values, problem))
        return false;
    long missing = markNoData(band, window, side, values, valid, problem);
    if (missing < 0)
        return false;
    if (missing == long(values.size())) {
        problem = "every pixel of the square is no-data";
        return false;
    }
    if (missing > 0 && !fillNoData(values, valid, side, problem))
        return false;
    valid = std::vector<unsigned char>();
    result.filledPoints = missing;
    if (steps)
        steps->reach(stepsOfImport * (1 + readShare) / 2);

    const int depth = shape.depth;
    const int points = (1 << depth) + 1;
    if (!resampleSquare(values, side, points, result.place.metres, problem))
        return false;
    values = std::vector<float>();
    if (steps)
        steps->reach(stepsOfImport);

    double transform[6] = {0, 1, 0, 0, 0, 1};
    const bool known = GDALGetGeoTransform(data, transform) == CE_None;
    double pixelMetres = known ? metresPerPixel(data, transform, window) : 0;
    if (pixelMetres <= 0 || !std::isfinite(pixelMetres)) {
        result.note = "'" + path + "' has " +
                      (known ? "a rotated geotransform" : "no geotransform") +
                      ": its pixels are taken as 1 m";
        pixelMetres = 1;
    }
    result.place.transform = gridTransform(transform, known, window, points);
    const char* projection = GDALGetProjectionRef(data);
    result.place.projection = known && projection ? projection : "";
    result.groundWidth = pixelMetres * double(window.size) * (points - 1) / points;
    result.unitsPerMetre = landscapeWidth / result.groundWidth;
    const auto range = std::minmax_element(result.place.metres.begin(), result.place.metres.end());
    result.lowMetres = *range.first;
    result.highMetres = *range.second;
    toLandscape(result.place.metres, depth, request, result);
    return true;
}

// The file opened through GDAL, or none with problem set.
gdalDataset openRaster(const std::string& path, std::string& problem)
{
    startGdal();
    if (!readableFile(path, problem))
        return gdalDataset();
    CPLErrorReset();
    // Vector files too, so that a file GDAL knows but with no raster band is
    // named as such rather than as unreadable.
    gdalDataset data(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                nullptr, nullptr, nullptr));
    if (!data)
        problem = "not a raster that GDAL can read";
    return data;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "%.3g" without an exponent for the sizes shown: 0.512, 1.92, 28.1, 108.
std::string threeDigits(double value)
{
    char text[32];
    if (value >= 1000)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}
}

bool isElevationRaster(const std::string& path) { return !endsWith(path, ".png"); }

bool checkElevation(const std::string& path, const elevationRequest& request, int& depth,
                    std::string& error)
{
    std::string problem;
    elevation facts;
    rasterShape shape;
    gdalDataset data = openRaster(path, problem);
    if (data && shapeOf(data.get(), request, facts, shape, problem))
        depth = shape.depth;
    if (!problem.empty()) {
        error = "cannot load heightmap '" + path + "': " + problem;
        return false;
    }
    return true;
}

bool loadElevation(const std::string& path, const elevationRequest& request, elevation& result,
                   std::string& error)
{
    std::string problem;
    result = elevation();
    gdalDataset data = openRaster(path, problem);
    if (data)
        importRaster(data.get(), path, request, result, problem);
    if (!problem.empty()) {
        error = "cannot load heightmap '" + path + "': " + problem;
        result = elevation();
        return false;
    }
    return true;
}

std::string elevationSummary(const elevation& raster)
{
    char heights[64];
    std::snprintf(heights, sizeof heights, "heights %.0f to %.0f m", raster.lowMetres, raster.highMetres);
    return std::to_string(raster.sourceWidth) + " x " + std::to_string(raster.sourceHeight) +
           " pixels, " + threeDigits(raster.groundWidth / 1000) + " km wide, " + heights;
}

