/*
 * Drives the panels directly: a test types into the name field, presses Return or calls
 * buttonClicked, then reads the confirm button's state, the name and the messages the panel sent.
 * A change message is a request to close, an action message names what was confirmed. These
 * messages may wait in the message queue, so they are checked only after a pump; type, retype and
 * pressReturn pump by themselves, while tests that call buttonClicked must do it. The later tests
 * leave messages aside and compare bounds and recorded drawings at given scales.
 */
#include "gui/shell/dialogs/AddUserPresetOverlay.h"
#include "gui/shell/dialogs/CannotCreatePresetOverlay.h"
#include "gui/shell/dialogs/DeleteUserPresetOverlay.h"
#include "gui/shell/dialogs/EditInstanceNameOverlay.h"
#include "gui/shell/dialogs/KZVDialog.h"
#include "gui/shell/dialogs/NameRule.h"
#include "gui/shell/dialogs/OverwriteDefaultPresetOverlay.h"
#include "gui/shell/dialogs/OverwriteUserPresetOverlay.h"
#include "gui/shell/dialogs/RevertDefaultPresetOverlay.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/gui/shell/dialogs/OverlayTestSupport.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

// The seven preset and instance-name panels on their own: the name field, the name rules,
// what confirming and cancelling send, sizes, layouts and where their texts stand.
namespace
{
using kzvtest::RecordedDrawing;
using overlayTest::Messages;
using overlayTest::pressReturn;
using overlayTest::retype;
using overlayTest::type;

// googletest builds a new fixture for each test, so each starts with its own processor. Panels are
// locals of the test bodies and are therefore destroyed before the processor whose state they were
// given.
class PresetOverlays : public testing::Test
{
protected:
    StateController& state() { return processor.getStateController(); }

