/*
 * Paints the lasso rectangle at two scales and checks its faint fill, its dashed frame and that it
 * does not take mouse clicks. The fill must be the first drawing; each later one is taken for a
 * dash and assigned to an edge by its shape and place.
 */
#include "gui/editor/display/SelectionRect.h"
#include "tests/support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

namespace
{
using kzvtest::RecordedDrawing;
using Kind = RecordedDrawing::Kind;

TEST (SelectionRect, AFaintAreaInADashedFrame)
{
    for (const float s : { 1.0f, 1.25f })
    {
        SelectionRect lasso;
        lasso.setScale (s);
        lasso.setBounds (10, 20, 60, 30);

        kzvtest::RecordingGraphicsContext context;
        juce::Graphics g (context);
        lasso.paint (g);
        const auto drawings = context.getDrawings();
        ASSERT_FALSE (drawings.empty());

        EXPECT_EQ (drawings[0].kind, Kind::fillRect);
        EXPECT_EQ (drawings[0].rectangle, juce::Rectangle<float> (0.0f, 0.0f, 60.0f, 30.0f));
        EXPECT_EQ (drawings[0].colour(), juce::Colour (0x1987cefa));

        // Dashes of round(3 s) along the four edges, in sky blue at half alpha.
        const float dash = (float) (int) (3.0f * s + 0.5f);
        int top = 0, right = 0, bottom = 0, left = 0;

        for (size_t i = 1; i < drawings.size(); ++i)
        {
            const auto& d = drawings[i];
            EXPECT_EQ (d.colour(), juce::Colour (0x7f87cefa));
            const auto area = d.kind == Kind::drawLine ? juce::Rectangle<float> (d.line.getStart(), d.line.getEnd())
                                                       : d.path.getBounds();

            if (d.kind == Kind::drawLine)
            {
                // Only the upper bound is fixed, since the last dash on an edge can be cut short:
                // 3 pixels at scale 1, and 3.75 rounded to 4 at scale 1.25.
                EXPECT_LE (d.line.getLength(), dash + 1.0e-3f);
            }

            // Flat dashes belong to the top or bottom edge, told apart by y. The others are
            // upright and go left or right by x.
            if (area.getHeight() < 1.5f && area.getCentreY() < 1.0f)
                ++top;
            else if (area.getHeight() < 1.5f)
                ++bottom;
            else if (area.getCentreX() < 1.0f)
                ++left;
            else
                ++right;
        }

        EXPECT_GT (top, 5);
        EXPECT_GT (bottom, 5);
        EXPECT_GT (left, 2);
        EXPECT_GT (right, 2);

        bool self = true, children = true;
        lasso.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
    }
}
} // namespace
