// The band detector per sample at 96 kHz in 32-frame blocks, mono and stereo, "Above T"
// (compression, polynomial curve) and "Below T" (expansion, whose middle piece calls a power
// function), with and without lookahead, beside a plain one-pole envelope follower (attack and
// release coefficients switched by the direction of the envelope) in the same run; and seven
// stereo detectors side by side as a dynamic bank runs them. Costs are reported in nanoseconds
// per frame, and each detector's cost relative to the follower of the same channel count is
// printed at the end of the run.

#include "bench/CostReporter.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/BandDetector.h"
#include "dsp/filters/FilterDesigns.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 96000.0;
constexpr int blockSize = 32;
constexpr int signalLength = 1 << 15;
const char* const costCounter = "per_frame";

// Noise in bursts: 20 ms loud, 20 ms quiet, with a slow swell, so the gain keeps moving
// through attack and release.
std::vector<double> burstNoise (unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<double> samples (signalLength);

    for (int i = 0; i < signalLength; ++i)
    {
        const bool loud = (i / 1920) % 2 == 0;
        const double swell = 0.5 + 0.5 * std::sin (i * 2.0e-4);
        samples[(size_t) i] = distribution (generator) * (loud ? swell : 0.01);
    }

    return samples;
}

template <typename Frame>
std::vector<Frame> testSignal();

template <>
std::vector<MonoFrame> testSignal<MonoFrame>()
{
    return burstNoise (1);
}

template <>
std::vector<StereoFrame> testSignal<StereoFrame>()
{
    const auto left = burstNoise (1), right = burstNoise (2);
    std::vector<StereoFrame> frames (signalLength);

    for (int i = 0; i < signalLength; ++i)
        frames[(size_t) i] = StereoFrame { left[(size_t) i], right[(size_t) i] };

    return frames;
}

void reportCost (benchmark::State& state)
{
    bench::setTimePerItem (state, costCounter, double (signalLength));
}

template <typename Frame>
void bandDetector (benchmark::State& state)
{
    const bool belowThreshold = state.range (0) != 0;
    BandDetector<Frame> detector;
    detector.prepare (rate);
    detector.setAttack (5.0, rate);
    detector.setRelease (80.0, rate, ReleaseType::dynamicRelease);
    detector.setRatio (belowThreshold ? 2.0 : 4.0, false);
    detector.setDirection (belowThreshold ? Direction::below : Direction::above);
    detector.setLookahead (state.range (1) != 0);
    detector.reset();

    const auto signal = testSignal<Frame>();
    const double inverseThreshold = decibelsToGain (20.0);
    SampleBlock<Frame> block, levels, gains;
    block.count = blockSize;

    for (auto _ : state)
    {
        for (int start = 0; start < signalLength; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
                block[i] = signal[(size_t) (start + i)];

            detector.process (block, inverseThreshold, false, levels, gains);
            benchmark::DoNotOptimize (gains.frames);
        }

        benchmark::ClobberMemory();
    }

    reportCost (state);
}

// Seven stereo detectors side by side as a dynamic bank runs them at a high oversampled rate: six
// bands (dynamic release, 5 ms / 80 ms, ratio 3) and the wide band (static release, 10 ms /
// 150 ms, ratio 2), each on the burst noise through its own band (a low-pass and a high-pass
// one-pole), with or without lookahead. The cost is per frame of all seven.
void detectorsSideBySide (benchmark::State& state)
{
    constexpr int count = 7;
    constexpr double bankRate = 384000.0;
    const double bands[count] = { 80.0, 250.0, 700.0, 2000.0, 5000.0, 12000.0, 1000.0 };
    BandDetector<StereoFrame> detectors[count];
    std::vector<StereoFrame> sidechains[count];
    const auto signal = testSignal<StereoFrame>();

    for (int j = 0; j < count; ++j)
    {
        const bool wide = j == count - 1;
        auto& detector = detectors[j];
        detector.prepare (bankRate);
        detector.setAttack (wide ? 10.0 : 5.0, bankRate);
        detector.setRelease (wide ? 150.0 : 80.0, bankRate,
                             wide ? ReleaseType::staticRelease : ReleaseType::dynamicRelease);
        detector.setRatio (wide ? 2.0 : 3.0, false);
        detector.setDirection (Direction::above);
        detector.setLookahead (state.range (0) != 0);
        detector.reset();

        auto lowPass = designLowPass1 (1.4 * bands[j] / bankRate);
        auto highPass = designHighPass1 (0.7 * bands[j] / bankRate);
        FirstOrderSection<StereoFrame> low, high;
        low.copyCoefficientsFrom (lowPass);
        high.copyCoefficientsFrom (highPass);
        sidechains[j].resize (signal.size());

        for (size_t i = 0; i < signal.size(); ++i)
            sidechains[j][i] = 4.0 * high.processSample (low.processSample (signal[i]));
    }

    const double inverseThreshold = decibelsToGain (30.0);
    SampleBlock<StereoFrame> blocks[count], levels[count], gains[count];
    BandDetector<StereoFrame>::Work work[count];

    for (int j = 0; j < count; ++j)
        work[j] = { &detectors[j], &blocks[j], inverseThreshold, j == count - 1, &levels[j], &gains[j] };

    for (auto _ : state)
    {
        for (int start = 0; start < signalLength; start += blockSize)
        {
            for (int j = 0; j < count; ++j)
            {
                blocks[j].count = blockSize;

                for (int i = 0; i < blockSize; ++i)
                    blocks[j][i] = sidechains[j][(size_t) (start + i)];
            }

            BandDetector<StereoFrame>::processSideBySide (work, count);
            benchmark::DoNotOptimize (gains[0].frames);
        }

        benchmark::ClobberMemory();
    }

    reportCost (state);
}

