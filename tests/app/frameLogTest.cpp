// The frame log's lines as a reader outside the viewer parses them, and the
// file it cannot write: no window.
#include "frameLog.h"
#include "tempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(frameLog, oneLineAFrameWrittenAtOnce)
{
    tempFolder folder("frameLog");
    const std::string path = (folder / "frames.txt").string();
    frameLog log;
    std::string error;
    ASSERT_TRUE(log.open(path, error)) << error;
    log.frameDrawn({12345.25, 16.6667, 1, 123456, false});
    EXPECT_EQ(contents(path), "12345.250000 16.667 1.000 123456 0\n") << "written before the log is closed";
    log.frameDrawn({12345.5, 3.5, 7.59375f, 42, true});
    EXPECT_EQ(contents(path), "12345.250000 16.667 1.000 123456 0\n12345.500000 3.500 7.594 42 1\n");
}

// Over an endless world a sixth number counts the tiles in view not yet as
// a finished frame draws them; notes go on lines of their own a reader can
// tell from frames.
TEST(frameLog, lateTilesAndNotesAddToTheLines)
{
    tempFolder folder("frameLog");
    const std::string path = (folder / "frames.txt").string();
    frameLog log;
    std::string error;
    ASSERT_TRUE(log.open(path, error)) << error;
    log.frameDrawn({2.5, 16, 4, 900, true, 0});
    log.frameDrawn({2.5, 16, 4, 900, true, 12});
    log.note("tiles dropped: 3");
    EXPECT_EQ(contents(path), "2.500000 16.000 4.000 900 1 0\n2.500000 16.000 4.000 900 1 12\n# tiles dropped: 3\n");
}

TEST(frameLog, anUnwritablePathSaysWhyAndLogsNothing)
{
    tempFolder folder("frameLog");
    const std::string path = (folder / "missing" / "frames.txt").string();
    frameLog log;
    std::string error;
    EXPECT_FALSE(log.open(path, error));
    EXPECT_EQ(error, "cannot write the frame log '" + path + "': No such file or directory");
    EXPECT_FALSE(log.isOpen());
    log.frameDrawn({1, 1, 1, 1, true});
    EXPECT_EQ(folder.names().size(), 0u);
}

}
