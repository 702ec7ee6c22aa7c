/*
 * Paints the background into a recording context and checks the drawings it makes: backdrop pieces
 * and the control plate as images, the corner grip as filled paths. Scale and bounds are set
 * before painting, since the expected positions derive from both. Hovering or dragging lightens
 * the grip and hiding removes it. The last test attaches a repaint recorder instead, to see which
 * areas a change of these flags invalidates.
 */
#include "gui/editor/widgets/Background.h"
#include "gui/editor/widgets/ScaledImages.h"
#include "gui/editor/widgets/ScaledSize.h"
#include "tests/support/GraphicsComparison.h"
#include "tests/support/RepaintRecorder.h"

#include <gtest/gtest.h>

namespace
{
using kzvtest::RecordedDrawing;
using Kind = RecordedDrawing::Kind;

// Calls paint directly and returns the drawings in the order they were made, which the tests rely
// on when they index them.
std::vector<RecordedDrawing> paintBackground (Background& background)
{
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    background.paint (g);
    return context.getDrawings();
}

TEST (Background, StretchesTheBackdropAndAnchorsThePlateAtEachScale)
{
    struct Case
    {
        float scale;
        const char* suffix;
        int plateWidth, plateHeight;
    };

    // 1.1 is no interface scale of its own: it takes the 100 % pictures.
    const Case cases[] = { { 1.0f, "_100_png", 532, 150 },
                           { 1.25f, "_125_png", 666, 186 },
                           { 1.5f, "_150_png", 801, 223 },
                           { 1.1f, "_100_png", 532, 150 } };

    for (const auto& c : cases)
    {
        Background background;
        background.setScale (c.scale);
        background.setBounds (0, 0, 1100, 700);
        const auto drawings = paintBackground (background);
        const auto images = [&drawings] {
            std::vector<RecordedDrawing> list;
            for (const auto& d : drawings)
                if (d.kind == Kind::drawImage)
                    list.push_back (d);
            return list;
        }();

        // Order counts here: index 0 is the top left piece of the backdrop, and index 9, the last,
        // is the plate, which therefore lies on top.
        ASSERT_EQ (images.size(), 10u) << c.scale;

        const auto backdrop = getScaledImage ("background", c.scale);
        // At 1.25 the corner is 375 by 100. Source and destination have the same size, so this
        // piece is not stretched.
        const int left = scaledSize (300.0f, c.scale);
        const int top = scaledSize (80.0f, c.scale);
        EXPECT_EQ (kzvtest::destinationOf (images[0]), juce::Rectangle<float> (0.0f, 0.0f, (float) left, (float) top));
        EXPECT_EQ (kzvtest::sourceRectangleIn (images[0].image, backdrop), juce::Rectangle<int> (0, 0, left, top));

        const auto plate = getScaledImage ("controlarea", c.scale);
        ASSERT_EQ (plate.getBounds(), juce::Rectangle<int> (c.plateWidth, c.plateHeight)) << c.suffix;
        EXPECT_EQ (kzvtest::sourceRectangleIn (images[9].image, plate), plate.getBounds());
        // At 1.5 the plate sits at x = 149, from (1100 - 801) / 2 in integer division, and at y =
        // 477, flush with the bottom edge.
        EXPECT_EQ (kzvtest::destinationOf (images[9]),
                   juce::Rectangle<int> ((1100 - c.plateWidth) / 2, 700 - c.plateHeight, c.plateWidth, c.plateHeight)
                       .toFloat());
    }
}

TEST (Background, TheGripLightsWhileHoveredOrDragged)
{
    const float s = 1.25f;
    const int w = 1038, h = 713;
    const auto R = [s] (float v) { return (float) scaledSize (v, s); };

    // 0 is the grip at rest, 1 hovered only, 2 dragged only.
    for (const int state : { 0, 1, 2 })
    {
        Background background;
        background.setScale (s);
        background.setBounds (0, 0, w, h);
        background.setGripHovered (state == 1);
        background.setGripDragged (state == 2);

        std::vector<RecordedDrawing> fills;
        for (const auto& d : paintBackground (background))
            if (d.kind == Kind::fillPath)
                fills.push_back (d);

        ASSERT_EQ (fills.size(), 3u);
        // Either flag alone lightens the first two fills; the third stays dark grey in all three
        // states.
        const auto lit = juce::Colour (state == 0 ? 0xff414141 : 0xff818181);
        EXPECT_EQ (fills[0].colour(), lit);
        EXPECT_EQ (fills[1].colour(), lit);
        EXPECT_EQ (fills[2].colour(), juce::Colour (0xff232323));

        juce::Path dot;
        // At 1.25 the offsets 15 and 18 round to 19 and 23 and the size is 10, so the dot's box
        // starts at (1019, 690).
        dot.addEllipse ((float) w - R (15.0f), (float) h - R (18.0f), R (8.0f), R (8.0f));
        EXPECT_TRUE (kzvtest::samePath (dot, fills[0].path)) << kzvtest::describe (fills[0].path);
        EXPECT_EQ (fills[1].path.getBounds(),
                   juce::Rectangle<float> ((float) w - R (17.0f), (float) h - R (20.0f), R (7.0f), R (7.0f)));
        EXPECT_GT (fills[2].path.getBounds().getWidth(), R (7.0f));
    }
}

TEST (Background, AHiddenGripIsNotDrawn)
{
    Background background;
    background.setBounds (0, 0, 830, 570);
    background.setGripHidden (true);
    EXPECT_TRUE (background.isGripHidden());

    for (const auto& d : paintBackground (background))
        EXPECT_NE (d.kind, Kind::fillPath);
}

TEST (Background, AChangeOfTheGripRepaintsOnlyItsCorner)
{
    Background background;
    background.setScale (1.5f);
    background.setBounds (0, 0, 1245, 855);
    background.setVisible (true);
    auto* recorder = new kzvtest::RepaintRecorder();
    // The component takes ownership of the recorder, so it must not be deleted here.
    background.setCachedComponentImage (recorder);
    // Drops whatever attaching and setup recorded, so that only the flag changes below count.
    recorder->reset();

    // Both flags are already false, so setting them again is no change and must not repaint.
    background.setGripHovered (false);
    background.setGripDragged (false);
    EXPECT_TRUE (recorder->nothingRecorded());

    background.setGripHovered (true);
    ASSERT_EQ (recorder->areas.size(), 1u);
    // The corner is 22 units wide and high, 33 pixels at scale 1.5.
    EXPECT_EQ (recorder->areas[0], juce::Rectangle<int> (1245 - 33, 855 - 33, 33, 33));

    background.setGripDragged (true);
    background.setGripHovered (false);
    // Each real change adds one area, even the end of the hover while the drag still goes on.
    EXPECT_EQ (recorder->areas.size(), 3u);

    recorder->reset();
    background.setGripHidden (true);
    EXPECT_TRUE (recorder->nothingRecorded());
}
} // namespace
