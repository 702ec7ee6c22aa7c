/*
 * Calls the editor's listener callbacks directly, with clicks, modifier changes, menu results and
 * display gestures, and checks what they leave in the processor's state and in the editor. Each
 * test builds its own fixture, sets parameters through the processor, and lets a frame callback or
 * tick carry them to the editor where the shown control set or a button's toggle matters. Menu
 * results are mostly handed to the handlers as plain ids. Two tests instead open a real menu
 * window, answer it by keys and pump messages, because there the result arrives after the window
 * has gone.
 */
#include "tests/gui/editor/editor/EditorTestSupport.h"

#include "gui/shell/settings/SettingsOverlay.h"
#include "processor/ProductParameterIndex.h"
#include "tests/support/MessagePump.h"

namespace
{
using editorTest::EditorFixture;
using K = BandControls::Kind;
namespace P = ProductParam;

// Modifier keys as the framework reports them during a click, restored afterwards.
struct HeldKeys
{
    // The modifiers are one global value in JUCE, so instances must not be nested: the destructor
    // sets no keys at all, and an inner one would take away the outer one's keys.
    explicit HeldKeys (int flags) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags); }
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
};

// Reads and writes band parameters by band and kind, past the editor and straight in the
// processor's state. A test that checks getControlSet therefore runs a frame callback or tick
// first.
struct ListenerFixture : EditorFixture
{
    explicit ListenerFixture (float scale = 1.0f) : EditorFixture (scale) {}

    // A click on a toggling button: the toggle flips, then the editor hears of it.
    void click (juce::Button& button, int modifiers = 0)
    {
        // A named local, so the keys stay held until click returns. An unnamed temporary would be
        // destroyed at the end of this line, and buttonClicked would see no modifiers.
        HeldKeys keys (modifiers);
        // Without a notification, so that the flip reaches no listener by itself and the editor
        // hears of the click once, through the call below.
        button.setToggleState (! button.getToggleState(), juce::dontSendNotification);
        editor->buttonClicked (&button);
    }

    bool selected (int band) { return state().getBoolValue (BandControls::parameterIndex (band, K::selected)); }
    bool active (int band) { return state().getBoolValue (BandControls::parameterIndex (band, K::active)); }
    void setBand (int band, int kind, float v)
    {
        processor->setParameterFromEditor (BandControls::parameterIndex (band, kind), v);
    }
};

// The menu window open on the desktop; null when none is.
juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    // The decrement sits in the condition: with three windows the body sees 2, 1, 0, and with none
    // it never runs. JUCE keeps the frontmost window last, so the search goes from front to back.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (desktop.getComponent (i)->getName() == "menu")
            return desktop.getComponent (i);

    return nullptr;
}

// Answers the open menu as a user does with the keys: the item that `downs` presses of the down
// key reach, then return. The result arrives later, as every menu result does.
bool answerMenu (int downs)
{
    auto* window = findMenuWindow();

    // Returning false fails the caller's ASSERT_TRUE when no menu opened, instead of sending keys
    // through a null pointer.
    if (window == nullptr)
        return false;

    // Nothing is highlighted at first, so one press reaches the first item: answerMenu (1) picks
    // the top entry. A submenu counts as one entry, whatever it holds.
    for (int i = 0; i < downs; ++i)
        window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Waits only for the window to go. The result may still be queued then, which is why the
    // callers pump until quiet before they look at the state.
    return kzvtest::pumpUntil ([] { return findMenuWindow() == nullptr; }, 5000);
}

// A single right click at the component's centre: the same time and position serve as those of the
// mouse-down, with a click count of 1 and no drag.
juce::MouseEvent rightClickOn (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    const auto position = component.getLocalBounds().getCentre().toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1,
                             false);
}

// Pairs each item's id with its tick, in menu order. Separators, section headings and other
// entries with id 0 are left out, since 0 is also the result of a dismissed menu and can choose
// nothing.
std::vector<std::pair<int, bool>> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, bool>> items;

    // Without a second argument the iterator stays on the top level and does not enter submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0)
            items.emplace_back (it.getItem().itemID, it.getItem().isTicked);

    return items;
}
} // namespace

