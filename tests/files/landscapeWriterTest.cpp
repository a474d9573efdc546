// landscapeWriter: numbered pairs written beside the caller, each from the
// landscape as it was when asked for, in order, whole, and finished before the
// writer goes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "heightmapFile.h"
#include "landscapeWriter.h"
#include "meshFile.h"
#include "grownLandscape.h"
#include "tempFolder.h"

namespace {
class landscapeWriterTest : public testing::Test {
protected:
    tempFolder dir{"landscapeWriterTest", tempFolder::enter};
    heightField land;

    void SetUp() override
    {
        grow(land, grownRecipe(5, 8));
    }

    // The heights in the PNG of a pair, against the landscape they should hold.
    void expectHeights(const std::string& png, const heightField& expected)
    {
        heightmap file;
        std::string error;
        ASSERT_TRUE(loadHeightmap(png, std::nullopt, file, error)) << error;
        ASSERT_EQ(file.depth, expected.depth());
        const float step = (expected.highest() - expected.lowest()) / 65535.0f;
        const int n = expected.points();
        for (int i = 0; i < n; i += 7)
            for (int j = 0; j < n; j += 5)
                ASSERT_NEAR(file.heights[std::size_t(i * n + j)], expected.height(i, j), step) << i << "," << j;
    }
};

// The second request is made while the first may still be writing, and the
// landscape changes right after each: every pair holds its own snapshot.
TEST_F(landscapeWriterTest, quickRequestsGiveWholePairsOfTheirOwnLandscapesInOrder)
{
    landscapeWriter writer;
    const heightField first = land;
    writer.save(land, 5u);
    land.displacement = 300;
    land.reshape();
    const heightField second = land;
    writer.save(land, std::nullopt);
    land.setDepth(2);   // what the view does next must not reach the files
    writer.finish();
    EXPECT_FALSE(writer.busy());
    EXPECT_FALSE(writer.quiet()) << "two outcomes wait to be reported";

    std::vector<landscapeWriter::outcome> outcomes = writer.finished();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].saved, (std::vector<std::string>{"landscape-0001.png", "landscape-0001.obj"}))
        << outcomes[0].error;
    EXPECT_EQ(outcomes[1].saved, (std::vector<std::string>{"landscape-0002.png", "landscape-0002.obj"}))
        << outcomes[1].error;
    EXPECT_TRUE(writer.finished().empty()) << "each outcome is reported once";
    EXPECT_TRUE(writer.quiet());
    EXPECT_EQ(dir.names(), (std::set<std::string>{"landscape-0001.obj", "landscape-0001.png",
                                                  "landscape-0002.obj", "landscape-0002.png"}));
    expectHeights("landscape-0001.png", first);
    expectHeights("landscape-0002.png", second);
}

TEST_F(landscapeWriterTest, aWriterThatGoesFinishesWhatWasAskedFirst)
{
    {
        landscapeWriter writer;
        writer.save(land, 5u);
    }
    EXPECT_EQ(dir.names(), (std::set<std::string>{"landscape-0001.obj", "landscape-0001.png"}));
    expectHeights("landscape-0001.png", land);
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// E copies only the heights and the facts at the press; the landscape rebuilt
// from them writes byte for byte the files the landscape itself writes: a
// grown one, one with erosion passes (not applied twice), a file's heights.
TEST_F(landscapeWriterTest, aSnapshotWritesTheSameFilesAsItsLandscape)
{
    heightField eroded = grownLandscape(9, 6);
    ASSERT_TRUE(eroded.addErosionPass());
    ASSERT_TRUE(eroded.addErosionPass());
    std::vector<float> fileHeights(81);
    for (int k = 0; k < 81; k++)
        fileHeights[std::size_t(k)] = float(k % 7) - 2.5f;
    heightField loaded;
    loaded.setHeights(3, fileHeights);
    heightField squares;
    squares.generator = heightField::diamondSquare;
    grow(squares, [] { landscapeRecipe r = grownRecipe(4, 5); r.generator = heightField::diamondSquare; return r; }());
    const struct {
        const char* name;
        const heightField& land;
    } cases[] = {{"grown", land}, {"eroded", eroded}, {"loaded", loaded}, {"diamond-square", squares}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const heightField rebuilt(c.land.takeSnapshot());
        std::string error;
        for (const char* folder : {"a", "b"}) {
            ASSERT_EQ(mkdir(folder, 0700), 0);
            const heightField& written = folder[0] == 'a' ? c.land : rebuilt;
            ASSERT_TRUE(saveHeightmap(written, 5u, std::string(folder) + "/x.png", error)) << error;
            ASSERT_TRUE(saveColouredMesh(written, std::string(folder) + "/x.obj", error)) << error;
        }
        for (const char* name : {"/x.png", "/x.obj", "/x.mtl", "/x-colour.png"}) {
            EXPECT_FALSE(fileBytes(std::string("a") + name).empty()) << name;
            EXPECT_TRUE(fileBytes(std::string("a") + name) == fileBytes(std::string("b") + name)) << name;
        }
        for (const char* folder : {"a", "b"})
            for (const char* name : {"/x.png", "/x.obj", "/x.mtl", "/x-colour.png"})
                unlink((std::string(folder) + name).c_str());
        rmdir("a");
        rmdir("b");
        EXPECT_EQ(rebuilt.erosionPasses, c.land.erosionPasses);
        EXPECT_EQ(rebuilt.grownBy(), c.land.grownBy());
    }
}

// The working folder is gone (removed under the viewer): nothing can be made there.
TEST_F(landscapeWriterTest, aPairThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    ASSERT_EQ(mkdir("gone", 0700), 0);
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir("../gone"), 0);
    landscapeWriter writer;
    writer.save(land, 5u);
    writer.finish();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::vector<landscapeWriter::outcome> outcomes = writer.finished();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].saved.empty());
    EXPECT_EQ(outcomes[0].error, "cannot write 'landscape-0001.png': No such file or directory");
    EXPECT_TRUE(dir.names().empty());
}
}
