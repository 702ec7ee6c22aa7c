// The smart operations' heavy work on the learn thread: the Static Match and Dynamic Match fits
// of a learned input to a reference on the 49 analysis bands with every target (six bands, the
// wide band and both cut filters), at the full amount (one search phase) and at half of it (two),
// and the deresonation of a fine learned spectrum of 10801 bins (a 48 kHz capture's FFT of
// 21600 points), static and dynamic. Times are per whole operation.

#include "dsp/analysis/LogFrequencyAxis.h"
#include "smartops/writers/ResultWriters.h"
#include "tests/smartops/ProgrammeSpectrum.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
using namespace smartops;

constexpr int spectrumBins = 10801;
constexpr double captureRate = 48000.0;

// The learned level is programme-like (smartopsTest::programmeLevel); the reference is a gentler tilt.
double referenceLevel (double f)
{
    return -18.0 - 2.0 * std::log2 (f / 1000.0);
}

BandRecords bandRecords()
{
    LogFrequencyAxis axis;
    axis.build (9.290681, 45254.839396, 49);
    BandRecords records;

    for (const double f : axis.frequencies)
    {
        const double l = smartopsTest::programmeLevel (f), r = referenceLevel (f);
        records.push_back ({ f, l, l - 3.5, l + 7.0, r, r - 3.0, r + 9.0 });
    }

    return records;
}

// One record per FFT bin from 0 Hz to half the capture rate, with narrow resonances on the
// programme's shape and a little measurement noise.
BandRecords spectrumRecords()
{
    std::mt19937 generator (7);
    std::normal_distribution<double> noise (0.0, 0.5);
    BandRecords records;

    for (int j = 0; j < spectrumBins; ++j)
    {
        const double f = j / double (spectrumBins - 1) * 0.5 * captureRate;
        double level = f > 0.0 ? smartopsTest::programmeLevel (f) : -100.0;

        for (const double resonance : { 180.0, 730.0, 2400.0, 5100.0 })
            level += 8.0 * std::exp (-std::pow ((f - resonance) / (resonance / 40.0), 2.0));

        level += noise (generator);
        records.push_back ({ f, level, level, level, 0.0, 0.0, 0.0 });
    }

    return records;
}

OperationSettings everyTarget (double amount)
{
    OperationSettings settings;
    settings.amount = amount;
    settings.matchLoudness = true;
    settings.targets.fill (true);
    return settings;
}

OperationSettings bandTargets()
{
    OperationSettings settings;
    settings.amount = 0.5;

    for (int slot = 0; slot < 6; ++slot)
        settings.targets[(size_t) slot] = true;

    return settings;
}

void staticMatch (benchmark::State& state)
{
    const auto records = bandRecords();
    const auto settings = everyTarget (double (state.range (0)) / 100.0);

    for (auto _ : state)
        benchmark::DoNotOptimize (writeStaticMatch (records, settings, false));
}

void dynamicMatch (benchmark::State& state)
{
    const auto records = bandRecords();
    const auto settings = everyTarget (double (state.range (0)) / 100.0);

    for (auto _ : state)
        benchmark::DoNotOptimize (writeDynamicMatch (records, settings, false));
}

void deresonateSpectrum (benchmark::State& state)
{
    const auto records = spectrumRecords();
    const auto settings = bandTargets();
    const bool dynamic = state.range (0) != 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (writeDeresonate (records, dynamic, settings));
}
} // namespace

// Arguments: the amount in percent; for the deresonation 0 static, 1 dynamic.
BENCHMARK (staticMatch)->ArgName ("amount")->Arg (100)->Arg (50)->Unit (benchmark::kMillisecond);
BENCHMARK (dynamicMatch)->ArgName ("amount")->Arg (100)->Arg (50)->Unit (benchmark::kMillisecond);
BENCHMARK (deresonateSpectrum)->ArgName ("dynamic")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
