// The transfer curves' block forms alone, in 32-frame blocks, mono and stereo, on the levels a
// band detector gives for the engine benchmark's programme at 384 kHz, where "Insane" runs the
// detectors of a 48 kHz session. The threshold sits where a detector's usually does: 3 dB below
// the median level for "Above T", so that the levels spread over the knee, the polynomial and
// the limit blend, and 6 dB above it for "Below T", so that they spread over the power law and
// the top knee. The curves are those of the engine benchmark's configurations:
//   0 "Above T" ratio 3 (C4, C5 bands)          1 "Above T" ratio 2 (C4, C5 wide band)
//   2 "Below T" ratio 1.5 with floor (C10)      3 "Below T" ratio 0.7 (C10)
//   4 "Below T" ratio 3 with floor (C6)
// Costs are reported in nanoseconds per frame.

#include "bench/CostReporter.h"
#include "bench/EngineCases.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/BandDetector.h"
#include "dsp/dynamics/BelowThresholdCurve.h"
#include "dsp/dynamics/GainComputer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 384000.0;
constexpr int blockSize = 32;
constexpr int signalLength = 1 << 14;
constexpr int curveCount = 5;
const char* const costCounter = "ns_per_frame";
const char* const curveNames[] = { "Above T 3", "Above T 2", "Below T 1.5 floor", "Below T 0.7", "Below T 3 floor" };

bool isAbove (int curve)
{
    return curve < 2;
}

template <typename Frame>
Frame frameOf (StereoFrame frame);

template <>
MonoFrame frameOf<MonoFrame> (StereoFrame frame)
{
    return frame[0];
}

template <>
StereoFrame frameOf<StereoFrame> (StereoFrame frame)
{
    return frame;
}

// The detector's levels for the programme, "Above T" at ratio 3 (the level does not depend on the
// curve), with the median of all lanes.
template <typename Frame>
std::vector<Frame> detectorLevels (double& median)
{
    BandDetector<Frame> detector;
    detector.prepare (rate);
    detector.setAttack (5.0, rate);
    detector.setRelease (80.0, rate, ReleaseType::dynamicRelease);
    detector.setRatio (3.0, false);
    detector.setDirection (Direction::above);
    detector.reset();

    const auto programme = bench::programme (1, signalLength);
    std::vector<Frame> levels ((size_t) signalLength);
    SampleBlock<Frame> block, levelBlock, gains;

    for (int start = 0; start < signalLength; start += blockSize)
    {
        block.count = blockSize;

        for (int i = 0; i < blockSize; ++i)
            block[i] = frameOf<Frame> (programme[(size_t) (start + i)]);

        detector.process (block, 1.0, false, levelBlock, gains);
        std::copy (levelBlock.frames, levelBlock.frames + blockSize, levels.begin() + start);
    }

    std::vector<double> lanes ((const double*) levels.data(), (const double*) (levels.data() + levels.size()));
    std::nth_element (lanes.begin(), lanes.begin() + (long) lanes.size() / 2, lanes.end());
    median = lanes[lanes.size() / 2];
    return levels;
}

template <typename Curve, typename Frame>
void runCurve (benchmark::State& state, const Curve& curve, const std::vector<Frame>& levels, double inverseThreshold)
{
    Frame gains[blockSize];

    for (auto _ : state)
    {
        for (int start = 0; start < signalLength; start += blockSize)
        {
            curve.gainBlock (levels.data() + start, blockSize, inverseThreshold, gains);
            benchmark::DoNotOptimize (gains);
        }

        benchmark::ClobberMemory();
    }

    bench::setTimePerItem (state, costCounter, signalLength * 1e-9);
}

template <typename Frame>
void gainCurve (benchmark::State& state)
{
    const int curve = (int) state.range (0);
    double median = 0.0;
    const auto levels = detectorLevels<Frame> (median);
    const double inverseThreshold = decibelsToGain (isAbove (curve) ? 3.0 : -6.0) / median;

    switch (curve)
    {
        case 0:
            runCurve (state, GainComputer (3.0, false), levels, inverseThreshold);
            break;
        case 1:
            runCurve (state, GainComputer (2.0, false), levels, inverseThreshold);
            break;
        case 2:
            runCurve (state, BelowThresholdCurve (1.0 / 1.5, false, true), levels, inverseThreshold);
            break;
        case 3:
            runCurve (state, BelowThresholdCurve (1.0 / 0.7, false, false), levels, inverseThreshold);
            break;
        default:
            runCurve (state, BelowThresholdCurve (1.0 / 3.0, false, true), levels, inverseThreshold);
            break;
    }
}

std::string runName (const char* frame, int curve)
{
    return std::string ("gainCurve<") + frame + ">/curve:" + std::to_string (curve);
}

// Prints the benchmarks as usual, then the table of costs by curve.
class CurveReporter : public bench::CostReporter
{
public:
    CurveReporter() : CostReporter (costCounter) {}

    void printSummary() override
    {
        std::printf ("\nns per frame, 32-frame blocks\n%-20s %10s %10s\n", "", "mono", "stereo");

        for (int c = 0; c < curveCount; ++c)
        {
            std::printf ("%-20s", curveNames[c]);

            for (const char* frame : { "MonoFrame", "StereoFrame" })
            {
                const double cost = costOf (runName (frame, c));

                if (cost < 0.0)
                    std::printf (" %10s", "-");
                else
                    std::printf (" %10.2f", cost);
            }

            std::printf ("\n");
        }
    }
};
} // namespace

BENCHMARK_TEMPLATE (gainCurve, MonoFrame)->ArgNames ({ "curve" })->DenseRange (0, curveCount - 1);
BENCHMARK_TEMPLATE (gainCurve, StereoFrame)->ArgNames ({ "curve" })->DenseRange (0, curveCount - 1);

int main (int argc, char** argv)
{
    CurveReporter reporter;
    return bench::runBenchmarks (argc, argv, reporter);
}
