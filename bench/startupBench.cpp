// Start-up to first frame of the real program (--frames 1), the median of
// several runs, against `--version` (process start without a window) as the floor.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "floorReporter.h"

// Each timed iteration spawns the viewer as a child process and waits for it to end, so a sample
// covers the process's whole life, exit included. main registers the two argument lists as
// benchmarks before running them, since only registered ones run.
extern char** environ;

namespace {
// Runs the viewer with the given arguments, its output discarded; true on status 0.
bool runViewer(std::vector<std::string> args)
{
    args.insert(args.begin(), VIEWER_PATH);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn returns.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, VIEWER_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // posix_spawn returns an error number, 0 on success; the wait comes only after success, when
    // pid names a real child, and it also reaps that child.
    return failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void startup(benchmark::State& state, std::vector<std::string> args)
{
    for (auto _ : state)
        if (!runViewer(args))
            state.SkipWithError("the viewer did not exit with status 0");
}

void registerStartups()
{
    // Wall time is needed because the work happens in another process; nine repetitions of one
    // iteration give nine single launches to aggregate.
    auto repeated = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9)
            ->ReportAggregatesOnly(true);
    };
    repeated(benchmark::RegisterBenchmark("version", startup, std::vector<std::string>{"--version"}));
    repeated(benchmark::RegisterBenchmark("firstFrame", startup,
                                          std::vector<std::string>{"--frames", "1"}));
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerStartups();
    floorReporter reporter("version");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
