#include "dsp/bank/BandBank.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A band switched on at the wide gain adds nothing; while its filter state is silent the kernels
// leave it out. The bank must then sound exactly as without the band, keep the band's state
// silent, and take the band back exactly as a band switched on from silence.
namespace
{
using Bank = StereoBandBank;

BandSettings bell (double frequency, double gain)
{
    return { frequency, 1.2, BandType::bell, gain, frequency, 1.2, SidechainLink::linked, 0.05 };
}

// Band 0 at +6 dB (dynamic when asked) keeps the bank audible; band 2 is set to 0 dB, switched
// on or off.
void prepare (Bank& bank, FilterMode filterMode, bool dynamic, bool withUnityBand)
{
    prepareBareBank (bank, 96000.0, QualityMode::insane);
    bank.setFilterMode (filterMode);
    bank.setBandParameters (0, bell (0.01, 2.0));
    bank.getDynamics().setRatio (0, 3.0, false);
    bank.getDynamics().setAttack (0, 1.0);
    bank.setBandMode (0, { true, dynamic ? DynamicsMode::on : DynamicsMode::off, true, false });
    bank.setBandParameters (2, bell (0.03, 1.0));
    bank.setBandMode (2, { withUnityBand, DynamicsMode::off, true, false });
    bank.setBandMode (wideBand, { true, DynamicsMode::off, true, false });
    bank.reset();
}

std::vector<StereoFrame> noise (int frames, unsigned seed)
{
    std::vector<StereoFrame> signal ((size_t) frames);
    unsigned state = seed;

    for (auto& frame : signal)
    {
        state = state * 1664525u + 1013904223u;
        const double left = (double) (state >> 8) / 16777216.0 - 0.5;
        state = state * 1664525u + 1013904223u;
        const double right = (double) (state >> 8) / 16777216.0 - 0.5;
        frame = StereoFrame { left, right };
    }

    return signal;
}

void expectSameFrames (const std::vector<StereoFrame>& actual, const std::vector<StereoFrame>& expected,
                       const std::string& what)
{
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
        for (int lane = 0; lane < 2; ++lane)
            ASSERT_EQ (actual[i][lane], expected[i][lane]) << what << " frame " << i << " lane " << lane;
}
} // namespace

TEST (BandBankUnityBand, SoundsAsWithoutTheBandAndTakesItBackAsFromSilence)
{
    for (const auto filterMode : { FilterMode::musical, FilterMode::surgical })
        for (const bool dynamic : { false, true })
        {
            const std::string what = std::string (filterMode == FilterMode::musical ? "Musical" : "Surgical")
                                     + (dynamic ? " dynamic" : " static");
            Bank withBand, withoutBand;
            prepare (withBand, filterMode, dynamic, true);
            prepare (withoutBand, filterMode, dynamic, false);

            const auto first = noise (4096, 1);
            expectSameFrames (processThrough (withBand, first), processThrough (withoutBand, first), what);
            EXPECT_TRUE (withBand.getBandFilterSet().isBandSilent (2)) << what;

            // Band 2 to +6 dB: from the silent state it kept, as the other bank's band switched on.
            withBand.setBandParameters (2, bell (0.03, 2.0));
            withoutBand.setBandParameters (2, bell (0.03, 2.0));
            withoutBand.setBandMode (2, { true, DynamicsMode::off, true, false });

            const auto second = noise (4096, 2);
            expectSameFrames (processThrough (withBand, second), processThrough (withoutBand, second), what);
            EXPECT_FALSE (withBand.getBandFilterSet().isBandSilent (2)) << what;
        }
}

// A band at the wide gain whose state still rings keeps decaying as before: its state moves.
TEST (BandBankUnityBand, ABandWithStateLeftAtTheWideGainKeepsDecaying)
{
    Bank bank;
    prepare (bank, FilterMode::musical, false, true);
    bank.setBandParameters (2, bell (0.03, 2.0));
    processThrough (bank, noise (4096, 3));

    // Back to 0 dB; once the smoother has settled the band is at the wide gain but not silent.
    bank.setBandParameters (2, bell (0.03, 1.0));
    processThrough (bank, noise (8192, 4));
    const auto before = bank.getBandFilterSet().designsA[2];
    ASSERT_FALSE (bank.getBandFilterSet().isBandSilent (2));

    processThrough (bank, std::vector<StereoFrame> (64));
    const auto after = bank.getBandFilterSet().designsA[2];
    EXPECT_NE (before.y1[0], after.y1[0]);
}
