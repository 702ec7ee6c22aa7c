// The whole engine front at 48 kHz stereo in 32-frame sub-blocks, as the processor drives it, for
// six configurations at every quality mode:
//   C0 flat; C1 six static bells; C2 C1 + 48 dB/oct high- and low-pass; C3 C1 + 120 dB/oct cuts;
//   C4 six dynamic bands + wide-band dynamics; C5 C4 + lookahead + external side chain + analyser.
// Each configuration also runs without oversampling ("Eco" at 96 kHz, where the bank runs at the
// base rate) as the 1x reference of the oversampling cost. Denormals are flushed, as in the
// processor's block.
//
// Costs are reported in nanoseconds per frame and as the real-time factor of one core; the end of
// the run prints them as a table with the targets: C5 at "Insane" at least 10x real time, C4 at
// most 2.5x the cost of C1 at the same quality, and 2x / 4x / 8x within 2.2 / 4.4 / 8.8 times 1x.
// C6, the heaviest setting (bench/EngineCases.h), runs at "Insane" alone, with its target of 8x
// real time. C10, "Below T" at ratios whose power law needs powers, runs at "Eco" alone; C11 to
// C13, bands at 0 dB beside real ones, at "Eco" and "Insane".
//
// monoBell is the plug-in's lightest dynamic use on a mono bus: one bell at 1 kHz and 0 dB, "Above
// T" at -40 dB and ratio 2, its own detector without lookahead, attack 10 ms, static release 80 ms,
// "Int SC (Flat)", without the fixed latency, at "Eco" (2x at 48 kHz), through the mono engine.

