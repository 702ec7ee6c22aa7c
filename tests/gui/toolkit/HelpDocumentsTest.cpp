/*
 * Checks the two help documents built into the program against tables of the entries they must
 * hold. Each document is fetched by its resource name and parsed, then its child elements are
 * compared by position with the expected tags and titles. One test reads the raw text instead,
 * because it is about how the XML is written and not about what it says.
 */
#include "resources/NamedResources.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace
{
// Returns null both for an unknown resource name and for text that is not well-formed XML, so one
// check for null in the caller covers both. The caller owns the parsed tree.
std::unique_ptr<juce::XmlElement> parseResource (const char* name)
{
    int size = 0;
    const char* data = getNamedResource (name, size);
    return data == nullptr ? nullptr : juce::parseXML (juce::String::fromUTF8 (data, size));
}

TEST (HelpDocuments, TheHelpHoldsEveryControlsEntryInOrder)
{
    // The order is part of the check, since entry i must have tag ids[i]. A new help entry goes in
    // at its place in the document, and the number 84 changes here, in the loop and in the CDATA
    // test.
    const char* const ids[] = {
        "bandSelectionButton",
        "bandActiveButton",
        "hpActiveButton",
        "lpActiveButton",
        "hpFreqSlider",
        "lpFreqSlider",
        "hpSlopeSlider",
        "lpSlopeSlider",
        "dryMixSlider",
        "outGainSlider",
        "deltaButton",
        "bypassButton",
        "orderByFreqButton",
        "soloButton",
        "display",
        "displayVAxis",
        "displayHAxisLeft",
        "displayHAxisRight",
        "qSlider",
        "freqSlider",
        "scQSlider",
        "scFreqSlider",
        "gainSlider",
        "thresholdSlider",
        "ratioSlider",
        "attackSlider",
        "releaseSlider",
        "shapeButtons",
        "bandDynButton",
        "bandDynDirectionButton",
        "releaseTypeButton",
        "lookaheadButton",
        "bandWidebandButton",
        "bandSCModeButton",
        "qSliderG",
        "freqSliderG",
        "scQSliderG",
        "scFreqSliderG",
        "gainSliderG",
        "thresholdSliderG",
        "ratioSliderG",
        "attackSliderG",
        "releaseSliderG",
        "shapeButtonsG",
        "bandDynButtonG",
        "bandDynDirectionButtonG",
        "bandWidebandButtonG",
        "releaseTypeButtonG",
        "lookaheadButtonG",
        "bandSCModeButtonG",
        "gainSliderW",
        "thresholdSliderW",
        "ratioSliderW",
        "attackSliderW",
        "releaseSliderW",
        "bandDynButtonW",
        "bandDynDirectionButtonW",
        "releaseTypeButtonW",
        "lookaheadButtonW",
        "eqGainButton",
        "analyzerOff",
        "analyzerIn",
        "analyzerOut",
        "analyzerSC",
        "displayModeCombo",
        "sidechainModeCombo",
        "qualityCombo",
        "elTrim",
        "channelsCombo",
        "learn",
        "SOlockedArea",
        "SOLearnButton",
        "SOLearnAllButton",
        "SOApplyButton",
        "SOCancelButton",
        "SOReferenceButton",
        "SOSaveReferenceButton",
        "SOOperationButton",
        "SORangeFrom",
        "SORangeTo",
        "SOAmount",
        "SOMatchLoudness",
        "SOBands",
        "resizeHandle",
    };
    // Catches a line lost from or added to the table at compile time, before the loop could run
    // past its end.
    static_assert (std::size (ids) == 84);

    const auto help = parseResource ("help_xml");
    ASSERT_NE (help, nullptr);
    EXPECT_TRUE (help->hasTagName ("helpResources"));
    // Stops the test on a wrong count, as getChildElement gives null beyond the last child and the
    // loop uses its result unchecked.
    ASSERT_EQ (help->getNumChildElements(), 84);

    juce::StringArray titles;

    for (int i = 0; i < 84; ++i)
    {
        const auto* entry = help->getChildElement (i);
        EXPECT_TRUE (entry->hasTagName (ids[i])) << i << ": " << entry->getTagName();
        EXPECT_TRUE (entry->getStringAttribute ("title").isNotEmpty()) << ids[i];
        // More than 20 characters after trimming, so that an entry with only a word or two in it
        // does not pass as help.
        EXPECT_TRUE (entry->getAllSubText().trim().length() > 20) << ids[i];
        titles.add (entry->getStringAttribute ("title"));
    }

    // Titles name the control as its caption does, with the group or wide band added.
    for (const char* title :
         { "Band Selection", "Q (Group)", "Gain (Wideband)", "Spectrum Analyzer - Input", "Smart Operations" })
        EXPECT_TRUE (titles.contains (title)) << title;

    // The search above only shows that a title occurs somewhere. These lines tie it to its entry,
    // with G for the group and W for the wide band.
    EXPECT_EQ (help->getChildByName ("qSliderG")->getStringAttribute ("title"), "Q (Group)");
    EXPECT_EQ (help->getChildByName ("gainSliderW")->getStringAttribute ("title"), "Gain (Wideband)");
    EXPECT_EQ (help->getChildByName ("learn")->getStringAttribute ("title"), "Smart Operations");
}

TEST (HelpDocuments, EveryTextIsACdataSection)
{
    for (const auto& [name, entries] : { std::pair<const char*, int> { "help_xml", 84 }, { "defaultHelp_xml", 7 } })
    {
        int size = 0;
        // Works on the raw text because a parser gives the same string for a CDATA section and for
        // escaped text.
        const char* data = getNamedResource (name, size);
        const auto text = juce::String::fromUTF8 (data, size);
        int sections = 0;

        // Each search starts one character after the last hit, so no section is counted twice, and
        // indexOf ends the loop with -1. Only the total is compared: a second section in one entry
        // would hide a missing one in another.
        for (int at = text.indexOf ("<![CDATA["); at >= 0; at = text.indexOf (at + 1, "<![CDATA["))
            ++sections;

        EXPECT_EQ (sections, entries) << name;
    }
}

TEST (HelpDocuments, TheToolbarHelpHoldsItsSevenEntries)
{
    // Tag and title pairs in the order of the document. Here every title is compared in full,
    // while the larger document has only some of its titles checked.
    const std::pair<const char*, const char*> entries[] = {
        { "zqEdition", "Zorvath's Edition" }, { "fullEdition", "Full Edition" },           { "abStates", "A/B States" },
        { "help", "Dynamic help mode" },      { "presetManagement", "Preset management" }, { "settings", "Settings" },
        { "undoRedo", "Undo/Redo" },
    };

    const auto help = parseResource ("defaultHelp_xml");
    ASSERT_NE (help, nullptr);
    EXPECT_TRUE (help->hasTagName ("helpResources"));
    ASSERT_EQ (help->getNumChildElements(), 7);

    for (int i = 0; i < 7; ++i)
    {
        const auto* entry = help->getChildElement (i);
        EXPECT_TRUE (entry->hasTagName (entries[i].first)) << entry->getTagName();
        EXPECT_EQ (entry->getStringAttribute ("title"), entries[i].second);
        // Any text will do here; the minimum length of the main help does not apply.
        EXPECT_TRUE (entry->getAllSubText().trim().isNotEmpty()) << entries[i].first;
    }
}
} // namespace
