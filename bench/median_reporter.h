// A console reporter that also keeps each benchmark's time (the median when
// repetitions were asked for, else the single run) so that a benchmark
// program can print figures derived from several benchmarks after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration && times_.count(run.run_name.str()) == 0)
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

protected:
    // The time of a benchmark by its full run name, in the benchmark's unit.
    std::optional<double> Time(const std::string& name) const
    {
        const auto it = times_.find(name);
        if (it == times_.end())
            return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, double> times_;
};
