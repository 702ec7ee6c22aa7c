// The halfband oversampling stages alone, stereo, in 32-frame base-rate blocks as the engine runs
// them: upsampling (interpolating, and zero-stuffed where a chain allows it) and decimation for
// every chain, in nanoseconds per base-rate frame.

#include "bench/CostReporter.h"
#include "dsp/oversampling/HalfbandOversampler.h"
#include "platform/ScopedFlushDenormals.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int blockSize = 32;
// A multiple of blockSize, so the loop over a pass ends exactly at the signal's end: 8192 / 32 =
// 256 blocks.
constexpr int signalLength = 1 << 13;
const char* const costCounter = "ns_per_frame";

// Directions of a run.
constexpr int upInterpolating = 0;
// The three directions must stay consecutive from 0, because they index directionNames and
// printSummary() loops over them.
constexpr int upZeroStuffed = 1;
constexpr int down = 2;

// The benchmark's "chain" argument indexes this array, so its order must match chainNames and its
// length the argument list at the registration.
const OversamplingChain chains[] = { OversamplingChain::twice345,         OversamplingChain::twice51,
                                     OversamplingChain::twice23,          OversamplingChain::fourTimes345And51,
                                     OversamplingChain::fourTimes51And23, OversamplingChain::eightTimes345And51And23 };
const char* const chainNames[] = { "2x 345", "2x 51", "2x 23", "4x 345+51", "4x 51+23", "8x 345+51+23" };
const char* const directionNames[] = { "up", "up (zero-stuffed)", "down" };

void oversampler (benchmark::State& state)
{
    const auto chain = chains[state.range (0)];
    const int direction = (int) state.range (1);
    const int factor = oversamplingFactorOf (chain);

    auto stages = std::make_unique<HalfbandOversampler<StereoFrame>>();
    // Chosen and reset once, outside the timed loop; the stages then run on from block to block
    // and from pass to pass.
    stages->select (chain);
    stages->reset();

    std::mt19937 generator (7);
    std::uniform_real_distribution<double> distribution (-0.5, 0.5);
    // Sized for decimation, which takes factor frames per base-rate frame: 65536 at a factor of 8.
    // Upsampling reads only the first signalLength frames.
    std::vector<StereoFrame> input ((size_t) (factor * signalLength));

    for (auto& frame : input)
        frame = StereoFrame { distribution (generator), distribution (generator) };

    alignas (16) StereoFrame output[HalfbandOversampler<StereoFrame>::maximumFactor * blockSize];
    const platform::ScopedFlushDenormals flushDenormals;

    for (auto _ : state)
    {
        for (int start = 0; start < signalLength; start += blockSize)
        {
            // A block's input starts at its base-rate position times the factor: at factor 4, the
            // block at 32 reads from frame 128.
            if (direction == down)
                stages->decimate (input.data() + factor * start, output, blockSize);
            else
                stages->upsample (input.data() + start, output, blockSize, direction == upZeroStuffed);

            benchmark::DoNotOptimize (output);
        }

        benchmark::ClobberMemory();
    }

    // Scaling the frame count by 1e-9 makes the counter read in nanoseconds: a pass of 81.92 us
    // over 8192 frames gives 10. Decimation also counts base-rate frames, so the directions
    // compare directly.
    bench::setTimePerItem (state, costCounter, signalLength * 1e-9);
}

// Must match the name the library builds from the function, ArgNames and values, such as
// "oversampler/chain:3/direction:2", or the table cannot find the cost.
std::string runName (int chain, int direction)
{
    return "oversampler/chain:" + std::to_string (chain) + "/direction:" + std::to_string (direction);
}

class ChainReporter : public bench::CostReporter
{
public:
    ChainReporter() : CostReporter (costCounter) {}

    void printSummary() override
    {
        std::printf ("\nns per base-rate frame, stereo, 32-frame blocks\n%-14s", "");

        for (const char* direction : directionNames)
            std::printf (" %18s", direction);

        std::printf ("\n");

        for (int c = 0; c < (int) std::size (chains); ++c)
        {
            std::printf ("%-14s", chainNames[c]);

            for (int d = upInterpolating; d <= down; ++d)
            {
                const double cost = costOf (runName (c, d));

                // A negative cost means there is no figure to show; the dash keeps the column
                // width.
                if (cost < 0.0)
                    std::printf (" %18s", "-");
                else
                    std::printf (" %18.1f", cost);
            }

            std::printf ("\n");
        }
    }
};
} // namespace

// Six chains by three directions make 18 runs. The unit affects the library's time columns, not
// the cost counter.
BENCHMARK (oversampler)
    ->ArgNames ({ "chain", "direction" })
    ->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { upInterpolating, upZeroStuffed, down } })
    ->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    ChainReporter reporter;
    return bench::runBenchmarks (argc, argv, reporter);
}