    KestruneVeskZQAudioProcessor processor;
};

// The first black glyph's baseline: where a panel's description starts.
float descriptionBaseline (juce::Component& panel)
{
    // Drawings come in paint order, and glyphs of another colour are passed over. The vertical
    // translation of the glyph's device transform is its baseline in pixels.
    for (const auto& drawing : overlayTest::paintRecorded (panel))
        if (drawing.kind == RecordedDrawing::Kind::drawGlyph && drawing.colour() == juce::Colour (0xff000000))
            return drawing.deviceTransform().getTranslationY();

    // No black glyph was drawn. The value matches none of the expected baselines, so a missing
    // description fails the comparison.
    return -1.0f;
}

TEST_F (PresetOverlays, TheNameFieldDropsForbiddenCharactersAndTakesAtMost32)
{
    AddUserPresetOverlay overlay ("CREATE USER PRESET", state());
    auto& field = overlay.getNameEditor();
    EXPECT_EQ (field.getName(), "presetNameEditor");
    EXPECT_FALSE (field.isMultiLine());
    EXPECT_TRUE (field.getWantsKeyboardFocus());

    type (field, "Bass#1");
    EXPECT_EQ (field.getText(), "Bass1");

    // The filter works on single characters and knows no markup: quotes, angle brackets, ampersand
    // and semicolon go, while the letters between them stay, so the tag and the entity leave
    // "bamp".
    retype (field, "\"Quoted\" <b>&amp; (ok)-+,");
    EXPECT_EQ (field.getText(), "Quoted bamp (ok)-+,");

    retype (field, juce::String::repeatedString ("a", 32));
    // The caret stands behind the 32 characters, so this would be the 33rd. It is dropped and the
    // text before it stays as it was.
    type (field, "b");
    EXPECT_EQ (field.getText(), juce::String::repeatedString ("a", 32));
}

TEST_F (PresetOverlays, WhatTheNameFieldTakesKeepsToThePresetNameRuleUnchanged)
{
    EXPECT_EQ (NameRule::maximumLength, PresetName::maximumLength);

    // Checks one direction only: what the field lets through must be allowed in preset names. The
    // preset rule may allow more.
    for (const auto* c = NameRule::allowedCharacters; *c != 0; ++c)
        EXPECT_TRUE (PresetName::isAllowedCharacter ((juce::juce_wchar) *c)) << *c;

    // Whatever is typed into the field, the name the panel confirms is one the preset store
    // takes as it is.
    AddUserPresetOverlay overlay ("CREATE USER PRESET", state());
    auto& field = overlay.getNameEditor();
    // The fixed seed gives the same 300 texts on each run, so a failing round can be repeated.
    juce::Random random (131);

    for (int round = 0; round < 300; ++round)
    {
        juce::String typed;

        // Draws 0 to 47 characters, so some texts exceed the field's limit. About half come from
        // 0x20 to 0x7f, where many are allowed, the others from 1 to 0x3000. Zero is left out
        // because it would end the string.
        for (int i = random.nextInt (48); i > 0; --i)
            typed += juce::String::charToString (
                (juce::juce_wchar) (random.nextBool() ? 0x20 + random.nextInt (0x60) : 1 + random.nextInt (0x3000)));

        retype (field, typed);
        const auto name = field.getText().trim();
        // Once the field has filtered and cut the text and it is trimmed, being empty is the only
        // way left for a name to be invalid.
        EXPECT_EQ (NameRule::isValidName (name), name.isNotEmpty()) << name;

        if (NameRule::isValidName (name))
        {
            EXPECT_TRUE (PresetName::isValid (name)) << name;
        }
    }
}

// The button follows the trimmed text, and names are compared without regard to letter case:
// "DEFAULT " becomes "DEFAULT" and clashes with the preset Default that exists from the start. The
// last case goes from an allowed name back to an empty one, so the button must also be disabled
// again.
TEST_F (PresetOverlays, CreatingAllowsOnlyANameNoPresetHas)
{
    AddUserPresetOverlay overlay ("CREATE USER PRESET", state());
    auto& field = overlay.getNameEditor();
    auto& confirm = overlay.getConfirmButton();
    EXPECT_EQ (confirm.getButtonText(), "Create preset");
    EXPECT_EQ (overlay.getCancelButton().getButtonText(), "Cancel");

    EXPECT_FALSE (confirm.isEnabled()) << "empty from the start";

    const std::pair<const char*, bool> cases[] = {
        { "   ", false }, { "default", false }, { "DEFAULT ", false },
        { "Lead", true }, { "  Lead  ", true }, { "", false },
    };

    for (const auto& [text, allowed] : cases)
    {
        retype (field, text);
        EXPECT_EQ (confirm.isEnabled(), allowed) << '"' << text << '"';
    }
}

// Return takes its own way to confirming, without a click on the button, so it has to apply the
// name rule itself. A taken name sends neither message and leaves getPresetName empty, and the
// same panel can then still confirm a free name.
TEST_F (PresetOverlays, ReturnCreatesTheTrimmedNameAndNeverATakenOne)
{
    AddUserPresetOverlay overlay ("CREATE USER PRESET", state());
    Messages messages (overlay);

    type (overlay.getNameEditor(), "Default");
    pressReturn (overlay.getNameEditor());
    EXPECT_TRUE (messages.actions.isEmpty());
    EXPECT_EQ (messages.closeRequests, 0);
    EXPECT_TRUE (overlay.getPresetName().isEmpty());

    retype (overlay.getNameEditor(), "  Lead  ");
    pressReturn (overlay.getNameEditor());
    EXPECT_EQ (messages.actions, juce::StringArray ("addUserPresetOverlay_add"));
    EXPECT_EQ (messages.closeRequests, 1);
    EXPECT_EQ (overlay.getPresetName(), "Lead");
}

TEST_F (PresetOverlays, ConfirmSendsItsActionBeforeTheCloseRequestAndCancelOnlyCloses)
{
    AddUserPresetOverlay overlay ("CREATE USER PRESET", state());

    // One object listens for both kinds of message and writes them to one list. Messages keeps
    // them apart, which would lose their order.
    struct Order : juce::ChangeListener, juce::ActionListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { events.add ("close"); }
        void actionListenerCallback (const juce::String& message) override { events.add (message); }
        juce::StringArray events;
    } order;

    overlay.addChangeListener (&order);
    overlay.addActionListener (&order);

    overlay.buttonClicked (&overlay.getCancelButton());
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (order.events, juce::StringArray ("close"));

    type (overlay.getNameEditor(), "Keys");
    overlay.buttonClicked (&overlay.getConfirmButton());
    kzvtest::pumpUntilQuiet();
    // The list runs on from the cancel click: its "close" comes first, then the action and the
    // close request of the confirm click.
    EXPECT_EQ (order.events, juce::StringArray ({ "close", "addUserPresetOverlay_add", "close" }));
    EXPECT_EQ (overlay.getPresetName(), "Keys");
}

