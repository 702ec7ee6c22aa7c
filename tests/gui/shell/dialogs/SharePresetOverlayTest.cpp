/*
 * Drives the share panel directly, with a fake clipboard and a fake link launcher in place of the
 * real ones. The fixture hands the panel a short state text and lets pending messages settle, so
 * each test starts with that text on show. Typing in the name field rewrites the shown code, and
 * the copy and mail tests then compare what reached the fakes with that same code.
 */
#include "gui/shell/dialogs/SharePresetOverlay.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/gui/shell/dialogs/OverlayTestSupport.h"
#include "tests/support/FakeShellPorts.h"

#include <gtest/gtest.h>

// The share panel: its layout, the share code as the name is typed, copying and the e-mail.
namespace
{
using overlayTest::retype;
using overlayTest::type;

const juce::String stateText = "<KZVVeskZQ bandSelected_1=\"Off\" bandGain_1=\"0.0\" bandType_1=\"Bell\"/>";

struct Share : testing::Test
{
    Share()
    {
        overlay.setStateText (stateText);
        kzvtest::pumpUntilQuiet();
    }

    // Must stay above the overlay: members are built in declaration order, and the overlay's
    // initialiser reads the clipboard and links from here.
    kzvtest::FakeShellPorts fakes;
    SharePresetOverlay overlay { "SHARE PRESET", fakes.clipboard, fakes.links };
};

TEST_F (Share, LayoutAtScaleOne)
{
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 440, 370));
    EXPECT_EQ (overlay.getCodeEditor().getBounds(), juce::Rectangle<int> (12, 104, 416, 215));
    EXPECT_EQ (overlay.getNameEditor().getBounds(), juce::Rectangle<int> (15, 75, 410, 20));
    EXPECT_EQ (overlay.getCopyButton().getBounds(), juce::Rectangle<int> (15, 329, 197, 26));
    EXPECT_EQ (overlay.getEmailButton().getBounds(), juce::Rectangle<int> (227, 329, 197, 26));
    EXPECT_EQ (overlay.getCopyButton().getButtonText(), "Copy to Clipboard");
    EXPECT_EQ (overlay.getEmailButton().getButtonText(), "Share via e-mail");

    auto& code = overlay.getCodeEditor();
    EXPECT_TRUE (code.isMultiLine());
    EXPECT_TRUE (code.isReadOnly());
    EXPECT_EQ (overlay.getNameEditor().getTextToShowWhenEmpty(), "Preset Name (optional)");

    overlay.setScale (1.5f);
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 660, 555));
    // Sizes are the scale-one values times 1.5, rounded to whole pixels: 416 becomes 624 (660 -
    // 36), and 215 becomes 322.5, which is expected as 323.
    EXPECT_EQ (overlay.getCodeEditor().getBounds(), juce::Rectangle<int> (18, 156, 660 - 36, 323));
    EXPECT_FLOAT_EQ (overlay.getCodeEditor().getFont().getHeight(), 19.5f);
}

TEST_F (Share, TheNameBecomesTheFirstAttributeAndOnlyItChangesAsTheUserTypes)
{
    EXPECT_EQ (overlay.getCodeEditor().getText(), stateText);

    type (overlay.getNameEditor(), "Warm");
    const auto named = overlay.getCodeEditor().getText();
    EXPECT_EQ (named,
               "<KZVVeskZQ _preset_name=\"Warm\" bandSelected_1=\"Off\" bandGain_1=\"0.0\" bandType_1=\"Bell\"/>");

    // Parsing the result back shows that it is still well-formed XML and that the name really
    // comes first in attribute order.
    const auto element = juce::parseXML (named);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getAttributeName (0), "_preset_name");

    // The text is added to what is already there, so the field holds Warm Pad"2. The quote would
    // end the attribute early, so it is dropped while the space stays.
    type (overlay.getNameEditor(), " Pad\"2");
    EXPECT_EQ (overlay.getCodeEditor().getText(),
               "<KZVVeskZQ _preset_name=\"Warm Pad2\" bandSelected_1=\"Off\" bandGain_1=\"0.0\" bandType_1=\"Bell\"/>");

    // An empty name removes the attribute altogether instead of leaving an empty one, so the code
    // returns to the original text exactly.
    retype (overlay.getNameEditor(), "");
    EXPECT_EQ (overlay.getCodeEditor().getText(), stateText);
    EXPECT_EQ (overlay.getShareText(), stateText);
}

