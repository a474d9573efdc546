// heightmapFile: libpng writing and robust reading of heightmaps, raw samples.
#include "heightmapFile.h"

#include <png.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "atomicFile.h"
#include "erosion.h"
#include "pngWriter.h"
#include "stepProgress.h"

namespace {
const char* const rangeKey = "Height range";
const std::size_t largestFile = std::size_t(64) << 20;   // far above any heightmap we accept
const float largestHeight = 1e6f;

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The shortest decimal that reads back as the same float.
std::string floatText(float value)
{
    char text[32];
    for (int digits = 6; digits <= 9; digits++) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

// The shortest decimal that reads back as the same double.
std::string decimalText(double value)
{
    char text[40];
    for (int digits = 6; digits <= 17; digits++) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

// ---- writing ----

struct textChunk {
    std::string key;
    std::string value;
};

std::vector<textChunk> describe(const heightField& field, std::optional<unsigned> seed)
{
    std::vector<textChunk> chunks = {
        {rangeKey, floatText(field.lowest()) + ":" + floatText(field.highest())},
        {"Axes", "columns: x from -50 to +50; rows: z from -50 (first row) to +50"},
        {"Spacing", floatText(field.spacing)},
        {"Depth", std::to_string(field.depth())},
        {"Decay", floatText(field.decay)},
        {"Displacement", floatText(field.displacement)},
    };
    // Left out for midpoint, so that files grown by it stay as they were: no
    // chunk means midpoint, or heights that no generator grew here.
    std::optional<heightField::generatorKind> generator = field.grownBy();
    if (generator && *generator != heightField::midpoint)
        chunks.push_back({"Generator", heightField::generatorName(*generator)});
    // The scheme is named: files written before it held the count alone, for
    // passes of a scheme (one droplet after another) that no longer runs.
    if (field.erosionPasses > 0 && field.erodible())
        chunks.push_back({"Erosion", std::to_string(field.erosionPasses) + " (" + erosion::schemeName + ")"});
    if (generator == heightField::endless) {
        // The axes above are the square's own; this is where its centre lies.
        const std::array<double, 2> centre = field.worldCentre();
        chunks.push_back({"World position", decimalText(centre[0]) + "," + decimalText(centre[1])});
    }
    if (seed)
        chunks.push_back({"Seed", std::to_string(*seed)});
    chunks.push_back({"Software", std::string("fractal-terrain ") + FRACTAL_TERRAIN_VERSION});
    return chunks;
}

// libpng's view of the chunks, pointing into them.
std::vector<png_text> pngText(const std::vector<textChunk>& chunks)
{
    std::vector<png_text> text(chunks.size());
    for (std::size_t k = 0; k < chunks.size(); k++) {
        std::memset(&text[k], 0, sizeof text[k]);
        text[k].compression = PNG_TEXT_COMPRESSION_NONE;
        text[k].key = const_cast<char*>(chunks[k].key.c_str());
        text[k].text = const_cast<char*>(chunks[k].value.c_str());
    }
    return text;
}

// ---- reading ----

// The file's bytes, read by libpng through readBytes; problem holds the first
// reason found, kept when libpng reports the same failure again.
struct pngSource {
    const std::string* bytes;
    std::size_t at;
    std::string problem;
    bool headerOnly = false;          // stop once the header and the chunks before the pixels are read
    stepProgress* rows = nullptr;     // told of the rows decoded, when set
    int interlacePasses = 1;
};

void readError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<pngSource*>(png_get_error_ptr(png));
    if (source->problem.empty())
        source->problem = std::string("damaged PNG data (") + message + ")";
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<pngSource*>(png_get_io_ptr(png));
    if (count > source->bytes->size() - source->at) {
        source->problem = "the file ends too early";
        png_error(png, "truncated");
    }
    std::memcpy(out, source->bytes->data() + source->at, count);
    source->at += count;
}

// What one decoding produced; owned by the caller of decodePng, outside the
// stretch that a libpng error can jump over.
struct decodedHeightmap {
    png_uint_32 side = 0;
    int depth = 0;
    int bitDepth = 0;
    std::vector<unsigned char> data;
    std::vector<png_bytep> rows;
    bool hasRange = false;
    std::string rangeText;
};

int depthOfSide(png_uint_32 side)
{
    for (int depth = heightField::minDepth; depth <= heightField::maxDepth; depth++)
        if (side == (png_uint_32(1) << depth) + 1)
            return depth;
    return 0;
}

// Header checks, before anything is allocated for the pixels.
std::string shapeProblem(png_structp png, png_infop info, decodedHeightmap& image)
{
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colourType = png_get_color_type(png, info);
    if (colourType != PNG_COLOR_TYPE_GRAY && colourType != PNG_COLOR_TYPE_GRAY_ALPHA)
        return "a colour image (a greyscale heightmap is needed)";
    image.depth = width == height ? depthOfSide(width) : 0;
    if (image.depth == 0)
        return std::to_string(width) + " x " + std::to_string(height) +
               " pixels (a square of 2^N + 1 pixels per side, 3 to 1025, is needed)";
    image.side = width;
    return "";
}

// The height range chunk, when the chunks read so far hold one.
void findRange(png_structp png, png_infop info, decodedHeightmap& image)
{
    png_textp text = nullptr;
    int count = png_get_text(png, info, &text, nullptr);
    for (int k = 0; k < count; k++)
        if (std::strcmp(text[k].key, rangeKey) == 0) {
            image.hasRange = true;
            image.rangeText = text[k].text ? text[k].text : "";
        }
}

// libpng's word after each row of each interlace pass.
void rowDecoded(png_structp png, png_uint_32 row, int pass)
{
    auto* source = static_cast<pngSource*>(png_get_io_ptr(png));
    const std::uint32_t side = source->rows->now().total / std::uint32_t(source->interlacePasses);
    source->rows->reach(std::uint32_t(pass) * side + std::uint32_t(row));
    if (source->rows->stopRequested()) {
        source->problem = "its reading was stopped";
        png_error(png, "stopped");
    }
}

// Runs under decodePng's setjmp: on a libpng error it is left by a jump, so it
// keeps nothing of its own that needs destroying; all it makes goes into image.
void readPixels(png_structp png, png_infop info, pngSource& source, decodedHeightmap& image)
{
    std::string& problem = source.problem;
    png_read_info(png, info);
    problem = shapeProblem(png, info, image);
    if (!problem.empty() || source.headerOnly) {
        findRange(png, info, image);
        return;
    }
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_alpha(png);
    source.interlacePasses = png_set_interlace_handling(png);
    if (source.rows) {
        source.rows->begin(std::uint32_t(image.side) * std::uint32_t(source.interlacePasses));
        png_set_read_status_fn(png, rowDecoded);
    }
    png_read_update_info(png, info);
    image.bitDepth = png_get_bit_depth(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != std::size_t(image.side) * std::size_t(image.bitDepth / 8)) {
        problem = "an unexpected pixel layout";
        return;
    }
    image.data.resize(rowBytes * image.side);
    image.rows.resize(image.side);
    for (png_uint_32 row = 0; row < image.side; row++)
        image.rows[row] = &image.data[row * rowBytes];
    png_read_image(png, image.rows.data());
    png_read_end(png, info);
    findRange(png, info, image);
}

// Returns "" once image holds the pixels, else the problem. The source lives
// in the caller: libpng's callbacks change it after the setjmp.
std::string decodePng(pngSource& source, decodedHeightmap& image)
{
    const std::string& bytes = *source.bytes;
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return "not a PNG file";
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, readError, ignoreWarning);
    if (!png)
        return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "out of memory";
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return source.problem;
    }
    png_set_read_fn(png, &source, readBytes);
    // Sizes well above what is accepted, so the size check below names the
    // problem; chunk limits keep a forged length from taking much memory.
    png_set_user_limits(png, 65535, 65535);
    png_set_chunk_cache_max(png, 256);
    png_set_chunk_malloc_max(png, png_alloc_size_t(1) << 22);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_benign_errors(png, 0);
    readPixels(png, info, source, image);
    png_destroy_read_struct(&png, &info, nullptr);
    return source.problem;
}

