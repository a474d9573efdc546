// optionTable: the options' rows and how a value of each kind is read.
#include "optionTable.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <type_traits>

#include "erosion.h"
#include "frameBudget.h"
#include "heightField.h"

namespace {
// Accepts plain decimal digits only: no sign, no spaces, nothing after them.
bool parseWhole(const std::string& text, std::uint64_t max, std::uint64_t& result)
{
    // Twenty characters is the length of the largest 64-bit number. Leading zeros count towards
    // it, so "007" reads as 7 but a longer run of zeros is refused.
    if (text.empty() || text.size() > 20)
        return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + std::uint64_t(c - '0');
        // Testing after each digit, not once at the end, keeps value from wrapping round: it is at
        // most max before the next multiplication. With the largest max used here, UINT32_MAX, ten
        // times that plus 9 still fits easily in 64 bits. A much larger max, near the 64-bit
        // limit, would lose this protection.
        if (value > max)
            return false;
    }
    // Written only on success, so a caller's variable keeps its old value when the text is
    // refused.
    result = value;
    return true;
}

// Accepts digits with at most one decimal point: no sign, exponent or spaces.
bool parseDecimal(const std::string& text, double min, double max, double& result)
{
    // Counting both kinds of character lets ".5" and "5." through, while "." alone has no digit
    // and "1.2.3" has too many points.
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
    // The scan above has left only digits and a point, so strtod can't meet the forms it would
    // otherwise accept: a sign, an exponent, hexadecimal, "inf" or "nan".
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
    // The range given to parseDecimal is wide open, so that it checks the form only; the real
    // limits are applied after rounding. Example: "0.1" as a double is slightly less than 0.1f
    // widened to double, and would fail against a low of 0.1f, but rounded to float the two are
    // equal.
    double value = 0;
    if (!parseDecimal(text, 0, HUGE_VAL, value))
        return false;
    float rounded = float(value);
    if (rounded < low || rounded > high)
        return false;
    result = rounded;
    return true;
}

// True when something other than a '/' stands before the suffix: "a.png" passes, while ".png" and
// "out/.png" have no file name in front and fail. The size test comes first because the other two
// index from the end of name. Case counts, so "a.PNG" fails.
bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           name[name.size() - suffix.size() - 1] != '/';
}

// Limits that belong to the command line alone.
const std::uint64_t maxFrameRate = 1000;
// These bound each side in parseSize and also fill {low} and {high} in the --size row, whose text
// kind doesn't check them by itself.
const std::uint64_t minWindowSide = 200, maxWindowSide = 16384;
const double minMouseSensitivity = 0.01, maxMouseSensitivity = 100;
// Ten million units out the pawn's float position still resolves a metre.
const double maxAt = 1e7;
// Kept as floats because the row is of the decimal kind, which compares in float; parseValue's
// cast back from the row's doubles then gives exactly these values.
const float minExaggeration = 0.1f, maxExaggeration = 100.0f;
const double maxFrameBudget = 1000;
// Finer than this the level of detail would keep nearly every chunk whole.
const float minPixelError = 0.25f;

// WIDTHxHEIGHT, both whole numbers within the window's limits; the screen's
// own size is checked once the display is open.
bool parseSize(const std::string& text, options& o)
{
    // Splits at the first 'x': "640x480" gives 640 and 480. In "640x480x2" the second part is
    // "480x2", which parseWhole refuses, so extra parts need no test of their own.
    std::string::size_type x = text.find('x');
    if (x == std::string::npos)
        return false;
    std::uint64_t w = 0, h = 0;
    if (!parseWhole(text.substr(0, x), maxWindowSide, w) ||
        !parseWhole(text.substr(x + 1), maxWindowSide, h) || w < minWindowSide || h < minWindowSide)
        return false;
    // Both sides are stored only after both have passed, so a bad height can't leave a new width
    // behind.
    o.width = int(w);
    o.height = int(h);
    return true;
}