TEST (EditorListeners, ShiftClickAddsBandsAndAPlainClickSelectsOneAndClearsTheFilters)
{
    ListenerFixture f;
    f.tick();
    // Selected beforehand, so that finding it off after the clicks proves that they cleared it.
    f.processor->setParameterFromEditor (P::hpSelected, 1.0f);

    f.click (f.editor->getBand (0).selectionButton);
    f.editor->frameTimerCallback();
    f.click (f.editor->getBand (2).selectionButton, juce::ModifierKeys::shiftModifier);
    f.editor->frameTimerCallback();
    EXPECT_TRUE (f.selected (0));
    EXPECT_TRUE (f.selected (2));
    EXPECT_FALSE (f.state().getBoolValue (P::hpSelected));
    // With bands 0 and 2 both selected, the editor shows the group's controls instead of those of
    // either band.
    EXPECT_EQ (f.editor->getControlSet(), ControlSets::groupSet);

    f.processor->setParameterFromEditor (P::lpSelected, 1.0f);
    f.click (f.editor->getBand (3).selectionButton);
    f.editor->frameTimerCallback();

    // All six bands are checked, so the click on band 3 must also have dropped 0 and 2. The
    // control set of a single selected band has the band's own index, here 3.
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ (f.selected (b), b == 3) << b;

    EXPECT_FALSE (f.state().getBoolValue (P::lpSelected));
    EXPECT_EQ (f.editor->getControlSet(), 3);

    // Again on the selected band: nothing selected, the wide band shows.
    f.click (f.editor->getBand (3).selectionButton);
    f.editor->frameTimerCallback();
    EXPECT_FALSE (f.selected (3));
    EXPECT_EQ (f.editor->getControlSet(), 7);
}

TEST (EditorListeners, SwitchingOneBandOfAGroupOffSwitchesTheGroupOff)
{
    ListenerFixture f;

    for (int b : { 1, 2, 4 })
    {
        f.setBand (b, K::active, 1.0f);
        f.setBand (b, K::selected, 1.0f);
    }

    // Brings the buttons in line with the parameters just written. A click flips whatever the
    // toggle shows, so from a stale off it would switch band 2 on and the test would go the wrong
    // way.
    f.tick();
    // Band 2 is one of three selected bands, so its new off state goes to 1 and 4 as well, and all
    // three lose their selection.
    f.click (f.editor->getBand (2).activeButton);

    for (int b : { 1, 2, 4 })
    {
        EXPECT_FALSE (f.active (b)) << b;
        EXPECT_FALSE (f.selected (b)) << b;
    }

    // Switching a band on selects it alone.
    f.click (f.editor->getBand (4).activeButton);

    for (int b = 0; b < 6; ++b)
        EXPECT_EQ (f.selected (b), b == 4) << b;
}

TEST (EditorListeners, AltClickOnThresMakesTheSelectedBandsSticky)
{
    ListenerFixture f;
    f.setBand (1, K::selected, 1.0f);
    f.setBand (3, K::selected, 1.0f);
    f.tick();

    // The alt click writes 2 to every selected band, so band 3 changes too although the button
    // belongs to band 1.
    f.click (f.editor->getBand (1).dynButton, juce::ModifierKeys::altModifier);
    EXPECT_EQ (f.state().getIntValue (BandControls::parameterIndex (1, K::dynActive)), 2);
    EXPECT_EQ (f.state().getIntValue (BandControls::parameterIndex (3, K::dynActive)), 2);

    // The button's text follows the parameter in the frame callback, not in the click itself.
    f.editor->frameTimerCallback();
    EXPECT_EQ (f.editor->getBand (1).dynButton.getButtonText(), "STICKY");

    // Forced on first, so that the flip in click ends at off whatever state the alt click and the
    // frame left. The plain click then takes the parameter from 2 to 0.
    f.editor->getBand (1).dynButton.setToggleState (true, juce::dontSendNotification);
    f.click (f.editor->getBand (1).dynButton);
    EXPECT_EQ (f.state().getIntValue (BandControls::parameterIndex (1, K::dynActive)), 0);
}

TEST (EditorListeners, AltClickOnBypassResetsTheLevelGroupAndLeavesBypass)
{
    ListenerFixture f;
    f.tick();
    f.processor->setParameterFromEditor (P::masterGain, 0.9f);
    // Read in the parameter's own units, as getValue gives them; the 0.9 written above is a
    // normalised position.
    const double gainDefault = f.state().getManager().getParameter (P::masterGain).getDefaultValue();

    f.click (f.editor->getMaster().bypassButton, juce::ModifierKeys::altModifier);
    EXPECT_NEAR (f.state().getValue (P::masterGain), gainDefault, 1.0e-6);
    EXPECT_FALSE (f.state().getBoolValue (P::masterBypass));
    // The click had already flipped the toggle on before the editor heard of it, so off here means
    // that the editor put it back. The plain click below then starts from off and switches bypass
    // on.
    EXPECT_FALSE (f.editor->getMaster().bypassButton.getToggleState());

    f.click (f.editor->getMaster().bypassButton);
    EXPECT_TRUE (f.state().getBoolValue (P::masterBypass));
}

