/*
 * Drives the small widgets of the smart operations panel without a running editor. Clicks go
 * straight into the button's click callback with chosen modifier keys, and painting goes into a
 * recording context, so the tests compare lists of listener calls and drawings instead of pixels.
 * The spinner is turned by calling advance with a length of time, which keeps its angle
 * predictable. One test puts it in a real window and counts thread wake-ups, and the last one
 * writes snapshot images at each interface scale.
 */
#include "gui/smartops/LearnButton.h"
#include "gui/smartops/SmartActionDisplayMarker.h"
#include "gui/smartops/SmartActionMarker.h"
#include "gui/smartops/Spinner.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingGraphicsContext.h"
#include "tests/support/Snapshots.h"
#include "tests/support/ThreadWakeUps.h"

#include <gtest/gtest.h>

using kzvtest::RecordedDrawing;

namespace
{
// Clicks as the framework's mouse and key handling do.
struct ClickableLearnButton : LearnButton
{
    using LearnButton::internalClickCallback;
};

// Keeps the pointer of every button that reported a right click, so that a test sees both how
// often it was called and for which button.
struct RightClicks : LearnButton::Listener
{
    void learnButtonRightClicked (LearnButton* button) override { buttons.push_back (button); }
    std::vector<LearnButton*> buttons;
};

// The framework's ordinary click listener, kept apart from RightClicks so that a test can tell
// which of the two paths a click took.
struct Clicks : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++count; }
    int count = 0;
};

// Calls paint directly, without the framework's own painting pass. Children, the component's alpha
// and its visible flag therefore have no effect unless paint itself looks at them.
std::vector<RecordedDrawing> paintRecorded (juce::Component& component)
{
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    component.paint (g);
    return context.getDrawings();
}
} // namespace

TEST (LearnButtonTest, ARightClickReachesOnlyTheRightClickListeners)
{
    ClickableLearnButton button;
    RightClicks first, second;
    Clicks clicks;
    // The same listener is added twice and a null one once. The single entry expected in
    // first.buttons below shows that the repeat is dropped and the null ignored. The cast is
    // needed because a bare nullptr would fit both kinds of listener.
    button.addListener (&first);
    button.addListener (&first);
    button.addListener (static_cast<LearnButton::Listener*> (nullptr));
    button.addListener (&second);
    button.addListener (&clicks);

    button.internalClickCallback (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));

    EXPECT_EQ (first.buttons, std::vector<LearnButton*> { &button });
    EXPECT_EQ (second.buttons, std::vector<LearnButton*> { &button });
    // A right click must not count as a normal click too, or it would also set off the button's
    // main action.
    EXPECT_EQ (clicks.count, 0);
}

TEST (LearnButtonTest, TheLastRegisteredHearsFirstAndADeletionStopsTheCalls)
{
    // Made with new because a listener deletes it during the callback. The test must not touch or
    // delete it after the click.
    auto* button = new ClickableLearnButton();
    std::vector<int> order;

    struct Deleting : LearnButton::Listener
    {
        Deleting (std::vector<int>* o, int i, bool d) : order (o), id (i), deletes (d) {}

        void learnButtonRightClicked (LearnButton* b) override
        {
            order->push_back (id);

            if (deletes)
                delete b;
        }

        std::vector<int>* order;
        int id;
        bool deletes;
    };

    // The listener registered last, with id 2, is called first and deletes the button. Id 1 must
    // then never be reached: calls in order of registration would record 1, 2, and calls that went
    // on after the deletion 2, 1.
    Deleting first (&order, 1, false), last (&order, 2, true);
    button->addListener (&first);
    button->addListener (&last);
    button->internalClickCallback (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));

    EXPECT_EQ (order, std::vector<int> { 2 });
}

TEST (LearnButtonTest, ALeftClickClicksAndOtherClicksDoNothing)
{
    ClickableLearnButton button;
    RightClicks right;
    Clicks clicks;
    button.addListener (&right);
    button.addListener (&clicks);

    button.internalClickCallback (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (clicks.count, 1);

    button.internalClickCallback (juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier));
    button.internalClickCallback (juce::ModifierKeys());
    EXPECT_EQ (clicks.count, 1);
    EXPECT_TRUE (right.buttons.empty());

    // A key or an accessibility client clicks without a mouse button.
    button.triggerClick();
    // The framework's triggerClick posts a message instead of clicking at once, so the queue has
    // to run before the counts mean anything. The count of 1 is still that of the left click
    // above, so this click adds none.
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (clicks.count, 1);
    EXPECT_TRUE (right.buttons.empty());
}

