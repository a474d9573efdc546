// Files written whole or not at all, and numbered sets that take the first
// number free for every part, without a window.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <set>
#include <string>

#include "atomicFile.h"
#include "tempFolder.h"

namespace fs = std::filesystem;

namespace {
contentWriter text(const std::string& words)
{
    return [words](std::FILE* file, std::string&) {
        return std::fwrite(words.data(), 1, words.size(), file) == words.size();
    };
}

// Writes part of the contents, then fails as an encoder would.
bool failHalfWay(std::FILE* file, std::string& reason)
{
    std::fputs("half", file);
    reason = "encoder gave up";
    return false;
}

// Writes part of the contents, then runs out of memory.
bool runOutOfMemoryHalfWay(std::FILE* file, std::string&)
{
    std::fputs("half", file);
    throw std::bad_alloc();
}

class atomicFile : public testing::Test {
protected:
    tempFolder dir{"atomicFileTest", tempFolder::enter};

    std::set<std::string> names() const { return dir.names(); }

    void make(const std::string& name, const std::string& words) { std::ofstream(dir / name) << words; }

    // Numbers 1 and 2 each taken by one part of somebody else's set.
    void takeNumbersOneAndTwo()
    {
        make("landscape-0001.obj", "theirs 1");
        make("landscape-0002.png", "theirs 2");
    }

    // The set was written whole as number 3, and the other files left as they were.
    void expectTheThirdSetBesideTheirs(const std::vector<std::string>& saved, const std::string& error)
    {
        ASSERT_EQ(saved, (std::vector<std::string>{"landscape-0003.png", "landscape-0003.obj"})) << error;
        EXPECT_EQ(contents(dir / "landscape-0003.png"), "png");
        EXPECT_EQ(contents(dir / "landscape-0003.obj"), "obj");
        EXPECT_EQ(contents(dir / "landscape-0001.obj"), "theirs 1");
        EXPECT_EQ(contents(dir / "landscape-0002.png"), "theirs 2");
        EXPECT_EQ(names(), (std::set<std::string>{"landscape-0001.obj", "landscape-0002.png",
                                                  "landscape-0003.obj", "landscape-0003.png"}));
    }
};

TEST_F(atomicFile, aFailedWriteLeavesTheOldFileAndNothingElse)
{
    make("land.png", "old");
    std::string error;
    EXPECT_FALSE(writeWholeFile("land.png", failHalfWay, error));
    EXPECT_EQ(error, "cannot write 'land.png': encoder gave up");
    EXPECT_EQ(names(), std::set<std::string>{"land.png"});
    EXPECT_EQ(contents(dir / "land.png"), "old");
    EXPECT_TRUE(writeWholeFile("land.png", text("new"), error)) << error;
    EXPECT_EQ(contents(dir / "land.png"), "new");
    EXPECT_EQ(names(), std::set<std::string>{"land.png"});
}

// Number 1 has a free .png but a taken .obj, number 2 the other way round:
// the set goes to 3, and the files of 1 and 2 stay as they were.
TEST_F(atomicFile, aNumberedSetTakesTheFirstNumberFreeForAllItsParts)
{
    takeNumbersOneAndTwo();
    std::string error;
    std::vector<std::string> saved =
        writeNumberedFiles("landscape", {{".png", text("png")}, {".obj", text("obj")}}, error);
    expectTheThirdSetBesideTheirs(saved, error);
}

// The same where the file system has no hard links: names are claimed by
// exclusive create, a half-claimed number is given back, and the new files
// get the permissions of any new file.
TEST_F(atomicFile, aNumberedSetWithoutHardLinksStillTakesTheFirstNumberFreeForAll)
{
    takeNumbersOneAndTwo();
    hardLink = [](const char*, const char*) {
        errno = EPERM;
        return -1;
    };
    mode_t mask = umask(022);
    std::string error;
    std::vector<std::string> saved =
        writeNumberedFiles("landscape", {{".png", text("png")}, {".obj", text("obj")}}, error);
    umask(mask);
    hardLink = ::link;
    expectTheThirdSetBesideTheirs(saved, error);
    EXPECT_EQ(fs::status(dir / "landscape-0003.obj").permissions(),
              fs::perms(0644)) << "not the mode of an ordinary new file under umask 022";
}

TEST_F(atomicFile, aNumberedSetWithAFailingPartWritesNoneOfIt)
{
    std::string error;
    std::vector<std::string> saved =
        writeNumberedFiles("landscape", {{".png", text("png")}, {".obj", failHalfWay}}, error);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(error, "cannot write 'landscape-0001.obj': encoder gave up");
    EXPECT_TRUE(names().empty());
}

// Out of memory while encoding: the exception reaches the caller (who ends the
// program), and no temporary file is left beside the target.
TEST_F(atomicFile, aWriterThatThrowsLeavesNoTemporaryFile)
{
    make("land.png", "old");
    std::string error;
    EXPECT_THROW(writeWholeFile("land.png", runOutOfMemoryHalfWay, error), std::bad_alloc);
    EXPECT_EQ(names(), std::set<std::string>{"land.png"});
    EXPECT_EQ(contents(dir / "land.png"), "old");
    EXPECT_THROW(writeNumberedFiles("landscape", {{".png", text("png")}, {".obj", runOutOfMemoryHalfWay}},
                                    error),
                 std::bad_alloc);
    EXPECT_EQ(names(), std::set<std::string>{"land.png"});
}

TEST_F(atomicFile, anUnwritableFolderIsNamedWithTheSystemsReason)
{
    std::string error;
    EXPECT_FALSE(writeWholeFile("missing/land.obj", text("x"), error));
    EXPECT_EQ(error, "cannot write 'missing/land.obj': No such file or directory");
    EXPECT_TRUE(writeNumberedFiles("missing/landscape", {{".png", text("x")}}, error).empty());
    EXPECT_EQ(error, "cannot write 'missing/landscape-0001.png': No such file or directory");
    EXPECT_TRUE(names().empty());
}
struct readCase {
    const char* name;
    std::string path;        // made by the fixture where it is one of its own
    std::size_t limit;
    bool read;
    std::string problem;
};

class readWhole : public atomicFile, public testing::WithParamInterface<readCase> {};

// What is checked is the open file, and what is read stops at the limit: a
// file that claims a size of 0 (as /proc's do) is refused all the same.
TEST_P(readWhole, readsRegularFilesUpToTheLimitAndNothingElse)
{
    const readCase& c = GetParam();
    make("hundred", std::string(100, 'h'));
    ASSERT_EQ(mkdir("folder", 0700), 0);
    ASSERT_EQ(mkfifo("fifo", 0600), 0);   // opening it must not wait for a writer
    std::string bytes = "old", problem;
    EXPECT_EQ(readWholeFile(c.path, c.limit, bytes, problem), c.read) << problem;
    EXPECT_EQ(problem, c.problem);
    if (c.read)
        EXPECT_EQ(bytes, std::string(100, 'h'));
    else
        EXPECT_TRUE(bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    atomicFile, readWhole,
    testing::Values(readCase{"atTheLimit", "hundred", 100, true, ""},
                    readCase{"overTheLimit", "hundred", 99, false, tooLarge},
                    readCase{"sizeZeroButLarger", "/proc/self/maps", 100, false, tooLarge},
                    readCase{"missing", "nothing", 100, false, "No such file or directory"},
                    readCase{"folder", "folder", 100, false, "not a regular file"},
                    readCase{"fifo", "fifo", 100, false, "not a regular file"}),
    [](const testing::TestParamInfo<readCase>& info) { return info.param.name; });
}
