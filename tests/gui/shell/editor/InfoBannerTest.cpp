/*
 * Drives a banner without a window: it hands the banner made-up mouse releases, button clicks and
 * timer callbacks, then looks at what was painted and what was broadcast. Painting goes through a
 * recording context, so colours, rectangles and glyphs can be compared as data. Close requests
 * arrive as change messages and clicks with an action as action messages, both through the message
 * queue, so a test has to attach its listener, cause the event, run the message pump and then read
 * the counters.
 */
#include "gui/shell/editor/InfoBanner.h"
#include "gui/toolkit/SharedFonts.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/support/GraphicsComparison.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingGraphicsContext.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

// The information banner on its own: its colours and text, its close button at every scale,
// which clicks count, and the ways it asks to be closed.
namespace
{
using kzvtest::RecordedDrawing;

// The banner holds plain pointers to this listener and nothing here takes them back. Messages
// still pending must therefore be pumped, or dropped with the banner, before the listener goes out
// of scope.
struct Messages : juce::ChangeListener, juce::ActionListener
{
    explicit Messages (InfoBanner& banner)
    {
        banner.addChangeListener (this);
        banner.addActionListener (this);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++closeRequests; }
    void actionListenerCallback (const juce::String& message) override { actions.add (message); }

    int closeRequests = 0;
    juce::StringArray actions;
};

// The press position goes in separately from the release position, and the drag flag stays false
// even when they differ, so the banner has to judge a click from the coordinates. The event is
// meant for a direct call of mouseUp, so no hit test redirects it to the close button.
juce::MouseEvent releaseOn (juce::Component& component, float pressX, float releaseX)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { releaseX, 10.0f }, {}, 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &component, &component, now, { pressX, 10.0f }, now, 1, false);
}

// Calling paint directly leaves out child components, so the close button's drawings don't mix
// with the banner's. Bounds must be set beforehand because the context takes its size from them.
std::vector<RecordedDrawing> paintRecorded (InfoBanner& banner)
{
    kzvtest::RecordingGraphicsContext context (banner.getLocalBounds());
    juce::Graphics g (context);
    banner.paint (g);
    return context.getDrawings();
}

TEST (InfoBanner, FillsWithTheColourTwoThirdsOfTheWayToWhite)
{
    // Truncation applies to the final value, not to the quotient. For c = 0x20 = 32, 223 / 3 =
    // 74.33 and 255 - 74.33 = 180.67, which gives 180 = 0xb4; dividing in integers first would
    // give 181.
    const std::pair<juce::uint32, juce::uint32> cases[] = {
        { 0xffff0000, 0xffffaaaa }, // (255, 170, 170)
        { 0xff9acd32, 0xffddeeba }, // (221, 238, 186)
        { 0xff000000, 0xffaaaaaa },
        { 0x80102030, 0x80afb4ba }, // alpha kept; 255 - (255 - c) / 3 truncated
    };

    for (const auto& [colour, painted] : cases)
    {
        InfoBanner banner (juce::Colour (colour), "Text", {}, 0);
        banner.setBounds (0, 0, 400, 28);
        EXPECT_EQ (InfoBanner::backgroundFor (juce::Colour (colour)), juce::Colour (painted));

        const auto drawings = paintRecorded (banner);
        ASSERT_FALSE (drawings.empty());
        EXPECT_EQ (drawings[0].kind, RecordedDrawing::Kind::fillRect);
        EXPECT_EQ (drawings[0].rectangle, juce::Rectangle<float> (0.0f, 0.0f, 400.0f, 28.0f));
        EXPECT_EQ (drawings[0].colour(), juce::Colour (painted)) << juce::String::toHexString ((int) colour);
    }

    // Opaque tells JUCE not to paint what lies behind, which is why the first drawing has to cover
    // the full bounds.
    EXPECT_TRUE (InfoBanner (juce::Colours::red, {}, {}, 0).isOpaque());
}

