#include "dsp/bank/BandBank.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// A quiet bank is one whose next block would pass unchanged; the engine then skips it.
namespace
{
using Bank = StereoBandBank;

BandSettings bell (double gain)
{
    return { 0.02, 1.2, BandType::bell, gain, 0.02, 1.2, SidechainLink::linked, 0.5 };
}

void prepareFlat (Bank& bank, QualityMode quality)
{
    prepareBareBank (bank, 96000.0, quality);
    bank.setAutoGainOn (true);
    bank.setBandMode (wideBand, { true, DynamicsMode::off, true, false });
    bank.reset();
}

// Runs a few blocks of noise through the bank.
void runNoise (Bank& bank, int blocks)
{
    std::vector<StereoFrame> input ((size_t) blocks * 32);

    for (size_t i = 0; i < input.size(); ++i)
        input[i] = StereoFrame { 0.3 * std::sin (0.1 * (double) i), 0.2 * std::cos (0.07 * (double) i) };

    processThrough (bank, input);
}
} // namespace

TEST (BandBankQuiet, FlatBankIsQuietInEveryQuality)
{
    for (const auto quality : allModes<QualityMode>())
    {
        Bank bank;
        prepareFlat (bank, quality);
        EXPECT_TRUE (bank.isQuiet()) << quality;

        // An active band at 0 dB, never fed, keeps it quiet in "Musical".
        bank.setBandParameters (1, bell (1.0));
        bank.setBandMode (1, { true, DynamicsMode::off, true, false });
        EXPECT_TRUE (bank.isQuiet()) << quality;
    }
}

TEST (BandBankQuiet, AnythingThatChangesTheSignalMakesItAudible)
{
    const std::pair<std::string, std::function<void (Bank&)>> changes[] = {
        { "band at +6 dB",
          [] (Bank& b) {
              b.setBandParameters (2, bell (2.0));
              b.setBandMode (2, { true, DynamicsMode::off, true, false });
          } },
        { "wide gain",
          [] (Bank& b) {
              b.setWideBand (1.5, 1.0);
              b.reset();
          } },
        { "high-pass", [] (Bank& b) { b.setHighPass (0.001, true, 12); } },
        { "low-pass", [] (Bank& b) { b.setLowPass (0.2, true, 12); } },
        { "delta", [] (Bank& b) { b.setDelta (true); } },
        { "solo", [] (Bank& b) { b.setSoloActive (true); } },
        { "dry mix", [] (Bank& b) { b.setDryMix (0.5); } },
        { "dynamics",
          [] (Bank& b) {
              b.setBandMode (wideBand, { true, DynamicsMode::on, true, false });
          } },
        { "fixed latency", [] (Bank& b) { b.getDynamics().setFixedLatency (true); } },
        { "surgical band at 0 dB",
          [] (Bank& b) {
              b.setFilterMode (FilterMode::surgical);
              b.setBandParameters (1, bell (1.0));
              b.setBandMode (1, { true, DynamicsMode::off, true, false });
          } },
    };

    for (const auto& [name, change] : changes)
    {
        Bank bank;
        prepareFlat (bank, QualityMode::precise);
        change (bank);
        EXPECT_FALSE (bank.isQuiet()) << name;
    }
}

TEST (BandBankQuiet, ABandThatWasHeardKeepsItAudibleUntilItIsSwitchedOff)
{
    Bank bank;
    prepareBareBank (bank, 96000.0, QualityMode::preciseMinus);
    bank.setBandParameters (2, bell (2.0));
    bank.setBandMode (2, { true, DynamicsMode::off, true, false });
    runNoise (bank, 40);

    // Back at 0 dB, its gain still glides and its filter still rings.
    bank.setBandParameters (2, bell (1.0));
    runNoise (bank, 2);
    EXPECT_FALSE (bank.isQuiet());

    bank.setBandMode (2, { false, DynamicsMode::off, true, false });
    EXPECT_TRUE (bank.isQuiet());
}

TEST (BandBankQuiet, SkippingStepsTheSmoothersAsProcessingDoes)
{
    Bank processed, skipped;

    for (Bank* bank : { &processed, &skipped })
    {
        prepareFlat (*bank, QualityMode::eco);
        bank->setBandParameters (4, bell (1.0));
        bank->setBandMode (4, { true, DynamicsMode::off, true, false });
    }

    ASSERT_TRUE (skipped.isQuiet());

    runNoise (processed, 20);

    for (int k = 0; k < 20; ++k)
        skipped.skipQuietBlock();

    for (int slot = 0; slot < bandSlotCount; ++slot)
        EXPECT_EQ (processed.getSmoothedGain (slot), skipped.getSmoothedGain (slot)) << slot;

    EXPECT_EQ (processed.getOutputGain(), skipped.getOutputGain());
}

namespace
{
struct ReturningBand
{
    const char* name;
    BandType type;
    double frequency; // normalised to 96 kHz
    double q;
    QualityMode quality;
};

// Every value of the output within the tolerance of the input's (the bank at the wide gain of 1
// but for rounding).
void expectNearlyUnchanged (const std::vector<StereoFrame>& output, const std::vector<StereoFrame>& input,
                            const char* name)
{
    for (size_t i = 0; i < input.size(); ++i)
        for (int lane = 0; lane < 2; ++lane)
            ASSERT_NEAR (output[i][lane], input[i][lane], 1.0e-12) << name << " frame " << i;
}
} // namespace

// A band heard, then set back to 0 dB: its gain settles within rounding of the wide gain, where
// it is no longer heard, and its ringing decays until its state counts as silent. From then on
// the bank is quiet, as if the band had been switched off.
TEST (BandBankQuiet, ABandBackAtZeroDecibelsFallsQuietOnceItsRingingDecayed)
{
    const ReturningBand cases[] = {
        { "bell 700 Hz", BandType::bell, 700.0 / 96000.0, 1.2, QualityMode::eco },
        { "narrow bell 25 Hz", BandType::bell, 25.0 / 96000.0, 8.0, QualityMode::eco },
        { "low shelf 120 Hz", BandType::lowShelf, 120.0 / 96000.0, 0.7, QualityMode::preciseMinus },
        { "high shelf 8 kHz", BandType::highShelf, 8000.0 / 96000.0, 0.7, QualityMode::eco },
    };

    for (const auto& c : cases)
    {
        Bank bank;
        prepareFlat (bank, c.quality);
        bank.setBandParameters (2, { c.frequency, c.q, c.type, 2.0, c.frequency, c.q, SidechainLink::linked, 0.5 });
        bank.setBandMode (2, { true, DynamicsMode::off, true, false });
        runNoise (bank, 3000);
        ASSERT_FALSE (bank.isQuiet()) << c.name;

        // A second of glide and ringing at most (the narrow bell's decays at 2 pi 25 / 16 per
        // second, from about 1 to 1e-15 within 3.6 s: give it 5).
        bank.setBandParameters (2, { c.frequency, c.q, c.type, 1.0, c.frequency, c.q, SidechainLink::linked, 0.5 });
        runNoise (bank, (int) (5.0 * 96000.0 / 32.0));
        EXPECT_TRUE (bank.getBandFilterSet().isBandSilent (2)) << c.name;
        EXPECT_TRUE (bank.isQuiet()) << c.name;

        std::vector<StereoFrame> input (4096);

        for (size_t i = 0; i < input.size(); ++i)
            input[i] = StereoFrame { 0.5 * std::sin (0.05 * (double) i), 0.4 * std::cos (0.011 * (double) i) };

        expectNearlyUnchanged (processThrough (bank, input), input, c.name);
    }
}