// "X0,Y0,SIZE": three whole numbers; a zero SIZE is the loader's to refuse.
bool parseWindow(const std::string& text, options& o)
{
    // With no comma at all, first is npos and first + 1 wraps to 0; the second search then starts
    // again from the beginning and finds nothing either, so the test below covers both cases.
    std::string::size_type first = text.find(','), second = text.find(',', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return false;
    // For "0,0,1025" the commas are at 1 and 3, giving "0", "0" and "1025". A fourth number would
    // end up in the last part with its comma and be refused there. The INT_MAX limit makes the
    // casts to long below fit even where long has 32 bits.
    std::uint64_t x0 = 0, y0 = 0, size = 0;
    if (!parseWhole(text.substr(0, first), INT_MAX, x0) ||
        !parseWhole(text.substr(first + 1, second - first - 1), INT_MAX, y0) ||
        !parseWhole(text.substr(second + 1), INT_MAX, size))
        return false;
    o.window = rasterWindow{long(x0), long(y0), long(size)};
    return true;
}

// A decimal with an optional sign, within maxAt either way.
bool parseSignedDecimal(const std::string& text, double& result)
{
    // Only one leading '-' is taken off and the rest must be an unsigned decimal, so "--5", "+5"
    // and a lone "-" are refused. The limit is applied to the magnitude, which makes it the same
    // on both sides of zero.
    const bool negative = !text.empty() && text[0] == '-';
    double value = 0;
    if (!parseDecimal(negative ? text.substr(1) : text, 0, maxAt, value))
        return false;
    result = negative ? -value : value;
    return true;
}

// "X,Z": two decimals, each may be negative.
bool parseAt(const std::string& text, options& o)
{
    // "100,-250" splits at 3 into x = 100 and z = -250. Both must be good before o.at changes.
    std::string::size_type comma = text.find(',');
    double x = 0, z = 0;
    if (comma == std::string::npos || !parseSignedDecimal(text.substr(0, comma), x) ||
        !parseSignedDecimal(text.substr(comma + 1), z))
        return false;
    o.at = {x, z};
    return true;
}

// Each of these checks a text value and stores it only when it is good.
bool parseScreenshot(const std::string& text, options& o)
{
    // Only the name is looked at; whether the file can be written isn't known yet at this point.
    if (!endsWith(text, ".png"))
        return false;
    o.screenshot = text;
    return true;
}

// Any word but the two is refused before the flag is touched, so that a misspelt "relief" isn't
// quietly taken as plain.
bool parseLook(const std::string& text, options& o)
{
    if (text != "relief" && text != "plain")
        return false;
    o.relief = text == "relief";
    return true;
}

bool parseHeightmapExport(const std::string& text, options& o)
{
    // ".tif" doesn't match a name ending in ".tiff", so both spellings need an entry. A format
    // added here also has to be named in the row's message and help, which are separate text.
    for (const char* suffix : {".png", ".tif", ".tiff", ".r16", ".raw"})
        if (endsWith(text, suffix)) {
            o.exportHeightmap = text;
            return true;
        }
    return false;
}

// The suffix must be ".obj" in lower case; the path is kept as typed.
bool parseMeshExport(const std::string& text, options& o)
{
    if (!endsWith(text, ".obj"))
        return false;
    o.exportMesh = text;
    return true;
}

// No suffix is asked for, since the name may be a PNG or any elevation raster. The empty name is
// refused because an empty string in options means that no file was given.
bool parseHeightmap(const std::string& text, options& o)
{
    if (text.empty())
        return false;
    o.heightmap = text;
    return true;
}

// An empty name would read as no log wanted, so it is refused instead of being stored.
bool parseFrameLog(const std::string& text, options& o)
{
    if (text.empty())
        return false;
    o.frameLog = text;
    return true;
}

// Follows the same rule as parseFrameLog: empty stands for no log in options.
bool parseViewLog(const std::string& text, options& o)
{
    if (text.empty())
        return false;
    o.viewLog = text;
    return true;
}

// The accepted names are heightField's to decide; the message and help in the --generator row
// spell them out again and must be kept in step.
bool parseGenerator(const std::string& text, options& o)
{
    return heightField::generatorNamed(text, o.generator);
}

// Besides what parseHeightRange refuses, a range must have low strictly below high: "50:50" fails,
// as "50:0" does. The test is written as a negation so that a bound that isn't a number would fail
// too.
bool parseHeights(const std::string& text, options& o)
{
    heightRange range;
    if (!parseHeightRange(text, range) || !(range.low < range.high))
        return false;
    o.heights = range;
    return true;
}

// A limit or default as people write it: whole numbers without a point.
std::string shown(double value)
{
    std::ostringstream text;
    // A stream prints six significant digits by default, so UINT32_MAX would come out as
    // 4.29497e+09; going through an integer gives 4294967295. For fractions the six digits help:
    // 0.1f widened to double is shown as 0.1, without its rounding tail.
    if (value == std::floor(value) && std::fabs(value) < 1e18)
        text << std::uint64_t(value);
    else
        text << value;
    return text.str();
}

// The default of a row's field, from a default-made options.
std::string shownDefault(const optionRow& row)
{
    // A row's own function takes precedence, for a default that no single field can supply.
    if (row.shownDefault)
        return row.shownDefault();
    // Reading the defaults from a fresh options keeps --help in step with the initial values in
    // options.h, with no second copy of them here.
    const options defaults;
    return std::visit(
        [&](auto field) -> std::string {
            // Rows of the text kind hold monostate, which points at no field. The test must be
            // made at compile time, because defaults.*field wouldn't compile for that type.
            if constexpr (std::is_same_v<decltype(field), std::monostate>)
                return "";
            else
                return shown(double(defaults.*field));
        },
        row.field);
}

// A value within the row's limits, stored in its field.
template <typename number>
void store(const optionRow& row, options& o, number value)
{
    // The visit finds the field's real type and converts to it, for instance the 64-bit number
    // from parseWhole to the unsigned seed or the int frames. The conversion checks nothing: value
    // must already be within the row's limits, and those limits must fit the field.
    std::visit(
        [&](auto field) {
            // A row without a field stores nothing here.
            if constexpr (!std::is_same_v<decltype(field), std::monostate>)
                o.*field = std::remove_reference_t<decltype(o.*field)>(value);
        },
        row.field);
}
}