TEST (SmartActionMarkerTest, PaintsItsColourAndHalfAlphaWhenDisabled)
{
    // The marker needs a parent because the second half disables only the parent; a component
    // counts as enabled only if its parents are too.
    juce::Component parent;
    SmartActionMarker marker;
    parent.addAndMakeVisible (marker);
    marker.setBounds (0, 0, 10, 10);
    marker.setColour (juce::Colour (0x40123456));

    auto drawings = paintRecorded (marker);
    ASSERT_EQ (drawings.size(), 1u);
    EXPECT_EQ (drawings[0].colour(), juce::Colour (0x40123456));
    EXPECT_EQ (drawings[0].rectangle, juce::Rectangle<float> (0, 0, 10, 10));

    // Disabled through its parent, whatever its own alpha.
    parent.setEnabled (false);
    drawings = paintRecorded (marker);
    ASSERT_EQ (drawings.size(), 1u);
    // The disabled alpha replaces the marker's own instead of scaling it: half of 0x40 would be
    // 0x20, but 0x7f is expected, with red, green and blue unchanged.
    EXPECT_EQ (drawings[0].colour(), juce::Colour (0x7f123456));
}

TEST (SmartActionDisplayMarkerTest, DrawsAGlowAndDashesOfItsOwnWidth)
{
    SmartActionDisplayMarker marker;
    marker.setBounds (0, 0, 2, 100);

    const auto drawings = paintRecorded (marker);
    // The glow is the first drawing and each dash is one more, which is why the counts below
    // subtract one.
    ASSERT_GE (drawings.size(), 2u);
    ASSERT_TRUE (drawings[0].fill.isGradient());
    EXPECT_EQ (drawings[0].fill.gradient->getColourAtPosition (0.0), juce::Colour (0xffcc0066));
    EXPECT_TRUE (drawings[0].fill.gradient->isRadial);

    // 100 px in dashes and gaps of 2 px, starting with a dash: 25 dashes.
    const auto dashes = drawings.size() - 1;
    EXPECT_EQ (dashes, 25u);

    marker.dashPhase = 1;
    const auto shifted = paintRecorded (marker);
    EXPECT_EQ (shifted.size() - 1, 25u);
    // Index 1 is the first dash. Only a move is required here, not its direction or distance.
    EXPECT_NE (shifted[1].path.getBounds().getY(), drawings[1].path.getBounds().getY());
}

TEST (SpinnerTest, SquaresStandOppositeAndGrowAlongTheTopSide)
{
    Spinner spinner;
    spinner.setBounds (0, 0, 48, 48);
    spinner.setVisible (true);

    // Gives the bounds of the filled paths in the component's coordinates. The transform must be
    // applied, since a path may be recorded before its rotation or scaling.
    const auto squares = [&spinner] {
        std::vector<juce::Rectangle<float>> bounds;

        for (const auto& drawing : paintRecorded (spinner))
            if (drawing.kind == RecordedDrawing::Kind::fillPath)
                bounds.push_back (drawing.path.getBounds().transformedBy (drawing.transform));

        return bounds;
    };

    // In a 48 pixel square the centres lie at a quarter and three quarters, 12 and 36. At angle 0
    // both squares have 0.6 of their full side of 12, which is 7.2.
    spinner.angle = 0.0f;
    auto at0 = squares();
    ASSERT_EQ (at0.size(), 2u);
    EXPECT_NEAR (at0[0].getCentreX(), 12.0f, 1e-4f);
    EXPECT_NEAR (at0[0].getCentreY(), 12.0f, 1e-4f);
    EXPECT_NEAR (at0[0].getWidth(), 12.0f * 0.6f, 1e-4f);
    EXPECT_NEAR (at0[1].getCentreX(), 36.0f, 1e-4f);
    EXPECT_NEAR (at0[1].getCentreY(), 36.0f, 1e-4f);
    EXPECT_NEAR (at0[1].getWidth(), 12.0f * 0.6f, 1e-4f);

    // After a quarter turn the first square has gone from top left to top right and reached its
    // full side of 12. The second stays opposite: the two centres add up to 48 on each axis.
    spinner.angle = 1.5707964f;
    auto atQuarter = squares();
    ASSERT_EQ (atQuarter.size(), 2u);
    EXPECT_NEAR (atQuarter[0].getCentreX(), 36.0f, 1e-3f);
    EXPECT_NEAR (atQuarter[0].getCentreY(), 12.0f, 1e-3f);
    EXPECT_NEAR (atQuarter[0].getWidth(), 12.0f, 1e-3f);
    EXPECT_NEAR (atQuarter[1].getCentreX(), 12.0f, 1e-3f);
    EXPECT_NEAR (atQuarter[1].getCentreY(), 36.0f, 1e-3f);
}

