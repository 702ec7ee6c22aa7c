/*
 * Checks that editing the gain of one selected band moves the other selected bands by the same
 * change in normalised value, and that unselected bands stay put. The tests start from a fixture
 * with two selected bands, mostly edit band I's slider, and read the result back from the
 * parameters. Where a test writes a parameter directly and then uses the slider, it calls mirror()
 * in between, so that the slider shows the model's value before the edit.
 */
#include "tests/gui/editor/editor/EditorTestSupport.h"

#include <set>

using editorTest::EditorFixture;

namespace
{
constexpr float tolerance = 1.0e-5f;

int gainOf (int band)
{
    return BandControls::parameterIndex (band, BandControls::gain);
}

// Bands I and III selected and active, both gains at 0.5, others left at their default.
struct GroupFixture : EditorFixture
{
    GroupFixture()
    {
        for (int band : { 0, 2 })
        {
            setBandToggle (band, BandControls::active, true);
            setBandToggle (band, BandControls::selected, true);
        }

        // Band II stays unselected and sits away from 0.5, so a test can tell that a group edit
        // left it alone.
        processor->setParameterFromEditor (gainOf (1), 0.3f);
        refresh();
    }

    BetterSlider& gainI() { return editor->getBand (0).gainSlider; }

    // The slider shows the model's value, as the frame tick keeps it.
    void mirror()
    {
        // Without dontSendNotification the sliders would report these writes to their listeners as
        // edits.
        for (int u = 0; u < 6; ++u)
            editor->getBand (u).gainSlider.setValue (normalised (gainOf (u)), juce::dontSendNotification);
    }

    void drag (float value)
    {
        // The drag starts when this object is built and ends when it is destroyed on return, so
        // the value change falls inside the drag. The synchronous notification runs the listeners
        // before setValue() returns.
        const juce::Slider::ScopedDragNotification drag (gainI());
        gainI().setValue (value, juce::sendNotificationSync);
    }
};

// Places the mouse at the component's centre with no modifiers and no clicks. The double-click
// test reuses it, since it calls the slider's handler directly.
juce::MouseEvent wheelEventFor (juce::Component& component)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    return juce::MouseEvent (source, centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 0, false);
}
} // namespace

TEST (EditorGroupEditingTest, ADragMovesEverySelectedBandByTheSameChange)
{
    GroupFixture f;
    ASSERT_EQ (f.editor->getControlSet(), ControlSets::groupSet);
    ASSERT_NEAR (f.normalised (gainOf (0)), 0.5f, tolerance);

    f.drag (0.6f);
    EXPECT_NEAR (f.normalised (gainOf (0)), 0.6f, tolerance);
    EXPECT_NEAR (f.normalised (gainOf (2)), 0.6f, tolerance);
    EXPECT_NEAR (f.normalised (gainOf (1)), 0.3f, tolerance); // not selected
}

TEST (EditorGroupEditingTest, ABandPushedToTheEndStopsThereWhileTheOthersKeepTheOffset)
{
    GroupFixture f;
    // Starting at 0.95, a change of +0.1 would give 1.05, so band III has to stop at 1.0.
    f.processor->setParameterFromEditor (gainOf (2), 0.95f);
    f.mirror();

    {
        // One drag spans both setValue() calls; the second expectation depends on the start values
        // still being those from before the first call.
        const juce::Slider::ScopedDragNotification drag (f.gainI());
        f.gainI().setValue (0.6f, juce::sendNotificationSync);
        EXPECT_NEAR (f.normalised (gainOf (2)), 1.0f, tolerance);
        EXPECT_NEAR (f.normalised (gainOf (0)), 0.6f, tolerance);

        // Back within the same drag: measured from the drag's start, so III returns below 1.
        f.gainI().setValue (0.45f, juce::sendNotificationSync);
        // 0.45 - 0.5 = -0.05, and 0.95 - 0.05 = 0.90. Counting the step of -0.15 from the clamped
        // 1.0 would give 0.85 instead.
        EXPECT_NEAR (f.normalised (gainOf (2)), 0.90f, tolerance);
        EXPECT_NEAR (f.normalised (gainOf (0)), 0.45f, tolerance);
    }
}

