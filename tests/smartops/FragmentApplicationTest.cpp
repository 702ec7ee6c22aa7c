/*
 * Turns synthetic band records into fragment text with the writers, applies the text to a freshly
 * built processor and compares the parameters with the text. Each test goes through
 * applyAndReadBack, which finds parameters by id with parameterWithId. The tests then add their
 * own checks: settings that must survive, fractions under a comma locale, and undo. No state is
 * shared between tests, since each builds its own processor.
 */
#include "product/KestruneVeskZQAudioProcessor.h"
#include "smartops/writers/ResultWriters.h"
#include "tests/smartops/ProgrammeSpectrum.h"
#include "tests/smartops/SmartopsTestSupport.h"

#include <cmath>

// The writers' fragments applied to a real processor as the learn controller applies them (one
// undo step through the state controller), and every value read back from its parameter.
using namespace smartopsTest;

namespace
{
// Falls 2 dB per octave from -18 dB at 1 kHz, with a further 12 dB per octave above 18 kHz. At 2
// kHz this gives -20 dB; at 36 kHz the extra term alone takes off 12 dB.
double referenceLevel (double f)
{
    return -18.0 - 2.0 * std::log2 (f / 1000.0) - (f > 18000.0 ? 12.0 * std::log2 (f / 18000.0) : 0.0);
}

// Linear search by id, returning null when no parameter matches. The pointer refers into the
// processor's manager, so it must not be used after the processor is gone.
Parameter* parameterWithId (KestruneVeskZQAudioProcessor& processor, const juce::String& id)
{
    auto& manager = processor.getStateController().getManager();

    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (manager.getParameter (i).getId() == id)
            return &manager.getParameter (i);

    return nullptr;
}

// Applies the fragment and checks that every parameter it names now shows what it says: the
// same choice text, or the number (held within the parameter's range).
void applyAndReadBack (KestruneVeskZQAudioProcessor& processor, const juce::String& text)
{
    const auto element = juce::XmlDocument::parse (text);
    // A failed ASSERT returns from this helper only, so the calling test still runs its own checks
    // afterwards.
    ASSERT_NE (element, nullptr) << text;
    processor.getStateController().applyPresetXmlWithUndo (*element);

    for (int i = 0; i < element->getNumAttributes(); ++i)
    {
        const auto id = element->getAttributeName (i);
        const auto value = element->getAttributeValue (i);
        auto* parameter = parameterWithId (processor, id);
        ASSERT_NE (parameter, nullptr) << id;

        // Text made up solely of digits, minus and point is compared as a number. A choice such as
        // "24dB/oct" contains letters and is compared as text.
        if (value.containsOnly ("-0123456789."))
        {
            const double number =
                juce::jlimit (parameter->getMinimum(), parameter->getMaximum(), value.getDoubleValue());
            // The tolerance is half of the last written decimal up to a magnitude of 50, and
            // relative beyond that: 40000 may be off by 4.
            EXPECT_NEAR (parameter->getValue(), number, std::max (0.005, std::abs (number) * 1e-4))
                << id << "=" << value;
        }
        else
        {
            EXPECT_EQ (parameter->getText(), value) << id;
        }
    }
}

OperationSettings allTargets (double amount)
{
    OperationSettings settings;
    settings.amount = amount;
    settings.matchLoudness = true;
    settings.targets.fill (true);
    return settings;
}
} // namespace

