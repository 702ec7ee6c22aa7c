#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// What the benchmarks share: a cost counter per run and a reporter that keeps the costs for the
// summary each benchmark prints after its runs.
namespace bench
{
// Sets the counter to the time per item: an iteration-invariant rate, inverted, which the console
// shows with its unit (such as 1.2ns).
inline void setTimePerItem (benchmark::State& state, const char* counter, double itemsPerIteration)
{
    state.counters[counter] = benchmark::Counter (itemsPerIteration, benchmark::Counter::kIsIterationInvariantRate
                                                                         | benchmark::Counter::kInvert);
}

// The integer argument of a run name such as "engineFront/configuration:3/quality:1"; the name
// must hold it.
inline int argumentOf (const std::string& runName, const std::string& argument)
{
    const auto label = argument + ":";
    return std::stoi (runName.substr (runName.find (label) + label.size()));
}

// Prints the runs as the console does and keeps one counter of each by run name (function name
// and arguments); after the runs, the subclass prints its summary of them. With repetitions the
// mean stands for the single runs.
class CostReporter : public benchmark::ConsoleReporter
{
public:
    explicit CostReporter (std::string counterName) : counter (std::move (counterName)) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            const bool usable = run.run_type == Run::RT_Iteration || run.aggregate_name == "mean";

            if (const auto found = run.counters.find (counter); usable && found != run.counters.end())
                costs[run.run_name.str()] = found->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printSummary();
    }

protected:
    virtual void printSummary() = 0;

    // The named run's cost, or -1 when it did not run.
    double costOf (const std::string& runName) const
    {
        const auto found = costs.find (runName);
        return found == costs.end() ? -1.0 : found->second;
    }

    // The cost of a run over that of its reference, or -1 when either did not run.
    double ratioOf (const std::string& runName, const std::string& referenceName) const
    {
        const double cost = costOf (runName), reference = costOf (referenceName);
        return cost < 0.0 || reference <= 0.0 ? -1.0 : cost / reference;
    }

    std::map<std::string, double> costs;

private:
    std::string counter;
};

// Runs the benchmarks the command line selects, reporting through the given reporter; returns
// the program's exit status.
inline int runBenchmarks (int argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
} // namespace bench
