#include "tests/product/ProductTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <tuple>

using namespace productTest;

// Two shelves cut 12 dB below a wide band raised by 12 dB: with a Q of 1.3 the dips beside the
// shelves add up, and the bands' feedback loop would be unstable. The output must stay bounded
// whatever the mode, with or without the band dynamics.
namespace
{
constexpr int hostBlock = 256;

struct DeepCuts
{
    double rate;
    const char* filterMode;
    const char* quality;
    const char* dynamics;
};

std::ostream& operator<< (std::ostream& stream, const DeepCuts& cuts)
{
    return stream << cuts.rate << " Hz, " << cuts.filterMode << ", " << cuts.quality << ", Dyn " << cuts.dynamics;
}

class DeepCutBands : public testing::TestWithParam<DeepCuts>
{};
} // namespace

TEST_P (DeepCutBands, UnderARaisedWideBandKeepTheOutputBounded)
{
    const auto cuts = GetParam();

    auto settings = transparentSettings();
    settings.insert (settings.end(),
                     { { wideGain, "12" }, { filterMode, cuts.filterMode }, { quality, cuts.quality } });

    for (const auto& [band, type, frequency] : { std::tuple { 0, "Low S", "400" }, std::tuple { 1, "High S", "3400" } })
        settings.insert (settings.end(), { { bandIndex (band, bandActive), "On" },
                                           { bandIndex (band, bandType), type },
                                           { bandIndex (band, bandFreq), frequency },
                                           { bandIndex (band, bandGain), "-12" },
                                           { bandIndex (band, bandQ), "1.3" },
                                           { bandIndex (band, bandDynActive), cuts.dynamics },
                                           { bandIndex (band, bandDynThreshold), "-30" } });

    auto processor = makePrepared (settings, cuts.rate, hostBlock);
    const auto output = render (*processor, noise (2, (int) cuts.rate * 2, 11), hostBlock);

    // At most +12 dB and the shelves' bumps on noise of at most 0.25.
    double largest = 0.0;

    for (const auto& channel : output)
        for (const double sample : channel)
            largest = std::isfinite (sample) ? std::max (largest, std::abs (sample)) : HUGE_VAL;

    EXPECT_LT (largest, 4.0);
}

INSTANTIATE_TEST_SUITE_P (Processor, DeepCutBands,
                          testing::Values (DeepCuts { 44100.0, "Musical", "Precise", "Off" },
                                           DeepCuts { 48000.0, "Musical", "Precise", "Off" },
                                           DeepCuts { 48000.0, "Musical", "Insane", "Off" },
                                           DeepCuts { 96000.0, "Musical", "Eco", "Off" },
                                           DeepCuts { 48000.0, "Surgical", "Precise", "Off" },
                                           DeepCuts { 44100.0, "Musical", "Precise", "On" },
                                           DeepCuts { 48000.0, "Surgical", "Insane", "On" }));
