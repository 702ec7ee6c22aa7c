#include "dsp/analysis/RealFft.h"
#include "dsp/analysis/SpectrumAnalyser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

// Each iteration feeds one second of stereo audio at 48 kHz, so the CPU time per iteration is
// the analyser's share of one real-time second. Two counters report it:
//   cpu_per_audio_second  CPU time per second of audio (2.5ms = 0.25 % of real time);
//   realtime_factor       seconds of audio analysed per second of CPU (shown as .../s).
// The target is under 1 % of real time (10ms per audio second) for the stereo analyser.
namespace
{
constexpr int sampleRate = 48000;

std::vector<float> noise (unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> samples (static_cast<size_t> (sampleRate));

    for (auto& s : samples)
        s = dist (rng);

    return samples;
}

void reportRealTimeShare (benchmark::State& state)
{
    using benchmark::Counter;
    state.counters["cpu_per_audio_second"] = Counter (1.0, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["realtime_factor"] = Counter (1.0, Counter::kIsIterationInvariantRate);
}

// The per-sample feed: push a sample pair, advance by one; FFTs and updates amortised.
void analyserPerSampleStereo48k (benchmark::State& state)
{
    SpectrumAnalyser analyser;
    analyser.prepare (sampleRate);
    const auto left = noise (1), right = noise (2);

    for (auto _ : state)
    {
        for (int i = 0; i < sampleRate; ++i)
        {
            analyser.pushSamplePair (left[size_t (i)], right[size_t (i)]);
            analyser.advance (1);
        }

        benchmark::DoNotOptimize (analyser.getBinPowers().data());
    }

    reportRealTimeShare (state);
}

// The engines' feed: 32-frame stereo blocks, with learn accumulation on.
void analyserBlocksStereo48kAccumulating (benchmark::State& state)
{
    SpectrumAnalyser analyser;
    analyser.prepare (sampleRate);
    const auto left = noise (3), right = noise (4);

    for (auto _ : state)
    {
        for (int start = 0; start < sampleRate; start += 32)
        {
            StereoBlock block;
            block.count = 32;

            for (int i = 0; i < 32; ++i)
                block[i] = StereoFrame { left[size_t (start + i)], right[size_t (start + i)] };

            analyser.pushStereoBlock (block);
            analyser.advance (32);
        }

        benchmark::DoNotOptimize (analyser.getBinPowers().data());
    }

    reportRealTimeShare (state);
}

void realFft (benchmark::State& state)
{
    const int size = int (state.range (0));
    auto fft = RealFft::create (size);
    const auto count = static_cast<size_t> (size);
    AlignedBuffer<float, 64> input (count), output (count), work (count);
    const auto source = noise (5);
    std::copy_n (source.begin(), size, input.data());

    for (auto _ : state)
    {
        fft->transform (input.data(), output.data(), work.data());
        benchmark::DoNotOptimize (output.data());
    }
}
} // namespace

BENCHMARK (analyserPerSampleStereo48k)->Unit (benchmark::kMillisecond);
BENCHMARK (analyserBlocksStereo48kAccumulating)->Unit (benchmark::kMillisecond);
BENCHMARK (realFft)->Arg (5120)->Arg (5760)->Arg (11520)->Arg (21600)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
