/*
 * Takes the part names from the table of compiled-in parts in the repository's notices and looks
 * for each one in the About text of a VST3, so a listed part without a credit fails by name.
 */
#include "gui/shell/settings/SettingsTexts.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
// The last cell of each row of the notices' table of what the plug-ins carry: how the About
// text names that part.
juce::StringArray aboutNamesInNotices()
{
    const auto notices = juce::File (KZV_SOURCE_DIR).getChildFile ("THIRD_PARTY_NOTICES.md").loadFileAsString();
    const auto section = notices.fromFirstOccurrenceOf ("## Compiled into the plug-ins", false, false)
                             .upToFirstOccurrenceOf ("\n## ", false, false);

    juce::StringArray names;

    for (const auto& line : juce::StringArray::fromLines (section))
    {
        if (! line.startsWith ("| ") || line.startsWith ("| part ") || line.startsWith ("|---"))
            continue;

        // The outer bars give empty cells, which are dropped, so the last cell left is the name. A
        // bar inside backticks splits nothing.
        auto cells = juce::StringArray::fromTokens (line, "|", "`");
        cells.trim();
        cells.removeEmptyStrings();
        names.add (cells[cells.size() - 1]);
    }

    return names;
}
} // namespace

TEST (AboutCredits, NameEveryPartTheNoticesListAsCompiledIn)
{
    const auto names = aboutNamesInNotices();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GE (names.size(), 6) << "the notices' table was not found";

    const auto about = settingsTexts::aboutText (juce::AudioProcessor::wrapperType_VST3, "x");

    for (const auto& name : names)
        EXPECT_TRUE (about.contains (name)) << name;
}
