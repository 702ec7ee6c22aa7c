#include "dsp/BandBank.h"
#include "dsp/LevelMaths.h"

#include "BandBankTesting.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct BandSetting
{
    int type;
    double hertz, q, decibels;
};

// Boosts and cuts on both sides of a wide gain of -2 dB, so that the bank runs parallel shares
// and the feedback solve at once.
const BandSetting mixedBands[] = {
    { BandBank<MonoFrame>::lowShelf, 80.0, 0.7, 6.0 },   { BandBank<MonoFrame>::bell, 250.0, 1.0, -9.0 },
    { BandBank<MonoFrame>::bell, 1000.0, 4.0, 12.0 },    { BandBank<MonoFrame>::bell, 3000.0, 0.5, -4.0 },
    { BandBank<MonoFrame>::highShelf, 8000.0, 0.7, 3.0 }, { BandBank<MonoFrame>::bell, 15000.0, 2.0, -12.0 },
};

template <typename Frame>
void configureMixedBank (BandBank<Frame>& bank, double rate, bool surgical)
{
    prepareBareBank (bank, rate);
    bank.setFilterMode (surgical ? 1 : 0);

    for (int b = 0; b < 6; ++b)
    {
        const auto& s = mixedBands[b];
        bank.setBandParameters (b, s.hertz / rate, s.q, s.type, decibelsToGain (s.decibels), s.hertz / rate, s.q, false, 1.0);
        bank.setBandMode (b, true, BandBank<Frame>::dynamicsOff, false);
    }

    bank.setWideBand (decibelsToGain (-2.0), 1.0);
    bank.setHighPass (30.0 / rate, true, 24);
    bank.setLowPass (18000.0 / rate, true, 48);
    bank.reset();
}

// Log-spaced frequencies from 20 Hz to 0.45 of the rate, in hertz.
std::vector<double> measurementFrequencies (double rate, int count)
{
    std::vector<double> frequencies ((size_t) count);

    for (int i = 0; i < count; ++i)
        frequencies[(size_t) i] = 20.0 * std::pow (0.45 * rate / 20.0, i / double (count - 1));

    return frequencies;
}

// Runs an impulse through processBlock in the given lane and compares the transform of the
// impulse response with computeResponse.
template <typename Frame>
void expectImpulseResponseMatchesComputedResponse (BandBank<Frame>& bank, double rate, int length)
{
    std::vector<Frame> input ((size_t) length);
    setFrameLane (input[0], 0, 1.0);
    const auto output = processThrough (bank, input);
    const auto response = laneOf (output, 0);

    const auto frequencies = measurementFrequencies (rate, 160);
    FrequencyGrid grid;
    grid.build (frequencies.data(), (int) frequencies.size(), rate);
    std::vector<Complex> computed;
    bank.computeResponse (grid, computed);

    double worst = 0.0;

    for (size_t k = 0; k < frequencies.size(); ++k)
    {
        const double measuredDb = decibels (dtft (response, frequencies[k] / rate));
        const double computedDb = decibels (computed[k]);
        worst = std::max (worst, std::abs (measuredDb - computedDb));
        EXPECT_NEAR (measuredDb, computedDb, 0.05) << frequencies[k] << " Hz";
    }

    // The processing realises the computed response exactly, up to rounding: a far tighter
    // bound than the one above catches small faults in the feedback solve.
    EXPECT_LT (worst, 1e-6);

    // The other lane heard nothing.
    if constexpr (frameLaneCount<Frame> == 2)
    {
        for (const auto& frame : output)
            ASSERT_EQ (frameLane (frame, 1), 0.0);
    }
}
} // namespace

TEST (BandBankResponse, ImpulseThroughTheBankMatchesTheComputedResponseMusical)
{
    MonoBandBank mono;
    configureMixedBank (mono, 48000.0, false);
    expectImpulseResponseMatchesComputedResponse (mono, 48000.0, 1 << 16);

    StereoBandBank stereo;
    configureMixedBank (stereo, 96000.0, false);
    expectImpulseResponseMatchesComputedResponse (stereo, 96000.0, 1 << 17);
}

TEST (BandBankResponse, ImpulseThroughTheBankMatchesTheComputedResponseSurgical)
{
    MonoBandBank mono;
    configureMixedBank (mono, 48000.0, true);
    expectImpulseResponseMatchesComputedResponse (mono, 48000.0, 1 << 16);

    StereoBandBank stereo;
    configureMixedBank (stereo, 96000.0, true);
    expectImpulseResponseMatchesComputedResponse (stereo, 96000.0, 1 << 17);
}