TEST (EditorListeners, ShiftAndCtrlSoloAndReleasingBothEndsIt)
{
    ListenerFixture f;
    f.tick();
    const auto shiftCtrl = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);

    // Solo starts with both keys down, stays while one is still held, and ends when neither is.
    // Each call passes the whole key state, not the key that changed.
    f.editor->modifierKeysChanged (shiftCtrl);
    EXPECT_TRUE (f.editor->isBandSoloOn());
    f.editor->modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (f.editor->isBandSoloOn()) << "one key released changes nothing";
    f.editor->modifierKeysChanged (juce::ModifierKeys());
    EXPECT_FALSE (f.editor->isBandSoloOn());

    // A solo from the button outlives the keys.
    f.click (f.editor->getMaster().soloButton);
    // The same report of no keys that ended the solo above must leave this one on, so the editor
    // has to tell a solo started by the keys from one started by the button.
    f.editor->modifierKeysChanged (juce::ModifierKeys());
    EXPECT_TRUE (f.editor->isBandSoloOn());
}

TEST (EditorListeners, TheQualityMenuListsTheEditorsNamesWithTicks)
{
    ListenerFixture f;
    // Quality 3 must show as a tick on id 4, because the ids of the quality items are the
    // parameter's value plus one.
    f.processor->setParameterFromEditor (P::quality,
                                         f.state().getManager().getParameter (P::quality).convertToNormalised (3.0));
    const auto items = itemsOf (f.editor->createQualityMenu());
    // The order is the menu's, not that of the ids: 1, 4, 5, 2, 3. The tick of 13 is taken from
    // the state, so the test does not depend on that parameter's default.
    const std::vector<std::pair<int, bool>> expected {
        { 1, false }, { 4, true },   { 5, false },
        { 2, false }, { 3, false },  { 10, false },
        { 11, true }, { 12, false }, { 13, f.state().getBoolValue (P::fixedLatency) }
    };
    EXPECT_EQ (items, expected);

    // Id 1 writes 0 and id 5 writes 4. The loop ends on 4, which the dismissed menu at the end
    // must leave alone.
    for (int id = 1; id <= 5; ++id)
    {
        f.editor->handleQualityResult (id);
        EXPECT_EQ (f.state().getIntValue (P::quality), id - 1);
    }

    const bool fixedLatency = f.state().getBoolValue (P::fixedLatency);
    // Id 13 toggles instead of setting a value, so the check compares with the value read just
    // before.
    f.editor->handleQualityResult (13);
    EXPECT_NE (f.state().getBoolValue (P::fixedLatency), fixedLatency);

    f.editor->handleQualityResult (12);
    EXPECT_EQ (f.state().getIntValue (P::filterMode), 1);
    f.editor->handleQualityResult (0);
    EXPECT_EQ (f.state().getIntValue (P::quality), 4) << "a dismissed menu changes nothing";
}

TEST (EditorListeners, SetQualityForAllInstancesReachesEveryRegisteredProcessor)
{
    ListenerFixture f;
    // Both exist before the menu is answered, since only processors registered by then can be
    // reached. They have no editor here, so the value has to arrive in their state without one.
    KestruneVeskZQAudioProcessor other, third;
    // Sets this instance to quality 2 first; id 10 then hands that value to the others.
    f.editor->handleQualityResult (3);
    f.editor->handleQualityResult (10);
    EXPECT_EQ (other.getStateController().getIntValue (P::quality), 2);
    EXPECT_EQ (third.getStateController().getIntValue (P::quality), 2);
}

