// options: a small parser for the viewer's few long options.
#include "options.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "erosion.h"
#include "heightField.h"

namespace {
// Accepts plain decimal digits only: no sign, no spaces, nothing after them.
bool parseWhole(const std::string& text, std::uint64_t max, std::uint64_t& result)
{
    if (text.empty() || text.size() > 20)
        return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + std::uint64_t(c - '0');
        if (value > max)
            return false;
    }
    result = value;
    return true;
}

// Accepts digits with at most one decimal point: no sign, exponent or spaces.
bool parseDecimal(const std::string& text, double min, double max, double& result)
{
    int digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits++;
        else if (c == '.')
            points++;
        else
            return false;
    }
    if (digits == 0 || points > 1 || text.size() > 20)
        return false;
    double value = std::strtod(text.c_str(), nullptr);   // the "C" locale: '.' is the point
    if (value < min || value > max)
        return false;
    result = value;
    return true;
}

// A decimal within low..high, compared as the float it is kept as, so that
// the limits themselves are accepted.
bool parseFloat(const std::string& text, float low, float high, float& result)
{
    double value = 0;
    if (!parseDecimal(text, 0, HUGE_VAL, value))
        return false;
    float rounded = float(value);
    if (rounded < low || rounded > high)
        return false;
    result = rounded;
    return true;
}

bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           name[name.size() - suffix.size() - 1] != '/';
}

const std::uint64_t maxFrameRate = 1000;
const std::uint64_t minWindowSide = 200, maxWindowSide = 16384;

