// A console reporter that ends with each benchmark's time as a ratio to a
// floor benchmark measured in the same run (the median where repeated), and
// to a second reference when one is named, with its triangles counter if any.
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
    explicit floorReporter(std::string floorName, std::string secondName = "")
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None),
          floorName(std::move(floorName)), secondName(std::move(secondName))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (counts(run)) {
                results.emplace_back(run.run_name.function_name, millis(run));
                auto found = run.counters.find("triangles");
                triangles.push_back(found == run.counters.end() ? -1 : double(found->second));
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double floor = millisOf(floorName);
        if (floor <= 0)
            return;
        if (secondName.empty()) {
            std::printf("\n%-32s %10s %12s\n", "summary", "ms", "x floor");
            for (const auto& [name, ms] : results)
                std::printf("%-32s %10.3f %12.2f\n", name.c_str(), ms, ms / floor);
        } else {
            const double second = millisOf(secondName);
            std::printf("\n%-40s %10s %10s %10s %10s\n", "summary", "ms", "x floor", "x second",
                        "triangles");
            for (std::size_t k = 0; k < results.size(); k++) {
                const auto& [name, ms] = results[k];
                std::printf("%-40s %10.3f %10.2f %10.2f %10.0f\n", name.c_str(), ms, ms / floor,
                            second > 0 ? ms / second : 0.0, triangles[k] < 0 ? 0.0 : triangles[k]);
            }
            std::printf("(floor: %s, second: %s)\n", floorName.c_str(), secondName.c_str());
        }
        std::fflush(stdout);
    }

private:
    std::string floorName, secondName;
    std::vector<std::pair<std::string, double>> results;
    std::vector<double> triangles;   // per result; -1 where it has no such counter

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

    double millisOf(const std::string& wanted) const
    {
        for (const auto& [name, ms] : results)
            if (name == wanted)
                return ms;
        return 0;
    }
};

#endif
