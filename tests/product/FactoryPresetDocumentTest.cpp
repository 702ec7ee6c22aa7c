/*
 * Checks the embedded factory preset XML from several sides: its line ends, its structure, its
 * match with the generator's table, and the values of chosen presets. The fixture parses the
 * document anew for each test and fills a parameter list, which supplies the ids, their order and
 * the conversion from text to number. Slots count from zero in document order, with the defaults
 * in slot 0 and the minimum preset in slot 1; the other tests use slot 0 as their reference. Most
 * comparisons are on the text as written, so a change of format fails even where the number stays
 * the same.
 */
#include "product/ProductParameters.h"
#include "tests/product/FactoryPresetNames.h"
#include "tools/FactoryPresetTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The embedded document, parsed, with the product's parameters to read its texts.
struct FactoryPresetDocument : testing::Test
{
    // A document that does not parse leaves root null. The helpers below use root without a check,
    // so they need a document that parsed.
    FactoryPresetDocument() : text (ProductParameters::getFactoryPresetText()), root (juce::XmlDocument::parse (text))
    {
        ProductParameters::addParameters (list);
    }

    const juce::XmlElement* values (int slot) const
    {
        // Gives null both for a slot past the last preset and for a preset without the element.
        const auto* preset = root->getChildElement (slot);
        return preset == nullptr ? nullptr : preset->getChildByName ("Kestrune");
    }

    // The slot must exist, as the result of values is used directly. An attribute that is missing
    // reads as an empty text.
    juce::String textOf (int slot, const juce::String& id) const { return values (slot)->getStringAttribute (id); }

    // The value the preset's text gives, read by the parameter with that id.
    double valueOf (int slot, const juce::String& id) const
    {
        // The ids are searched one by one, so an id can be given by its text without knowing its
        // index.
        for (int i = 0; i < list.getNumParameters(); ++i)
        {
            const auto& p = list.getParameter (i);

            if (p.getId() == id)
            {
                double x = 0.0;
                // EXPECT and ADD_FAILURE are used because an ASSERT cannot stand in a function
                // that returns a value. A text that cannot be read is therefore reported, and the
                // test goes on with whatever x holds.
                EXPECT_TRUE (p.textToValue (textOf (slot, id), x)) << id;
                return x;
            }
        }

        ADD_FAILURE() << "no parameter " << id;
        return 0.0;
    }

    int slotOf (const char* name) const
    {
        for (int slot = 0; slot < root->getNumChildElements(); ++slot)
            if (root->getChildElement (slot)->getStringAttribute ("_Name_") == name)
                return slot;

        // After the report the caller carries on with slot 0, so an unknown name can bring a
        // second failure about the value.
        ADD_FAILURE() << "no preset " << name;
        return 0;
    }

    // The order matters: members are initialised as declared, and root is parsed from text, so
    // text must come first.
    juce::String text;
    std::unique_ptr<juce::XmlElement> root;
    ParamList list { ProductParam::numParameters };
};

// Builds ids with band numbers from 1, as the document writes them: "bandFreq" and 4 give
// "bandFreq_4". Indices into the parameter list count from 0 instead.
juce::String band (const char* stem, int number)
{
    return juce::String (stem) + "_" + juce::String (number);
}
} // namespace

TEST_F (FactoryPresetDocument, UsesCarriageReturnLineFeedLineEnds)
{
    ASSERT_TRUE (text.startsWith ("<?xml"));
    // The loop below has nothing to object to in a text without line feeds, so a document cut
    // short has to be caught by its length.
    EXPECT_GT (text.length(), 70000);

    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
        {
            // i > 0 is tested first, so a line feed at the very start fails without a read before
            // the text.
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
        }
    }
}