void toHeights(const decodedHeightmap& image, const heightRange& range, heightmap& result)
{
    const int n = int(image.side);
    const double scale = image.bitDepth == 16 ? 65535.0 : 255.0;
    const double span = double(range.high) - double(range.low);
    result.depth = image.depth;
    result.range = range;
    result.heights.assign(std::size_t(n) * n, 0.0f);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            const unsigned char* sample = image.rows[j] + (image.bitDepth == 16 ? 2 * i : i);
            unsigned value = image.bitDepth == 16 ? (unsigned(sample[0]) << 8) | sample[1] : sample[0];
            result.heights[std::size_t(i) * n + j] = float(range.low + span * value / scale);
        }
}

// How far decodeFile goes, and whom it tells.
struct decodeRequest {
    bool headerOnly;
    stepProgress* rows;
};

// A decimal with an optional minus and exponent, nothing around it, within
// +-largestHeight: what floatText writes and what a user types.
bool parseSignedDecimal(const std::string& text, float& value)
{
    if (text.empty() || text.size() > 32 || !(std::isdigit((unsigned char)text[0]) ||
                                              text[0] == '-' || text[0] == '.'))
        return false;
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(std::fabs(number) <= largestHeight))
        return false;
    value = float(number);
    return true;
}

// The file's bytes decoded as far as asked, range the chosen one or the
// file's own (when the chunks read hold it); returns "" or the problem.
std::string decodeFile(const std::string& path, const std::optional<heightRange>& chosen,
                       const decodeRequest& request, decodedHeightmap& image, heightRange& range)
{
    std::string bytes, problem;
    range = chosen.value_or(heightRange());
    if (!readWholeFile(path, largestFile, bytes, problem))
        return problem == tooLarge ? "larger than 64 MiB, too large for a heightmap" : problem;
    pngSource source{&bytes, 0, ""};
    source.headerOnly = request.headerOnly;
    source.rows = request.rows;
    problem = decodePng(source, image);
    if (problem.empty() && image.hasRange && !chosen && !parseHeightRange(image.rangeText, range))
        problem = "a bad height range '" + image.rangeText + "' in the file";
    return problem;
}
}

