// The loudness matcher's general step: a dry and a processed signal that differ (an equaliser
// at work), both loud, fed in blocks of 32 frames at 48 kHz, mono and stereo.
// Costs are reported in nanoseconds per frame.

#include "bench/CostReporter.h"
#include "dsp/dynamics/LoudnessMatcher.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 32;
constexpr int signalBlocks = 512;
const char* const costCounter = "per_frame";

double tone (int i)
{
    return 0.3 * std::sin (i * 0.0131) + 0.2 * std::sin (i * 0.271 + 1.0) + 0.1 * std::sin (i * 1.93 + 2.0);
}

template <typename Frame>
void generalStep (benchmark::State& state)
{
    std::vector<SampleBlock<Frame>> dry (signalBlocks), processed (signalBlocks);

    for (int b = 0; b < signalBlocks; ++b)
    {
        dry[(size_t) b].count = processed[(size_t) b].count = blockSize;

        for (int i = 0; i < blockSize; ++i)
        {
            const int n = b * blockSize + i;
            dry[(size_t) b][i] = channelFrame<Frame> (tone (n), tone (n + 77));
            processed[(size_t) b][i] =
                channelFrame<Frame> (1.5 * tone (n) + 0.1 * std::sin (n * 0.5), 0.75 * tone (n + 77));
        }
    }

    LoudnessMatcher<Frame> matcher;
    matcher.prepare (48000.0);
    matcher.reset();
    size_t block = 0;

    for (auto _ : state)
    {
        matcher.process (dry[block], processed[block]);
        benchmark::DoNotOptimize (matcher.getGain());
        block = (block + 1) % signalBlocks;
    }

    bench::setTimePerItem (state, costCounter, blockSize);
}
} // namespace

BENCHMARK_TEMPLATE (generalStep, MonoFrame);
BENCHMARK_TEMPLATE (generalStep, StereoFrame);

int main (int argc, char** argv)
{
    benchmark::ConsoleReporter reporter;
    return bench::runBenchmarks (argc, argv, reporter);
}
