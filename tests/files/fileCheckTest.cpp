// The checks made before a window opens (checkLandscapeFile, for our PNG
// heightmaps and for rasters through GDAL) against the full reads: the same
// line for what a header shows, the depth the landscape will have, and the
// pixels' problems left to the read, which tells how far it is as it goes.
#include <gtest/gtest.h>

#include <png.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "elevationRaster.h"
#include "grownLandscape.h"
#include "heightmapFile.h"
#include "landscapeFiles.h"
#include "pngWriter.h"
#include "stepProgress.h"
#include "tempFolder.h"

namespace fs = std::filesystem;

namespace {
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void store(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A PNG of any layout, its pixels all 0 (a size or colour the reader refuses).
void writeLayout(const std::string& path, const pngLayout& layout)
{
    const int channels = layout.colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    std::vector<unsigned char> row(std::size_t(layout.width) * channels * (layout.bitDepth / 8), 0);
    std::vector<const unsigned char*> rows(std::size_t(layout.height), row.data());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string reason;
    EXPECT_TRUE(writePng(file, layout, rows, {}, reason)) << reason;
    std::fclose(file);
}

// PNG's CRC-32 of a chunk's type and data.
std::uint32_t chunkCrc(const std::string& bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

std::string bigEndianBytes(std::uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::uint32_t bigEndianAt(const std::string& bytes, std::size_t at)
{
    return std::uint32_t((unsigned char)bytes[at]) << 24 | std::uint32_t((unsigned char)bytes[at + 1]) << 16 |
           std::uint32_t((unsigned char)bytes[at + 2]) << 8 | std::uint32_t((unsigned char)bytes[at + 3]);
}

// The start (its length field) of the first chunk of the type; npos when none.
std::size_t chunkStart(const std::string& png, const std::string& type)
{
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + bigEndianAt(png, at))
        if (png.compare(at + 4, 4, type) == 0)
            return at;
    return std::string::npos;
}

// The first IDAT chunk's data flipped half-way through: the header is whole.
std::string withDamagedPixels(const std::string& good)
{
    std::string bytes = good;
    const std::size_t at = chunkStart(good, "IDAT");
    bytes[at + 8 + bigEndianAt(good, at) / 2] ^= char(0x5A);
    return bytes;
}

// good with its height range chunk (the first text chunk) holding text instead, a whole valid chunk.
std::string withRangeText(const std::string& good, const std::string& text)
{
    const std::size_t at = chunkStart(good, "tEXt");
    const std::string data = std::string("Height range") + '\0' + text;
    const std::string whole = bigEndianBytes(std::uint32_t(data.size())) + "tEXt" + data +
                              bigEndianBytes(chunkCrc("tEXt" + data));
    return good.substr(0, at) + whole + good.substr(at + 12 + bigEndianAt(good, at));
}

// A raster GDAL reads as the EHdr format: Float32 samples, rows first, and a
// header beside them; metres from the surface at pixel (column, row).
template <class Surface>
void writeRaster(const std::string& stem, int width, int height, Surface metres, float noData)
{
    std::vector<float> samples(std::size_t(width) * height);
    for (int row = 0; row < height; row++)
        for (int column = 0; column < width; column++)
            samples[std::size_t(row) * width + column] = metres(column, row);
    std::ofstream(stem + ".bil", std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    std::ofstream(stem + ".hdr") << "BYTEORDER I\nLAYOUT BIL\nNROWS " << height << "\nNCOLS " << width
                                 << "\nNBANDS 1\nNBITS 32\nPIXELTYPE FLOAT\nNODATA " << noData << "\n";
}

landscapeRecipe recipeFor(const std::string& path)
{
    landscapeRecipe recipe;
    recipe.heightmap = path;
    return recipe;
}

// The steps told while load runs on this thread, read on another.
template <class Load>
std::vector<stepProgress::state> watched(stepProgress& steps, Load load)
{
    std::atomic<bool> done{false};
    std::vector<stepProgress::state> seen;
    std::thread watcher([&] {
        while (!done.load()) {
            seen.push_back(steps.now());
            std::this_thread::yield();
        }
    });
    load();
    done = true;
    watcher.join();
    seen.push_back(steps.now());
    return seen;
}

void expectForwardAndWhole(const std::vector<stepProgress::state>& seen)
{
    for (std::size_t k = 1; k < seen.size(); k++)
        ASSERT_GE(seen[k].done, seen[k - 1].done) << k;
    EXPECT_GT(seen.back().total, 0u);
    EXPECT_EQ(seen.back().done, seen.back().total);
}

class fileCheck : public testing::Test {
protected:
    tempFolder dir{"fileCheckTest"};

    std::string path(const std::string& name) const { return (dir / name).string(); }

    void save(int depth, const std::string& name)
    {
        heightField land;
        grow(land, grownRecipe(21, depth));
        std::string error;
        ASSERT_TRUE(saveHeightmap(land, 7, path(name), error)) << error;
    }
};

struct checkCase {
    const char* name;
    bool headerWhole;   // the check passes (only the pixels are bad, or nothing is)
};

TEST_F(fileCheck, aPngsCheckFindsWhatItsHeaderShowsInTheLoadsWordsAndLeavesThePixelsToIt)
{
    save(6, "good.png");
    const std::string good = contents(path("good.png"));
    store(path("text.png"), "P2\n17 17\n255\n");
    store(path("truncated-header.png"), good.substr(0, 20));
    std::string badHeaderCrc = good;
    badHeaderCrc[30] ^= char(0xFF);
    store(path("damaged-header.png"), badHeaderCrc);
    writeLayout(path("wide.png"), {65, 33, 8, PNG_COLOR_TYPE_GRAY});
    writeLayout(path("colour.png"), {65, 65, 8, PNG_COLOR_TYPE_RGB});
    fs::create_directory(path("folder.png"));
    store(path("truncated-pixels.png"), good.substr(0, good.size() / 2));
    store(path("damaged-pixels.png"), withDamagedPixels(good));
    const checkCase cases[] = {
        {"good.png", true},           {"missing.png", false},          {"folder.png", false},
        {"text.png", false},          {"truncated-header.png", false}, {"damaged-header.png", false},
        {"wide.png", false},          {"colour.png", false},           {"truncated-pixels.png", true},
        {"damaged-pixels.png", true},
    };
    for (const checkCase& c : cases) {
        SCOPED_TRACE(c.name);
        int depth = -1;
        std::string checkError, loadError;
        landscapeFile file;
        const bool loaded = loadLandscapeFile(recipeFor(path(c.name)), file, loadError);
        EXPECT_EQ(checkLandscapeFile(recipeFor(path(c.name)), depth, checkError), c.headerWhole) << checkError;
        if (c.headerWhole) {
            EXPECT_EQ(depth, 6);
            EXPECT_EQ(loaded, std::string(c.name) == "good.png") << loadError;
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(checkError, loadError);
        }
    }
}

TEST_F(fileCheck, aBadRangeChunkBeforeThePixelsIsFoundUnlessARangeIsChosen)
{
    save(4, "good.png");
    const std::string good = contents(path("good.png"));
    ASSERT_LT(chunkStart(good, "tEXt"), chunkStart(good, "IDAT")) << "the writer puts the range before the pixels";
    ASSERT_EQ(good.compare(chunkStart(good, "tEXt") + 8, 12, "Height range"), 0);
    store(path("bad-range.png"), withRangeText(good, "high:low"));
    int depth = 0;
    std::string checkError, loadError;
    heightmap result;
    EXPECT_FALSE(checkHeightmap(path("bad-range.png"), std::nullopt, depth, checkError));
    EXPECT_FALSE(loadHeightmap(path("bad-range.png"), std::nullopt, result, loadError));
    EXPECT_EQ(checkError,
              "cannot load heightmap '" + path("bad-range.png") + "': a bad height range 'high:low' in the file");
    EXPECT_EQ(checkError, loadError);
    EXPECT_TRUE(checkHeightmap(path("bad-range.png"), heightRange{0, 1}, depth, checkError)) << checkError;
    EXPECT_EQ(depth, 4);
}

// The rows a load has decoded: they only grow, end at the side, and change no height.
TEST_F(fileCheck, aPngLoadTellsItsRowsAsItDecodesThem)
{
    save(9, "deep.png");
    stepProgress rows;
    heightmap told, plain;
    std::string error;
    expectForwardAndWhole(watched(rows, [&] {
        EXPECT_TRUE(loadHeightmap(path("deep.png"), std::nullopt, told, error, &rows)) << error;
    }));
    EXPECT_EQ(rows.now().total, 513u);
    EXPECT_TRUE(loadHeightmap(path("deep.png"), std::nullopt, plain, error)) << error;
    EXPECT_EQ(told.heights, plain.heights);
}

struct rasterCase {
    const char* name;
    std::optional<rasterWindow> window;
    std::optional<int> depth;
    bool checked;   // the check passes
    bool loaded;
};

// A raster's check reads its header alone: the depth of the load's grid, the
// load's own line for a bad window or file; a square of nothing but no-data
// only the load finds.
TEST_F(fileCheck, aRastersCheckGivesTheLoadsDepthAndHeaderProblemsAndLeavesThePixelsToIt)
{
    writeRaster(path("holed"), 300, 260, [](int column, int row) {
        return column < 40 ? -9999.0f : float(100 + column + row);
    }, -9999);
    const rasterCase cases[] = {
        {"centred square", std::nullopt, std::nullopt, true, true},
        {"chosen depth", std::nullopt, 9, true, true},
        {"small window", rasterWindow{100, 100, 40}, std::nullopt, true, true},
        {"no area", rasterWindow{3, 4, 0}, std::nullopt, false, false},
        {"outside", rasterWindow{250, 0, 100}, std::nullopt, false, false},
        {"no-data only", rasterWindow{0, 0, 40}, std::nullopt, true, false},
        {"missing file", std::nullopt, std::nullopt, false, false},
    };
    for (const rasterCase& c : cases) {
        SCOPED_TRACE(c.name);
        landscapeRecipe recipe = recipeFor(path(std::string(c.name) == "missing file" ? "none.bil" : "holed.bil"));
        recipe.window = c.window;
        recipe.depthChosen = bool(c.depth);
        recipe.depth = c.depth.value_or(recipe.depth);
        int depth = -1;
        std::string checkError, loadError;
        landscapeFile file;
        EXPECT_EQ(checkLandscapeFile(recipe, depth, checkError), c.checked) << checkError;
        EXPECT_EQ(loadLandscapeFile(recipe, file, loadError), c.loaded) << loadError;
        if (c.loaded) {
            EXPECT_EQ(depth, file.contents.grid.depth);
        }
        if (!c.checked) {
            EXPECT_EQ(checkError, loadError);
        }
    }
}

TEST_F(fileCheck, aRasterLoadTellsHowFarItIs)
{
    writeRaster(path("large"), 1500, 1500, [](int column, int row) { return float(column * 0.5 + row); }, -9999);
    stepProgress steps;
    landscapeFile told, plain;
    std::string error;
    expectForwardAndWhole(watched(steps, [&] {
        EXPECT_TRUE(loadLandscapeFile(recipeFor(path("large.bil")), told, error, &steps)) << error;
    }));
    EXPECT_TRUE(loadLandscapeFile(recipeFor(path("large.bil")), plain, error)) << error;
    EXPECT_EQ(told.contents.grid.heights, plain.contents.grid.heights) << "telling the progress changes no height";
}

// A stop asked of the progress ends either read, failed: the viewer asks it
// when it ends while a file is read beside the view.
TEST_F(fileCheck, aStopAskedEndsTheReadingFailed)
{
    save(9, "deep.png");
    writeRaster(path("large"), 1500, 1500, [](int column, int row) { return float(column + row); }, -9999);
    for (const char* name : {"deep.png", "large.bil"}) {
        SCOPED_TRACE(name);
        stepProgress steps;
        steps.requestStop();
        landscapeFile file;
        std::string error;
        EXPECT_FALSE(loadLandscapeFile(recipeFor(path(name)), file, error, &steps));
        EXPECT_EQ(error.rfind("cannot load heightmap '" + path(name) + "': ", 0), 0u) << error;
        steps.reset();
        EXPECT_TRUE(loadLandscapeFile(recipeFor(path(name)), file, error, &steps)) << error;
    }
}
}