TEST_F (FactoryPresetDocument, HoldsTheTwentyFivePresetsWithEveryParameterInOrder)
{
    // An ASSERT, since the next lines go through root.
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "presets");
    ASSERT_EQ (root->getNumChildElements(), 25);

    for (int slot = 0; slot < factoryPresets::count; ++slot)
    {
        const auto* preset = root->getChildElement (slot);
        EXPECT_EQ (preset->getTagName(), "preset");
        EXPECT_EQ (preset->getStringAttribute ("_Name_"), factoryPresets::names[slot]);
        ASSERT_EQ (preset->getNumChildElements(), 1);

        const auto* kestrune = values (slot);
        ASSERT_NE (kestrune, nullptr);
        // The exact count and the comparison by index below belong together: an extra, a missing
        // or a swapped attribute fails one of them.
        ASSERT_EQ (kestrune->getNumAttributes(), 139);

        for (int i = 0; i < 139; ++i)
        {
            const auto& p = list.getParameter (i);
            // Attribute i must be parameter i, so adding or moving a parameter in the product
            // calls for a new document as well.
            ASSERT_EQ (kestrune->getAttributeName (i), p.getId()) << factoryPresets::names[slot];

            double x = 0.0;
            EXPECT_TRUE (p.textToValue (kestrune->getAttributeValue (i), x))
                << factoryPresets::names[slot] << " " << p.getId();
            // Reading the text and lying in range are separate checks, as this test does not rely
            // on textToValue to refuse a number outside the limits.
            EXPECT_TRUE (x >= p.getMinimum() && x <= p.getMaximum()) << factoryPresets::names[slot] << " " << p.getId();
        }
    }
}

TEST_F (FactoryPresetDocument, IsTheGeneratorsTable)
{
    // The table is built afresh here, so changing either the generator or the embedded document
    // alone makes this test fail.
    const auto table = makeFactoryPresetTable();
    ASSERT_EQ (table.presets.size(), 25u);

    for (int slot = 0; slot < factoryPresets::count; ++slot)
    {
        const auto& preset = table.presets[(size_t) slot];
        EXPECT_EQ (preset.name, factoryPresets::names[slot]);

        // ids[i] and texts[i] run in parallel. The document is asked by id, so this compares the
        // values and leaves the order of attributes to the test above.
        for (int i = 0; i < 139; ++i)
            EXPECT_EQ (textOf (slot, table.ids[i]), preset.texts[i]) << preset.name << " " << table.ids[i];
    }
}

