/*
 * Drives a ComboSlider with made-up mouse events and checks how it handles clicks, drags,
 * alt-clicks and wheel notches. SlopeBox puts a box of five items in a shown window; its press,
 * drag and release helpers call the box's mouse methods directly, and listOpens then looks for the
 * menu. The selection changes at once, but the menu and the listener calls come later through the
 * message queue, so the tests run pending messages before they check those.
 */
#include "gui/toolkit/widgets/ComboSlider.h"
#include "params/kinds/DiscreteParameter.h"
#include "tests/gui/toolkit/widgets/WidgetTesting.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace widgettest;

struct SelectionCounter : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    int changes = 0;
};

// A box of five slopes on a window, so that its list can open.
struct SlopeBox
{
    SlopeBox()
    {
        // Ids run from 1 to 5 because juce::ComboBox keeps id 0 for "nothing selected"; i = 2 adds
        // "18dB/oct" with id 3.
        for (int i = 0; i < 5; ++i)
            box.addItem (juce::String (6 * (i + 1)) + "dB/oct", i + 1);

        // Selected silently and before the listener is added, so that the counter starts at 0.
        box.setSelectedItemIndex (0, juce::dontSendNotification);
        box.setBounds (20, 20, 120, 24);
        parent.addAndMakeVisible (box);
        box.addListener (&counter);
    }

    ~SlopeBox()
    {
        // The counter is declared after the box and so destroyed before it; it must leave the
        // listener list first.
        box.removeListener (&counter);
        juce::PopupMenu::dismissAllActiveMenus();
        // Waits for the menu windows to go, since a later test that expects countMenuWindows() to
        // be 0 could otherwise count one left over from here.
        kzvtest::pumpUntil ([&] { return countMenuWindows() == 0; }, 5000);
    }

    // Presses at y = 10 and drags to each y in turn, without releasing.
    void pressAndDrag (const std::vector<float>& ys, juce::ModifierKeys modifiers = {})
    {
        // The left button is added to whatever modifiers the test gives, so that alt alone becomes
        // an alt-click.
        const auto held = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
        box.mouseDown (mouseEvent (box, { 50, 10 }, held));

        for (const float y : ys)
            box.mouseDrag (mouseEvent (box, { 50, y }, held, nullptr, { 50, 10 }));
    }

    void release (float y = 10.0f) { box.mouseUp (mouseEvent (box, { 50, y }, {}, nullptr, { 50, 10 })); }

    // Whether the list has opened once the asynchronous opening has run.
    bool listOpens()
    {
        runPendingAsyncCalls();
        return box.isPopupActive() && countMenuWindows() > 0;
    }

    ShownParent parent;
    ComboSlider box;
    SelectionCounter counter;
};

TEST (ComboSlider, StartsWithTheFirstItemAsDefaultAndUnbound)
{
    ComboSlider box;
    EXPECT_EQ (box.defaultItemIndex, 0);
    EXPECT_EQ (box.getName(), juce::String());
    EXPECT_EQ (box.getParameter(), nullptr);
    EXPECT_EQ (box.getParameterIndex(), -1);
    EXPECT_EQ (box.getCachedComponentImage(), nullptr);
}

TEST (ComboSlider, BindingOnlyStoresTheParameter)
{
    // The parameter has five choices and the box one item, so a binding that filled the box would
    // show in the item count. The parameter is declared first and so outlives the box bound to it.
    DiscreteParameter slope ("hpType_master", "Slope", "", 0, 4, 1, "6dB/oct|12dB/oct|18dB/oct|24dB/oct|30dB/oct", 0);
    ComboSlider box;
    box.addItem ("first", 1);
    box.setSelectedId (1, juce::dontSendNotification);

    box.init (&slope, 111);
    EXPECT_EQ (box.getParameter(), &slope);
    EXPECT_EQ (box.getParameterIndex(), 111);
    EXPECT_EQ (box.getNumItems(), 1);
    EXPECT_EQ (box.getSelectedId(), 1);
}