TEST (EditorListeners, DisplayMenuResultsWriteTheirParametersAndResetTheSize)
{
    // Starts at scale 1.5, so that the reset at the end has a size to change.
    ListenerFixture f (1.5f);
    // In these ids the thousands choose the parameter and the rest, less one, its value: 1003
    // writes 2, 3002 writes 1 and 4001 writes 0.
    f.editor->handleMenuResult (1003);
    EXPECT_EQ (f.state().getIntValue (P::analyserMode), 2);
    f.editor->handleMenuResult (3002);
    EXPECT_EQ (f.state().getIntValue (P::displayFftRange), 1);
    f.editor->handleMenuResult (4001);
    EXPECT_EQ (f.state().getIntValue (P::displayEqRange), 0);

    const bool shown = f.editor->getSmartActionComponent().showReferenceOnDisplay;
    // This id toggles a flag of the panel component, so the change is looked for there and not in
    // the state.
    f.editor->handleMenuResult (5001);
    EXPECT_NE (f.editor->getSmartActionComponent().showReferenceOnDisplay, shown);

    // The reset gives the default size of scale 1.0, not that of the current 1.5, which would be
    // 1245 x 897.
    f.editor->handleMenuResult (7000);
    EXPECT_EQ (f.editor->getWidth(), 830);
    EXPECT_EQ (f.editor->getHeight(), 598);
}

TEST (EditorListeners, BandRevertRestoresAllButSelectionAndOnOff)
{
    ListenerFixture f;
    // Kind 0 gives the start of the band's block of parameters; adding a kind gives the same index
    // as parameterIndex (2, kind).
    const int first = BandControls::parameterIndex (2, 0);
    const float gain = f.normalised (first + K::gain);
    const float release = f.normalised (first + K::dynRelease);
    f.setBand (2, K::selected, 1.0f);
    f.setBand (2, K::active, 1.0f);
    // Jumps to the far side of the range: 0.3 becomes 0.9 and 0.7 becomes 0.1. The value moves by
    // at least 0.4 wherever it started, so a revert that did nothing could not pass.
    f.setBand (2, K::gain, gain > 0.5f ? 0.1f : 0.9f);
    f.setBand (2, K::dynRelease, release > 0.5f ? 0.1f : 0.9f);

    f.editor->bandRevertRequested (2);
    EXPECT_FLOAT_EQ (f.normalised (first + K::gain), gain);
    EXPECT_FLOAT_EQ (f.normalised (first + K::dynRelease), release);
    // Both were switched on by this test, and the revert must leave them on, or the band would
    // vanish from the selection while the user works on it.
    EXPECT_TRUE (f.selected (2));
    EXPECT_TRUE (f.active (2));
}

TEST (EditorListeners, OrderByFrequencyKeepsTheShownBandShown)
{
    ListenerFixture f;
    auto& freq0 = f.state().getManager().getParameter (BandControls::parameterIndex (0, K::freq));

    // Only the first three bands take part; the others are switched off explicitly so that their
    // defaults do not matter.
    for (int b = 0; b < 6; ++b)
        f.setBand (b, K::active, b < 3 ? 1.0f : 0.0f);

    f.setBand (0, K::freq, freq0.convertToNormalised (4000.0));
    f.setBand (1, K::freq, freq0.convertToNormalised (200.0));
    f.setBand (2, K::freq, freq0.convertToNormalised (1000.0));
    f.setBand (0, K::selected, 1.0f);
    f.tick (1);
    ASSERT_EQ (f.editor->getControlSet(), 0);
    // Read back instead of compared with 4000, because the way through the normalised value may
    // round. The check after the sort can then be exact.
    const double shownHz = f.state().getValue (BandControls::parameterIndex (0, K::freq));

    // 4000, 200 and 1000 become 200, 1000 and 4000. The shown band's settings move from index 0 to
    // 2, and the selection must move with them.
    f.click (f.editor->getMaster().orderByFreqButton);
    EXPECT_LT (f.state().getValue (BandControls::parameterIndex (0, K::freq)),
               f.state().getValue (BandControls::parameterIndex (1, K::freq)));
    EXPECT_EQ (f.state().getValue (BandControls::parameterIndex (2, K::freq)), shownHz);
    EXPECT_TRUE (f.selected (2));
    EXPECT_FALSE (f.selected (0));

    // The control set follows the moved selection with the tick, from 0 to 2.
    f.tick (1);
    EXPECT_EQ (f.editor->getControlSet(), 2);
    EXPECT_TRUE (f.editor->areBandsInFrequencyOrder());
}