// WIDTHxHEIGHT, both whole numbers within the window's limits; the screen's
// own size is checked once the display is open.
bool parseSize(const std::string& text, int& width, int& height)
{
    std::string::size_type x = text.find('x');
    if (x == std::string::npos)
        return false;
    std::uint64_t w = 0, h = 0;
    if (!parseWhole(text.substr(0, x), maxWindowSide, w) ||
        !parseWhole(text.substr(x + 1), maxWindowSide, h) || w < minWindowSide || h < minWindowSide)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

bool endsWithPng(const std::string& name) { return endsWith(name, ".png"); }

bool isHeightmapExport(const std::string& name)
{
    for (const char* suffix : {".png", ".tif", ".tiff", ".r16", ".raw"})
        if (endsWith(name, suffix))
            return true;
    return false;
}

// "X0,Y0,SIZE": three whole numbers; a zero SIZE is the loader's to refuse.
bool parseWindow(const std::string& text, rasterWindow& window)
{
    std::string::size_type first = text.find(','), second = text.find(',', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return false;
    std::uint64_t x0 = 0, y0 = 0, size = 0;
    if (!parseWhole(text.substr(0, first), INT_MAX, x0) ||
        !parseWhole(text.substr(first + 1, second - first - 1), INT_MAX, y0) ||
        !parseWhole(text.substr(second + 1), INT_MAX, size))
        return false;
    window = {long(x0), long(y0), long(size)};
    return true;
}

std::string badValue(const std::string& value, const std::string& name, const std::string& wanted)
{
    return "bad value '" + value + "' for " + name + ": expected " + wanted;
}

enum optionId {
    helpOption,
    versionOption,
    seedOption,
    framesOption,
    screenshotOption,
    mouseSensitivityOption,
    depthOption,
    decayOption,
    displacementOption,
    exportHeightmapOption,
    exportMeshOption,
    heightmapOption,
    heightRangeOption,
    generatorOption,
    maxFpsOption,
    sizeOption,
    windowOption,
    verticalExaggerationOption,
    erosionOption,
    lookOption,
    optionCount
};

const char* const optionNames[optionCount] = {
    "--help",         "--version",          "--seed",        "--frames",    "--screenshot",
    "--mouse-sensitivity", "--depth",        "--decay",       "--displacement",
    "--export-heightmap",  "--export-mesh",  "--heightmap",   "--height-range",
    "--generator",    "--max-fps",          "--size",      "--window",    "--vertical-exaggeration",
    "--erosion",      "--look"};

optionId lookUp(const std::string& name)
{
    int id = 0;
    while (id < optionCount && name != optionNames[id])
        id++;
    return optionId(id);
}

// Walks argv one option at a time; the first problem found is the one reported.
class parser {
public:
    parser(int argc, const char* const* argv) : argc(argc), argv(argv) {}

    parsedOptions run()
    {
        for (next = 1; next < argc && result.ok(); next++)
            one(argv[next]);
        if (result.ok())
            checkCombination();
        return result;
    }

private:
    int argc;
    const char* const* argv;
    int next = 1;
    parsedOptions result;
    bool seen[optionCount] = {};

    // "--name value" and "--name=value" are both accepted.
    void one(const std::string& given)
    {
        const std::string arg = given == "-h" ? "--help" : given;
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            bool dashed = arg.size() > 1 && arg[0] == '-';
            return fail(dashed ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'");
        }
        std::string::size_type equals = arg.find('=');
        std::string name = arg.substr(0, equals);
        bool inlineValue = equals != std::string::npos;
        std::string value = inlineValue ? arg.substr(equals + 1) : "";

        optionId id = lookUp(name);
        if (id == optionCount)
            return fail("unknown option '" + name + "'");
        if (seen[id])
            return fail(name + " given more than once");
        seen[id] = true;

        if (id == helpOption || id == versionOption) {
            if (inlineValue)
                return fail(name + " takes no value");
            (id == helpOption ? result.values.help : result.values.version) = true;
            return;
        }
        if (!inlineValue && !takeValue(value))
            return fail(name + " needs a value");
        setValue(id, name, value);
    }

    bool takeValue(std::string& value)
    {
        if (next + 1 >= argc)
            return false;
        value = argv[++next];
        return true;
    }

    void setValue(optionId id, const std::string& name, const std::string& value)
    {
        options& o = result.values;
        std::uint64_t number = 0;
        if (id == seedOption) {
            if (!parseWhole(value, UINT32_MAX, number))
                return fail(badValue(value, name, "a whole number from 0 to 4294967295"));
            o.seeded = true;
            o.seed = unsigned(number);
        } else if (id == framesOption) {
            if (!parseWhole(value, INT_MAX, number) || number < 1)
                return fail(badValue(value, name, "a whole number from 1 to 2147483647"));
            o.frames = int(number);
        } else if (id == mouseSensitivityOption) {
            if (!parseDecimal(value, 0.01, 100, o.mouseSensitivity))
                return fail(badValue(value, name, "a number from 0.01 to 100"));
        } else if (id == depthOption) {
            if (!parseWhole(value, heightField::maxDepth, number) || number < heightField::minDepth)
                return fail(badValue(value, name, "a whole number from 1 to 10"));
            o.depth = int(number);
            o.depthGiven = true;
        } else if (id == decayOption) {
            if (!parseFloat(value, heightField::minDecay, heightField::maxDecay, o.decay))
                return fail(badValue(value, name, "a decimal number from 0.05 to 1"));
        } else if (id == displacementOption) {
            if (!parseFloat(value, heightField::minDisplacement, heightField::maxDisplacement,
                              o.displacement))
                return fail(badValue(value, name, "a decimal number from 0 to 500"));
        } else if (id == erosionOption) {
            if (!parseWhole(value, erosion::maxPasses, number))
                return fail(badValue(value, name, "a whole number from 0 to 50"));
            o.erosion = int(number);
        } else if (id == lookOption) {
            if (value != "relief" && value != "plain")
                return fail(badValue(value, name, "relief or plain"));
            o.relief = value == "relief";
        } else if (id == exportHeightmapOption) {
            if (!isHeightmapExport(value))
                return fail(badValue(value, name, "a file name ending in .png, .tif, .r16 or .raw"));
            o.exportHeightmap = value;
        } else if (id == exportMeshOption) {
            if (!endsWith(value, ".obj"))
                return fail(badValue(value, name, "a file name ending in .obj"));
            o.exportMesh = value;
        } else if (id == heightmapOption) {
            if (value.empty())
                return fail(badValue(value, name, "a heightmap file name"));
            o.heightmap = value;
        } else if (id == generatorOption) {
            if (!heightField::generatorNamed(value, o.generator))
                return fail(badValue(value, name, "midpoint or diamond-square"));
        } else if (id == heightRangeOption) {
            heightRange range;
            if (!parseHeightRange(value, range) || !(range.low < range.high))
                return fail(badValue(value, name, "LOW:HIGH with LOW below HIGH, e.g. 0:50"));
            o.heights = range;
        } else if (id == maxFpsOption) {
            if (!parseWhole(value, maxFrameRate, number))
                return fail(badValue(value, name, "a whole number from 0 (no cap) to 1000"));
            o.maxFps = int(number);
        } else if (id == sizeOption) {
            if (!parseSize(value, o.width, o.height))
                return fail(badValue(value, name, "WIDTHxHEIGHT, each from 200 to 16384, e.g. 640x480"));
        } else if (id == windowOption || id == verticalExaggerationOption) {
            setRasterValue(id, name, value);
        } else {
            if (!endsWithPng(value))
                return fail(badValue(value, name, "a file name ending in .png"));
            o.screenshot = value;
        }
    }

    // The options for a raster read through GDAL.
    void setRasterValue(optionId id, const std::string& name, const std::string& value)
    {
        options& o = result.values;
        if (id == windowOption) {
            rasterWindow window;
            if (!parseWindow(value, window))
                return fail(badValue(value, name, "X0,Y0,SIZE in whole pixels, e.g. 0,0,1025"));
            o.window = window;
        } else {
            if (!parseFloat(value, 0.1f, 100.0f, o.verticalExaggeration))
                return fail(badValue(value, name, "a decimal number from 0.1 to 100"));
        }
    }

    // Options that mean nothing together are refused rather than ignored.
    void checkCombination()
    {
        const options& o = result.values;
        if (o.exporting() && (seen[framesOption] || seen[screenshotOption]))
            return fail("--frames and --screenshot need a window, which the export options do not open");
        if (o.heights && o.heightmap.empty())
            return fail("--height-range is only used with --heightmap");
        checkRasterCombination();
    }

    void checkRasterCombination()
    {
        const options& o = result.values;
        for (optionId id : {windowOption, verticalExaggerationOption}) {
            if (seen[id] && o.heightmap.empty())
                return fail(std::string(optionNames[id]) + " is only used with --heightmap");
            if (seen[id] && !isElevationRaster(o.heightmap))
                return fail(std::string(optionNames[id]) + " is not used with a PNG heightmap");
        }
        if (seen[verticalExaggerationOption] && o.heights)
            return fail("--vertical-exaggeration and --height-range both set the heights' scale: "
                        "give one");
    }

    void fail(const std::string& message) { result.error = message; }
};
}

parsedOptions parseOptions(int argc, const char* const* argv)
{
    return parser(argc, argv).run();
}

std::string usageText()
{
    return "Usage: fractal-terrain [options]\n"
           "Walk and float over a random fractal landscape; Escape ends it.\n"
           "\n"
           "Options:\n"
           "  --seed N               seed the terrain generator with N (0 to 4294967295)\n"
           "                         instead of the time\n"
           "  --frames N             draw N frames (N >= 1), then end as Escape does\n"
           "  --screenshot FILE.png  save the last frame as a PNG and end\n"
           "                         (after the first frame unless --frames is given)\n"
           "  --mouse-sensitivity X  turn X times as far for the same mouse motion\n"
           "                         (0.01 to 100, default 1)\n"
           "  --depth N              grow landscapes of 2^N + 1 points per side (1 to 10,\n"
           "                         default 4)\n"
           "  --decay D              shrink the random range by D per level (0.05 to 1,\n"
           "                         default 0.5)\n"
           "  --displacement D       the largest random range (0 to 500, default 100)\n"
           "  --generator G          grow landscapes by midpoint (the default) or\n"
           "                         diamond-square\n"
           "  --erosion N            wear every landscape by N passes of droplet erosion\n"
           "                         (0 to 50, default 0)\n"
           "  --look relief|plain    the relief look (land coloured by height and slope,\n"
           "                         sun, sky and fog) or the plain one (default)\n"
           "  --export-heightmap FILE  write the landscape as a 16-bit heightmap (.png, or\n"
           "                         raw little-endian .r16 / .raw), or as metres in a\n"
           "                         Float32 GeoTIFF (.tif), and end, with no window\n"
           "  --export-mesh FILE.obj write the landscape as an OBJ mesh and end, with no window\n"
           "  --heightmap FILE.png   show (or export) a greyscale PNG heightmap of 2^N + 1\n"
           "                         pixels per side instead of a generated landscape\n"
           "  --height-range LOW:HIGH  the heights of black and white in the heightmap\n"
           "                         (default: the file's own range, else 0:50)\n"
           "                         Any other file name is an elevation raster read\n"
           "                         through GDAL (GeoTIFF, SRTM .hgt, ASCII grid, ...),\n"
           "                         shown at true scale:\n"
           "  --window X0,Y0,SIZE    the raster's square to show, in source pixels\n"
           "                         (default: the largest centred square)\n"
           "  --vertical-exaggeration X  heights X times their true scale (0.1 to 100,\n"
           "                         default 1)\n"
           "  --size WxH             open a window of W by H pixels (default 400x400, from\n"
           "                         200x200 to the screen's size)\n"
           "  --max-fps N            draw at most N frames a second while things move (0: no\n"
           "                         cap; default: the display's rate, else 60)\n"
           "  -h, --help             show this help and end\n"
           "  --version              show the version and end\n"
           "\n"
           "While running, F12 saves the picture as terrain-NNNN.png in the current folder,\n"
           "E the landscape as landscape-NNNN.png and landscape-NNNN.obj;\n"
           "+ and - change N, [ and ] the decay, < and > the displacement;\n"
           "M switches between the generators, R and Shift+R add and remove an erosion\n"
           "pass, F3 switches the look.\n";
}

std::string versionText()
{
    return std::string("fractal-terrain ") + FRACTAL_TERRAIN_VERSION + "\n";
}

landscapeRecipe options::recipe() const
{
    landscapeRecipe r;
    r.heightmap = heightmap;
    r.heights = heights;
    if (seeded)
        r.seed = seed;
    r.depth = depth;
    r.depthChosen = depthGiven;
    r.window = window;
    r.verticalExaggeration = verticalExaggeration;
    r.decay = decay;
    r.displacement = displacement;
    r.generator = generator;
    r.erosion = erosion;
    r.coloured = relief;
    return r;
}
