#include "tests/product/ProductTestSupport.h"

#include "params/kinds/BooleanParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>

using namespace productTest;

// A host's thread may store a value at any moment, also while the audio thread is half way
// through applying parameters. Whatever the engine receives in one application must belong
// together: a value the application reads twice may have changed in between.
//
// A band's type: after the audio thread applied it (and moved the Q's limits to it) and before
// it designs the band's filter. The filter must still get a type and a Q that belong together:
// a shelf designed with a bell's Q is unstable in "Surgical" mode, and one sub-block of it
// overflows. The other way round, a bell gets its own Q, not a shelf's limit.
namespace
{
constexpr double rate = 48000.0;
constexpr int hostBlock = 64;
constexpr int band = 2;

// Runs a host thread's action just before the audio thread applies one parameter, where the
// scheduler put it in the failing runs, and notes the Q the stereo engine's band has just after.
struct ProcessorWithHostThread : KestruneVeskZQAudioProcessor
{
    void applyParameter (int index) override
    {
        const bool acting = index == actionBefore && action != nullptr;

        if (acting)
            std::exchange (action, nullptr)();

        KestruneVeskZQAudioProcessor::applyParameter (index);

        if (acting)
            engineQAfterAction = engineBandQ();
    }

    double engineBandQ() const
    {
        return getEngineFront().getStereoEngine().getBank().getBandFilterSet().bandQ[(size_t) band];
    }

    int actionBefore = -1;
    std::function<void()> action;
    double engineQAfterAction = 0.0;
};

struct TypeChange
{
    const char* dynamics;
    const char* gain;
    const char* q;
    const char* oldType;
    const char* newType;
    const char* quality;
    double engineQ;
};

std::ostream& operator<< (std::ostream& stream, const TypeChange& change)
{
    return stream << "Dyn " << change.dynamics << ", gain " << change.gain << " dB, Q " << change.q << ", "
                  << change.oldType << " to " << change.newType << " in " << change.quality;
}

class BandTypeChange : public testing::TestWithParam<TypeChange>
{};

// What a host's setValue stores first: the new position, with every consumer's flag but the host's.
void storeFromHostThread (KestruneVeskZQAudioProcessor& processor, int index, const char* text)
{
    float normalised = 0.0f;
    ASSERT_TRUE (processor.getStateController().textToNormalised (index, text, normalised)) << text;
    parameterOf (processor, index).setNormalisedValue (normalised, false, ParameterChange::allPendingExceptHost);
}
} // namespace

TEST_P (BandTypeChange, WhileTheAudioThreadAppliesTheBandGivesTheEngineTheQOfTheNewTypeAndKeepsTheOutputBounded)
{
    const auto change = GetParam();

    auto settings = transparentSettings();
    settings.insert (settings.end(), { { bandIndex (band, bandActive), "On" },
                                       { bandIndex (band, bandFreq), "6600" },
                                       { bandIndex (band, bandGain), change.gain },
                                       { bandIndex (band, bandType), "Bell" },
                                       { bandIndex (band, bandQ), change.q },
                                       { bandIndex (band, bandType), change.oldType },
                                       { bandIndex (band, bandDynActive), change.dynamics },
                                       { quality, change.quality } });

    ProcessorWithHostThread processor;
    applySettings (processor, settings);
    prepare (processor, rate, hostBlock);

    const auto input = noise (2, 48 * hostBlock, 7);
    render (processor, input, hostBlock);

    // The host moves two parameters, as many as a block of 64 frames applies at its start; while
    // the audio thread applies the second, after it has passed the band's type, the type changes.
    storeFromHostThread (processor, bandIndex (0, bandGain), "-3");
    storeFromHostThread (processor, bandIndex (band, bandDynThreshold), "-20");
    processor.actionBefore = bandIndex (band, bandDynThreshold);
    processor.action = [&] { storeFromHostThread (processor, bandIndex (band, bandType), change.newType); };

    const auto output = render (processor, input, hostBlock);
    ASSERT_EQ (processor.action, nullptr) << "the threshold was not applied";

    EXPECT_EQ (processor.engineQAfterAction, change.engineQ);
    EXPECT_EQ (processor.engineBandQ(), change.engineQ);

    // At most +6 dB on noise of at most 0.25, whatever the band's shape: far below 100.
    double largest = 0.0;

    for (const auto& channel : output)
        for (const double sample : channel)
            largest = std::isfinite (sample) ? std::max (largest, std::abs (sample)) : HUGE_VAL;

    EXPECT_LT (largest, 100.0);
}

