// exitWatch's broken pipes: a write to an X connection whose server has gone
// fails and returns (so Xlib's loss handler ends the viewer with status 1),
// while a broken pipe anywhere else still ends the process by SIGPIPE. Each
// case runs in a child process, since it changes how the process takes signals.
#include "exitWatch.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

// A connection whose other end has closed, as the X socket is once the server dies.
int socketWithPeerGone()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        std::abort();
    close(ends[1]);
    return ends[0];
}

// A connection whose other end is still there.
int socketWithPeer()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        std::abort();
    return ends[0];
}

// A pipe nobody reads any more, as standard output is once its reader quits.
int pipeWithReaderGone()
{
    int ends[2];
    if (pipe(ends) != 0)
        std::abort();
    close(ends[0]);
    return ends[1];
}

// Ends the child with 0 if the write failed by EPIPE and came back, with 3 otherwise.
[[noreturn]] void writeAndReport(int fd)
{
    const bool failedBack = write(fd, "x", 1) < 0 && errno == EPIPE;
    std::_Exit(failedBack ? 0 : 3);
}

void startWithDefaultPipeAction() { std::signal(SIGPIPE, SIG_DFL); }

TEST(exitWatchDeathTest, aWriteToTheLostDisplayFailsAndReturns)
{
    EXPECT_EXIT({
        startWithDefaultPipeAction();
        const int display = socketWithPeerGone();
        watchDisplaySocket(display);
        writeAndReport(display);
    }, testing::ExitedWithCode(0), "");
}

TEST(exitWatchDeathTest, withoutTheWatchTheSameWriteEndsTheProcessBySigpipe)
{
    EXPECT_EXIT({
        startWithDefaultPipeAction();
        writeAndReport(socketWithPeerGone());
    }, testing::KilledBySignal(SIGPIPE), "");
}

TEST(exitWatchDeathTest, aBrokenPipeElsewhereStillEndsTheProcessBySigpipe)
{
    EXPECT_EXIT({
        startWithDefaultPipeAction();
        watchDisplaySocket(socketWithPeer());
        writeAndReport(pipeWithReaderGone());
    }, testing::KilledBySignal(SIGPIPE), "");
}

TEST(exitWatchDeathTest, withoutADisplaySocketEveryBrokenPipeEndsTheProcess)
{
    EXPECT_EXIT({
        startWithDefaultPipeAction();
        watchDisplaySocket(-1);
        writeAndReport(pipeWithReaderGone());
    }, testing::KilledBySignal(SIGPIPE), "");
}

TEST(exitWatchDeathTest, anIgnoredSigpipeStaysIgnored)
{
    EXPECT_EXIT({
        std::signal(SIGPIPE, SIG_IGN);
        watchDisplaySocket(socketWithPeer());
        writeAndReport(pipeWithReaderGone());
    }, testing::ExitedWithCode(0), "");
}

}  // namespace