TEST (InfoBanner, DrawsItsTextInBlackOverAWhiteCopyOnePixelLower)
{
    for (const float scale : kzvtest::interfaceScales)
    {
        InfoBanner banner (juce::Colour (0xff9acd32), "Version 2.1.10 now available!", {}, 0);
        banner.setBounds (0, 0, 500, (int) (28 * scale));
        banner.setScale (scale);

        const auto glyphs = paintRecorded (banner);
        std::vector<RecordedDrawing> white, black;

        // Sorting by colour means the order of the two copies isn't checked here. A glyph in a
        // colour other than black counts as part of the white copy, and the equal sizes catch a
        // glyph missing from one of them.
        for (const auto& drawing : glyphs)
            if (drawing.kind == RecordedDrawing::Kind::drawGlyph)
                (drawing.colour() == juce::Colour (0xff000000) ? black : white).push_back (drawing);

        ASSERT_FALSE (black.empty());
        ASSERT_EQ (white.size(), black.size());
        EXPECT_EQ (white[0].colour(), juce::Colour (0x7fffffff));

        // Sizes are truncated after scaling, while the origin (6, 3) stays fixed. At scale 1.5,
        // t(40.5) = 60 and t(6.5) = 9, so a 500 x 42 banner leaves 440 x 33 for the text.
        const auto t = [scale] (float k) { return (int) (k * scale); };
        const auto font = SharedFonts::getRegularFont (15.5f * scale);
        const juce::Rectangle<float> area (6.0f, 3.0f, (float) (500 - t (40.5f)),
                                           (float) (banner.getHeight() - t (6.5f)));

        EXPECT_TRUE (
            kzvtest::sameGlyphs (kzvtest::glyphsOf (kzvtest::layOutText (font, "Version 2.1.10 now available!", area,
                                                                         juce::Justification::centredLeft, true)),
                                 kzvtest::glyphsDrawn (black)))
            << scale;
        // The offset stays one pixel whatever the scale.
        EXPECT_TRUE (kzvtest::sameGlyphs (
            kzvtest::glyphsOf (kzvtest::layOutText (font, "Version 2.1.10 now available!", area.translated (0.0f, 1.0f),
                                                    juce::Justification::centredLeft, true)),
            kzvtest::glyphsDrawn (white)))
            << scale;
    }
}

TEST (InfoBanner, PlacesTheCloseButtonAtTheRightEnd)
{
    struct Case
    {
        float scale;
        int height;
        juce::Rectangle<int> button;
    };

    // x = w - t(3.5) - t(20.5), y = t(3.5), width t(20.5), height h - t(6.5).
    const Case cases[] = { { 1.0f, 28, { 400 - 3 - 20, 3, 20, 28 - 6 } },
                           { 1.25f, 35, { 400 - 4 - 25, 4, 25, 35 - 8 } },
                           { 1.5f, 42, { 400 - 5 - 30, 5, 30, 42 - 9 } } };

    for (const auto& c : cases)
    {
        InfoBanner banner (juce::Colours::red, "Text", {}, 0);
        banner.setBounds (0, 0, 400, c.height);
        // The scale comes after the bounds, so setScale has to lay the button out again itself; no
        // resize follows. At 1.25 the sizes truncate to 4, 25 and 8, giving x = 371 and height 27.
        banner.setScale (c.scale);
        EXPECT_EQ (banner.getCloseButton().getBounds(), c.button) << c.scale;
        EXPECT_EQ (banner.getCloseButton().getButtonText(), juce::String::charToString (0xf00d));
        // The cast to a reference throws if the button has another kind of look-and-feel, which
        // fails the test.
        EXPECT_EQ (dynamic_cast<juce::ScalableLookAndFeel&> (banner.getCloseButton().getLookAndFeel()).scale, c.scale);
    }
}