// In the messages and help, {low}, {high} and {default} stand for the row's
// limits and its default.
const optionRow optionTable[optionCount] = {
    {"--seed", nullptr, "N", valueKind::whole, 0, UINT32_MAX, &options::seed, &options::seeded,
     nullptr, "a whole number from {low} to {high}",
     "seed the terrain generator with N ({low} to {high})\ninstead of the time", nullptr},
    {"--frames", nullptr, "N", valueKind::whole, 1, INT_MAX, &options::frames, nullptr, nullptr,
     "a whole number from {low} to {high}", "draw N frames (N >= {low}), then end as Escape does",
     nullptr},
    {"--screenshot", nullptr, "FILE.png", valueKind::text, 0, 0, {}, nullptr, parseScreenshot,
     "a file name ending in .png",
     "save the last frame as a PNG and end\n(after the first frame unless --frames is given)", nullptr},
    {"--mouse-sensitivity", nullptr, "X", valueKind::number, minMouseSensitivity,
     maxMouseSensitivity, &options::mouseSensitivity, nullptr, nullptr,
     "a number from {low} to {high}",
     "turn X times as far for the same mouse motion\n({low} to {high}, default {default})", nullptr},
    {"--depth", nullptr, "N", valueKind::whole, heightField::minDepth, heightField::maxDepth,
     &options::depth, &options::depthGiven, nullptr, "a whole number from {low} to {high}",
     "grow landscapes of 2^N + 1 points per side ({low} to {high},\ndefault {default})", nullptr},
    {"--decay", nullptr, "D", valueKind::decimal, heightField::minDecay, heightField::maxDecay,
     &options::decay, nullptr, nullptr, "a decimal number from {low} to {high}",
     "shrink the random range by D per level ({low} to {high},\ndefault {default})", nullptr},
    {"--displacement", nullptr, "D", valueKind::decimal, heightField::minDisplacement,
     heightField::maxDisplacement, &options::displacement, nullptr, nullptr,
     "a decimal number from {low} to {high}",
     "the largest random range ({low} to {high}, default {default})", nullptr},
    {"--generator", nullptr, "G", valueKind::text, 0, 0, {}, nullptr, parseGenerator,
     "midpoint, diamond-square or endless",
     "grow landscapes by midpoint (the default),\ndiamond-square or endless (a world without edges)",
     nullptr},
    {"--at", nullptr, "X,Z", valueKind::text, 0, 0, {}, nullptr, parseAt,
     "X,Z, two decimal numbers from -1e7 to 1e7, e.g. 100,-250",
     "with endless: the square of side 100 centred on X,Z\n(default 0,0) is shown or exported",
     nullptr},
    {"--erosion", nullptr, "N", valueKind::whole, 0, erosion::maxPasses, &options::erosion, nullptr,
     nullptr, "a whole number from {low} to {high}",
     "wear every landscape by N passes of droplet erosion\n({low} to {high}, default {default})",
     nullptr},
    {"--look", nullptr, "relief|plain", valueKind::text, 0, 0, {}, nullptr, parseLook,
     "relief or plain",
     "the relief look (land coloured by height and slope,\nsun, sky and fog) or the plain one "
     "(default)",
     nullptr},
    {"--export-heightmap", nullptr, "FILE", valueKind::text, 0, 0, {}, nullptr,
     parseHeightmapExport, "a file name ending in .png, .tif, .r16 or .raw",
     "write the landscape as a 16-bit heightmap (.png, or\nraw little-endian .r16 / .raw), or as "
     "metres in a\nFloat32 GeoTIFF (.tif), and end, with no window",
     nullptr},
    {"--export-mesh", nullptr, "FILE.obj", valueKind::text, 0, 0, {}, nullptr, parseMeshExport,
     "a file name ending in .obj", "write the landscape as an OBJ mesh and end, with no window",
     nullptr},
    {"--quiet", nullptr, nullptr, valueKind::none, 0, 0, &options::quiet, nullptr, nullptr, "",
     "with an export option, no progress bar on standard error\n(shown only when it is a terminal)",
     nullptr},
    {"--heightmap", nullptr, "FILE.png", valueKind::text, 0, 0, {}, nullptr, parseHeightmap,
     "a heightmap file name",
     "show (or export) a greyscale PNG heightmap of 2^N + 1\npixels per side instead of a "
     "generated landscape",
     nullptr},
    {"--height-range", nullptr, "LOW:HIGH", valueKind::text, 0, 0, {}, nullptr, parseHeights,
     "LOW:HIGH with LOW below HIGH, e.g. 0:50",
     "the heights of black and white in the heightmap\n(default: the file's own range, else "
     "0:50)\nAny other file name is an elevation raster read\nthrough GDAL (GeoTIFF, SRTM .hgt, "
     "ASCII grid, ...),\nshown at true scale:",
     nullptr},
    {"--window", nullptr, "X0,Y0,SIZE", valueKind::text, 0, 0, {}, nullptr, parseWindow,
     "X0,Y0,SIZE in whole pixels, e.g. 0,0,1025",
     "the raster's square to show, in source pixels\n(default: the largest centred square)",
     nullptr},
    {"--vertical-exaggeration", nullptr, "X", valueKind::decimal, minExaggeration, maxExaggeration,
     &options::verticalExaggeration, nullptr, nullptr, "a decimal number from {low} to {high}",
     "heights X times their true scale ({low} to {high},\ndefault {default})", nullptr},
    {"--size", nullptr, "WxH", valueKind::text, minWindowSide, maxWindowSide, {}, nullptr,
     parseSize, "WIDTHxHEIGHT, each from {low} to {high}, e.g. 640x480",
     "open a window of W by H pixels (default {default}, from\n{low}x{low} to the screen's size)",
     [] {
         // One field can't hold both width and height, so this row's field is empty and its
         // default is put together from the two: 400 and 400 give "400x400".
         const options o;
         return std::to_string(o.width) + "x" + std::to_string(o.height);
     }},
    {"--max-fps", nullptr, "N", valueKind::whole, 0, maxFrameRate, &options::maxFps, nullptr,
     nullptr, "a whole number from {low} (no cap) to {high}",
     "draw at most N frames a second while things move ({low}: no\ncap; default: the display's "
     "rate, else 60)",
     nullptr},
    {"--frame-budget", nullptr, "MS", valueKind::number, 0, maxFrameBudget, &options::frameBudget,
     nullptr, nullptr, "a number from {low} (off) to {high}",
     "while the view moves, draw coarser so that a frame takes\nat most MS milliseconds ({low}: "
     "off; default: the frame\ninterval, 1/--max-fps or 1/60 s; in --frames and\n--screenshot "
     "runs off)",
     nullptr},
    {"--pixel-error", nullptr, "PX", valueKind::decimal, minPixelError, frameBudget::ceiling,
     &options::pixelError, nullptr, nullptr, "a decimal number from {low} to {high}",
     "from depth 7 on, draw each chunk at the coarsest level\nwhose height error on screen is at most PX "
     "pixels at\nrest ({low} to {high}, default {default})",
     nullptr},
    {"--frame-log", nullptr, "FILE", valueKind::text, 0, 0, {}, nullptr, parseFrameLog,
     "a file name",
     "write a line per frame drawn to FILE: its start in\nseconds on the monotonic clock, its "
     "milliseconds,\nthe bound, the triangles and 1 while the view moved",
     nullptr},
    {"--view-log", nullptr, "FILE", valueKind::text, 0, 0, {}, nullptr, parseViewLog,
     "a file name",
     "over an endless world, write a line per frame drawn to\nFILE with what draws it again: "
     "its camera and the\nlevels of the tiles it may have seen",
     nullptr},
    {"--help", "-h", nullptr, valueKind::none, 0, 0, &options::help, nullptr, nullptr, "",
     "show this help and end", nullptr},
    {"--version", nullptr, nullptr, valueKind::none, 0, 0, &options::version, nullptr, nullptr, "",
     "show the version and end", nullptr},
};

