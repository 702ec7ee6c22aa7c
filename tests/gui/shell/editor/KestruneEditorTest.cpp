/*
 * Opens editors through a fixture and checks the state they are in straight after construction,
 * then after a change of scale, size or frame rate. An editor reads stored settings and presets
 * while it opens, so a test puts its values in place before open() and reads the settings
 * afterwards to see what was written back. Settings and the default look-and-feel belong to the
 * process, so what one editor leaves behind can reach the next; that is why the order of cases,
 * and of opening and closing, matters.
 */
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/widgets/BetterSlider.h"
#include "tests/gui/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

// The editor base as it is built: settings read and written, the toolbar's parts and layout,
// the preset list, the default look-and-feel and the parameter lookup.
namespace
{
using shellTest::EditorFixture;

// A stored scale is limited to 1 to 1.5 and may use a decimal comma. Text that isn't a number
// counts as 1. The stored text stays unchanged even when the value is limited: "3" gives 1.5 but
// remains "3". An empty entry is treated as absent and replaced with "1.0".
TEST (KestruneEditor, ReadsTheStoredScaleClampedAndWritesADefault)
{
    struct Case
    {
        const char* stored; // nullptr: absent
        float scale;
        const char* storedAfter;
    };

    // The settings file is the process's: absent only at first.
    const Case cases[] = {
        { nullptr, 1.0f, "1.0" }, { "1,25", 1.25f, "1,25" }, { "3", 1.5f, "3" },  { "1.2", 1.2f, "1.2" },
        { "0.5", 1.0f, "0.5" },   { "abc", 1.0f, "abc" },    { "", 1.0f, "1.0" },
    };

    for (const auto& c : cases)
    {
        EditorFixture fixture;

        // The absent case makes no call at all: storing an empty string would repeat the last case
        // instead.
        if (c.stored != nullptr)
            fixture.setSetting ("ui_scale", "scale", c.stored);

        auto& editor = fixture.open();
        EXPECT_FLOAT_EQ (editor.getUiScale(), c.scale) << (c.stored != nullptr ? c.stored : "absent");
        EXPECT_EQ (fixture.setting ("ui_scale", "scale"), c.storedAfter) << (c.stored != nullptr ? c.stored : "absent");
        EXPECT_EQ (editor.getToolbarHeight(), 28) << "the toolbar follows the scale only with setUiScale";
    }
}

TEST (KestruneEditor, RunsAt25FramesWithoutAStoredRateAndWritesIt)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    // 25 frames a second make an interval of 1000 / 25 = 40 milliseconds.
    EXPECT_EQ (editor.getFramesPerSecond(), 25);
    EXPECT_EQ (editor.getFrameInterval(), 40);
    EXPECT_TRUE (editor.isClockRunning());
    EXPECT_EQ (fixture.setting ("refreshRate", "fps"), "25");
}

TEST (KestruneEditor, TakesTheStoredFrameRateClamped)
{
    // The interval is 1000 / rate, truncated, after limiting the rate to 5 to 100: 60 gives 16.67,
    // so 16, and 1000 becomes 100, so 10. Text without a number acts like a rate of 0 and ends at
    // the lower limit, 1000 / 5 = 200.
    const std::pair<const char*, int> cases[] = { { "60", 16 },
                                                  { "100", 10 },
                                                  { "1000", 10 },
                                                  { "abc", 200 },
                                                  { "-5", 10 } };

    for (const auto& [stored, interval] : cases)
    {
        EditorFixture fixture;
        fixture.setSetting ("refreshRate", "fps", stored);
        EXPECT_EQ (fixture.open().getFrameInterval(), interval) << stored;
        EXPECT_EQ (fixture.setting ("refreshRate", "fps"), stored) << "a stored rate is left as it is";
    }
}

TEST (KestruneEditor, FrameRatesClampToFiveToAHundred)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    struct Case
    {
        int fps, framesPerSecond, interval;
    };

    // Negative rates end at the upper limit, not the lower one: -1 gives 100 while 0 gives 5. A
    // plain clamp to 5 to 100 would turn -1 into 5 and fail here, as it would for the stored "-5"
    // above.
    const Case cases[] = { { 0, 5, 200 },    { 4, 5, 200 },    { 5, 5, 200 },     { 25, 25, 40 },  { 60, 60, 16 },
                           { 100, 100, 10 }, { 101, 100, 10 }, { 1000, 100, 10 }, { -1, 100, 10 }, { -1000, 100, 10 } };

    for (const auto& c : cases)
    {
        editor.setFrameRate (c.fps);
        EXPECT_EQ (editor.getFramesPerSecond(), c.framesPerSecond) << c.fps;
        EXPECT_EQ (editor.getFrameInterval(), c.interval) << c.fps;
        // Changing the rate must leave the clock running, even for a rate of 0, which doesn't mean
        // stop.
        EXPECT_TRUE (editor.isClockRunning()) << c.fps;
    }
}