TEST_F (PresetOverlays, OverwritingAllowsTheCurrentNameExactlyAndNamesNoPresetHas)
{
    // Stored first, so that "Pad" is a taken name and only the exception for the current name can
    // allow it.
    ASSERT_TRUE (state().storeUserPreset (state().findFreeUserSlot(), "Pad"));

    OverwriteUserPresetOverlay overlay ("OVERWRITE USER PRESET", state());
    Messages messages (overlay);
    overlay.setPresetName ("Pad");
    auto& field = overlay.getNameEditor();
    auto& confirm = overlay.getConfirmButton();

    EXPECT_EQ (confirm.getButtonText(), "Overwrite preset");
    EXPECT_EQ (field.getText(), "Pad");
    EXPECT_TRUE (confirm.isEnabled());

    // "Pad " is trimmed to the current name and allowed. "pad" is not exactly the current name,
    // yet it clashes with the stored "Pad" when letter case is ignored, so it is refused.
    const std::pair<const char*, bool> cases[] = {
        { "Pad ", true }, { "pad", false }, { "Default", false }, { "Pad Two", true }, { "  ", false }, { "Pad", true },
    };

    for (const auto& [text, allowed] : cases)
    {
        retype (field, text);
        EXPECT_EQ (confirm.isEnabled(), allowed) << '"' << text << '"';
    }

    retype (field, "Default");
    pressReturn (field);
    EXPECT_TRUE (messages.actions.isEmpty());

    retype (field, "Pad Two ");
    pressReturn (field);
    EXPECT_EQ (messages.actions, juce::StringArray ("overwriteUserPresetOverlay_add"));
    EXPECT_EQ (overlay.getPresetName(), "Pad Two");
}

TEST_F (PresetOverlays, RenamingTheInstanceRefusesEveryNameInUseButReturnLeavesTheClashToTheProcessor)
{
    // A second processor in the same process takes up an instance name. It must live to the end of
    // the test for "Other" to stay in use.
    KestruneVeskZQAudioProcessor other;
    other.setInstanceName ("Other", false);
    processor.setInstanceName ("Mine", false);

    EditInstanceNameOverlay overlay ("RENAME INSTANCE", processor);
    Messages messages (overlay);
    auto& field = overlay.getNameEditor();
    auto& confirm = overlay.getConfirmButton();
    EXPECT_EQ (confirm.getButtonText(), "Rename Instance");
    EXPECT_TRUE (field.getName().isEmpty());

    // Lets messages queued while the panel was built arrive before its first state is read.
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (field.getText(), "Mine");
    // Unlike the overwrite panel, this one makes no exception for the current name, as renaming to
    // it would change nothing.
    EXPECT_FALSE (confirm.isEnabled()) << "its own name";

    retype (field, "Other");
    EXPECT_FALSE (confirm.isEnabled());
    retype (field, "other");
    EXPECT_TRUE (confirm.isEnabled()) << "names compare in their letter case";

    // Return still renames: the processor keeps the name it has when another instance has
    // the one asked for.
    retype (field, "Other");
    pressReturn (field);
    // The action and the close request go out although the name stays "Mine", so a listener cannot
    // take the action as proof of a rename.
    EXPECT_EQ (messages.actions, juce::StringArray ("editInstanceNamerOverlay_rename"));
    EXPECT_EQ (messages.closeRequests, 1);
    EXPECT_EQ (processor.getInstanceName(), "Mine");

    retype (field, "  Solo  ");
    overlay.buttonClicked (&confirm);
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (processor.getInstanceName(), "Solo");
}