// Returns a changed copy, so the row's own text keeps its marks. Serves both a row's expected and
// its help, since the marks mean the same in each.
std::string filledIn(const optionRow& row, const std::string& text)
{
    const std::pair<const char*, std::string> values[] = {
        {"{low}", shown(row.low)}, {"{high}", shown(row.high)}, {"{default}", shownDefault(row)}};
    std::string result = text;
    // Replaces each occurrence, as "{low}x{low}" in the --size row needs: it becomes "200x200".
    // The search goes on behind the inserted value, so that text just put in isn't searched again
    // for the same mark.
    for (const auto& [mark, value] : values)
        for (std::string::size_type at = result.find(mark); at != std::string::npos;
             at = result.find(mark, at + value.size()))
            result.replace(at, std::string(mark).size(), value);
    return result;
}

// Checks first and stores last, kind by kind. The row's given flag isn't set here, so a true
// result alone doesn't record that the option was used.
bool parseValue(const optionRow& row, const std::string& value, options& o)
{
    switch (row.kind) {
    case valueKind::whole: {
        std::uint64_t number = 0;
        // The upper limit is applied while the digits are read, the lower one afterwards:
        // "--frames 0" reads well as a number but is below the row's low of 1. A double holds
        // every whole number up to UINT32_MAX exactly, so neither comparison is blurred by
        // rounding.
        if (!parseWhole(value, std::uint64_t(row.high), number) || double(number) < row.low)
            return false;
        store(row, o, number);
        return true;
    }
    case valueKind::number: {
        double number = 0;
        // Compared in double, because the fields of this kind, such as mouseSensitivity, are
        // doubles; float fields belong to the decimal kind.
        if (!parseDecimal(value, row.low, row.high, number))
            return false;
        store(row, o, number);
        return true;
    }
    case valueKind::decimal: {
        float number = 0;
        // The limits were widened from float to double in the table, and casting them back
        // restores them exactly.
        if (!parseFloat(value, float(row.low), float(row.high), number))
            return false;
        store(row, o, number);
        return true;
    }
    case valueKind::text:
        // The row's function does both the check and the storing. A row of this kind must
        // therefore have one, and its low and high, if set, serve only the texts.
        return row.parseText(value, o);
    case valueKind::none:
        // A flag has no value to check: being given is enough, and its bool field becomes true.
        store(row, o, true);
        return true;
    }
    // Reached only if kind holds none of the listed values. A new kind needs its own case, or its
    // options would all be refused here.
    return false;
}