TEST (FragmentApplication, EveryWritersFragmentSetsWhatItNamesAndNothingElse)
{
    const auto records = recordsFrom (programmeLevel, referenceLevel);
    Curve gated;

    // The cut filter writer takes a plain curve instead of records, so the gated learned level of
    // each band is copied out for it.
    for (const auto& record : records)
        gated.push_back ({ record.frequency, record.learnedGated });

    const auto settings = allTargets (0.8);
    const std::pair<const char*, juce::String> fragments[] = {
        { "Static Match", writeStaticMatch (records, settings, false) },
        { "Static Match, pink", writeStaticMatch (records, settings, true) },
        { "Dynamic Match", writeDynamicMatch (records, settings, false) },
        { "Static Deresonate", writeDeresonate (records, false, settings) },
        { "Dynamic Deresonate", writeDeresonate (records, true, settings) },
        { "Generate Starting Point", writeGenerate (records, settings, false) },
        { "Generate Multiband", writeGenerate (records, settings, true) },
        { "Auto HP/LP", writeAutoCutFilters (gated, settings, true) },
    };

    for (const auto& [name, text] : fragments)
    {
        SCOPED_TRACE (name);
        // A new processor per fragment keeps values left by one writer from satisfying the checks
        // of the next.
        KestruneVeskZQAudioProcessor processor;
        auto* quality = parameterWithId (processor, "qualityParam");
        auto* lookahead = parameterWithId (processor, "bandDynLookahead_2");
        ASSERT_NE (quality, nullptr);
        ASSERT_NE (lookahead, nullptr);
        // Both parameters are given known values before the fragment is applied. A fragment that
        // changed either of them would fail the text checks after it.
        quality->setNormalisedValue ((float) quality->convertToNormalised (0.0), true, 0xffff);
        lookahead->setNormalisedValue (1.0f, true, 0xffff);

        applyAndReadBack (processor, text);

        EXPECT_EQ (quality->getText(), "Eco");
        EXPECT_EQ (lookahead->getText(), "On");
    }
}

TEST (FragmentApplication, AppliedUnderADecimalCommaLocaleGainsKeepTheirFractions)
{
    // Declared before the processor, so the processor's construction, the writing and the reading
    // back all happen while this object exists.
    const ScopedDecimalCommaLocale locale;
    KestruneVeskZQAudioProcessor processor;

    BandRecords records;

    for (const double f : bandFrequencies())
    {
        // A bell of 3.5 dB centred on 1 kHz; half an octave away it has dropped to 3.5/e, about
        // 1.29 dB. Only the first three levels of each record carry it, so the writer has a peak
        // to cut.
        const double bump = 3.5 * std::exp (-std::pow (std::log2 (f / 1000.0) / 0.5, 2.0));
        records.push_back ({ f, -20.0 + bump, -23.0 + bump, -14.0 + bump, -20.0, -23.0, -14.0 });
    }

    OperationSettings settings;
    settings.amount = 1.0;
    settings.targets[0] = true;
    const auto text = writeStaticMatch (records, settings, false);
    EXPECT_FALSE (text.contains (","));
    applyAndReadBack (processor, text);

    // The cut is a fraction of a dB away from a whole number; read as text to a whole number it
    // would have lost it.
    const double gain = parameterWithId (processor, "bandGain_1")->getValue();
    EXPECT_LT (gain, -2.0);
    // A gain of -2.80 lies 0.2 from -3 and passes, while one truncated to -2.00 would have
    // distance 0 and fail.
    EXPECT_GT (std::abs (gain - std::round (gain)), 0.005) << gain;

    // The skip comes last so that the checks above run even without the locale.
    if (! locale.isSwitched())
        GTEST_SKIP() << "no de_DE.UTF-8 locale installed; the fragment was still applied";
}

TEST (FragmentApplication, AFragmentIsOneUndoStep)
{
    KestruneVeskZQAudioProcessor processor;
    auto& state = processor.getStateController();
    auto* gain = parameterWithId (processor, "bandGain_1");
    auto* active = parameterWithId (processor, "bandActive_1");
    // Taken before the fragment is applied, as the undo must bring back exactly these values.
    const double gainBefore = gain->getValue();
    const auto activeBefore = active->getText();

    BandRecords records;

    for (const double f : bandFrequencies())
    {
        // Here the last three levels dip by up to 6 dB at 500 Hz while the first three stay flat,
        // which calls for a cut there.
        const double dip = -6.0 * std::exp (-std::pow (std::log2 (f / 500.0) / 0.5, 2.0));
        records.push_back ({ f, -20.0, -23.0, -14.0, -20.0 + dip, -23.0 + dip, -14.0 + dip });
    }

    OperationSettings settings;
    settings.amount = 1.0;
    settings.targets[0] = true;
    applyAndReadBack (processor, writeStaticMatch (records, settings, false));
    EXPECT_EQ (active->getText(), "On");
    EXPECT_LT (gain->getValue(), -4.0);

    ASSERT_TRUE (state.canUndo());
    ASSERT_TRUE (state.undo());
    EXPECT_EQ (gain->getValue(), gainBefore);
    EXPECT_EQ (active->getText(), activeBefore);
    // One undo must empty the history. Had each attribute been its own step, more would remain to
    // undo.
    EXPECT_FALSE (state.canUndo());
}