TEST_F (PresetOverlays, ConfirmationsSendTheirActionsAndEveryOtherButtonOnlyCloses)
{
    OverwriteDefaultPresetOverlay overwriteDefault ("OVERWRITE DEFAULT PRESET");
    RevertDefaultPresetOverlay revertDefault ("REVERT DEFAULT PRESET");
    DeleteUserPresetOverlay deletePreset ("DELETE USER PRESET");
    CannotCreatePresetOverlay cannotCreate ("ALL USER PRESET SLOTS IN USE");

    EXPECT_EQ (overwriteDefault.getConfirmButton().getButtonText(), "Yes, overwrite");
    EXPECT_EQ (revertDefault.getConfirmButton().getButtonText(), "Yes, Delete");
    EXPECT_EQ (deletePreset.getConfirmButton().getButtonText(), "Yes, Delete");
    EXPECT_EQ (cannotCreate.getOkButton().getButtonText(), "Ok");

    // One row of the table below. The references and pointers lead to the panels above, which
    // outlive the loop. cancel is null for the panel that has only an Ok button, and an empty
    // action means that confirming sends none.
    struct Case
    {
        WindowOverlay& overlay;
        juce::Button& confirm;
        juce::Button* cancel;
        const char* action;
    };

    for (const auto& [overlay, confirm, cancel, action] :
         { Case { overwriteDefault, overwriteDefault.getConfirmButton(), &overwriteDefault.getCancelButton(),
                  "overwriteDefaultPresetOverlay_overwrite" },
           Case { revertDefault, revertDefault.getConfirmButton(), &revertDefault.getCancelButton(),
                  "revertDefaultPresetOverlay_revert" },
           Case { deletePreset, deletePreset.getConfirmButton(), &deletePreset.getCancelButton(),
                  "deleteUserPresetOverlay_delete" },
           Case { cannotCreate, cannotCreate.getOkButton(), nullptr, "" } })
    {
        SCOPED_TRACE (overlay.getTitle());
        Messages messages (overlay);

        // Cancel is tried before confirm, while the counts are still zero, so exactly one close
        // request and no action can be expected.
        if (cancel != nullptr)
        {
            overlay.buttonClicked (cancel);
            kzvtest::pumpUntilQuiet();
            EXPECT_EQ (messages.closeRequests, 1);
            EXPECT_TRUE (messages.actions.isEmpty());
        }

        overlay.buttonClicked (&confirm);
        kzvtest::pumpUntilQuiet();
        // A StringArray made from an empty string would hold one element, so the case without an
        // action needs an array made from nothing.
        EXPECT_EQ (messages.actions,
                   juce::String (action).isEmpty() ? juce::StringArray() : juce::StringArray (action));
        // The count includes the request from the cancel click where there was one, hence a lower
        // bound that fits both kinds of panel.
        EXPECT_GE (messages.closeRequests, 1);

        // Every control has the panel's own style.
        for (auto* child : overlay.getChildren())
            EXPECT_NE (dynamic_cast<LookAndFeelOverlay*> (&child->getLookAndFeel()), nullptr);
    }
}

TEST_F (PresetOverlays, SizesAtEveryScale)
{
    for (const float scale : kzvtest::interfaceScales)
    {
        SCOPED_TRACE (scale);
        // The cast cuts off the fraction after scaling, and the added half makes that round at
        // scale one and shifts it at others: 360.5 * 1.5 is 540.75 and gives 540, 140.5 * 1.5 is
        // 210.75 and gives 210.
        const auto t = [scale] (double k) { return (int) (k * scale); };

        AddUserPresetOverlay add ("A", state());
        OverwriteUserPresetOverlay overwrite ("B", state());
        EditInstanceNameOverlay rename ("C", processor);
        RevertDefaultPresetOverlay revert ("D");
        OverwriteDefaultPresetOverlay overwriteDefault ("E");
        DeleteUserPresetOverlay deletePreset ("F");
        CannotCreatePresetOverlay cannotCreate ("G");

        // The element type is spelled out because the addresses have different pointer types, from
        // which no list type could be deduced.
        for (WindowOverlay* overlay : std::initializer_list<WindowOverlay*> {
                 &add, &overwrite, &rename, &revert, &overwriteDefault, &deletePreset, &cannotCreate })
            overlay->setScale (scale);

        for (WindowOverlay* overlay : std::initializer_list<WindowOverlay*> { &add, &overwrite, &rename, &revert })
            EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, t (360.5), t (140.5)));

        EXPECT_EQ (overwriteDefault.getBounds(), juce::Rectangle<int> (0, 0, t (330.5), t (140.5)));
        EXPECT_EQ (deletePreset.getBounds(), juce::Rectangle<int> (0, 0, t (320.5), t (110.5)));
        EXPECT_EQ (cannotCreate.getBounds(), juce::Rectangle<int> (0, 0, t (320.5), t (110.5)));
    }

    // The overwrite-default panel starts as wide as the others; its dialog makes it narrower.
    auto overwriteDefault = std::make_unique<OverwriteDefaultPresetOverlay> ("OVERWRITE DEFAULT PRESET");
    // Read before any setScale call, and before the move below leaves this pointer null. From then
    // on the dialog owns the panel, which is reached through getOverlay.
    EXPECT_EQ (overwriteDefault->getWidth(), 360);
    KZVDialog dialog ("OVERWRITE DEFAULT PRESET", std::move (overwriteDefault), 1.0f);
    EXPECT_EQ (dialog.getOverlay()->getBounds().getWidth(), 330);
    EXPECT_EQ (dialog.getOverlay()->getBounds().getHeight(), 140);
}

