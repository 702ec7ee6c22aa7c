/*
 * Checks the objects through which a host sees the plug-in's parameters: the host reads and writes
 * positions from 0 to 1, and the adaptor translates them to and from the model's values, texts and
 * limits. The tests compare both sides by fetching the adaptor and the model parameter for the
 * same index from one processor. Later tests follow a host write into the model and on to the next
 * audio block, and check clamping, allocation and a per-parameter host scale.
 */
#include "tests/processor/ProcessorTestSupport.h"

#include "processor/ProductParameterIndex.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using Adaptor = KestruneAudioProcessor::KestruneAudioProcessorParameter;

namespace
{
// The step count JUCE itself reports by default for a parameter without steps.
constexpr int continuousSteps = 0x7fffffff;

// googletest builds a new fixture for each test, so each one starts from a fresh processor with
// default values.
struct HostParameterAdaptor : testing::Test
{
    // The pointer is dereferenced unchecked, so the index must be one the processor has an adaptor
    // for. The test of an index outside the model builds its own Adaptor instead.
    Adaptor& at (int modelIndex) { return *processor.getParameterAdaptor (modelIndex); }
    Parameter& model (int modelIndex) { return processor.getStateController().getManager().getParameter (modelIndex); }

    TestProcessor processor;
};

// Records what the adaptor tells its listeners: the plug-in wrappers, and through them the host.
struct HostRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int hostPosition, float value) override { values.emplace_back (hostPosition, value); }
    void parameterGestureChanged (int, bool) override {}

    std::vector<std::pair<int, float>> values;
};

// Position of a value on a logarithmic scale, worked out independently of the parameter code.
float logPosition (double value, double minimum, double maximum)
{
    // The ratio of two logarithms, so their base does not matter, but value and minimum must be
    // above zero. For 1000 in 10 to 40000 it is ln 100 / ln 4000, about 0.555.
    return (float) (std::log (value / minimum) / std::log (maximum / minimum));
}
} // namespace

