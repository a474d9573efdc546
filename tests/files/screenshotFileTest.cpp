// PNG files from the screenshot unit: decodable, exact, never half-written,
// never overwriting a numbered file. No window needed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "pngDecode.h"
#include "atomicFile.h"
#include "pictureFile.h"
#include "tempFolder.h"

namespace fs = std::filesystem;

namespace {
// A 3 x 2 image: rows of 9 bytes, so any padding to 4-byte rows would show.
rgbImage smallImage()
{
    rgbImage image;
    image.width = 3;
    image.height = 2;
    for (int i = 0; i < 18; i++)
        image.pixels.push_back((unsigned char)(i * 14 + 1));
    return image;
}

// Each test works in a fresh folder of its own, also as the working directory.
class screenshotFile : public testing::Test {
protected:
    tempFolder dir{"screenshotFileTest", tempFolder::enter};
};

TEST_F(screenshotFile, savedImageDecodesToTheSamePixels)
{
    rgbImage image = smallImage();
    std::string error;
    ASSERT_TRUE(savePng(image, (dir / "a.png").string(), error)) << error;

    decodedPng png = decodePng((dir / "a.png").string());
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.width, 3);
    EXPECT_EQ(png.height, 2);
    EXPECT_EQ(png.rgb, image.pixels);
    EXPECT_EQ(dir.names(), std::set<std::string>{"a.png"});   // no temporary left
}

mode_t permissionsOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// A new file's mode is 0666 less the umask, whichever way the file is named.
TEST_F(screenshotFile, savedFilesGetTheUsualPermissions)
{
    for (mode_t mask : {022, 077, 002}) {
        SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << mask);
        mode_t old = umask(mask);
        std::string error;
        bool saved = savePng(smallImage(), "a.png", error);
        std::string numbered = saveNumberedPng(smallImage(), "terrain", error);
        umask(old);
        ASSERT_TRUE(saved) << error;
        ASSERT_NE(numbered, "") << error;
        EXPECT_EQ(permissionsOf("a.png"), 0666 & ~mask);
        EXPECT_EQ(permissionsOf(numbered), 0666 & ~mask);
        EXPECT_EQ(umask(old), old) << "the process umask is left alone";
        fs::remove("a.png");
    }
}

TEST_F(screenshotFile, anExistingFileIsReplacedWhole)
{
    std::ofstream("a.png") << "old contents";
    std::string error;
    ASSERT_TRUE(savePng(smallImage(), "a.png", error)) << error;
    EXPECT_TRUE(decodePng("a.png").ok);
}

struct unwritableCase {
    const char* name;
    std::string path;   // relative to the test's folder
};

class unwritablePath : public screenshotFile, public testing::WithParamInterface<unwritableCase> {};