TEST_F (PresetOverlays, LayoutsAtScaleOne)
{
    AddUserPresetOverlay add ("A", state());
    // No setScale call comes before this: a new panel is already laid out for scale one.
    EXPECT_EQ (add.getNameEditor().getBounds(), juce::Rectangle<int> (114, 66, 230, 20));
    EXPECT_EQ (add.getConfirmButton().getBounds(), juce::Rectangle<int> (226, 102, 120, 26));
    EXPECT_EQ (add.getCancelButton().getBounds(), juce::Rectangle<int> (144, 102, 80, 26));

    OverwriteDefaultPresetOverlay overwriteDefault ("E");
    // Needed here because the panel is built 360 wide and gets its width of 330 only with a scale.
    // The confirm button then ends at 316, 14 from the right edge, as it does in the 360 wide
    // panel above, where it ends at 346.
    overwriteDefault.setScale (1.0f);
    EXPECT_EQ (overwriteDefault.getConfirmButton().getBounds(), juce::Rectangle<int> (196, 102, 120, 26));
    EXPECT_EQ (overwriteDefault.getCancelButton().getBounds(), juce::Rectangle<int> (114, 102, 80, 26));

    RevertDefaultPresetOverlay revert ("D");
    // The buttons sit closer to the edge than in the name panels: 241 + 110 is 351, 9 short of
    // 360. The delete panel keeps the same 9, with 201 + 110 being 311 of 320.
    EXPECT_EQ (revert.getConfirmButton().getBounds(), juce::Rectangle<int> (241, 103, 110, 26));
    EXPECT_EQ (revert.getCancelButton().getBounds(), juce::Rectangle<int> (159, 103, 80, 26));

    DeleteUserPresetOverlay deletePreset ("F");
    EXPECT_EQ (deletePreset.getConfirmButton().getBounds(), juce::Rectangle<int> (201, 73, 110, 26));

    CannotCreatePresetOverlay cannotCreate ("G");
    EXPECT_EQ (cannotCreate.getOkButton().getBounds(), juce::Rectangle<int> (226, 74, 80, 22));

    // At 1.5 the name field's text takes the scaled font.
    add.setScale (1.5f);
    // The left edge is counted back from the panel's right side: 540 - 348 - 21 is 171, which is
    // 114 * 1.5. The other numbers are also one and a half times those at scale one.
    EXPECT_EQ (add.getNameEditor().getBounds(), juce::Rectangle<int> (540 - 348 - 21, 99, 345, 30));
    EXPECT_FLOAT_EQ (add.getNameEditor().getFont().getHeight(), 21.0f);
}

TEST_F (PresetOverlays, TheDeleteQuestionStaysAtThirtyPixelsWhileTheOtherDescriptionsMove)
{
    DeleteUserPresetOverlay deletePreset ("DELETE USER PRESET");
    deletePreset.setPreset ("Pad");
    AddUserPresetOverlay add ("CREATE USER PRESET", state());
    RevertDefaultPresetOverlay revert ("REVERT DEFAULT PRESET");

    // Pairs each scale with the baseline expected of the panels that move: 30 at scale one and 30
    // * 1.5 = 45 at 1.5. The same panels go through both rounds, so the second also shows that a
    // panel already laid out follows a new scale.
    for (const auto& [scale, other] : { std::pair (1.0f, 30.0f), std::pair (1.5f, 45.0f) })
    {
        SCOPED_TRACE (scale);
        deletePreset.setScale (scale);
        add.setScale (scale);
        revert.setScale (scale);

        // Compared with a constant instead of the pair's value, because this panel's text does not
        // move with the scale.
        EXPECT_EQ (descriptionBaseline (deletePreset), 30.0f);
        EXPECT_EQ (descriptionBaseline (add), other);
        EXPECT_EQ (descriptionBaseline (revert), other);
    }
}
} // namespace