TEST_F (FactoryPresetDocument, DefaultHoldsTheEffectiveDefaults)
{
    struct Case
    {
        const char* id;
        const char* text;
    };
    // A selection of ids with their exact texts. Decimals are part of the text: "20", "10.0" and
    // "1.00" are all attack times, and "10" in place of "10.0" would fail.
    const Case cases[] = {
        { "bandActive_1", "On" },
        { "bandActive_6", "On" },
        { "bandQ_1", "0.50" },
        { "bandQ_5", "0.41" },
        { "bandSCQ_6", "1.07" },
        { "bandFreq_4", "1200" },
        { "bandSCFreq_4", "1200" },
        { "bandType_6", "High S" },
        { "bandType_5", "Bell" },
        { "bandDynAttack_1", "20" },
        { "bandDynAttack_6", "1.00" },
        { "bandDynAttack_2", "10.0" },
        { "bandDynRelease_3", "160" },
        { "bandDynRelease_6", "25" },
        { "bandDynReleaseType_2", "Dynamic" },
        { "hpFreq_master", "15" },
        { "hpType_master", "24dB/oct" },
        { "hpActive_master", "Off" },
        { "lpFreq_master", "30000" },
        { "lpType_master", "24dB/oct" },
        { "bandDynRatio_wide", "1.5" },
        { "bandDynAttack_wide", "8.0" },
        { "bandDynRelease_wide", "200" },
        { "eqAutoGainParam", "On" },
        { "qualityParam", "Precise-" },
        { "channelsParam", "Stereo" },
        { "analyzerModeParam", "Analyzer: Off" },
        { "fixedLatencyParam", "On" },
        { "analyzerSpeedParam", "Normal" },
        { "displayEqRangeParam", "-/+ 12 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textOf (0, c.id), c.text) << c.id;
}

TEST_F (FactoryPresetDocument, MinimumDiffersFromDefaultOnlyWhereListed)
{
    // Maps an id to the text it must have in slot 1; an id left out must read as it does in slot
    // 0.
    juce::StringPairArray expected;

    for (int b = 1; b <= 6; ++b)
    {
        expected.set (band ("bandActive", b), "Off");
        expected.set (band ("bandDynSplit", b), "Off");
        expected.set (band ("bandDynAttack", b), "0.18");
        expected.set (band ("bandDynRelease", b), "23");
    }

    expected.set ("bandDynAttack_wide", "0.18");
    expected.set ("bandDynRelease_wide", "23");
    // Band 1 is set apart from the loop below because only its type and Q are listed; its
    // frequency and both sidechain values must stay at the defaults.
    expected.set ("bandType_1", "Low S");
    expected.set ("bandQ_1", "0.71");

    // Entries for bands 2 to 6, read at b - 2: band 2 takes "1.00" and "150", band 6 takes "0.71"
    // and "10000".
    const char* const q[] = { "1.00", "1.00", "1.00", "1.00", "0.71" };
    const char* const f[] = { "150", "500", "1500", "3500", "10000" };

    for (int b = 2; b <= 6; ++b)
    {
        // The sidechain gets the same Q and frequency as the band itself.
        expected.set (band ("bandQ", b), q[b - 2]);
        expected.set (band ("bandSCQ", b), q[b - 2]);
        expected.set (band ("bandFreq", b), f[b - 2]);
        expected.set (band ("bandSCFreq", b), f[b - 2]);
    }

    expected.set ("bandDynRatio_5", "1.2");
    expected.set ("hpFreq_master", "10");
    expected.set ("lpFreq_master", "40000");
    expected.set ("hpType_master", "6dB/oct");
    expected.set ("lpType_master", "6dB/oct");
    expected.set ("bandDynRatio_wide", "2.0");

    const auto* minimum = values (1);

    for (int i = 0; i < minimum->getNumAttributes(); ++i)
    {
        const auto id = minimum->getAttributeName (i);
        // Looking at each attribute, and not just at the listed ones, is what catches a difference
        // that nobody listed.
        const auto want = expected.containsKey (id) ? expected[id] : textOf (0, id);
        EXPECT_EQ (minimum->getAttributeValue (i), want) << id;
    }
}

TEST_F (FactoryPresetDocument, OtherPresetsKeepTheDefaultsTheyDoNotName)
{
    // Only quality of the settings that presets do not recall is ever set by a preset.
    const char* const sessionSettings[] = { "analyzerModeParam", "displayEqRangeParam", "displayFFTRangeParam",
                                            "analyzerSpeedParam" };

    // Starts at 2 because slots 0 and 1 are the defaults and the minimum, which have tests of
    // their own.
    for (int slot = 2; slot < factoryPresets::count; ++slot)
    {
        // Adds the preset's name to each failure in this round, as the checks below print at most
        // an id or a band number.
        SCOPED_TRACE (factoryPresets::names[slot]);

        for (const auto* id : sessionSettings)
            EXPECT_EQ (textOf (slot, id), textOf (0, id)) << id;

        EXPECT_EQ (textOf (slot, "bypass_master"), "Off");
        EXPECT_EQ (textOf (slot, "delta_master"), "Off");

        for (int b = 1; b <= 6; ++b)
        {
            EXPECT_EQ (textOf (slot, band ("bandSelected", b)), "Off");

            // bandActive itself cannot be compared with slot 0: bands 1 and 6 are "On" there,
            // while an unused band reads "Off".
            if (textOf (slot, band ("bandActive", b)) == "Off")
            {
                // An unused band waits at its "Default" settings.
                for (int offset = 2; offset < 18; ++offset)
                {
                    // Each band takes 18 parameters in a row, the first band from index 0. For b =
                    // 3 the offsets 2 to 17 give the indices 38 to 53. A change in the number or
                    // order of band parameters has to be followed here.
                    const auto id = list.getParameter (18 * (b - 1) + offset).getId();
                    EXPECT_EQ (textOf (slot, id), textOf (0, id)) << id;
                }
            }
            else if (textOf (slot, band ("bandSCType", b)) == "Linked")
            {
                // A linked sidechain must repeat the band's own frequency and Q. Values that
                // differ, such as 141 beside 5800 in band 1 of "LF to HF Expansion", need another
                // bandSCType.
                EXPECT_EQ (textOf (slot, band ("bandSCFreq", b)), textOf (slot, band ("bandFreq", b))) << b;
                EXPECT_EQ (textOf (slot, band ("bandSCQ", b)), textOf (slot, band ("bandQ", b))) << b;
            }
        }
    }
}

TEST_F (FactoryPresetDocument, PresetsHoldTheValuesTheyAreKnownBy)
{
    struct Case
    {
        const char* preset;
        const char* id;
        double value;
    };
    // The values are numbers as textToValue returns them, so settings written as words, such as
    // qualityParam or hpType_master, appear here by number. Reordering the choices of such a
    // parameter changes what these rows expect, even if the document stays the same.
    const Case cases[] = {
        { "Wideband Dyn", "bandDynActive_wide", 1 },
        { "Wideband Dyn", "bandDynThreshold_wide", -5.0 },
        { "Wideband Dyn", "gain_master", 2.5 },
        { "Wideband Dyn", "bandActive_1", 0 },
        { "1 Band Dyn", "bandDynActive_1", 2 },
        { "1 Band Dyn", "bandDynSplit_1", 0 },
        { "1 Band Dyn", "bandType_1", 0 },
        { "1 Band Dyn", "bandGain_wide", 1.0 },
        { "2 Band Dyn", "bandGain_3", 1.1 },
        { "2 Band Dyn", "bandDynRatio_wide", 2.1 },
        { "3 Band Dyn", "bandQ_3", 0.15 },
        { "3 Band Dyn", "bandFreq_6", 7100 },
        { "4 Band Dyn", "bandGain_3", -0.1 },
        { "4 Band Dyn", "bandDynThreshold_6", -13.0 },
        { "5 Band Dyn", "bandFreq_6", 15200 },
        { "5 Band Dyn", "bandDynRelease_4", 55 },
        { "6 Band Dyn", "bandFreq_4", 1669 },
        { "6 Band Dyn", "gain_master", 1.1 },
        { "LF Density", "bandDynThreshold_2", -22.1 },
        { "LF Density", "bandDynRatio_2", 3.0 },
        { "Mid Focus", "bandDynActive_2", 2 },
        { "Mid Focus", "bandDynAttack_wide", 0.18 },
        { "HF Density", "bandType_4", 2 },
        { "HF Density", "bandQ_4", 0.79 },
        { "De-ess (split)", "dryMix_master", 17.3 },
        { "De-ess (split)", "filterModeParam", 1 },
        { "De-ess (split)", "bandDynSplit_3", 1 },
        { "De-ess (linked)", "bandDynSplit_3", 0 },
        { "HF Transient Expansion", "bandDynRatio_4", 0.6 },
        { "HF Transient Expansion", "bandDynLookahead_4", 1 },
        { "HF Transient Expansion", "bandDynReleaseType_5", 0 },
        { "HF Transient Expansion", "bandDynRelease_5", 239 },
        { "HF Transient Expansion", "qualityParam", 4 },
        { "LF to HF Expansion", "bandSCType_1", 0 },
        { "LF to HF Expansion", "bandSCFreq_1", 141 },
        { "LF to HF Expansion", "bandSCQ_1", 0.10 },
        { "LF to HF Expansion", "bandFreq_1", 5800 },
        { "Old School Wideband Limiter", "bandDynRatio_wide", 11 },
        { "Old School Wideband Limiter", "dryMix_master", 50.7 },
        { "Wideband Upward Compressor", "bandDynDirection_wide", 1 },
        { "Wideband Upward Compressor", "bandDynLookahead_wide", 1 },
        { "6 Band Upward Compressor", "bandDynAttack_4", 0.41 },
        { "6 Band Upward Compressor", "bandDynDirection_6", 1 },
        { "Upward Enhancement", "qualityParam", 2 },
        { "Upward Enhancement", "bandDynRelease_1", 400 },
        { "Drum Gate", "bandDynAttack_wide", 0.10 },
        { "Drum Gate", "bandDynRatio_wide", 11 },
        { "Vocals I (Orvadel)", "hpActive_master", 1 },
        { "Vocals I (Orvadel)", "hpFreq_master", 75 },
        { "Vocals I (Orvadel)", "hpType_master", 1 },
        { "Vocals I (Orvadel)", "qualityParam", 1 },
        { "Vocals II (Orvadel)", "bandSCFreq_5", 3200 },
        { "Vocals II (Orvadel)", "bandFreq_6", 21000 },
        { "Vocals II (Orvadel)", "dryMix_master", 36.0 },
        { "Vocals II (Orvadel)", "hpType_master", 0 },
        { "Vocals III (Orvadel)", "bandGain_3", -2.6 },
        { "Vocals III (Orvadel)", "bandDynAttack_6", 0.12 },
        { "Vocals III (Orvadel)", "hpType_master", 2 },
        { "Vocals III (Orvadel)", "lpActive_master", 0 },
        { "Dynamic Widener", "bandType_3", 2 },
        { "Dynamic Widener", "bandQ_4", 0.10 },
        { "Dynamic Widener", "channelsParam", 8 },
        { "Dynamic Widener", "gain_master", 2.0 },
    };

    // The preset is found by name, so moving it to another slot does not matter here. Comparing as
    // doubles allows for the last bits of the conversion from text.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (valueOf (slotOf (c.preset), c.id), c.value) << c.preset << " " << c.id;
}
