/*
 * Checks a button that darkens the edges of the area it covers. The first test paints it into a
 * recording context and compares four gradient rectangles, in the order top, bottom, left, right.
 * The second checks that it still works as a button, whose click is delivered to listeners
 * asynchronously.
 */
#include "gui/editor/widgets/DarknessLayer.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

namespace
{
using kzvtest::RecordedDrawing;

TEST (DarknessLayer, FourBandsFadeFromTheEdgesInward)
{
    for (const float s : { 1.0f, 1.25f, 1.5f })
    {
        DarknessLayer layer;
        layer.setScale (s);
        const int w = 900, h = 600;
        layer.setBounds (0, 0, w, h);

        kzvtest::RecordingGraphicsContext context;
        juce::Graphics g (context);
        layer.paintButton (g, true, true);
        const auto fills = context.getDrawings (RecordedDrawing::Kind::fillRect);
        ASSERT_EQ (fills.size(), 4u);

        // The fade depth is 100, 125 or 150 pixels at the three scales.
        const int c = (int) std::floor (100.0f * s + 0.5f);
        const auto dark = juce::Colour (0x99000000);
        const auto clear = juce::Colour (0x00000000);

        struct Band
        {
            juce::Rectangle<float> area;
            juce::Colour from;
            juce::Point<float> start;
            juce::Colour to;
            juce::Point<float> end;
        };

        // The bottom band is twice as deep as the others: at 1.25 it starts at 600 - 250 = 350.
        // The side bands run the full height, so they overlap the top and bottom ones in the
        // corners.
        const auto fc = (float) c;
        const Band bands[] = {
            { { 0.0f, 0.0f, (float) w, fc }, dark, { 0.0f, 0.0f }, clear, { 0.0f, fc } },
            { { 0.0f, (float) (h - 2 * c), (float) w, 2.0f * fc },
              clear,
              { 0.0f, (float) (h - 2 * c) },
              dark,
              { 0.0f, (float) h } },
            { { 0.0f, 0.0f, fc, (float) h }, dark, { 0.0f, 0.0f }, clear, { fc, 0.0f } },
            { { (float) (w - c), 0.0f, fc, (float) h }, clear, { (float) (w - c), 0.0f }, dark, { (float) w, 0.0f } },
        };

        for (size_t i = 0; i < 4; ++i)
        {
            const auto& fill = fills[i];
            const auto& band = bands[i];
            EXPECT_EQ (fill.rectangle, band.area) << s << " band " << i;
            ASSERT_TRUE (fill.fill.isGradient());
            const auto& gradient = *fill.fill.gradient;
            EXPECT_EQ (gradient.point1, band.start) << i;
            EXPECT_EQ (gradient.point2, band.end) << i;
            // Colour 0 belongs to point1 and colour 1 to point2, so swapped colours would turn the
            // fade outward.
            EXPECT_EQ (gradient.getColour (0), band.from) << i;
            EXPECT_EQ (gradient.getColour (1), band.to) << i;
            EXPECT_FALSE (gradient.isRadial);
        }
    }
}

TEST (DarknessLayer, IsAButtonThatReachesItsListeners)
{
    // Declared before the layer, so it is destroyed after it.
    struct Listener : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } listener;

    DarknessLayer layer;
    layer.addListener (&listener);
    layer.triggerClick();

    // The click arrives through the message loop.
    EXPECT_TRUE (kzvtest::pumpUntil ([&listener] { return listener.clicks == 1; }, 5000));
    // Reached even when the wait fails, because the check above is an EXPECT and does not leave
    // the test.
    layer.removeListener (&listener);
}
} // namespace