// A shelf's Q is 1.6 at most, a bell's up to 12.
INSTANTIATE_TEST_SUITE_P (HostThreads, BandTypeChange,
                          testing::Values (TypeChange { "Off", "1", "8.53", "Bell", "Low S", "Insane", 1.6 },
                                           TypeChange { "Off", "0", "8.53", "Bell", "High S", "Insane", 1.6 },
                                           TypeChange { "Off", "-2", "12", "Bell", "Low S", "Eco", 1.6 },
                                           TypeChange { "Off", "0.5", "6", "Bell", "Low S", "Eco", 1.6 },
                                           TypeChange { "Off", "1", "12", "Bell", "High S", "Precise", 1.6 },
                                           TypeChange { "On", "1", "8.53", "Bell", "Low S", "Insane-", 1.6 },
                                           TypeChange { "Sticky", "6", "4", "Bell", "High S", "Precise-", 1.6 },
                                           TypeChange { "Off", "1", "8.53", "Low S", "Bell", "Insane", 8.53 },
                                           TypeChange { "On", "-4", "4", "High S", "Bell", "Eco", 4.0 }));

// The cut filters' switches: the application decides from them whether to exchange the two
// frequencies and hands them to the engine. Should a low-pass turned on meanwhile reach the
// engine without the exchange, it sits below the high-pass, the response vanishes, and the
// EQ auto-gain, one over the response's level, becomes astronomical and stays so.
namespace
{
// The low-pass switch: on its next read once armed, it answers as before while a host's thread
// stores it on right after that read.
struct LowPassSwitchTurnedOnAfterARead : BooleanParameter
{
    LowPassSwitchTurnedOnAfterARead()
        : BooleanParameter ("lpActive_master", "LP Active", "", false, "Off|On", ParameterStyle::levelGroup)
    {
    }

    bool getBoolValue() const override
    {
        const bool answer = BooleanParameter::getBoolValue();

        if (std::exchange (armed, false))
            const_cast<LowPassSwitchTurnedOnAfterARead*> (this)->setNormalisedValue (
                1.0f, false, ParameterChange::allPendingExceptHost);

        return answer;
    }

    mutable bool armed = false;
};

// The high-pass on near its top, the low-pass off at its bottom, the EQ auto-gain on.
std::unique_ptr<KestruneVeskZQAudioProcessor> withFarApartCutFilters (LowPassSwitchTurnedOnAfterARead*& lowPassSwitch)
{
    auto processor = std::make_unique<KestruneVeskZQAudioProcessor>();
    lowPassSwitch = new LowPassSwitchTurnedOnAfterARead();
    processor->getStateController().getManager().setParameter (lpActive, lowPassSwitch);

    auto settings = transparentSettings();
    settings.insert (settings.end(), { { hpActive, "On" },
                                       { hpFreq, "10000" },
                                       { hpType, "120dB/oct" },
                                       { lpFreq, "20" },
                                       { lpType, "120dB/oct" },
                                       { eqAutoGain, "On" } });
    applySettings (*processor, settings);
    prepare (*processor, rate, hostBlock);
    return processor;
}
} // namespace

// The host moves the high-pass; while the audio thread applies the cut filters, its other thread
// turns the low-pass on. The application hands the engine the switches as it read them, the
// low-pass off, and applies the low-pass again as soon as the scan reaches it: the output is
// exactly that of both changes made before the block.
TEST (CutFilterSwitch, TurnedOnWhileTheAudioThreadAppliesTheCutFiltersComesOnWithTheFrequenciesExchanged)
{
    const auto input = noise (2, 48 * hostBlock, 7);

    LowPassSwitchTurnedOnAfterARead* racingSwitch = nullptr;
    auto racing = withFarApartCutFilters (racingSwitch);
    render (*racing, input, hostBlock);
    storeFromHostThread (*racing, hpFreq, "9000");
    racingSwitch->armed = true;
    const auto output = render (*racing, input, hostBlock);
    ASSERT_FALSE (racingSwitch->armed) << "the switch was not read";

    LowPassSwitchTurnedOnAfterARead* unusedSwitch = nullptr;
    auto before = withFarApartCutFilters (unusedSwitch);
    render (*before, input, hostBlock);
    storeFromHostThread (*before, hpFreq, "9000");
    storeFromHostThread (*before, lpActive, "On");

    EXPECT_EQ (largestDifference (output, render (*before, input, hostBlock)), 0.0);
    EXPECT_LT (racing->getEngineFront().getAutoGainDb(), 24.0);
}