TEST_F (HostParameterAdaptor, StepCountsFollowTheModel)
{
    using namespace ProductParam;

    struct Case
    {
        int index;
        int steps;
        bool discrete;
        bool boolean;
    };
    // For a list the step count is the number of choices, one more than the highest index: quality
    // runs from 0 to 4 and has 5. Only two-step parameters count as boolean; the three states of
    // bandDynActive do not.
    const Case cases[] = {
        { quality, 5, true, false },
        { bandGain, continuousSteps, false, false },
        { bandFreq, continuousSteps, false, false },
        { bandActive, 2, true, true },
        { filterMode, 2, true, true }, // a two-choice list is boolean for the host too
        { bandDynActive, 3, true, false },
        { wideDynActive, 2, true, true },
        { hpType, 8, true, false },
        { channels, 9, true, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (at (c.index).getNumSteps(), c.steps) << c.index;
        EXPECT_EQ (at (c.index).isDiscrete(), c.discrete) << c.index;
        EXPECT_EQ (at (c.index).isBoolean(), c.boolean) << c.index;
    }
}

TEST_F (HostParameterAdaptor, NamesAndUnitsAreTheModels)
{
    using namespace ProductParam;

    struct Case
    {
        int index;
        const char* name;
        const char* unit;
    };
    const Case cases[] = {
        { bandGain, "Band 1 Gain", "dB" },
        { bandIndex (5, bandFreq), "Band 6 Frequency", "Hz" },
        { bandDynAttack, "Band 1 Attack", "ms" },
        { wideDynRelease, "Wide Band Release", "ms" },
        { bandDynRatio, "Band 1 Ratio", ":1" },
        { masterDryMix, "Dry Mix", "%" },
        { bandSCQ, "Band SC 1 Q", "" },
        { bandSelected, "Band 1 selected", "" },
        { quality, "Quality", "" },
        { filterMode, "Curves", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (at (c.index).getName (1024), c.name);
        EXPECT_EQ (at (c.index).getName (4), c.name) << "the maximum length is not applied";
        EXPECT_EQ (at (c.index).getLabel(), c.unit) << c.name;
    }
}

TEST_F (HostParameterAdaptor, DefaultsAreThePositionsOfThePresetDefaults)
{
    using namespace ProductParam;

    // The factory preset "Default" sets every default.
    EXPECT_FLOAT_EQ (at (masterGain).getDefaultValue(), 0.5f); // 0 dB of -20..20
    EXPECT_FLOAT_EQ (at (bandGain).getDefaultValue(), 0.5f);   // 0 dB of -18..18
    EXPECT_FLOAT_EQ (at (quality).getDefaultValue(), 0.75f);   // "Precise-", 3 of 0..4
    EXPECT_FLOAT_EQ (at (channels).getDefaultValue(), 0.125f); // "Stereo", 1 of 0..8
    EXPECT_FLOAT_EQ (at (eqAutoGain).getDefaultValue(), 1.0f);
    // On the logarithmic scale 50 Hz sits at ln 5 / ln 4000, about 0.194; on a linear one it would
    // be near 0.001.
    EXPECT_NEAR (at (bandFreq).getDefaultValue(), logPosition (50.0, 10.0, 40000.0), 1e-5);
    EXPECT_NEAR (at (bandIndex (2, bandFreq)).getDefaultValue(), logPosition (340.0, 10.0, 40000.0), 1e-5);

    for (int i = 0; i < 139; ++i)
        EXPECT_FLOAT_EQ (at (i).getDefaultValue(), at (i).getValue()) << "a fresh instance sits on its defaults: " << i;
}

TEST_F (HostParameterAdaptor, TextsComeFromTheModel)
{
    using namespace ProductParam;

    // -18 + 0.75 * 36 = 9, shown with one decimal.
    EXPECT_EQ (at (bandGain).getText (0.75f, 1024), "9.0");
    // The maximum length of 2 does not shorten the text, just as with names.
    EXPECT_EQ (at (bandGain).getText (0.0f, 2), "-18.0");
    // Positions map to choices by the highest index: 0.25 * 4 = 1 is "Precise", and 0.875 * 8 = 7
    // picks the channel choice below.
    EXPECT_EQ (at (quality).getText (0.25f, 1024), "Precise");
    EXPECT_EQ (at (quality).getText (1.0f, 1024), "Insane-");
    EXPECT_EQ (at (bandDynRatio).getText (1.0f, 1024), "inf");
    EXPECT_EQ (at (channels).getText (0.875f, 1024), "Sum (SC: Diff)");

    EXPECT_EQ (at (quality).getCurrentValueAsText(), "Precise-");
    EXPECT_EQ (at (bandFreq).getCurrentValueAsText(), "50");
    EXPECT_EQ (at (masterBypass).getCurrentValueAsText(), "Off");
}

TEST_F (HostParameterAdaptor, TextsReadBackToHostValuesAndJunkGivesMinusOne)
{
    using namespace ProductParam;

    // "Insane" is choice 2 of 0 to 4. "Insane-" is another choice, at 1.0, so the match has to be
    // on the whole text.
    EXPECT_FLOAT_EQ (at (quality).getValueForText ("Insane"), 0.5f);
    EXPECT_FLOAT_EQ (at (quality).getValueForText ("Eco"), 0.0f);
    // (6 + 18) / 36, the inverse of the mapping getText uses.
    EXPECT_NEAR (at (bandGain).getValueForText ("6"), 24.0f / 36.0f, 1e-6);
    EXPECT_NEAR (at (bandFreq).getValueForText ("1000"), logPosition (1000.0, 10.0, 40000.0), 1e-5);
    EXPECT_FLOAT_EQ (at (masterBypass).getValueForText ("On"), 1.0f);

    // "Insanely" merely starts with a choice's name and "dB" is a unit without a number; neither
    // may be read as a value. -1 lies outside 0 to 1, so a caller can tell it from a real
    // position.
    for (const char* junk : { "banana", "", "Insanely", "dB" })
    {
        EXPECT_EQ (at (quality).getValueForText (junk), -1.0f) << junk;
        EXPECT_EQ (at (bandGain).getValueForText (junk), -1.0f) << junk;
    }
}

TEST_F (HostParameterAdaptor, ValueStringsListEveryStepOfASteppedParameter)
{
    using namespace ProductParam;

    EXPECT_EQ (at (quality).getAllValueStrings(),
               juce::StringArray ({ "Eco", "Precise", "Insane", "Precise-", "Insane-" }));
    EXPECT_EQ (at (bandDynActive).getAllValueStrings(), juce::StringArray ({ "Off", "On", "Sticky" }));
    EXPECT_EQ (at (wideDynActive).getAllValueStrings(), juce::StringArray ({ "Off", "On" }));
    EXPECT_EQ (at (hpType).getAllValueStrings().size(), 8);
    EXPECT_EQ (at (hpType).getAllValueStrings()[7], "120dB/oct");
    // Continuous parameters answer with an empty list, not with samples of their range.
    EXPECT_TRUE (at (bandGain).getAllValueStrings().isEmpty());
    EXPECT_TRUE (at (bandFreq).getAllValueStrings().isEmpty());
}

TEST_F (HostParameterAdaptor, FlagsFollowTheStyles)
{
    const auto& priority = processor.getPriorityParameters();

    for (int i = 0; i < 139; ++i)
    {
        // Only the parameters in the processor's priority list are reported as meta parameters;
        // the remaining flags are the same for each index.
        const bool isPriority = std::find (priority.begin(), priority.end(), i) != priority.end();
        EXPECT_EQ (at (i).isMetaParameter(), isPriority) << i;
        EXPECT_TRUE (at (i).isAutomatable()) << i;
        EXPECT_FALSE (at (i).isOrientationInverted()) << i;
        EXPECT_EQ (at (i).getCategory(), juce::AudioProcessorParameter::genericParameter) << i;
    }
}

TEST_F (HostParameterAdaptor, AnIndexOutsideTheModelAnswersFromThePlaceholder)
{
    // Built directly with an index beyond the 139 the model tests loop over, so the answers below
    // come from a substitute parameter.
    Adaptor outside (processor, 500);

    EXPECT_EQ (outside.getName (1024), "invalid");
    EXPECT_EQ (outside.getLabel(), "");
    EXPECT_EQ (outside.getNumSteps(), continuousSteps);
    EXPECT_GE (outside.getValue(), 0.0f);
    EXPECT_LE (outside.getValue(), 1.0f);
    EXPECT_TRUE (outside.getAllValueStrings().isEmpty());
    EXPECT_EQ (outside.getValueForText ("junk"), -1.0f);
    // No value is expected afterwards; the write just has to be harmless for an index the model
    // lacks.
    outside.setValue (0.5f);
    EXPECT_TRUE (outside.isAutomatable());
}

TEST_F (HostParameterAdaptor, HostValuesReachTheModelWithoutUndoOrEcho)
{
    using namespace ProductParam;
    auto& state = processor.getStateController();
    // Uses up what a new processor still has to apply and drops the record of it, so that the
    // later takeApplied lists only the host's write.
    processor.runBlock();
    processor.takeApplied();

    // Clears the pending flags left from construction; otherwise the flag checks below could pass
    // or fail because of older changes.
    for (int i = 0; i < 139; ++i)
        model (i).consumeChangeFlags (ParameterChange::allPending);

    HostRecorder host;
    at (bandGain).addListener (&host);

    at (bandGain).setValue (0.75f);

    EXPECT_FLOAT_EQ (at (bandGain).getValue(), 0.75f);
    EXPECT_FLOAT_EQ (model (bandGain).getNormalisedValue(), 0.75f);
    EXPECT_DOUBLE_EQ (model (bandGain).getValue(), 9.0);
    // A host write leaves work for the engine and the editor. The host flag stays clear, since the
    // host already knows the value and would receive its own write back.
    EXPECT_TRUE (model (bandGain).hasChangeFlags (ParameterChange::dspPending));
    EXPECT_TRUE (model (bandGain).hasChangeFlags (ParameterChange::editorPending));
    EXPECT_FALSE (model (bandGain).hasChangeFlags (ParameterChange::hostPending)) << "nothing goes back to the host";
    EXPECT_TRUE (host.values.empty());
    EXPECT_FALSE (state.canUndo());

    // The engine sees it at the next block.
    processor.runBlock();
    // Exactly one entry: the block applies the changed parameter and nothing else, and takes its
    // engine flag with it.
    EXPECT_EQ (processor.takeApplied(), std::vector<int> { bandGain });
    EXPECT_FALSE (model (bandGain).hasChangeFlags (ParameterChange::dspPending));

    // The recorder is local to this test while the processor belongs to the fixture and outlives
    // it, so the listener must be removed first.
    at (bandGain).removeListener (&host);
}

TEST_F (HostParameterAdaptor, HostBypassButtonSwitchesTheBypassParameter)
{
    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    // The bypass parameter is written through the pointer JUCE hosts use and read through the
    // model, which shows that both reach the same value.
    bypass->setValue (1.0f);
    EXPECT_TRUE (model (ProductParam::masterBypass).getBoolValue());
    EXPECT_FLOAT_EQ (bypass->getValue(), 1.0f);

    bypass->setValue (0.0f);
    EXPECT_FALSE (model (ProductParam::masterBypass).getBoolValue());
    EXPECT_FLOAT_EQ (bypass->getValue(), 0.0f);
}

TEST_F (HostParameterAdaptor, EveryAdaptorReadsBackWhatTheHostWrote)
{
    for (int i = 0; i < 139; ++i)
    {
        auto& p = model (i);
        // A parameter's limits can be narrower than its scale, so the expected value is the host's
        // value clamped to the positions of those limits.
        const float low = p.convertToNormalised (p.getLimitLow());
        const float high = p.convertToNormalised (p.getLimitHigh());

        for (const float hostValue : { 0.0f, 0.3f, 0.5f, 0.7f, 1.0f })
        {
            at (i).setValue (hostValue);
            // Stepped parameters are not rounded to a step here: 0.3 written to one with five
            // choices still reads back as 0.3.
            EXPECT_FLOAT_EQ (at (i).getValue(), juce::jlimit (low, high, hostValue)) << i << " at " << hostValue;
        }
    }

    // The attack range is narrowed to 0.1 .. 500 ms inside 0.01 .. 500 ms: the host's 0 reads
    // back as the lower limit.
    at (ProductParam::bandDynAttack).setValue (0.0f);
    EXPECT_NEAR (model (ProductParam::bandDynAttack).getValue(), 0.1, 1e-9);
}

TEST_F (HostParameterAdaptor, ValuesOutsideTheScaleAreClampedAndNonFiniteOnesIgnored)
{
    using namespace ProductParam;

    // A known value away from the default 0.5, so that ignoring the NaN and the infinity shows as
    // 0.25 being kept.
    at (masterGain).setValue (0.25f);
    at (masterGain).setValue (std::numeric_limits<float>::quiet_NaN());
    at (masterGain).setValue (std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ (at (masterGain).getValue(), 0.25f);

    at (masterGain).setValue (1.5f);
    EXPECT_FLOAT_EQ (at (masterGain).getValue(), 1.0f);
    at (masterGain).setValue (-3.0f);
    EXPECT_FLOAT_EQ (at (masterGain).getValue(), 0.0f);
}

TEST_F (HostParameterAdaptor, SettingAndReadingValuesAllocatesNothing)
{
    // Warm up whatever the first call of each kind sets up.
    for (int i = 0; i < 139; ++i)
        at (i).setValue (at (i).getValue());

    float sum = 0.0f;
    // Counting starts here, after the warm-up loop, so one-time setup is left out. Nothing that
    // allocates may be added between this line and the two count checks.
    const ScopedAllocationCount count;

    for (int i = 0; i < 139; ++i)
    {
        // Two different values, so that a write equal to the current value cannot be the only case
        // tried.
        at (i).setValue (0.3f);
        at (i).setValue (0.7f);
        sum += at (i).getValue() + at (i).getDefaultValue();
    }

    processor.getBypassParameter()->setValue (1.0f);

    EXPECT_EQ (count.allocations(), 0);
    EXPECT_EQ (count.deallocations(), 0);
    EXPECT_GT (sum, 0.0f);
}

TEST_F (HostParameterAdaptor, HostScaleAppliesBothWaysAndKeepsTheAdaptorConsistent)
{
    using namespace ProductParam;
    auto& state = processor.getStateController();

    // A legacy session's scale: the host's 0..1 covers "Mono" to "Right" (5 of 0..8).
    const float scale = 5.0f / 8.0f;
    state.setHostScale (channels, scale);

    // The host's 1.0 becomes 1.0 * 0.625 in the model, and 0.625 * 8 = 5 is "Right".
    at (channels).setValue (1.0f);
    EXPECT_EQ (model (channels).getIntValue(), 5);
    EXPECT_EQ (model (channels).getText(), "Right");
    EXPECT_FLOAT_EQ (at (channels).getValue(), 1.0f);
    // Text conversions use the scale as well; without it 1.0 would name the last choice, 8.
    EXPECT_EQ (at (channels).getText (1.0f, 1024), "Right");
    EXPECT_FLOAT_EQ (at (channels).getValueForText ("Right"), 1.0f);
    // Going back to the host divides by the scale: "Left" is 4 of 8, and 0.5 / 0.625 = 0.8.
    EXPECT_FLOAT_EQ (at (channels).getValueForText ("Left"), (4.0f / 8.0f) / scale);
    EXPECT_FLOAT_EQ (at (channels).getValueForText ("Dual Mono"), 1.0f) << "beyond the host's range: clamped";
    // The default moves with the scale too: 0.125 / 0.625 = 0.2, which still means "Stereo".
    EXPECT_FLOAT_EQ (at (channels).getDefaultValue(), 0.125f / scale);

    // Whatever the host writes, it reads the same back.
    for (const float hostValue : { 0.0f, 0.2f, 0.8f })
    {
        // 0.2 and 0.8 become 0.125 and 0.5 in the model, choices 1 and 4.
        at (channels).setValue (hostValue);
        EXPECT_FLOAT_EQ (at (channels).getValue(), hostValue);
        EXPECT_FLOAT_EQ (model (channels).getNormalisedValue(), hostValue * scale);
    }
}
