// A display reporter that keeps each benchmark's times (the median when
// repetitions were asked for, else the single run) so that a benchmark
// program can print figures derived from several benchmarks after the table.
//
// The table itself is left to the reporter Google Benchmark would have chosen
// on its own, so that its options hold as they do for any benchmark program:
// --benchmark_format picks the console table, JSON or CSV, and
// --benchmark_color decides on colour (by default only on a terminal).
// The derived figures follow the console table on standard output; with
// JSON or CSV they go to standard error, so that standard output stays
// readable by a parser.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class MedianReporter : public benchmark::BenchmarkReporter {
public:
    // The library owns the display reporter it makes for the parsed options:
    // call after benchmark::Initialize.
    MedianReporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (NoTimes(run, 0))
                continue;
            const std::string name = run.run_name.str();
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool first_run = run.run_type == Run::RT_Iteration && times_.count(name) == 0;
            if (median || first_run) {
                Times& times = times_[name];
                times = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), {}};
                for (const auto& [key, counter] : run.counters)
                    times.counters[key] = counter.value;
            }
        }
        display_->ReportRuns(runs);
    }

    void Finalize() override
    {
        display_->Finalize();
        PrintFigures();
        Figures().flush();
    }

protected:
    // Prints the program's derived figures, through Print.
    virtual void PrintFigures() = 0;

    // The wall-clock time of a benchmark by its full run name, in the
    // benchmark's unit.
    std::optional<double> Time(const std::string& name) const
    {
        const Times* times = Find(name);
        return times ? std::optional<double>(times->real) : std::nullopt;
    }

    // The CPU time of a benchmark by its full run name, in the benchmark's unit.
    std::optional<double> CpuTime(const std::string& name) const
    {
        const Times* times = Find(name);
        return times ? std::optional<double>(times->cpu) : std::nullopt;
    }

    // A user counter of a benchmark by its full run name and the counter's name.
    std::optional<double> CounterValue(const std::string& name, const std::string& counter) const
    {
        const Times* times = Find(name);
        if (times == nullptr)
            return std::nullopt;
        const auto it = times->counters.find(counter);
        return it == times->counters.end() ? std::nullopt : std::optional<double>(it->second);
    }

    __attribute__((format(printf, 2, 3))) void Print(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        const int length = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        if (length > 0) {
            std::string text(static_cast<size_t>(length) + 1, '\0');
            std::vsnprintf(text.data(), text.size(), format, again);
            text.resize(static_cast<size_t>(length));
            Figures() << text;
        }
        va_end(again);
    }

private:
    struct Times {
        double real;
        double cpu;
        std::map<std::string, double> counters;
    };

    // A run that ended in an error, or that skipped itself, measured nothing.
    // Google Benchmark 1.8 replaced Run::error_occurred with Run::skipped,
    // which tells both; the int overload wins where skipped exists.
    template <typename R>
    static auto NoTimes(const R& run, int) -> decltype(run.skipped, bool())
    {
        return run.skipped != decltype(run.skipped){};
    }
    template <typename R>
    static bool NoTimes(const R& run, long)
    {
        return run.error_occurred;
    }

    const Times* Find(const std::string& name) const
    {
        const auto it = times_.find(name);
        return it == times_.end() ? nullptr : &it->second;
    }

    std::ostream& Figures() const
    {
        const bool console = dynamic_cast<benchmark::ConsoleReporter*>(display_) != nullptr;
        return console ? display_->GetOutputStream() : display_->GetErrorStream();
    }

    benchmark::BenchmarkReporter* display_;
    std::map<std::string, Times> times_;
};
