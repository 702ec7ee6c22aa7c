// StereoBandBank::processBlock at 48 kHz x 4 (the bank rate of "Precise" and "Precise-") in
// 32-frame blocks, beside a plain stereo cascade of as many second-order sections as the
// scenario filters with, so that the bank's own overhead shows as a ratio. Costs are in
// nanoseconds per stereo frame; the ratios are printed at the end of the run.
//
// Scenarios: six static bells (all boosting; three boosting and three cutting, which runs the
// feedback solve; "Surgical"; with the colour stage of "Precise"), six static bells with 120 dB/oct
// high- and low-pass (20 more sections), six dynamic bands with the wide band's dynamics (whose
// three cutting bands test their loop's stability every block; also "Surgical", whose blends
// follow the gains frame by frame), and two shelves cut 12 dB under a wide band raised by 12 dB,
// whose loop would be unstable and which run one after another; and one dynamic bell on a mono
// bank (costs per mono frame, beside a one-section stereo cascade).

#include "bench/CostReporter.h"
#include "dsp/bank/BandBank.h"
#include "dsp/core/FrameLanes.h"
#include "dsp/filters/BandSectionDesigns.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double bankRate = 48000.0 * 4.0;
constexpr int blockSize = 32;
constexpr int blocksPerIteration = 16;
const char* const costCounter = "per_frame";

struct Scenario
{
    const char* name;
    QualityMode qualityMode;
    bool surgical;
    bool cuts;                // bands 1, 3 and 5 cut, so the feedback solve runs
    bool cutFilters;          // 120 dB/oct high- and low-pass
    bool dynamic;             // every band "On" with "Split", and the wide band's dynamics on
    int sections;             // second-order sections of the matching plain cascade
    bool deepShelves = false; // only the two shelves, under the raised wide band
    bool mono = false;        // one dynamic bell at 0 dB, -40 dB threshold, on a mono bank
};

const Scenario scenarios[] = {
    { "sixStaticBells", QualityMode::preciseMinus, false, false, false, false, 6 },
    { "sixStaticBellsBoostAndCut", QualityMode::preciseMinus, false, true, false, false, 6 },
    { "sixStaticBellsSurgical", QualityMode::preciseMinus, true, true, false, false, 6 },
    { "sixStaticBellsColourStage", QualityMode::precise, false, true, false, false, 6 },
    { "sixStaticBellsCut120", QualityMode::preciseMinus, false, true, true, false, 26 },
    { "sixDynamicBandsAndWide", QualityMode::preciseMinus, false, true, false, true, 6 },
    { "sixDynamicBandsSurgical", QualityMode::preciseMinus, true, true, false, true, 6 },
    { "twoDeepShelvesInTurn", QualityMode::preciseMinus, false, true, false, false, 2, true },
    { "twoDynamicDeepShelvesInTurn", QualityMode::preciseMinus, false, true, false, true, 2, true },
    { "oneDynamicBellMono", QualityMode::preciseMinus, false, false, false, true, 1, false, true },
};

template <typename Frame>
std::vector<Frame> noise (int frames)
{
    std::mt19937 generator (17);
    std::uniform_real_distribution<double> distribution (-0.5, 0.5);
    std::vector<Frame> signal ((size_t) frames);

    for (auto& frame : signal)
        for (int lane = 0; lane < frameLaneCount<Frame>; ++lane)
            setFrameLane (frame, lane, distribution (generator));

    return signal;
}

double bandFrequency (int band)
{
    return 60.0 * std::pow (3.0, band) / bankRate;
}

