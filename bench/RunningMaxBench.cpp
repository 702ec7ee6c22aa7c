// The sliding-window maximum as the band detector's lookahead uses it: squared noise pushed in
// blocks of 32 frames (the detector's block), each push followed by the window's maximum, for
// windows of 0.5 ms at 48, 96, 176.4, 192 and 384 kHz (24, 48, 89, 96 and 192 frames; the last is
// 48 kHz at 8x oversampling), mono and stereo.
// Costs are reported in nanoseconds per frame.

#include "bench/CostReporter.h"
#include "dsp/core/RunningMax.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int blockSize = 32;
constexpr int signalLength = 1 << 14;
const char* const costCounter = "per_frame";

template <typename Frame>
std::vector<Frame> squaredNoise()
{
    std::mt19937 generator (3);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<Frame> frames (signalLength);

    for (auto& frame : frames)
    {
        for (int lane = 0; lane < (int) (sizeof (Frame) / sizeof (double)); ++lane)
        {
            const double x = distribution (generator);
            reinterpret_cast<double*> (&frame)[lane] = x * x;
        }
    }

    return frames;
}

template <typename Frame>
void pushWithMaxima (benchmark::State& state)
{
    const auto frames = squaredNoise<Frame>();
    std::vector<Frame> maxima (blockSize);
    RunningMax<Frame> window;
    window.setLength (0.0, 0.0, (int) state.range (0), Frame {});
    int start = 0;

    for (auto _ : state)
    {
        window.pushWithMaxima (frames.data() + start, maxima.data(), blockSize);
        benchmark::DoNotOptimize (maxima.data());
        benchmark::ClobberMemory();
        start = (start + blockSize) % signalLength;
    }

    bench::setTimePerItem (state, costCounter, blockSize);
}
} // namespace

BENCHMARK_TEMPLATE (pushWithMaxima, MonoFrame)->ArgName ("length")->Arg (24)->Arg (48)->Arg (89)->Arg (96)->Arg (192);
BENCHMARK_TEMPLATE (pushWithMaxima, StereoFrame)->ArgName ("length")->Arg (24)->Arg (48)->Arg (89)->Arg (96)->Arg (192);

int main (int argc, char** argv)
{
    benchmark::ConsoleReporter reporter;
    return bench::runBenchmarks (argc, argv, reporter);
}