TEST (EditorListeners, TheSmartOpsButtonOpensThePanelAndClosingItEnablesTheToolbarAgain)
{
    ListenerFixture f;
    f.tick (1);
    f.click (f.editor->getToolbar().smartOpsButton);
    // The flag belongs to the processor, not to the editor, and is read through a pointer.
    EXPECT_TRUE (*f.processor->getSmartOpsOpenFlag());
    f.tick (1);
    // The click had flipped the toggle on, but the button does not stay lit while the panel is
    // open.
    EXPECT_FALSE (f.editor->getToolbar().smartOpsButton.getToggleState());
    EXPECT_FALSE (f.editor->getToolbar().displayModeButton.isEnabled());
    EXPECT_TRUE (f.editor->getDarknessLayer().isVisible());

    // Calls the panel's closing callback directly; it has to undo the flag, the disabled toolbar,
    // the darkness layer and the added width together.
    f.editor->smartActionClosed (&f.editor->getSmartActionComponent());
    EXPECT_FALSE (*f.processor->getSmartOpsOpenFlag());
    EXPECT_TRUE (f.editor->getToolbar().displayModeButton.isEnabled());
    EXPECT_FALSE (f.editor->getDarknessLayer().isVisible());
    EXPECT_EQ (f.editor->getWidth(), 830);
}

TEST (EditorListeners, DisplayGesturesWriteOnlyTheValuesTheyMarked)
{
    ListenerFixture f;
    f.tick (1);
    auto& display = f.editor->getDisplay();
    const float gainBefore = f.normalised (BandControls::parameterIndex (1, K::gain));

    // The display's arrays hold the six bands at 0 to 5, then the high-pass at 6, the low-pass at
    // 7 and the wide band at 8. Each entry is a value with a flag that marks it as changed.
    // Frequencies and gains are normalised, while types are whole numbers.
    display.frequencies[1] = { 0.3f, true };
    display.gains[1].value = 0.9f; // not marked: not written
    display.types[6] = { 2, true };
    display.gains[8] = { 0.75f, true };
    display.selectedFlags[7] = { true, true };
    f.editor->displayValuesChanged (&display);

    EXPECT_FLOAT_EQ (f.normalised (BandControls::parameterIndex (1, K::freq)), 0.3f);
    EXPECT_FLOAT_EQ (f.normalised (BandControls::parameterIndex (1, K::gain)), gainBefore);
    EXPECT_EQ (f.state().getIntValue (P::hpType), 2);
    EXPECT_FLOAT_EQ (f.normalised (P::wideGain), 0.75f);
    EXPECT_TRUE (f.state().getBoolValue (P::lpSelected));
    // The editor clears a flag once it has written the value; otherwise the next gesture would
    // write the old value again.
    EXPECT_FALSE (display.frequencies[1].changed);
    EXPECT_FALSE (display.types[6].changed);
}

TEST (EditorListeners, TheDisplayMenuComesBeforeTheBaseItemsWithTicksFromTheParameters)
{
    ListenerFixture f;
    // Id 1004 and id 4002 give the ticks checked at the end something other than the first item of
    // each group.
    f.editor->handleMenuResult (1004);
    f.editor->handleMenuResult (4002);

    std::vector<std::pair<int, bool>> items;
    const auto menu = f.editor->buildContextMenu (f.editor->createDisplayMenu());

    // The second argument makes the iterator enter submenus, so their items appear in the list as
    // well.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID != 0)
            items.emplace_back (it.getItem().itemID, it.getItem().isTicked);

    // Thirteen ids of the editor's own and at least one from the base. It is an ASSERT because the
    // checks below index into the list.
    ASSERT_GE (items.size(), 14u);
    const std::vector<int> ids { 1001, 1002, 1003, 1004, 2001, 2002, 2003, 3001, 3002, 4001, 4002, 5001, 7000 };

    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ (items[i].first, ids[i]) << i;

    // Position 3 holds id 1004 and position 10 holds 4002, the two chosen above; position 9 holds
    // 4001, which must have lost its tick.
    EXPECT_TRUE (items[3].second) << "Off ticked";
    EXPECT_TRUE (items[10].second) << "-/+ 24 dB ticked";
    EXPECT_FALSE (items[9].second);
    EXPECT_LT (items[12].first, 8000);
    EXPECT_GT (items.size(), ids.size()) << "the base's items follow";
}

TEST (EditorListeners, TheNoticeBannersActionOpensTheSettingsOnTheAaxPage)
{
    ListenerFixture f;
    f.editor->showInfoBanner (juce::Colour (0xffff0000), "notice", "Data_GUI_WarningPopup", 0, false);
    // The string is the same action name that the banner was given; the callback uses it to decide
    // what to open.
    f.editor->actionListenerCallback ("Data_GUI_WarningPopup");

    EXPECT_EQ (f.editor->getInfoBanner(), nullptr);
    // The cast gives null both when no overlay is open and when another kind is, so the ASSERT
    // covers both.
    auto* settings = dynamic_cast<SettingsOverlay*> (f.editor->getDialogOverlay());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getSelectedTab(), SettingsOverlay::aaxTab);
}

