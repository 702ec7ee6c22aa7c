// The band dynamics' side-chain pass alone (dsp/bank/SidechainPass.h): the bands' side-chain
// filters over the tilted side chain and the wide band's chain of complements, in 32-frame blocks,
// on the baseline and (where the processor has it) the AVX2 form, stereo and mono. Costs are in
// nanoseconds per frame; the AVX2 form's ratio to the baseline is printed at the end of the run.
//
// Rows: six taps and six chained sections (six dynamic bands with the wide band's dynamics), six
// taps alone (the wide band's dynamics off), six chained sections alone (six sticky bands), three
// and three, one and one, two taps.

#include "bench/CostReporter.h"
#include "dsp/bank/SidechainFiltersAvx2.h"
#include "dsp/bank/SidechainPass.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/FrameLanes.h"
#include "dsp/filters/BandSectionDesigns.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int blockSize = 32;
constexpr int blocksPerIteration = 64;
const char* const costCounter = "per_frame";

struct Layout
{
    int taps;
    int chained; // -1: no wide output
};

const Layout layouts[] = { { 6, 6 }, { 6, -1 }, { 0, 6 }, { 3, 3 }, { 1, 1 }, { 2, -1 } };

std::string layoutName (const Layout& layout)
{
    return "taps:" + std::to_string (layout.taps) + "/chain:" + std::to_string (layout.chained);
}

template <typename Frame>
void runPass (benchmark::State& state, Layout layout, bool avx2)
{
    BiquadSection<Frame> taps[6], chain[6];
    std::vector<Frame> outputs ((size_t) (6 * blockSize)), wide ((size_t) blockSize);

    // Bells an octave and a half apart at 192 kHz: the side-chain filters and their complements.
    for (int b = 0; b < 6; ++b)
    {
        const double f = 60.0 * std::pow (3.0, b) / 192000.0;
        taps[b].copyCoefficientsFrom (designBellBand (f, 1.0, 2.0));
        chain[b].copyCoefficientsFrom (designBellBand (f, 1.0, 0.5));
    }

    std::mt19937 generator (17);
    std::uniform_real_distribution<double> distribution (-0.5, 0.5);
    std::vector<Frame> input ((size_t) (2 * blockSize * blocksPerIteration));

    for (auto& frame : input)
        for (int lane = 0; lane < frameLaneCount<Frame>; ++lane)
            setFrameLane (frame, lane, distribution (generator));

    SidechainPass<Frame> pass;
    pass.frames = blockSize;

    for (int t = 0; t < layout.taps; ++t)
        pass.taps[pass.tapCount++] = { &taps[t], outputs.data() + t * blockSize, 1.5 };

    if (layout.chained >= 0)
    {
        pass.wideOutput = wide.data();
        pass.wideScale = 1.2;

        for (int j = 0; j < layout.chained; ++j)
            pass.chain[pass.chainCount++] = &chain[j];
    }

    for (auto _ : state)
    {
        for (int j = 0; j < blocksPerIteration; ++j)
        {
            pass.bandInput = input.data() + j * blockSize;
            pass.wideInput = input.data() + (blocksPerIteration + j) * blockSize;

            if (avx2)
                sidechainFiltersAvx2::run (pass);
            else
                runSidechainPassBaseline (pass);

            benchmark::DoNotOptimize (outputs.data());
            benchmark::DoNotOptimize (wide.data());
        }

        benchmark::ClobberMemory();
    }

    bench::setTimePerItem (state, costCounter, double (blockSize * blocksPerIteration));
}

std::string rowName (const char* path, const char* frame, const Layout& layout)
{
    return std::string ("pass/") + path + "/" + frame + "/" + layoutName (layout);
}

// Prints the runs as usual, then each AVX2 row's cost relative to its baseline row.
class RatioReporter : public bench::CostReporter
{
public:
    RatioReporter() : CostReporter (costCounter) {}

    void printSummary() override
    {
        for (const char* frame : { "stereo", "mono" })
            for (const auto& layout : layouts)
            {
                const auto baseline = rowName ("baseline", frame, layout), avx2 = rowName ("avx2", frame, layout);

                if (const double ratio = ratioOf (avx2, baseline); ratio >= 0.0)
                    std::printf ("%-6s %-16s baseline %6.2f ns/frame, AVX2 %6.2f ns/frame, ratio %.2f\n", frame,
                                 layoutName (layout).c_str(), costOf (baseline) * 1e9, costOf (avx2) * 1e9, ratio);
            }
    }
};
} // namespace

int main (int argc, char** argv)
{
    for (const bool avx2 : { false, true })
    {
        if (avx2 && ! kzv::dsp::processorHasAvx2Fma())
            continue;

        const char* path = avx2 ? "avx2" : "baseline";

        for (const auto& layout : layouts)
        {
            benchmark::RegisterBenchmark (
                rowName (path, "stereo", layout).c_str(),
                [layout, avx2] (benchmark::State& state) { runPass<StereoFrame> (state, layout, avx2); });
            benchmark::RegisterBenchmark (
                rowName (path, "mono", layout).c_str(),
                [layout, avx2] (benchmark::State& state) { runPass<MonoFrame> (state, layout, avx2); });
        }
    }

    RatioReporter reporter;
    return bench::runBenchmarks (argc, argv, reporter);
}