template <typename Frame>
void configure (BandBank<Frame>& bank, const Scenario& scenario)
{
    bank.prepare (bankRate, scenario.qualityMode, 1.0);
    bank.setFilterMode (scenario.surgical ? FilterMode::surgical : FilterMode::musical);

    for (int b = 0; b < 6; ++b)
    {
        const double gain = scenario.cuts && b % 2 == 1 ? 0.5 : 2.0;
        bank.setBandParameters (
            b, { bandFrequency (b), 1.0, BandType::bell, gain, bandFrequency (b), 1.0, SidechainLink::linked, 0.1 });
        bank.setBandMode (b, { true, scenario.dynamic ? DynamicsMode::on : DynamicsMode::off, true });
        bank.getDynamics().setAttack (b, 5.0);
        bank.getDynamics().setRelease (b, 100.0, ReleaseType::staticRelease);
        bank.getDynamics().setRatio (b, 3.0, false);
    }

    if (scenario.dynamic)
        bank.setBandMode (wideBand, { true, DynamicsMode::on, true });

    bank.setWideBand (1.0, 0.1);

    if (scenario.deepShelves)
    {
        const double cut = std::pow (10.0, -12.0 / 20.0);

        for (int b = 0; b < 6; ++b)
            bank.setBandMode (b, { b < 2, scenario.dynamic ? DynamicsMode::on : DynamicsMode::off, true });

        bank.setBandParameters (
            0, { 400.0 / bankRate, 1.3, BandType::lowShelf, cut, 400.0 / bankRate, 1.3, SidechainLink::linked, 0.1 });
        bank.setBandParameters (1, { 3400.0 / bankRate, 1.3, BandType::highShelf, cut, 3400.0 / bankRate, 1.3,
                                     SidechainLink::linked, 0.1 });
        bank.setWideBand (1.0 / cut, 0.1);
    }

    if (scenario.mono)
    {
        for (int b = 0; b < 6; ++b)
            bank.setBandMode (b, { b == 0, DynamicsMode::on, true });

        const double f = 1000.0 / bankRate;
        bank.setBandParameters (0, { f, 1.41, BandType::bell, 1.0, f, 1.41, SidechainLink::linked, 0.01 });
        bank.getDynamics().setAttack (0, 10.0);
        bank.getDynamics().setRelease (0, 80.0, ReleaseType::staticRelease);
        bank.getDynamics().setRatio (0, 2.0, false);
    }

    bank.setHighPass (30.0 / bankRate, scenario.cutFilters, 120);
    bank.setLowPass (18000.0 / bankRate, scenario.cutFilters, 120);
    bank.reset();
}

void reportCost (benchmark::State& state)
{
    bench::setTimePerItem (state, costCounter, double (blockSize * blocksPerIteration));
}

template <typename Frame>
void runBank (benchmark::State& state, const Scenario& scenario)
{
    BandBank<Frame> bank;
    configure (bank, scenario);
    const auto input = noise<Frame> (blockSize * blocksPerIteration);
    SampleBlock<Frame> block;
    block.count = blockSize;

    for (auto _ : state)
    {
        for (int j = 0; j < blocksPerIteration; ++j)
        {
            std::copy_n (input.begin() + j * blockSize, blockSize, block.frames);
            bank.processBlock (block, block);
            benchmark::DoNotOptimize (block.frames);
        }

        benchmark::ClobberMemory();
    }

    reportCost (state);
}

void bankBenchmark (benchmark::State& state, const Scenario& scenario)
{
    if (scenario.mono)
        runBank<MonoFrame> (state, scenario);
    else
        runBank<StereoFrame> (state, scenario);
}

void cascadeBenchmark (benchmark::State& state, const Scenario& scenario)
{
    std::vector<BiquadSection<StereoFrame>> sections ((size_t) scenario.sections);

    for (size_t i = 0; i < sections.size(); ++i)
        sections[i].copyCoefficientsFrom (designBellBand (bandFrequency ((int) i % 6), 1.0, 2.0));

    const auto input = noise<StereoFrame> (blockSize * blocksPerIteration);
    StereoBlock block;

    for (auto _ : state)
    {
        for (int j = 0; j < blocksPerIteration; ++j)
        {
            std::copy_n (input.begin() + j * blockSize, blockSize, block.frames);

            for (auto& section : sections)
                section.processBlock (block.frames, block.frames, blockSize);

            benchmark::DoNotOptimize (block.frames);
        }

        benchmark::ClobberMemory();
    }

    reportCost (state);
}

// Prints the benchmarks as usual, then each bank scenario's cost relative to its plain cascade.
class RatioReporter : public bench::CostReporter
{
public:
    RatioReporter() : CostReporter (costCounter) {}

    void printSummary() override
    {
        for (const auto& scenario : scenarios)
        {
            const auto bank = std::string ("bank/") + scenario.name, cascade = std::string ("cascade/") + scenario.name;

            if (const double ratio = ratioOf (bank, cascade); ratio >= 0.0)
                std::printf ("%-28s bank %7.2f ns/frame, plain %2d-section cascade %7.2f ns/frame, ratio %.2f\n",
                             scenario.name, costOf (bank) * 1e9, scenario.sections, costOf (cascade) * 1e9, ratio);
        }
    }
};
} // namespace

int main (int argc, char** argv)
{
    for (const auto& scenario : scenarios)
    {
        benchmark::RegisterBenchmark ((std::string ("bank/") + scenario.name).c_str(), bankBenchmark, scenario);
        benchmark::RegisterBenchmark ((std::string ("cascade/") + scenario.name).c_str(), cascadeBenchmark, scenario);
    }

    RatioReporter reporter;
    return bench::runBenchmarks (argc, argv, reporter);
}
