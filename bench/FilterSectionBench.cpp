// A cascade of eight second-order sections over 512-frame blocks: the two-lane stereo form,
// the mono form, and a plain scalar reference that runs the same arithmetic one channel after
// the other; and the cut filters' cascade object, stereo and mono, over the engine's 32-frame
// sub-blocks (with its run-time choice of vector code). Costs are reported in nanoseconds per
// section, channel and sample, and the stereo form's cost relative to the reference is printed at
// the end of the run.

#include "bench/CostReporter.h"
#include "dsp/core/FrameLanes.h"
#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FilterDesigns.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
constexpr int sectionCount = 8;
constexpr int blockSize = 512;
const char* const costCounter = "per_section_channel_sample";

std::array<BiquadSection<MonoFrame>, sectionCount> cascadeDesigns()
{
    return { designLowPass2 (0.2, 0.7),  designHighShelf (0.05, 0.7, 2.0), designHighPass (0.001, 0.5),
             designLowPass2 (0.3, 1.5),  designHighShelf (0.15, 1.2, 0.5), designBesselLowPass2 (0.25),
             designHighPass (0.01, 0.7), designLowPass2 (0.4, 0.5) };
}

std::vector<double> noise (unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<double> samples (blockSize);

    for (auto& s : samples)
        s = distribution (generator);

    return samples;
}

void reportCost (benchmark::State& state, int channels)
{
    // An iteration-invariant rate, inverted, is the time per section, channel and sample (shown
    // with its unit, such as 1.2ns).
    bench::setTimePerItem (state, costCounter, double (sectionCount * channels * blockSize));
}

// The reference: one plain struct per section, each channel through the whole cascade in turn.
struct ScalarBiquad
{
    double b0, b1, b2, A1, A2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    void process (double* samples, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const double x = samples[i];
            const double y = b0 * x + b1 * x1 + b2 * x2 + A2 * y2 + A1 * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            samples[i] = y;
        }
    }
};

void scalarReferenceCascade (benchmark::State& state)
{
    std::array<std::array<ScalarBiquad, sectionCount>, 2> channels;

    for (auto& channel : channels)
        for (int i = 0; i < sectionCount; ++i)
        {
            const auto d = cascadeDesigns()[(size_t) i];
            channel[(size_t) i] = ScalarBiquad { d.b0, d.b1, d.b2, d.A1, d.A2 };
        }

    std::array<std::vector<double>, 2> blocks { noise (1), noise (2) };

    for (auto _ : state)
    {
        for (size_t c = 0; c < 2; ++c)
            for (auto& section : channels[c])
                section.process (blocks[c].data(), blockSize);

        benchmark::DoNotOptimize (blocks[0].data());
        benchmark::DoNotOptimize (blocks[1].data());
        benchmark::ClobberMemory();
    }

    reportCost (state, 2);
}

void stereoCascade (benchmark::State& state)
{
    std::array<BiquadSection<StereoFrame>, sectionCount> sections;

    for (int i = 0; i < sectionCount; ++i)
        sections[(size_t) i].copyCoefficientsFrom (cascadeDesigns()[(size_t) i]);

    const auto left = noise (1), right = noise (2);
    std::vector<StereoFrame> block (blockSize);

    for (int i = 0; i < blockSize; ++i)
        block[(size_t) i] = StereoFrame { left[(size_t) i], right[(size_t) i] };

    for (auto _ : state)
    {
        for (auto& section : sections)
            section.processBlock (block.data(), block.data(), blockSize);

        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }

    reportCost (state, 2);
}

template <typename Frame>
void cascadeInSubBlocks (benchmark::State& state)
{
    constexpr int subBlock = 32;
    BiquadCascade<Frame> cascade;
    cascade.reserve (sectionCount);
    cascade.resize (sectionCount);

    for (int i = 0; i < sectionCount; ++i)
        cascade[i].copyCoefficientsFrom (cascadeDesigns()[(size_t) i]);

    const auto left = noise (1), right = noise (2);
    std::vector<Frame> block (blockSize);

    for (int i = 0; i < blockSize; ++i)
        if constexpr (std::is_same_v<Frame, StereoFrame>)
            block[(size_t) i] = StereoFrame { left[(size_t) i], right[(size_t) i] };
        else
            block[(size_t) i] = left[(size_t) i];

    for (auto _ : state)
    {
        for (int start = 0; start < blockSize; start += subBlock)
            cascade.processBlock (block.data() + start, subBlock);

        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }

    reportCost (state, frameLaneCount<Frame>);
}

void stereoCascadeInSubBlocks (benchmark::State& state)
{
    cascadeInSubBlocks<StereoFrame> (state);
}

void monoCascadeInSubBlocks (benchmark::State& state)
{
    cascadeInSubBlocks<MonoFrame> (state);
}

void monoCascade (benchmark::State& state)
{
    auto sections = cascadeDesigns();
    auto block = noise (1);

    for (auto _ : state)
    {
        for (auto& section : sections)
            section.processBlock (block.data(), block.data(), blockSize);

        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }

    reportCost (state, 1);
}

// Prints the benchmarks as usual, then the stereo and mono costs relative to the reference.
class RatioReporter : public bench::CostReporter
{
public:
    RatioReporter() : CostReporter (costCounter) {}

    void printSummary() override
    {
        for (const char* name : { "stereoCascade", "monoCascade" })
            if (const double ratio = ratioOf (name, "scalarReferenceCascade"); ratio >= 0.0)
                std::printf ("%s / scalarReferenceCascade per channel-sample: %.3f\n", name, ratio);
    }
};
} // namespace

BENCHMARK (scalarReferenceCascade);
BENCHMARK (stereoCascade);
BENCHMARK (stereoCascadeInSubBlocks);
BENCHMARK (monoCascade);
BENCHMARK (monoCascadeInSubBlocks);

int main (int argc, char** argv)
{
    RatioReporter reporter;
    return bench::runBenchmarks (argc, argv, reporter);
}