TEST (KestruneEditor, LaysTheToolbarOutAt400Pixels)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 400, 328));

    // The right-hand buttons are placed from the right edge inwards: 400 - 1 - 24 - 3 = 372, then
    // steps of 24 + 1 = 25 to 347 and 322. The left-hand pair starts at 3 and uses the same step.
    EXPECT_EQ (editor.editionButton.getBounds(), juce::Rectangle<int> (372, 3, 24, 22));
    EXPECT_EQ (editor.settingsButton.getBounds(), juce::Rectangle<int> (347, 3, 24, 22));
    EXPECT_EQ (editor.helpButton.getBounds(), juce::Rectangle<int> (322, 3, 24, 22));
    EXPECT_EQ (editor.undoButton.getBounds(), juce::Rectangle<int> (3, 3, 24, 22));
    EXPECT_EQ (editor.redoButton.getBounds(), juce::Rectangle<int> (28, 3, 24, 22));

    // The preset box would take 214 pixels; the row must end before the help button:
    // 346 - 52 + 1 - 5 x 14 - 2 x 36 - 24 = 129.
    EXPECT_EQ (editor.presetComboBox.getBounds(), juce::Rectangle<int> (66, 3, 129, 22));
    // The two step buttons share one button's place: 11 + 11 = 22 pixels high, one pixel right of
    // the box, 66 + 129 + 1 = 196. A group gap of 14 then leads to the state button, 196 + 24 + 14
    // = 234.
    EXPECT_EQ (editor.previousPresetButton.getBounds(), juce::Rectangle<int> (196, 3, 24, 11));
    EXPECT_EQ (editor.nextPresetButton.getBounds(), juce::Rectangle<int> (196, 14, 24, 11));
    EXPECT_EQ (editor.stateAButton.getBounds(), juce::Rectangle<int> (234, 3, 36, 22));
    // Both state buttons occupy the same rectangle, as do both copy buttons below, so a layout
    // change has to move the two of a pair together.
    EXPECT_EQ (editor.stateBButton.getBounds(), editor.stateAButton.getBounds());
    EXPECT_EQ (editor.copyAtoBButton.getBounds(), juce::Rectangle<int> (271, 3, 36, 22));
    EXPECT_EQ (editor.copyBtoAButton.getBounds(), editor.copyAtoBButton.getBounds());
    // The curtain covers the toolbar too, not just the area below it.
    EXPECT_EQ (editor.curtain.getBounds(), editor.getLocalBounds());
}

TEST (KestruneEditor, ToolbarFollowsTheInsetsThePreferredWidthAndTheScale)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    editor.setSize (900, 328);
    editor.toolbarLeftInset = 100;
    editor.toolbarRightInset = 50;
    editor.presetComboBox.setPreferredWidth (190);
    // The insets are plain fields, so changing them lays nothing out; resized() has to be called
    // by hand.
    editor.resized();

    EXPECT_EQ (editor.editionButton.getX(), 900 - 50 - 1 - 24 - 3);
    EXPECT_EQ (editor.undoButton.getX(), 103);
    // At 900 pixels there is room for the preferred 190, so the limit that cuts the box to 129 in
    // a 400 pixel editor doesn't apply.
    EXPECT_EQ (editor.presetComboBox.getBounds(), juce::Rectangle<int> (103 + 24 + 1 + 24 + 14, 3, 190, 22));

    editor.presetComboBox.setPreferredWidth (-1);
    editor.setUiScale (1.5f);
    // 600 is 400 x 1.5: changing the scale goes back to the editor's base width and drops the 900
    // set above.
    ASSERT_EQ (editor.getBounds().getWidth(), 600);

    // g 2, t 5 (floor (4.5 + 0.5)), bw 36, bh 33, hh 17, abw 54, gap 21.
    EXPECT_EQ (editor.editionButton.getBounds(), juce::Rectangle<int> (600 - 50 - 2 - 36 - 5, 5, 36, 33));
    // The insets aren't scaled: undo starts at 100 + 5, not at 150 + 5. Half the button height,
    // 16.5, rounds up to 17 below.
    EXPECT_EQ (editor.undoButton.getBounds(), juce::Rectangle<int> (105, 5, 36, 33));
    EXPECT_EQ (editor.nextPresetButton.getHeight(), 17);
    EXPECT_EQ (editor.presetComboBox.getScale(), 1.5f) << "the box is told the scale before it is placed";
}

