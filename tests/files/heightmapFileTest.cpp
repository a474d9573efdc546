// Heightmap files without a window: round trips, the text chunks read back by
// a chunk walker of the test's own (the generator's with the seed regrowing
// the landscape), the raw byte order, and the reader under thousands of
// corrupted files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "endlessWorld.h"
#include "heightmapFile.h"
#include "landscapeFiles.h"
#include "grownLandscape.h"
#include "tempFolder.h"

namespace fs = std::filesystem;

namespace {
heightField grown(int depth, unsigned seed, float decay = 0.5f, float displacement = 100.0f)
{
    landscapeRecipe recipe = grownRecipe(seed, depth);
    recipe.decay = decay;
    recipe.displacement = displacement;
    heightField land;
    grow(land, recipe);
    return land;
}

void store(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at)
{
    return std::uint32_t((unsigned char)bytes[at]) << 24 | std::uint32_t((unsigned char)bytes[at + 1]) << 16 |
           std::uint32_t((unsigned char)bytes[at + 2]) << 8 | std::uint32_t((unsigned char)bytes[at + 3]);
}

struct chunk {
    std::string type;
    std::size_t start;    // of the length field
    std::size_t length;   // of the whole chunk, length to CRC
    std::string data;
};

// Walks a PNG's chunks after the signature, independently of libpng.
std::vector<chunk> chunksOf(const std::string& png)
{
    std::vector<chunk> chunks;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        std::uint32_t length = bigEndian32(png, at);
        if (at + 12 + length > png.size())
            break;
        chunks.push_back({png.substr(at + 4, 4), at, 12 + std::size_t(length), png.substr(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

std::map<std::string, std::string> textChunks(const std::string& png)
{
    std::map<std::string, std::string> text;
    for (const chunk& c : chunksOf(png))
        if (c.type == "tEXt") {
            std::size_t nul = c.data.find('\0');
            text[c.data.substr(0, nul)] = c.data.substr(nul + 1);
        }
    return text;
}

class heightmapFile : public testing::Test {
protected:
    tempFolder dir{"heightmapFileTest"};

    std::string path(const std::string& name) const { return (dir / name).string(); }

    heightmap load(const std::string& name, std::optional<heightRange> range = std::nullopt)
    {
        heightmap result;
        std::string error;
        EXPECT_TRUE(loadHeightmap(path(name), range, result, error)) << error;
        return result;
    }

    void save(const heightField& land, const std::string& name, std::optional<unsigned> seed = 7)
    {
        std::string error;
        ASSERT_TRUE(saveHeightmap(land, seed, path(name), error)) << error;
    }
};

class roundTrip : public heightmapFile, public testing::WithParamInterface<int> {};

// 16-bit samples over the landscape's own range: every height comes back
// within one step of it, and the grid's x and z are rebuilt from the depth.
TEST_P(roundTrip, givesBackEveryHeightWithinOneStep)
{
    const int depth = GetParam();
    heightField land = grown(depth, 1234);
    save(land, "land.png");
    heightmap back = load("land.png");
    ASSERT_EQ(back.depth, depth);
    EXPECT_TRUE(back.rangeFromFile);
    EXPECT_EQ(back.range.low, land.lowest());
    EXPECT_EQ(back.range.high, land.highest());
    const float step = (land.highest() - land.lowest()) / 65535;
    ASSERT_GT(step, 0);
    heightField loaded;
    loaded.setHeights(back.depth, back.heights);
    const int n = land.points();
    int worst = 0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            float error = std::fabs(loaded.height(i, j) - land.height(i, j));
            if (error > step)
                worst++;
            EXPECT_EQ(loaded.vertices[i][j].x, land.vertices[i][j].x);
            EXPECT_EQ(loaded.vertices[i][j].z, land.vertices[i][j].z);
        }
    EXPECT_EQ(worst, 0) << "heights off by more than one step of " << step;
}

INSTANTIATE_TEST_SUITE_P(depths, roundTrip, testing::Values(1, 4, 10));

TEST_F(heightmapFile, textChunksCarryTheRangeAndTheParameters)
{
    heightField land = grown(3, 99, 0.55f, 120);
    save(land, "land.png", 4294967295u);
    std::map<std::string, std::string> text = textChunks(contents(path("land.png")));
    heightRange range;
    ASSERT_TRUE(parseHeightRange(text["Height range"], range)) << text["Height range"];
    EXPECT_EQ(range.low, land.lowest());
    EXPECT_EQ(range.high, land.highest());
    EXPECT_EQ(text["Depth"], "3");
    EXPECT_EQ(std::strtof(text["Spacing"].c_str(), nullptr), 12.5f);
    EXPECT_EQ(std::strtof(text["Decay"].c_str(), nullptr), 0.55f);
    EXPECT_EQ(text["Displacement"], "120");
    EXPECT_EQ(text["Seed"], "4294967295");
}

TEST_F(heightmapFile, erosionPassesAndTheirSchemeAreRecordedOnlyWhenThereAreAny)
{
    heightField land = grown(3, 99, 0.5f, 100);
    save(land, "plain.png", 7u);
    EXPECT_EQ(textChunks(contents(path("plain.png"))).count("Erosion"), 0u);
    land.addErosionPass();
    land.addErosionPass();
    save(land, "eroded.png", 7u);
    std::map<std::string, std::string> text = textChunks(contents(path("eroded.png")));
    EXPECT_EQ(text["Erosion"], "2 (tiled droplets)");
    EXPECT_EQ(text["Seed"], "7");
}

TEST_F(heightmapFile, anUnknownSeedIsLeftOut)
{
    save(grown(2, 5), "land.png", std::nullopt);
    std::map<std::string, std::string> text = textChunks(contents(path("land.png")));
    EXPECT_EQ(text.count("Seed"), 0u);
    EXPECT_EQ(text.count("Height range"), 1u);
}

// An endless world's square away from the origin: its file says where its
// centre lies (the lattice point nearest the one asked for), and loaded back
// it is that square of the world, within a 16-bit step.
TEST_F(heightmapFile, anEndlessSquareRecordsItsWorldPositionAndLoadsBackAsThatSquare)
{
    landscapeRecipe recipe = grownRecipe(23, 6);
    recipe.generator = heightField::endless;
    recipe.at = {250, -130};   // -130 is lattice point -83.2 at spacing 1.5625: -83 is nearest
    heightField land;
    makeLandscape(recipe, landscapeFile(), land);
    save(land, "square.png", 23u);
    std::map<std::string, std::string> text = textChunks(contents(path("square.png")));
    EXPECT_EQ(text["Generator"], "endless");
    EXPECT_EQ(text["World position"], "250,-129.6875");
    EXPECT_EQ(text["Seed"], "23");

    endlessGrowth square(*land.world(), 6, 160, -83, 64);
    square.growTo(6);
    const mappedVector<float> expected = square.heights();
    const heightmap back = load("square.png");
    ASSERT_EQ(back.heights.size(), expected.size());
    const float step = (land.highest() - land.lowest()) / 65535;
    for (std::size_t k = 0; k < expected.size(); k++)
        ASSERT_NEAR(back.heights[k], expected[k], step) << k;

    heightField atOrigin;
    makeLandscape(grownRecipe(23, 6), landscapeFile(), atOrigin);
    save(atOrigin, "midpoint.png", 23u);
    EXPECT_EQ(textChunks(contents(path("midpoint.png"))).count("World position"), 0u);
}

// A diamond-square landscape's file names its generator, and its chunks are
// a recipe that grows the same landscape again, height for height.
TEST_F(heightmapFile, theGeneratorChunkWithTheSeedRegrowsTheLandscape)
{
    landscapeRecipe recipe;
    recipe.seed = 42;
    recipe.depth = 5;
    recipe.decay = 0.6f;
    recipe.displacement = 80;
    recipe.generator = heightField::diamondSquare;
    heightField land;
    const std::optional<unsigned> seed = makeLandscape(recipe, landscapeFile(), land);
    ASSERT_EQ(seed, 42u);
    save(land, "land.png", seed);
    std::map<std::string, std::string> text = textChunks(contents(path("land.png")));
    EXPECT_EQ(text["Generator"], "diamond-square");

    landscapeRecipe again;
    ASSERT_TRUE(heightField::generatorNamed(text["Generator"], again.generator));
    again.seed = unsigned(std::stoul(text["Seed"]));
    again.depth = std::stoi(text["Depth"]);
    again.decay = std::strtof(text["Decay"].c_str(), nullptr);
    again.displacement = std::strtof(text["Displacement"].c_str(), nullptr);
    heightField regrown;
    makeLandscape(again, landscapeFile(), regrown);
    ASSERT_EQ(regrown.points(), land.points());
    for (int i = 0; i < land.points(); i++)
        for (int j = 0; j < land.points(); j++)
            ASSERT_EQ(regrown.height(i, j), land.height(i, j)) << i << ", " << j;

    // Another generator from the same seed grows another landscape (the
    // centre alone, the first integer's, is the same).
    again.generator = heightField::midpoint;
    makeLandscape(again, landscapeFile(), regrown);
    EXPECT_EQ(regrown.height(16, 16), land.height(16, 16));
    EXPECT_NE(regrown.height(8, 8), land.height(8, 8));
}

// Files of midpoint landscapes stay as they were, and heights that were loaded
// rather than grown name no generator, whichever is chosen for the next one.
TEST_F(heightmapFile, onlyAGrowingGeneratorOtherThanMidpointIsNamed)
{
    save(grown(3, 8), "midpoint.png");
    EXPECT_EQ(textChunks(contents(path("midpoint.png"))).count("Generator"), 0u);

    heightField loaded;
    loaded.generator = heightField::diamondSquare;
    loaded.setHeights(2, std::vector<float>(25, 1.5f));
    save(loaded, "loaded.png", std::nullopt);
    EXPECT_EQ(textChunks(contents(path("loaded.png"))).count("Generator"), 0u);
}

// Column i, row j, two bytes per sample, least significant first, no header.
TEST_F(heightmapFile, rawFilesHoldLittleEndianSamplesRowByRow)
{
    heightField land = grown(4, 77);
    for (const char* name : {"land.r16", "land.raw"}) {
        save(land, name);
        std::string bytes = contents(path(name));
        const int n = land.points();
        ASSERT_EQ(bytes.size(), std::size_t(n) * n * 2) << name;
        const double low = land.lowest(), span = double(land.highest()) - low;
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) {
                std::size_t at = (std::size_t(j) * n + i) * 2;
                unsigned sample = unsigned((unsigned char)bytes[at]) | unsigned((unsigned char)bytes[at + 1]) << 8;
                ASSERT_NEAR(low + span * sample / 65535, land.height(i, j), span / 65535) << i << "," << j;
            }
    }
}

TEST_F(heightmapFile, aFlatLandscapeIsAllZeroWithAnEmptyRangeAndComesBackFlat)
{
    heightField land;
    land.setDepth(2);
    land.resetGrid();
    land.makeNormals();
    save(land, "flat.png");
    EXPECT_EQ(textChunks(contents(path("flat.png")))["Height range"], "0:0");
    heightmap back = load("flat.png");
    for (float h : back.heights)
        EXPECT_EQ(h, 0.0f);
}

TEST_F(heightmapFile, aChosenRangeReplacesTheFilesOwn)
{
    save(grown(2, 3), "land.png");
    heightmap back = load("land.png", heightRange{-10, 10});
    EXPECT_FALSE(back.rangeFromFile);
    float lowest = *std::min_element(back.heights.begin(), back.heights.end());
    float highest = *std::max_element(back.heights.begin(), back.heights.end());
    EXPECT_EQ(lowest, -10.0f);
    EXPECT_EQ(highest, 10.0f);
}

TEST_F(heightmapFile, rangesParseAsLowColonHigh)
{
    heightRange range;
    EXPECT_TRUE(parseHeightRange("-12.5:40", range));
    EXPECT_EQ(range.low, -12.5f);
    EXPECT_EQ(range.high, 40.0f);
    EXPECT_TRUE(parseHeightRange("1e-05:3", range));
    for (const char* bad : {"", ":", "1", "1:", ":2", "3:1", "a:b", "1:2:3", " 1:2", "1:2 ", "nan:1",
                            "-inf:1", "0:2000000", "+1:2"})
        EXPECT_FALSE(parseHeightRange(bad, range)) << bad;
}

// ---- the reader under corrupted files ----

// One corruption of a valid heightmap, of the kinds a damaged download or a
// careless tool produces.
std::string corrupted(const std::string& good, std::mt19937& random)
{
    std::string bytes = good;
    std::vector<chunk> chunks = chunksOf(good);
    auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
    switch (random() % 6) {
    case 0:   // bytes flipped
        for (std::size_t k = 1 + pick(8); k > 0; k--)
            bytes[pick(bytes.size())] ^= char(1 + pick(255));
        break;
    case 1:   // truncated
        bytes.resize(pick(bytes.size()));
        break;
    case 2: {   // a chunk dropped
        const chunk& c = chunks[pick(chunks.size())];
        bytes.erase(c.start, c.length);
        break;
    }
    case 3: {   // a chunk repeated
        const chunk& c = chunks[pick(chunks.size())];
        bytes.insert(c.start, good.substr(c.start, c.length));
        break;
    }
    case 4: {   // the header's size changed, its CRC left as it was or not
        std::size_t at = 16 + pick(8);
        bytes[at] = char(pick(256));
        break;
    }
    default: {   // a chunk's length changed
        const chunk& c = chunks[pick(chunks.size())];
        bytes[c.start + pick(4)] ^= char(1 + pick(255));
        break;
    }
    }
    return bytes;
}

// Either a whole heightmap or one line naming the file: never a crash, and in
// the sanitizer build never a report. TERRAIN_MUTATION_SEED replays a run.
TEST_F(heightmapFile, corruptedCopiesLoadWholeOrAreRefusedInOneLine)
{
    const char* given = std::getenv("TERRAIN_MUTATION_SEED");
    unsigned seed = given ? unsigned(std::strtoul(given, nullptr, 10)) : unsigned(std::time(nullptr));
    std::cout << "mutation seed " << seed << " (TERRAIN_MUTATION_SEED=" << seed << " replays it)\n";
    RecordProperty("mutationSeed", std::to_string(seed));
    save(grown(4, 21), "good.png");
    std::string good = contents(path("good.png"));
    std::mt19937 random(seed);
    const std::string file = path("mutant.png");
    const std::string refusal = "cannot load heightmap '" + file + "': ";
    int loaded = 0, refused = 0;
    for (int run = 0; run < 3000; run++) {
        store(file, corrupted(good, random));
        heightmap result;
        std::string error;
        if (loadHeightmap(file, std::nullopt, result, error)) {
            loaded++;
            ASSERT_EQ(result.heights.size(), std::size_t(result.points()) * result.points()) << "run " << run;
            for (float h : result.heights)
                ASSERT_TRUE(std::isfinite(h)) << "run " << run;
        } else {
            refused++;
            ASSERT_EQ(error.rfind(refusal, 0), 0u) << "run " << run << ": " << error;
            ASSERT_GT(error.size(), refusal.size()) << "run " << run;
            ASSERT_EQ(error.find('\n'), std::string::npos) << "run " << run << ": " << error;
        }
    }
    std::cout << loaded << " loaded, " << refused << " refused\n";
    EXPECT_GT(refused, 1500);   // the corruptions mostly break the file, as meant
}
}