// Where the mouse was pressed decides, not where it was released. The strip is 34 pixels wide with
// its edge included: a press at 400 - 34 = 366 still does nothing.
TEST (InfoBanner, AClickOnTheTextSendsItsActionOrClosesIt)
{
    InfoBanner withAction (juce::Colours::red, "Text", "someone_do", 0);
    InfoBanner withoutAction (juce::Colours::red, "Text", {}, 0);

    for (auto* banner : { &withAction, &withoutAction })
    {
        banner->setBounds (0, 0, 400, 28);
        Messages messages (*banner);

        // Pressed 30 pixels from the right edge: inside the close button's strip, left of the
        // button (23 pixels from the edge). Nothing, wherever it is released.
        banner->mouseUp (releaseOn (*banner, 370.0f, 370.0f));
        banner->mouseUp (releaseOn (*banner, 370.0f, 100.0f));
        banner->mouseUp (releaseOn (*banner, 366.0f, 100.0f)); // exactly 34 from the edge

        // Pressed on the text and released over the strip: a click on the text.
        banner->mouseUp (releaseOn (*banner, 100.0f, 390.0f));

        kzvtest::pumpUntilQuiet();

        if (banner == &withAction)
        {
            // A single entry also proves that the three presses in the strip sent nothing, since
            // action messages aren't merged. The close count below can't show that, because close
            // requests are.
            EXPECT_EQ (messages.actions, juce::StringArray ("someone_do"));
            EXPECT_EQ (messages.closeRequests, 0);
        }
        else
        {
            EXPECT_TRUE (messages.actions.isEmpty());
            EXPECT_EQ (messages.closeRequests, 1);
        }
    }
}

TEST (InfoBanner, TheCloseButtonClosesIt)
{
    InfoBanner banner (juce::Colours::red, "Text", "someone_do", 0);
    banner.setBounds (0, 0, 400, 28);
    Messages messages (banner);

    // The button closes the banner even when it has an action, and must not send that action.
    banner.buttonClicked (&banner.getCloseButton());
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return messages.closeRequests == 1; }));
    EXPECT_TRUE (messages.actions.isEmpty());

    juce::TextButton other;
    // A button that isn't the banner's own must be ignored. The earlier request has been delivered
    // by now, so a wrong second one would raise the count to 2 instead of merging.
    banner.buttonClicked (&other);
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (messages.closeRequests, 1);
}

TEST (InfoBanner, CloseRequestsMergeUntilTheOwnerActs)
{
    InfoBanner banner (juce::Colours::red, "Text", {}, 0);
    Messages messages (banner);

    // With a time-out of 0 no timer runs, so the callback is called by hand. The three requests
    // are raised before the message loop runs, and a change broadcaster folds requests that are
    // still pending into one.
    banner.timerCallback();
    banner.timerCallback();
    banner.buttonClicked (&banner.getCloseButton());
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (messages.closeRequests, 1);
}

TEST (InfoBanner, ATimeOutClosesItOnce)
{
    InfoBanner staying (juce::Colours::red, "Text", {}, 0);
    EXPECT_FALSE (staying.isTimerRunning());
    EXPECT_EQ (staying.getTimeout(), 0);

    InfoBanner leaving (juce::Colours::red, "Text", {}, 20);
    EXPECT_TRUE (leaving.isTimerRunning());
    EXPECT_EQ (leaving.getTimerInterval(), 20);
    // Attaching after the timer has started loses nothing: timer callbacks need the message loop,
    // which first runs in the pump below.
    Messages messages (leaving);

    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return messages.closeRequests == 1; }));
    EXPECT_FALSE (leaving.isTimerRunning()) << "fires once";
}

TEST (InfoBanner, DeletingItDropsAPendingCloseRequest)
{
    auto banner = std::make_unique<InfoBanner> (juce::Colours::red, "Text", juce::String(), 0);
    Messages messages (*banner);

    // The request has to be still in the queue when the banner goes; pumping before reset would
    // deliver it. The listener keeps no reference to the banner, so it may outlive it.
    banner->timerCallback();
    banner.reset();
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (messages.closeRequests, 0);
}
} // namespace