// The reference: a power envelope with a 5 ms attack and an 80 ms release per channel.
struct EnvelopeFollower
{
    double attack = 1.0 - std::exp (-1.0 / (0.005 * rate));
    double release = 1.0 - std::exp (-1.0 / (0.080 * rate));
    double envelope = 0.0;

    double process (double x) noexcept
    {
        const double power = x * x;
        envelope += (power > envelope ? attack : release) * (power - envelope);
        return envelope;
    }
};

double followLanes (EnvelopeFollower* followers, MonoFrame frame) noexcept
{
    return followers[0].process (frame);
}

StereoFrame followLanes (EnvelopeFollower* followers, StereoFrame frame) noexcept
{
    return StereoFrame { followers[0].process (frame[0]), followers[1].process (frame[1]) };
}

template <typename Frame>
void onePoleFollower (benchmark::State& state)
{
    EnvelopeFollower followers[2];
    const auto signal = testSignal<Frame>();
    SampleBlock<Frame> block, envelopes;
    block.count = envelopes.count = blockSize;

    for (auto _ : state)
    {
        for (int start = 0; start < signalLength; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
                block[i] = signal[(size_t) (start + i)];

            for (int i = 0; i < blockSize; ++i)
                envelopes[i] = followLanes (followers, block[i]);

            benchmark::DoNotOptimize (envelopes.frames);
        }

        benchmark::ClobberMemory();
    }

    reportCost (state);
}

// Prints the benchmarks as usual, then each detector's cost relative to the follower.
class RatioReporter : public bench::CostReporter
{
public:
    RatioReporter() : CostReporter (costCounter) {}

    void printSummary() override
    {
        for (const auto& [name, cost] : costs)
        {
            const bool stereo = name.find ("StereoFrame") != std::string::npos;
            const double ratio = ratioOf (name, stereo ? "onePoleFollower<StereoFrame>" : "onePoleFollower<MonoFrame>");

            if (name.rfind ("bandDetector", 0) == 0 && ratio >= 0.0)
                std::printf ("%-48s %6.1f ns/frame, %5.1f x the one-pole follower\n", name.c_str(), cost * 1e9, ratio);
        }
    }
};
} // namespace

BENCHMARK_TEMPLATE (bandDetector, MonoFrame)->ArgNames ({ "below", "lookahead" })->ArgsProduct ({ { 0, 1 }, { 0, 1 } });
BENCHMARK_TEMPLATE (bandDetector, StereoFrame)
    ->ArgNames ({ "below", "lookahead" })
    ->ArgsProduct ({ { 0, 1 }, { 0, 1 } });
BENCHMARK (detectorsSideBySide)->ArgName ("lookahead")->Arg (0)->Arg (1);
BENCHMARK_TEMPLATE (onePoleFollower, MonoFrame);
BENCHMARK_TEMPLATE (onePoleFollower, StereoFrame);

int main (int argc, char** argv)
{
    RatioReporter reporter;
    return bench::runBenchmarks (argc, argv, reporter);
}