TEST (KestruneEditor, ButtonsCarryTheirGlyphsTextsTooltipsAndStyles)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    // The captions are single characters from Unicode's private use area, whose shape depends on
    // the font. These buttons therefore need the symbol look-and-feel, while the copy buttons
    // further down carry plain text and use the toolbar's.
    const std::pair<juce::Button*, juce::juce_wchar> glyphs[] = {
        { &editor.undoButton, 0xf060 },       { &editor.redoButton, 0xf061 },
        { &editor.helpButton, 0xf128 },       { &editor.settingsButton, 0xf013 },
        { &editor.editionButton, 0xf13e },    { &editor.previousPresetButton, 0xf0d8 },
        { &editor.nextPresetButton, 0xf0d7 },
    };

    for (const auto& [button, codePoint] : glyphs)
    {
        EXPECT_EQ (button->getButtonText(), juce::String::charToString (codePoint));
        // Addresses are compared, since the buttons must use the editor's own instance and not
        // merely one of the same type.
        EXPECT_EQ (&button->getLookAndFeel(), &editor.symbolLookAndFeel);
        EXPECT_TRUE (button->isVisible());
    }

    EXPECT_EQ (editor.copyAtoBButton.getButtonText(), "A > B");
    EXPECT_EQ (editor.copyBtoAButton.getButtonText(), "A < B");
    EXPECT_EQ (editor.copyAtoBButton.getTooltip(), "Copy A to B");
    EXPECT_EQ (editor.copyBtoAButton.getTooltip(), "Copy B to A");
    EXPECT_EQ (editor.stateAButton.getTooltip(), "State A");
    EXPECT_EQ (editor.stateBButton.getTooltip(), "State B");
    EXPECT_TRUE (editor.stateAButton.getButtonText().isEmpty());
    EXPECT_EQ (&editor.copyAtoBButton.getLookAndFeel(), &editor.toolbarLookAndFeel);
    EXPECT_EQ (&editor.presetComboBox.getLookAndFeel(), &editor.toolbarLookAndFeel);
    EXPECT_EQ (&editor.tooltipWindow.getLookAndFeel(), &editor.toolbarLookAndFeel);

    EXPECT_EQ (editor.helpButton.findColour (0x1000103), juce::Colour (0xffffa500));
    EXPECT_TRUE (editor.isOpaque());
    // Being always on top keeps the curtain above ordinary controls that are added to the editor
    // later.
    EXPECT_TRUE (editor.curtain.isAlwaysOnTop());
}

TEST (KestruneEditor, ListsEveryPresetSlot)
{
    EditorFixture fixture;
    auto& state = fixture.state();
    const int userSlot = state.findFreeUserSlot();
    ASSERT_TRUE (state.storeUserPreset (userSlot, "Mine"));

    auto& editor = fixture.open();
    auto& box = editor.presetComboBox;
    const auto& manager = state.getManager();

    ASSERT_EQ (box.getNumItems(), 85);

    for (int slot = 0; slot < 85; ++slot)
    {
        // Ids are the slot number plus one because a JUCE combo box reserves id 0 for no
        // selection. getItemId and getItemText take an index, whereas isItemEnabled takes an id,
        // hence slot + 1 there.
        EXPECT_EQ (box.getItemId (slot), slot + 1);
        EXPECT_EQ (box.getItemText (slot), state.getPresetName (slot)) << slot;
        // Slots beyond the factory presets stay listed but disabled until something is stored in
        // them, which keeps item index and slot number equal.
        EXPECT_EQ (box.isItemEnabled (slot + 1), slot < manager.getFactoryCount() || slot == userSlot) << slot;
    }

    EXPECT_EQ (box.getItemText (30), "N/A");
    EXPECT_EQ (box.getItemText (userSlot), "Mine");
    EXPECT_EQ (box.getSelectedId(), userSlot + 1) << "the stored preset became current";
}

TEST (KestruneEditor, MarksEveryParameterForTheFirstRefresh)
{
    EditorFixture fixture;
    auto& state = fixture.state();

    // Consuming a flag also clears it, so this loop makes sure that a flag found after open() was
    // set by opening the editor.
    for (int i = 0; i < state.getNumParameters(); ++i)
        state.consumeChangeFlags (i, ParameterChange::editorPending);

    fixture.open();

    for (int i = 0; i < state.getNumParameters(); ++i)
        EXPECT_TRUE (state.consumeChangeFlags (i, ParameterChange::editorPending)) << i;
}