TEST (EditorGroupEditingTest, AChangeWithoutADragMovesTheGroupByThatChangeOnly)
{
    GroupFixture f;

    // A drag that ended, then III moved elsewhere (the display, the host).
    f.drag (0.6f);
    // The finished drag left both gains at 0.6. Had its start of 0.5 been kept, the next change
    // would count as +0.2 rather than +0.1.
    f.processor->setParameterFromEditor (gainOf (2), 0.2f);
    f.mirror();

    // A change the slider does not announce as a drag.
    f.gainI().setValue (0.7f, juce::sendNotificationSync);
    EXPECT_NEAR (f.normalised (gainOf (0)), 0.7f, tolerance);
    EXPECT_NEAR (f.normalised (gainOf (2)), 0.3f, tolerance); // +0.1 from 0.2, not the old start
}

TEST (EditorGroupEditingTest, TypedValuesAndWheelStepsMoveTheGroupByTheirChange)
{
    GroupFixture f;
    auto& slider = f.gainI();
    f.processor->setParameterFromEditor (gainOf (2), 0.2f);
    f.mirror();

    // A typed value: the text box's label hands it to the slider.
    slider.showTextBox();
    juce::Label* box = nullptr;

    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;

    // Stops the test here if the slider has no label child, because box is dereferenced below.
    ASSERT_NE (box, nullptr);
    const auto& parameter = f.state().getManager().getParameter (gainOf (0));
    // Must be read before setText(), whose synchronous notification already changes the parameter.
    const float before0 = f.normalised (gainOf (0));
    box->setText ("6", juce::sendNotificationSync);
    const float typed = parameter.convertToNormalised (6.0);
    EXPECT_NEAR (f.normalised (gainOf (0)), typed, tolerance);
    EXPECT_NEAR (f.normalised (gainOf (2)), 0.2f + (typed - before0), tolerance);
    slider.hideTextBox (false);
    f.mirror();

    // One wheel notch.
    const float wheelStart0 = f.normalised (gainOf (0));
    const float wheelStart2 = f.normalised (gainOf (2));
    // The braces zero every field, so deltaY is the only movement the slider sees.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    slider.mouseWheelMove (wheelEventFor (slider), wheel);
    const float change = f.normalised (gainOf (0)) - wheelStart0;
    // The slider decides the size of a wheel step, so the test measures it on band I. Without this
    // check, a wheel that did nothing would pass the comparison below.
    EXPECT_GT (change, 0.0f);
    EXPECT_NEAR (f.normalised (gainOf (2)), wheelStart2 + change, tolerance);
}

TEST (EditorGroupEditingTest, ButtonsApplyToEverySelectedBand)
{
    GroupFixture f;
    f.editor->getGroupEditing().applyToSelectedBands (1.0f, BandControls::dynLookahead,
                                                      f.editor->getControlSets().selectedBands());

    // Going through all six bands also proves that the unselected ones were left at 0.
    for (int u = 0; u < 6; ++u)
        EXPECT_EQ (f.state().getIntValue (BandControls::parameterIndex (u, BandControls::dynLookahead)),
                   u == 0 || u == 2 ? 1 : 0)
            << u;
}

TEST (EditorGroupEditingTest, ADoubleClickToTheDefaultMovesTheGroupByThatChange)
{
    GroupFixture f;
    f.processor->setParameterFromEditor (gainOf (0), 0.6f);
    f.processor->setParameterFromEditor (gainOf (2), 0.3f);
    f.mirror();

    auto& slider = f.gainI();
    slider.mouseDoubleClick (wheelEventFor (slider));

    EXPECT_NEAR (f.normalised (gainOf (0)), 0.5f, tolerance); // 0 dB
    EXPECT_NEAR (f.normalised (gainOf (2)), 0.2f, tolerance);
}

TEST (EditorGroupEditingTest, TheHostHearsAGestureForEveryBandOfAGroupDrag)
{
    // The set shows which parameters have an open gesture, and the counters catch repeats the set
    // would hide. An end for a different index than the one begun leaves an entry in the set.
    struct Gestures : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            open.insert (index), ++begun;
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            open.erase (index), ++ended;
        }

        std::set<int> open;
        int begun = 0, ended = 0;
    } gestures;

    GroupFixture f;
    // Added after the fixture is built, so only the drag is counted. The listener is declared
    // before the fixture and therefore outlives the processor.
    f.processor->addListener (&gestures);
    f.drag (0.6f);
    f.processor->removeListener (&gestures);

    EXPECT_EQ (gestures.begun, 2) << "bands I and III";
    EXPECT_EQ (gestures.ended, 2);
    EXPECT_TRUE (gestures.open.empty());
}