TEST (ComboSlider, ADragStepsOnePerFiftyOnePixels)
{
    SlopeBox s;

    s.pressAndDrag ({ 60.0f });
    EXPECT_EQ (s.box.getSelectedItemIndex(), 0) << "50 px changes nothing";

    s.box.mouseDrag (mouseEvent (s.box, { 50, 61 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (s.box.getSelectedItemIndex(), 1);

    // Each further step counts from where the last one happened.
    for (const auto& [y, index] :
         { std::pair { 111.0f, 1 }, { 112.0f, 2 }, { 163.0f, 3 }, { 113.0f, 3 }, { 112.0f, 2 } })
    {
        // The steps at 61, 112 and 163 each move the reference point: 111 is only 50 past 61 and
        // 113 only 50 short of 163, so neither steps, while 112 is 51 away from both and steps
        // down from 61 and back up from 163.
        s.box.mouseDrag (mouseEvent (s.box, { 50, y }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        EXPECT_EQ (s.box.getSelectedItemIndex(), index) << y;
    }

    s.release (111.0f);

    // After steps the release does not open the list; the changes reach the listeners later.
    EXPECT_FALSE (s.listOpens());
    EXPECT_GT (s.counter.changes, 0);
}

TEST (ComboSlider, AtTheLastItemADownwardDragChangesNothingAndTheReleaseOpensTheList)
{
    SlopeBox s;
    s.box.setSelectedItemIndex (4, juce::dontSendNotification);

    // The drags go 60 and 120 pixels past the press, enough for a step, but no item follows index
    // 4. As no step happened, the release still counts as the end of a click.
    s.pressAndDrag ({ 70.0f, 130.0f });
    EXPECT_EQ (s.box.getSelectedItemIndex(), 4);

    s.release (130.0f);
    EXPECT_TRUE (s.listOpens());
}

TEST (ComboSlider, APlainClickOpensTheListOnlyOnRelease)
{
    SlopeBox s;
    s.pressAndDrag ({});
    runPendingAsyncCalls();
    EXPECT_EQ (countMenuWindows(), 0);
    EXPECT_FALSE (s.box.isPopupActive());

    s.release();
    EXPECT_TRUE (s.listOpens());
}

TEST (ComboSlider, AltClickSelectsTheDefaultAndItsReleaseDoesNotOpen)
{
    SlopeBox s;
    s.box.defaultItemIndex = 3;
    // Selection and default differ so that the jump from 1 to 3 shows; it is checked before the
    // release because the press alone makes it.
    s.box.setSelectedItemIndex (1, juce::dontSendNotification);

    s.pressAndDrag ({}, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_EQ (s.box.getSelectedItemIndex(), 3);
    s.release();
    EXPECT_FALSE (s.listOpens());
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return s.counter.changes == 1; }, 2000));

    // An index without an item leaves nothing selected.
    s.box.defaultItemIndex = 9;
    s.pressAndDrag ({}, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    s.release();
    EXPECT_EQ (s.box.getSelectedId(), 0);
}

TEST (ComboSlider, ADisabledBoxIgnoresDragsAndTheWheel)
{
    SlopeBox s;
    // The middle item leaves room both ways, so that the selection cannot stay put merely for
    // being at an end.
    s.box.setSelectedItemIndex (2, juce::dontSendNotification);
    s.box.setEnabled (false);

    s.pressAndDrag ({ 80.0f, -60.0f });
    auto* text = s.box.getChildComponent (0);
    ASSERT_NE (text, nullptr);
    s.box.mouseWheelMove (mouseEvent (s.box, { 50, 10 }, {}, text), wheel (1.0f));
    EXPECT_EQ (s.box.getSelectedItemIndex(), 2);
}

TEST (ComboSlider, OnlyANotchPassedOnFromItsTextStepsTheSelection)
{
    SlopeBox s;
    s.box.setSelectedItemIndex (2, juce::dontSendNotification);
    // The box's first child is taken as its text; an event that names it as the origin stands for
    // one the text has passed on.
    auto* text = s.box.getChildComponent (0);
    ASSERT_NE (text, nullptr);

    // Delivered to the box itself, or smooth: nothing.
    s.box.mouseWheelMove (mouseEvent (s.box, { 50, 10 }), wheel (1.0f));
    EXPECT_EQ (s.box.getSelectedItemIndex(), 2);
    s.box.mouseWheelMove (mouseEvent (s.box, { 50, 10 }, {}, text), wheel (0.4f, true));
    EXPECT_EQ (s.box.getSelectedItemIndex(), 2);
    // A first amount of zero steps nothing, even with 1.0 given as the third argument.
    s.box.mouseWheelMove (mouseEvent (s.box, { 50, 10 }, {}, text), wheel (0.0f, false, 1.0f));
    EXPECT_EQ (s.box.getSelectedItemIndex(), 2);

    // Passed on: up selects the previous item, down the next, reversed the other way round.
    s.box.mouseWheelMove (mouseEvent (s.box, { 50, 10 }, {}, text), wheel (0.2f));
    EXPECT_EQ (s.box.getSelectedItemIndex(), 1);
    s.box.mouseWheelMove (mouseEvent (s.box, { 50, 10 }, {}, text), wheel (-0.2f));
    EXPECT_EQ (s.box.getSelectedItemIndex(), 2);
    s.box.mouseWheelMove (mouseEvent (s.box, { 50, 10 }, {}, text), wheel (0.2f, false, 0.0f, true));
    EXPECT_EQ (s.box.getSelectedItemIndex(), 3);

    // At the ends it stays.
    s.box.setSelectedItemIndex (0, juce::dontSendNotification);
    s.box.mouseWheelMove (mouseEvent (s.box, { 50, 10 }, {}, text), wheel (0.2f));
    EXPECT_EQ (s.box.getSelectedItemIndex(), 0);

    // The asynchronous notifications of quick changes may arrive as one.
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return s.counter.changes >= 1; }, 2000));
}

TEST (ComboSlider, ADoubleClickDoesNothing)
{
    SlopeBox s;
    s.box.mouseDoubleClick (mouseEvent (s.box, { 50, 10 }));
    // A list would open asynchronously, so a count taken before this call would prove nothing.
    runPendingAsyncCalls();
    EXPECT_EQ (countMenuWindows(), 0);
    EXPECT_EQ (s.box.getSelectedItemIndex(), 0);
}
} // namespace