TEST (KestruneEditor, FindsTheParameterOfAControl)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();

    // A slider tied to a parameter brings its own index, so it is found without being in the
    // editor, in the list or on screen.
    BetterSlider bound;
    bound.init (&state.getManager().getParameter (7), 7);
    EXPECT_EQ (editor.getControlParameterIndex (bound), 7);

    juce::Slider listed;
    editor.addAndMakeVisible (listed);
    // A plain slider is found through this list of component and index, and it must be showing as
    // well. Without an entry the answer is -1.
    editor.parameterComponents.push_back ({ &listed, 12 });

    juce::Slider unlisted;
    EXPECT_EQ (editor.getControlParameterIndex (unlisted), -1);

    // Showing needs the editor on the desktop.
    editor.addToDesktop (0);
    editor.setVisible (true);
    EXPECT_EQ (editor.getControlParameterIndex (listed), 12);

    // Hiding leaves the list entry in place, so the -1 comes from the visibility check.
    listed.setVisible (false);
    EXPECT_EQ (editor.getControlParameterIndex (listed), -1) << "listed but hidden";
    editor.removeChildComponent (&listed);
}

// The default look-and-feel is a pointer shared by the process, here to an object inside an
// editor. When its owner closes, it must pass to an editor still open, or back to the framework's
// own if none is left; otherwise components would use a destroyed object.
TEST (KestruneEditor, HandsTheDefaultLookAndFeelToAnotherLiveEditorOrBack)
{
    EditorFixture first, second;
    auto& firstEditor = first.open();
    auto& secondEditor = second.open();

    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &secondEditor.overlayLookAndFeel)
        << "the newest installs its own";

    // Taken while the first editor lives. After first.close() the pointer serves for comparing
    // addresses and must not be followed.
    auto* firstOverlayStyle = &firstEditor.overlayLookAndFeel;
    second.close();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), firstOverlayStyle)
        << "the default must not die with the editor that installed it";

    first.close();
    auto& fallback = juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_NE (&fallback, firstOverlayStyle);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (&fallback), nullptr) << "the framework's own again";
}

TEST (KestruneEditor, ClosingAnEditorThatIsNotTheDefaultsOwnerLeavesTheDefault)
{
    EditorFixture first, second;
    auto& firstEditor = first.open();
    // The second editor opens last and so owns the default. Closing the first must not touch it,
    // or the second would lose its style while still open.
    second.open();
    auto* secondOverlayStyle = &second.editor().overlayLookAndFeel;

    EXPECT_NE (&firstEditor.overlayLookAndFeel, secondOverlayStyle);
    first.close();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), secondOverlayStyle);
}

// The stored answer counts only while current_version matches the running build, 2.1.6. When they
// match, 2.1.10 is kept; when the entry says 2.1.5, both entries are reset to 2.1.6.
TEST (KestruneEditor, KeepsTheNewestVersionKnown)
{
    {
        EditorFixture fixture;
        auto& editor = fixture.open();
        EXPECT_EQ (editor.latestVersion, "2.1.6");
        EXPECT_EQ (fixture.setting ("current_version", "version"), "2.1.6");
        EXPECT_EQ (fixture.setting ("last_update_check", "version"), "2.1.6");
        // With no newer version on record, the build's own number serves as the newest, so there
        // is no update to offer.
        EXPECT_FALSE (editor.updateAvailable);
    }

    {
        EditorFixture fixture;
        fixture.setSetting ("current_version", "version", "2.1.6");
        // Compared as text, 2.1.10 would sort before 2.1.6, so these numbers also catch a choice
        // made by comparing characters.
        fixture.setSetting ("last_update_check", "version", "2.1.10");
        EXPECT_EQ (fixture.open().latestVersion, "2.1.10") << "the last answer stored by any instance";
    }

    {
        EditorFixture fixture;
        fixture.setSetting ("current_version", "version", "2.1.5");
        fixture.setSetting ("last_update_check", "version", "2.1.10");
        EXPECT_EQ (fixture.open().latestVersion, "2.1.6") << "a new build starts afresh";
        EXPECT_EQ (fixture.setting ("last_update_check", "version"), "2.1.6");
        EXPECT_EQ (fixture.setting ("current_version", "version"), "2.1.6");
    }
}
} // namespace
