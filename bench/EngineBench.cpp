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

#include "bench/CostReporter.h"
#include "dsp/engine/EngineFront.h"
#include "platform/ScopedFlushDenormals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double baseRate = 48000.0;
constexpr int blockSize = 32;
constexpr int signalLength = 1 << 14;
constexpr int configurationCount = 6;
constexpr int oneTimesReference = -1; // the quality argument of the 1x reference runs
const char* const costCounter = "ns_per_frame";
const char* const realTimeCounter = "x_real_time";
const char* const qualityNames[] = { "Eco", "Precise", "Insane", "Precise-", "Insane-" };

// Noise with a slow swell and 20 ms bursts, about -12 dBFS, so the dynamics keep moving.
std::vector<StereoFrame> programme (unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<StereoFrame> frames (signalLength);
    double left = 0.0, right = 0.0;

    for (int i = 0; i < signalLength; ++i)
    {
        // A gentle low-pass tilts the noise towards the lows, as in music.
        left = 0.7 * left + 0.3 * distribution (generator);
        right = 0.7 * right + 0.3 * distribution (generator);
        const double swell = 0.25 * (0.6 + 0.4 * std::sin (i * 3.0e-4)) * ((i / 960) % 2 == 0 ? 1.0 : 0.3);
        frames[(size_t) i] = StereoFrame { swell * left, swell * right };
    }

    return frames;
}

// The 1x reference runs at twice the base rate, where "Eco" does not oversample.
double rateOf (int quality)
{
    return quality == oneTimesReference ? 2.0 * baseRate : baseRate;
}

std::string runName (int configuration, int quality)
{
    return "engineFront/configuration:" + std::to_string (configuration) + "/quality:" + std::to_string (quality);
}

void configure (EngineFront& front, int configuration, double rate)
{
    const bool dynamic = configuration >= 4;
    const bool lookahead = configuration == 5;
    const double frequencies[] = { 80.0, 250.0, 700.0, 2000.0, 5000.0, 12000.0 };

    front.setFixedLatency (false);
    front.setSidechainMode (configuration == 5 ? SidechainMode::external : SidechainMode::internal);

    for (int band = 0; band < 6; ++band)
    {
        const double f = frequencies[band] / rate;
        const double gain = band % 2 == 0 ? 2.0 : 0.5;
        front.setBandParameters (band, { f, 1.2, BandType::bell, gain, f, 1.2, SidechainLink::linked, 0.05 });
        front.setBandDynamics (band, { 3.0, false, 5.0, 80.0, ReleaseType::dynamicRelease, Direction::above });
        front.setBandMode (band, { configuration >= 1, dynamic ? DynamicsMode::on : DynamicsMode::off, true, lookahead });
    }

    front.setBandDynamics (wideBand, { 2.0, false, 10.0, 150.0, ReleaseType::staticRelease, Direction::above });
    front.setWideBand (1.0, 0.1);
    front.setBandMode (wideBand, { true, dynamic ? DynamicsMode::on : DynamicsMode::off, true, lookahead });

    const int slope = configuration == 2 ? 48 : 120;
    front.setHighPass (30.0 / rate, configuration == 2 || configuration == 3, slope);
    front.setLowPass (18000.0 / rate, configuration == 2 || configuration == 3, slope);
}

void engineFront (benchmark::State& state)
{
    const int configuration = (int) state.range (0);
    const int quality = (int) state.range (1);
    const double rate = rateOf (quality);

    auto front = std::make_unique<EngineFront>();
    front->setQualityMode (QualityMode (quality == oneTimesReference ? 0 : quality));
    front->prepare (rate);
    configure (*front, configuration, rate);
    front->reset();

    const auto main = programme (1);
    const auto sidechain = programme (2);
    const auto analyserSource = configuration == 5 ? AnalyserMode::input : AnalyserMode::off;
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

            front->processBlock (block, side, false, analyserSource, ChannelMode::stereo);
            benchmark::DoNotOptimize (block.frames);
        }

        benchmark::ClobberMemory();
    }

    bench::setTimePerItem (state, costCounter, signalLength * 1e-9);
    state.counters[realTimeCounter] = benchmark::Counter (signalLength / rate, benchmark::Counter::kIsIterationInvariantRate);
}

// Prints the benchmarks as usual, then the table of costs and the targets.
class TargetReporter : public bench::CostReporter
{
public:
    TargetReporter() : CostReporter (costCounter) {}

    void printSummary() override
    {
        std::printf ("\nns per frame (x real time on one core), 48 kHz stereo, 32-frame sub-blocks\n%-4s %18s", "", "1x (96k Eco)");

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

        for (int q = 0; q <= 4; ++q)
            check (std::string ("C4 / C1 at ") + qualityNames[q], ratioOf (runName (4, q), runName (1, q)), 2.5, false);

        const std::pair<int, double> scalings[] = { { 0, 2.2 }, { 1, 4.4 }, { 2, 8.8 }, { 3, 4.4 }, { 4, 8.8 } };

        for (int c = 0; c < configurationCount; ++c)
            for (const auto& [q, limit] : scalings)
                check ("C" + std::to_string (c) + " " + qualityNames[q] + " / 1x", ratioOf (runName (c, q), runName (c, oneTimesReference)), limit, false);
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
        std::printf ("  %-32s %7.2f  (%s %.1f)  %s\n", what.c_str(), measured, atLeast ? ">=" : "<=", limit, met ? "met" : "MISSED");
    }
};
} // namespace

BENCHMARK (engineFront)
    ->ArgNames ({ "configuration", "quality" })
    ->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { oneTimesReference, 0, 1, 2, 3, 4 } })
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    TargetReporter reporter;
    return bench::runBenchmarks (argc, argv, reporter);
}