TEST_F (Share, TheCodeRuleReplacesANameThereAndKeepsEverythingElse)
{
    // Each row is state text, typed name and expected code. An element without attributes stays
    // unchanged even with a name. In the last row the quotes, slash, angle brackets and equals
    // sign are removed, which leaves "xevil a" as a plain value that cannot open a second element.
    const std::tuple<juce::String, juce::String, juce::String> cases[] = {
        { "<A b=\"1\"/>", "", "<A b=\"1\"/>" },
        { "<A b=\"1\"/>", "N", "<A _preset_name=\"N\" b=\"1\"/>" },
        { "<A _preset_name=\"Old\" b=\"1\"/>", "New", "<A _preset_name=\"New\" b=\"1\"/>" },
        { "<A _preset_name=\"Old\" b=\"1\"/>", "", "<A b=\"1\"/>" },
        { "<A/>", "N", "<A/>" },
        { "<A b=\"1\"/>", "x\"/><evil a=\"", "<A _preset_name=\"xevil a\" b=\"1\"/>" },
    };

    for (const auto& [text, name, expected] : cases)
        EXPECT_EQ (SharePresetOverlay::makeShareCode (text, name), expected) << text << " + " << name;
}

TEST_F (Share, CopyPutsExactlyTheShownCodeOnTheClipboardAndSelectsIt)
{
    type (overlay.getNameEditor(), "Warm");
    overlay.buttonClicked (&overlay.getCopyButton());

    EXPECT_EQ (fakes.clipboard->text, overlay.getCodeEditor().getText());
    EXPECT_EQ (fakes.clipboard->copies, 1);
    // The selection must span the whole code, from 0 to the character count, so the user sees what
    // was copied.
    EXPECT_EQ (overlay.getCodeEditor().getHighlightedRegion(),
               juce::Range<int> (0, overlay.getCodeEditor().getTotalNumChars()));
}

TEST_F (Share, TheMailHoldsTheCodeBetweenTheMarkerLinesThroughTheLauncher)
{
    type (overlay.getNameEditor(), "Warm");
    overlay.buttonClicked (&overlay.getEmailButton());

    ASSERT_EQ (fakes.links->opened.size(), 1u);
    const auto link = fakes.links->opened[0];
    EXPECT_TRUE (link.startsWith ("mailto:?subject=KZV%20Vesk%20ZQ%20Preset&body=")) << link;
    // A raw space or line break would break the link, so they have to be percent-encoded.
    EXPECT_FALSE (link.containsAnyOf (" \n\r"));

    // The escapes are undone before searching, because the marker lines contain spaces and line
    // breaks that are encoded in the link.
    const auto body = juce::URL::removeEscapeChars (link.fromFirstOccurrenceOf ("&body=", false, false));
    const auto code = body.fromFirstOccurrenceOf ("-------- copy code below this line --------\n\n", false, false)
                          .upToFirstOccurrenceOf ("\n\n-------- copy code above this line --------", false, false);
    EXPECT_EQ (code, overlay.getCodeEditor().getText());
    EXPECT_TRUE (body.startsWith ("This e-mail contains a KZV Vesk ZQ Preset. To load it, just copy and paste the code "
                                  "below into a KZV Vesk ZQ instance.\n\n"));
    EXPECT_TRUE (body.endsWith ("-------- copy code above this line --------\n\n\n"));
    EXPECT_TRUE (link.contains ("%0A"));
}

TEST_F (Share, ReturnInTheNameFieldDoesNothingAndThePanelNeverClosesItself)
{
    overlayTest::Messages messages (overlay);
    type (overlay.getNameEditor(), "Warm");
    overlayTest::pressReturn (overlay.getNameEditor());
    overlay.buttonClicked (&overlay.getCopyButton());
    overlay.buttonClicked (&overlay.getEmailButton());
    // Messages may be posted rather than delivered at once, so the queue is drained first;
    // otherwise the zero counts below could merely be early.
    kzvtest::pumpUntilQuiet();

    EXPECT_EQ (messages.closeRequests, 0);
    EXPECT_TRUE (messages.actions.isEmpty());
}
} // namespace