#include "bench/CostReporter.h"
#include "bench/EngineCases.h"
#include "dsp/engine/EngineFront.h"
#include "platform/ScopedFlushDenormals.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace
{
constexpr double baseRate = 48000.0;
constexpr int blockSize = 32;
constexpr int signalLength = 1 << 14;
constexpr int configurationCount = bench::benchmarkConfigurationCount;
constexpr int heaviestConfiguration = 6;  // "Insane" only: the heaviest setting, for its target
constexpr int powerLawConfiguration = 10; // "Eco" only: the curve's powers
constexpr int oneTimesReference = -1;     // the quality argument of the 1x reference runs
const char* const costCounter = "ns_per_frame";
const char* const realTimeCounter = "x_real_time";
const char* const qualityNames[] = { "Eco", "Precise", "Insane", "Precise-", "Insane-" };

// The 1x reference runs at twice the base rate, where "Eco" does not oversample.
double rateOf (int quality)
{
    return quality == oneTimesReference ? 2.0 * baseRate : baseRate;
}

std::string runName (int configuration, int quality)
{
    return "engineFront/configuration:" + std::to_string (configuration) + "/quality:" + std::to_string (quality);
}

void engineFront (benchmark::State& state)
{
    const int configuration = (int) state.range (0);
    const int quality = (int) state.range (1);
    const double rate = rateOf (quality);

    auto front = std::make_unique<EngineFront>();
    front->setQualityMode (QualityMode (quality == oneTimesReference ? 0 : quality));
    front->prepare (rate);
    bench::configure (*front, configuration, rate);
    front->reset();

    const auto main = bench::programme (1, signalLength);
    const auto sidechain = bench::programme (2, signalLength);
    const auto analyserSource = bench::analyserModeOf (configuration);
    const auto channelMode = bench::channelModeOf (configuration);
    StereoBlock block, side;

    // As the processor runs every block.
    const platform::ScopedFlushDenormals flushDenormals;

    for (auto _ : state)
    {
        for (int start = 0; start < signalLength; start += blockSize)
        {
            block.count = side.count = blockSize;

            for (int i = 0; i < blockSize; ++i)
            {
                block[i] = main[(size_t) (start + i)];
                side[i] = sidechain[(size_t) (start + i)];
            }

            front->processBlock (block, side, false, analyserSource, channelMode);
            benchmark::DoNotOptimize (block.frames);
        }

        benchmark::ClobberMemory();
    }

    bench::setTimePerItem (state, costCounter, signalLength * 1e-9);
    state.counters[realTimeCounter] =
        benchmark::Counter (signalLength / rate, benchmark::Counter::kIsIterationInvariantRate);
}

void monoBell (benchmark::State& state)
{
    auto front = std::make_unique<EngineFront>();
    front->setQualityMode (QualityMode::eco);
    front->prepare (baseRate);
    front->setChannelMode (ChannelMode::mono);
    front->setSidechainMode (SidechainMode::internalFlat);
    front->setFixedLatency (false);
    const double f = 1000.0 / baseRate;
    front->setBandParameters (0, { f, 1.41, BandType::bell, 1.0, f, 1.41, SidechainLink::linked, 0.01 });
    front->setBandDynamics (0, { 2.0, false, 10.0, 80.0, ReleaseType::staticRelease, Direction::above });
    front->setBandMode (0, { true, DynamicsMode::on, true, false });
    front->reset();

    const auto main = bench::programme (1, signalLength);
    MonoBlock block;
    const platform::ScopedFlushDenormals flushDenormals;

    for (auto _ : state)
    {
        for (int start = 0; start < signalLength; start += blockSize)
        {
            block.count = blockSize;

            for (int i = 0; i < blockSize; ++i)
                block[i] = main[(size_t) (start + i)][0];

            front->processMono (block, block, false, AnalyserMode::off);
            benchmark::DoNotOptimize (block.frames);
        }

        benchmark::ClobberMemory();
    }

    bench::setTimePerItem (state, costCounter, signalLength * 1e-9);
    state.counters[realTimeCounter] =
        benchmark::Counter (signalLength / baseRate, benchmark::Counter::kIsIterationInvariantRate);
}

// Prints the benchmarks as usual, then the table of costs and the targets.
class TargetReporter : public bench::CostReporter
{
public:
    TargetReporter() : CostReporter (costCounter) {}

    void printSummary() override
    {
        std::printf ("\nns per frame (x real time on one core), 48 kHz stereo, 32-frame sub-blocks\n%-4s %18s", "",
                     "1x (96k Eco)");

        for (const char* quality : qualityNames)
            std::printf (" %18s", quality);

        std::printf ("\n");

        for (int c = 0; c < configurationCount; ++c)
        {
            std::printf ("C%-3d", c);

            for (int q = oneTimesReference; q <= 4; ++q)
            {
                const double cost = costOf (runName (c, q));

                if (cost < 0.0)
                    std::printf (" %18s", "-");
                else
                    std::printf (" %8.0f (%6.1fx)", cost, realTimeFactor (cost, q));
            }

            std::printf ("\n");
        }

        std::printf ("\nTargets\n");
        const double insane = costOf (runName (5, 2));
        check ("C5 at Insane, x real time", insane < 0.0 ? -1.0 : realTimeFactor (insane, 2), 10.0, true);
        const double heaviest = costOf (runName (heaviestConfiguration, 2));
        check ("C6 at Insane, x real time", heaviest < 0.0 ? -1.0 : realTimeFactor (heaviest, 2), 8.0, true);

        for (int q = 0; q <= 4; ++q)
            check (std::string ("C4 / C1 at ") + qualityNames[q], ratioOf (runName (4, q), runName (1, q)), 2.5, false);

        const std::pair<int, double> scalings[] = { { 0, 2.2 }, { 1, 4.4 }, { 2, 8.8 }, { 3, 4.4 }, { 4, 8.8 } };

        for (int c = 0; c < configurationCount; ++c)
            for (const auto& [q, limit] : scalings)
                check ("C" + std::to_string (c) + " " + qualityNames[q] + " / 1x",
                       ratioOf (runName (c, q), runName (c, oneTimesReference)), limit, false);
    }

private:
    // Seconds of audio per second of one core, from the nanoseconds a frame costs.
    static double realTimeFactor (double nanosecondsPerFrame, int quality)
    {
        return 1.0e9 / (nanosecondsPerFrame * rateOf (quality));
    }

    static void check (const std::string& what, double measured, double limit, bool atLeast)
    {
        if (measured < 0.0)
            return;

        const bool met = atLeast ? measured >= limit : measured <= limit;
        std::printf ("  %-32s %7.2f  (%s %.1f)  %s\n", what.c_str(), measured, atLeast ? ">=" : "<=", limit,
                     met ? "met" : "MISSED");
    }
};
} // namespace

BENCHMARK (engineFront)
    ->ArgNames ({ "configuration", "quality" })
    ->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { oneTimesReference, 0, 1, 2, 3, 4 } })
    ->Args ({ heaviestConfiguration, 2 })
    ->Args ({ powerLawConfiguration, 0 })
    ->ArgsProduct ({ { 11, 12, 13 }, { 0, 2 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (monoBell)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    TargetReporter reporter;
    return bench::runBenchmarks (argc, argv, reporter);
}