TEST (SpinnerTest, TurnsOnlyWhileVisibleAndWrapsAtAFullTurn)
{
    Spinner spinner;
    spinner.setVisible (false);
    // While hidden, advance leaves the angle alone and paint draws nothing, so a spinner shown
    // later starts from where it stood.
    spinner.advance (Spinner::periodMs);
    EXPECT_EQ (spinner.angle, 0.0f);
    EXPECT_TRUE (paintRecorded (spinner).empty());

    spinner.setVisible (true);
    spinner.advance (Spinner::periodMs);
    // One period turns it by 0.03 of a full turn, so a round takes a little over 33 periods.
    EXPECT_FLOAT_EQ (spinner.angle, 0.18849556f);

    spinner.angle = 6.2f;
    spinner.advance (Spinner::periodMs);
    // 6.2 + 0.1885 is 6.3885, past a full turn of 6.2832, so the angle goes on at about 0.1053.
    // Resetting it to 0 would make the squares jump.
    EXPECT_NEAR (spinner.angle, 6.2f + 0.18849556f - 6.2831855f, 1e-6f);
}

TEST (SpinnerTest, TurnsByTheLengthOfTheFrame)
{
    Spinner spinner;
    spinner.setVisible (true);
    // Two and a half periods must give 2.5 steps, about 0.4712. Counting whole periods would make
    // the speed depend on the frame rate.
    spinner.advance (5 * Spinner::periodMs / 2);
    EXPECT_FLOAT_EQ (spinner.angle, 2.5f * 0.18849556f);
}

// Shown on the screen, a spinner wakes no thread of the process: its owner turns it with the
// editor's frames. Its own timer woke the framework's timer thread 25 times a second from its
// making on, shown or not.
TEST (SpinnerTest, OnTheScreenItWakesNoThread)
{
    juce::Component window;
    window.setSize (60, 60);
    Spinner spinner;
    spinner.setBounds (6, 6, 48, 48);
    window.addAndMakeVisible (spinner);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    // Once the window has been drawn, nothing is left to do.
    const auto timerThreads = [] { return kzvtest::threadsNamed ("JUCE Timer"); };
    // The count starts only after the threads have gone quiet; otherwise the work of the first
    // drawing would be charged to the spinner.
    ASSERT_TRUE (kzvtest::runUntilQuiet (timerThreads, kzvtest::pumpFor));
    const auto before = kzvtest::contextSwitches (timerThreads());
    kzvtest::pumpFor (1000);

    // The framework's own slow timers (the image cache's, every two seconds) may come once.
    EXPECT_LE (kzvtest::contextSwitches (timerThreads()) - before, 2);
    window.removeFromDesktop();
}

TEST (PanelWidgetSnapshots, SpinnerAndMarkers)
{
    for (const float scale : kzvtest::interfaceScales)
    {
        // The cast truncates: a scale of 1 gives 48 pixels and a scale of 2 gives 97. The marker's
        // width works the same way, with 2 and 5.
        const int size = (int) (48.5f * scale);
        Spinner spinner;
        spinner.setBounds (0, 0, size, size);
        spinner.setVisible (true);
        spinner.colour = juce::Colour (0xffcc0066);
        // A fixed angle makes the picture the same on every run.
        spinner.angle = 0.7f;

        SmartActionDisplayMarker marker;
        marker.setBounds (0, 0, (int) (2.5f * scale), size);

        const auto image = kzvtest::paintSnapshot (size + 20, size, [&] (juce::Graphics& g) {
            spinner.paint (g);
            g.setOrigin (size + 10, 0);
            marker.paint (g);
        });

        const auto file = kzvtest::writeSnapshot (image, "panel_spinner", scale);
        // Reading the file back shows that it was written and decodes. Only the width is checked,
        // not the pixels.
        EXPECT_EQ (kzvtest::readSnapshot (file).getWidth(), size + 20);
    }
}
