// A console reporter that ends with each benchmark's time as a ratio to a
// floor benchmark measured in the same run (the median where repeated).
#ifndef BENCH_FLOORREPORTER_H
#define BENCH_FLOORREPORTER_H

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class floorReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, as the library's own reporter does.
    explicit floorReporter(std::string floorName)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None), floorName(std::move(floorName))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (counts(run))
                results.emplace_back(run.run_name.function_name, millis(run));
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double floor = floorMillis();
        if (floor <= 0)
            return;
        std::printf("\n%-32s %10s %12s\n", "summary", "ms", "x floor");
        for (const auto& [name, ms] : results)
            std::printf("%-32s %10.3f %12.2f\n", name.c_str(), ms, ms / floor);
        std::fflush(stdout);
    }

private:
    std::string floorName;
    std::vector<std::pair<std::string, double>> results;

    static bool counts(const Run& run)
    {
        if (run.error_occurred)
            return false;
        if (run.run_type == Run::RT_Aggregate)
            return run.aggregate_name == "median";
        return run.repetitions <= 1;
    }

    static double millis(const Run& run)
    {
        double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        return seconds * 1e3;
    }

    double floorMillis() const
    {
        for (const auto& [name, ms] : results)
            if (name == floorName)
                return ms;
        return 0;
    }
};

#endif