// The quality menu's first item is "Eco": chosen while the editor lives it takes effect; chosen
// after the editor closed it finds no editor and changes nothing.
TEST (EditorListeners, AQualityMenuAnsweredAfterItsEditorClosedDoesNothing)
{
    // The pass with the editor open proves that these keys do choose an item. Without it the other
    // pass could succeed merely because the menu was never answered.
    for (const bool closeFirst : { false, true })
    {
        SCOPED_TRACE (closeFirst ? "closed" : "open");
        ListenerFixture f;
        auto& quality = f.state().getManager().getParameter (P::quality);
        // Starts at 3, so that the first item's 0 and an unchanged value can be told apart.
        f.processor->setParameterFromEditor (P::quality, quality.convertToNormalised (3.0));

        f.click (f.editor->getToolbar().qualityButton);
        ASSERT_NE (findMenuWindow(), nullptr);

        if (closeFirst)
            f.editor.reset();

        ASSERT_TRUE (answerMenu (1));
        // The menu's result comes through the message queue after its window has closed, so the
        // queue must run dry before the state is read.
        kzvtest::pumpUntilQuiet (50, 2000);
        EXPECT_EQ (f.state().getIntValue (P::quality), closeFirst ? 3 : 0);
    }
}

// The display menu's sixth item is "Reset Plugin Size To Default".
TEST (EditorListeners, ADisplayMenuAnsweredAfterItsEditorClosedDoesNothing)
{
    for (const bool closeFirst : { false, true })
    {
        SCOPED_TRACE (closeFirst ? "closed" : "open");
        ListenerFixture f (1.5f);
        f.editor->displayRightClicked (&f.editor->getDisplay(), rightClickOn (f.editor->getDisplay()));
        ASSERT_NE (findMenuWindow(), nullptr);

        if (closeFirst)
            f.editor.reset();

        // Counts top-level entries: the six presses reach the size reset, although the list with
        // the submenus opened has twelve ids before it.
        ASSERT_TRUE (answerMenu (6));
        kzvtest::pumpUntilQuiet (50, 2000);
        juce::String scale;
        // Read from the processor's state, because in one of the two passes there is no editor
        // left to ask.
        f.state().getSetting ("ui_scale", "scale", scale);
        EXPECT_EQ (scale, closeFirst ? "1.50" : "1.00");

        if (! closeFirst)
        {
            EXPECT_EQ (f.editor->getBounds(), juce::Rectangle<int> (0, 0, 830, 598));
        }
    }
}

// Runs through the ids of the four parameter groups; the toggle 5001 and the size reset 7000 write
// no parameter of this kind and are tested elsewhere.
TEST (EditorListeners, EveryDisplayMenuIdWritesItsParameter)
{
    struct Case
    {
        int id, index, value;
    };

    const Case cases[] = {
        { 1001, P::analyserMode, 0 },   { 1002, P::analyserMode, 1 },    { 1003, P::analyserMode, 2 },
        { 1004, P::analyserMode, 3 },   { 2001, P::analyserSpeed, 0 },   { 2002, P::analyserSpeed, 1 },
        { 2003, P::analyserSpeed, 2 },  { 3001, P::displayFftRange, 0 }, { 3002, P::displayFftRange, 1 },
        { 4001, P::displayEqRange, 0 }, { 4002, P::displayEqRange, 1 },
    };

    ListenerFixture f;

    for (const auto& c : cases)
    {
        // From another value, so that every write shows.
        auto& parameter = f.state().getManager().getParameter (c.index);
        // A value of 0 is approached from 1 and any other value from 0, so a handler that wrote
        // nothing would fail in each case.
        const int other = c.value == 0 ? 1 : 0;
        f.processor->setParameterFromEditor (c.index, parameter.convertToNormalised ((double) other));

        f.editor->handleMenuResult (c.id);
        EXPECT_EQ (f.state().getIntValue (c.index), c.value) << c.id;
    }

    // Ids up to 1000 belong to the base; none of them writes these parameters.
    const auto before = f.state().getIntValue (P::analyserMode);
    // The id just below the editor's first one, 1001, to check the border itself.
    f.editor->handleMenuResult (1000);
    EXPECT_EQ (f.state().getIntValue (P::analyserMode), before);
}