heightmapFormat heightmapFormatOf(const std::string& path)
{
    if (endsWith(path, ".png"))
        return pngHeightmap;
    if (endsWith(path, ".r16") || endsWith(path, ".raw"))
        return rawHeightmap;
    return unknownHeightmap;
}

std::vector<unsigned short> heightSamples(const heightField& field)
{
    const int n = field.points();
    const double low = field.lowest();
    const double span = double(field.highest()) - low;
    std::vector<unsigned short> samples(std::size_t(n) * n, 0);
    if (span <= 0)
        return samples;   // flat: every sample 0, and the range says low = high
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
            samples[std::size_t(j) * n + i] =
                (unsigned short)std::lround((field.height(i, j) - low) / span * 65535.0);
    return samples;
}

bool writeHeightmapPng(const heightField& field, std::optional<unsigned> seed, std::FILE* file,
                       std::string& reason)
{
    std::vector<unsigned short> samples = heightSamples(field);
    std::vector<unsigned char> bigEndian(samples.size() * 2);
    for (std::size_t k = 0; k < samples.size(); k++) {
        bigEndian[2 * k] = (unsigned char)(samples[k] >> 8);
        bigEndian[2 * k + 1] = (unsigned char)(samples[k] & 0xFF);
    }
    const int side = field.points();
    std::vector<const unsigned char*> rows;
    for (int row = 0; row < side; row++)
        rows.push_back(&bigEndian[std::size_t(row) * std::size_t(side) * 2]);
    std::vector<textChunk> chunks = describe(field, seed);
    return writePng(file, {side, side, 16, PNG_COLOR_TYPE_GRAY}, rows, pngText(chunks), reason);
}

bool writeHeightmapRaw(const heightField& field, std::FILE* file, std::string& reason)
{
    std::vector<unsigned short> samples = heightSamples(field);
    std::vector<unsigned char> littleEndian(samples.size() * 2);
    for (std::size_t k = 0; k < samples.size(); k++) {
        littleEndian[2 * k] = (unsigned char)(samples[k] & 0xFF);
        littleEndian[2 * k + 1] = (unsigned char)(samples[k] >> 8);
    }
    if (std::fwrite(littleEndian.data(), 1, littleEndian.size(), file) != littleEndian.size()) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool saveHeightmap(const heightField& field, std::optional<unsigned> seed, const std::string& path,
                   std::string& error)
{
    heightmapFormat format = heightmapFormatOf(path);
    if (format == unknownHeightmap) {
        error = "cannot write '" + path + "': the name must end in .png, .r16 or .raw";
        return false;
    }
    return writeWholeFile(
        path,
        [&](std::FILE* file, std::string& reason) {
            return format == pngHeightmap ? writeHeightmapPng(field, seed, file, reason)
                                          : writeHeightmapRaw(field, file, reason);
        },
        error);
}

bool checkHeightmap(const std::string& path, const std::optional<heightRange>& chosen, int& depth,
                    std::string& error)
{
    decodedHeightmap image;
    heightRange range;
    const std::string problem = decodeFile(path, chosen, {true, nullptr}, image, range);
    if (!problem.empty()) {
        error = "cannot load heightmap '" + path + "': " + problem;
        return false;
    }
    depth = image.depth;
    return true;
}

bool loadHeightmap(const std::string& path, const std::optional<heightRange>& chosen,
                   heightmap& result, std::string& error, stepProgress* rows)
{
    decodedHeightmap image;
    heightRange range;
    const std::string problem = decodeFile(path, chosen, {false, rows}, image, range);
    if (!problem.empty()) {
        error = "cannot load heightmap '" + path + "': " + problem;
        return false;
    }
    toHeights(image, range, result);
    result.rangeFromFile = image.hasRange && !chosen;
    return true;
}

bool parseHeightRange(const std::string& text, heightRange& range)
{
    std::string::size_type colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    heightRange parsed;
    if (!parseSignedDecimal(text.substr(0, colon), parsed.low) ||
        !parseSignedDecimal(text.substr(colon + 1), parsed.high) || parsed.low > parsed.high)
        return false;
    range = parsed;
    return true;
}