// A missing folder fails before writing; a folder in the way fails only at the
// rename, after the whole image was written, and must still leave nothing.
TEST_P(unwritablePath, failsNamingThePathAndLeavesNoFile)
{
    fs::create_directory(dir / "taken.png");
    fs::path target = dir / GetParam().path;
    std::string error;
    EXPECT_FALSE(savePng(smallImage(), target.string(), error));
    EXPECT_NE(error.find("'" + target.string() + "'"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(dir.names(), std::set<std::string>{"taken.png"});
    EXPECT_TRUE(fs::is_empty(dir / "taken.png"));
}

INSTANTIATE_TEST_SUITE_P(table, unwritablePath,
                         testing::Values(unwritableCase{"missingFolder", "missing/a.png"},
                                         unwritableCase{"folderInTheWay", "taken.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(screenshotFile, numberedNamesStartAtOneAndCountUp)
{
    std::string error;
    EXPECT_EQ(saveNumberedPng(smallImage(), "terrain", error), "terrain-0001.png") << error;
    EXPECT_EQ(saveNumberedPng(smallImage(), "terrain", error), "terrain-0002.png") << error;
    EXPECT_TRUE(decodePng("terrain-0001.png").ok);
    EXPECT_TRUE(decodePng("terrain-0002.png").ok);
    EXPECT_EQ(dir.names(), (std::set<std::string>{"terrain-0001.png", "terrain-0002.png"}));
}

TEST_F(screenshotFile, numberedSavesSkipTakenNamesAndNeverOverwrite)
{
    std::ofstream("terrain-0001.png") << "mine";
    std::ofstream("terrain-0003.png") << "also mine";
    fs::create_directory("terrain-0004.png");   // taken by a folder counts too
    std::string error;
    EXPECT_EQ(saveNumberedPng(smallImage(), "terrain", error), "terrain-0002.png") << error;
    EXPECT_EQ(saveNumberedPng(smallImage(), "terrain", error), "terrain-0005.png") << error;
    EXPECT_EQ(contents("terrain-0001.png"), "mine");
    EXPECT_EQ(contents("terrain-0003.png"), "also mine");
    EXPECT_TRUE(fs::is_empty("terrain-0004.png"));
    EXPECT_EQ(dir.names().size(), 5u);
}

TEST_F(screenshotFile, numberedSaveIntoAMissingFolderFails)
{
    std::string error;
    EXPECT_EQ(saveNumberedPng(smallImage(), (dir / "missing" / "terrain").string(), error), "");
    EXPECT_NE(error.find("missing/terrain-0001.png"), std::string::npos) << error;
    EXPECT_EQ(dir.names().size(), 0u);
}

// Stands in for link() on a file system without hard links, failing with the
// errno such file systems give, and counts its calls.
class withoutHardLinks : public screenshotFile, public testing::WithParamInterface<int> {
protected:
    static int failure;
    static int calls;

    static int refuse(const char*, const char*)
    {
        calls++;
        errno = failure;
        return -1;
    }

    void SetUp() override
    {
        screenshotFile::SetUp();
        failure = GetParam();
        calls = 0;
        hardLink = refuse;
    }

    void TearDown() override
    {
        hardLink = ::link;
        screenshotFile::TearDown();
    }
};

int withoutHardLinks::failure = 0;
int withoutHardLinks::calls = 0;

TEST_P(withoutHardLinks, numberedSavesStillTakeTheFirstFreeNameAndNeverOverwrite)
{
    std::ofstream("terrain-0001.png") << "mine";
    fs::create_directory("terrain-0003.png");
    std::string error;
    EXPECT_EQ(saveNumberedPng(smallImage(), "terrain", error), "terrain-0002.png") << error;
    EXPECT_EQ(saveNumberedPng(smallImage(), "terrain", error), "terrain-0004.png") << error;
    EXPECT_GT(calls, 0) << "the stand-in for link() was not used";
    EXPECT_EQ(contents("terrain-0001.png"), "mine");
    EXPECT_TRUE(fs::is_empty("terrain-0003.png"));
    decodedPng png = decodePng("terrain-0004.png");
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.rgb, smallImage().pixels);
    EXPECT_EQ(dir.names(), (std::set<std::string>{"terrain-0001.png", "terrain-0002.png",
                                                   "terrain-0003.png", "terrain-0004.png"}));
}

INSTANTIATE_TEST_SUITE_P(errors, withoutHardLinks, testing::Values(EPERM, EOPNOTSUPP, EXDEV),
                         [](const auto& info) {
                             return info.param == EPERM ? std::string("EPERM")
                                    : info.param == EXDEV ? std::string("EXDEV")
                                                          : std::string("EOPNOTSUPP");
                         });

// Any other failure of link() is a real one: reported, nothing left behind.
TEST_F(screenshotFile, otherLinkFailuresAreReportedAndLeaveNothing)
{
    hardLink = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    std::string error;
    std::string saved = saveNumberedPng(smallImage(), "terrain", error);
    hardLink = ::link;
    EXPECT_EQ(saved, "");
    EXPECT_EQ(error, std::string("cannot write 'terrain-0001.png': ") + std::strerror(EIO));
    EXPECT_TRUE(dir.names().empty());
}
}
