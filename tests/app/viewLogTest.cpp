// The view log's lines as the replay reads them: every number gives back
// its bits, a tile's levels follow its index, and the file it cannot write.
// No window: nothing here draws.
#include "tempFolder.h"
#include "viewLog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Opens a log in a temporary folder, hands it a world and a frame, and parses the file's text back
// into numbers while the log is still open. A second test lets the open fail and checks that later
// calls write nothing.
TEST(viewLog, worldAndFrameLinesReadBackBitForBit)
{
    tempFolder folder("viewLog");
    const std::string path = (folder / "views.txt").string();
    viewLog log;
    std::string error;
    ASSERT_TRUE(log.open(path, error)) << error;
    endlessWorld world;
    // Above 2147483647, so a seed printed as a signed 32-bit int would come out negative.
    world.seed = 4000000000u;
    world.decay = 0.55f;
    world.displacement = 1.0f / 3;
    log.worldShown(world, 10, {4900, -0.1});
    // Nine significant digits pin down a float and seventeen a double: 0.55f reads 0.550000012,
    // while -0.1 needs -0.10000000000000001.
    EXPECT_EQ(contents(path), "world 4000000000 0.550000012 0.333333343 10 4900 -0.10000000000000001\n")
        << "written before the log is closed";

    viewLog::frame f{12.25, {}, 1.0 / 3, -2.0 / 7, {}, {{{-3, 4}, 8, 10}, {{5, -6}, -1, 7}}};
    f.look.mode = pieceKind::outline;
    f.look.relief = true;
    f.look.pixelError = 7.59375f;
    for (int k = 0; k < 16; k++) {
        f.camera.modelview[k] = 1.0 / (k + 3);
        f.camera.projection[k] = -k / 9.0;
    }
    for (int k = 0; k < 4; k++)
        f.camera.viewport[k] = 100 * k;
    log.frameDrawn(f);
    const std::string text = contents(path);
    // Skips the world line, which ends at the first newline, so that parsing starts at the frame's
    // own word.
    std::istringstream in(text.substr(text.find('\n') + 1));
    std::string kind;
    double start, pawnX, pawnZ;
    float bound;
    int mode, relief;
    in >> kind >> start >> bound >> mode >> relief >> pawnX >> pawnZ;
    EXPECT_EQ(kind, "frame");
    EXPECT_EQ(start, 12.25);
    EXPECT_EQ(bound, 7.59375f);
    EXPECT_EQ(mode, int(pieceKind::outline));
    EXPECT_EQ(relief, 1);
    EXPECT_EQ(pawnX, 1.0 / 3);
    EXPECT_EQ(pawnZ, -2.0 / 7);
    for (int k = 0; k < 16; k++) {
        double m;
        in >> m;
        EXPECT_EQ(m, 1.0 / (k + 3)) << k;
    }
    for (int k = 0; k < 16; k++) {
        double p;
        in >> p;
        EXPECT_EQ(p, -k / 9.0) << k;
    }
    for (int k = 0; k < 4; k++) {
        int v;
        in >> v;
        EXPECT_EQ(v, 100 * k);
    }
    std::string tiles;
    // Takes what the number reads left on the line, hence the leading space. The 2 counts the
    // tiles, and four numbers follow for each.
    std::getline(in, tiles);
    EXPECT_EQ(tiles, " 2 -3 4 8 10 5 -6 -1 7");
}

TEST(viewLog, anUnwritablePathSaysWhyAndLogsNothing)
{
    tempFolder folder("viewLog");
    // The folder "missing" is not created, so the open fails.
    const std::string path = (folder / "missing" / "views.txt").string();
    viewLog log;
    std::string error;
    EXPECT_FALSE(log.open(path, error));
    EXPECT_EQ(error, "cannot write the view log '" + path + "': No such file or directory");
    EXPECT_FALSE(log.isOpen());
    log.worldShown(endlessWorld(), 8, {0, 0});
    EXPECT_EQ(folder.names().size(), 0u);
}

}
