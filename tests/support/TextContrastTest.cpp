/*
 * Checks contrastRatio on known pairs of colours and glyphContrasts on small painted scenes. Each
 * scene is a row in a table, with a function that paints it, the ratio expected of its glyphs and
 * how many should show. The loop has record paint the row into a recording context of 200 by 100,
 * then measures the drawings against a black canvas. A ratio of 0 marks a row without a fixed
 * value.
 */
#include "tests/support/TextContrast.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using kzvtest::contrastRatio;

// The font height is set before the scene is painted, so the rows do not depend on a default font
// size.
std::vector<kzvtest::RecordedDrawing> record (const std::function<void (juce::Graphics&)>& paint)
{
    kzvtest::RecordingGraphicsContext context ({ 0, 0, 200, 100 });
    juce::Graphics g (context);
    g.setFont (20.0f);
    paint (g);
    return context.getDrawings();
}

TEST (TextContrast, RatiosFollowTheRelativeLuminance)
{
    EXPECT_NEAR (contrastRatio (juce::Colours::black, juce::Colours::white), 21.0, 1.0e-9);
    EXPECT_NEAR (contrastRatio (juce::Colours::white, juce::Colours::black), 21.0, 1.0e-9);
    EXPECT_NEAR (contrastRatio (juce::Colour (0xff777777), juce::Colour (0xff777777)), 1.0, 1.0e-9);

    // Mid grey 0x77 has the relative luminance 0.1845: (1.05) / (0.2345) against white.
    EXPECT_NEAR (contrastRatio (juce::Colour (0xff777777), juce::Colours::white), 4.48, 0.01);
}

TEST (TextContrast, EachGlyphIsMeasuredAgainstWhatLiesUnderItsMiddle)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::Graphics&)> paint;
        // A real ratio is at least 1, which leaves 0 free as the mark for "no fixed value".
        double ratio; // of every glyph that shows
        size_t glyphs;
    };

    const Case cases[] = {
        { "black on white",
          [] (juce::Graphics& g) {
              g.fillAll (juce::Colours::white);
              g.setColour (juce::Colours::black);
              g.drawText ("ab", 0, 0, 200, 100, juce::Justification::centred);
          },
          21.0, 2 },
        { "white on the canvas's black, half transparent: grey 0x80",
          [] (juce::Graphics& g) {
              // An alpha of 0.5 is stored as 128, so white over black gives 128, or 0x80, in each
              // channel and a ratio of about 5.3.
              g.setColour (juce::Colours::white.withAlpha (0.5f));
              g.drawText ("ab", 0, 0, 200, 100, juce::Justification::centred);
          },
          contrastRatio (juce::Colour (0xff808080), juce::Colours::black), 2 },
        { "white on a light grey rounded box over black",
          [] (juce::Graphics& g) {
              g.setColour (juce::Colour (0xffe0e0e0));
              // The box is recorded as a shape that must be found under the glyphs: against it
              // white has a ratio of about 1.32, against the bare canvas it would have 21.
              g.fillRoundedRectangle (10.0f, 10.0f, 180.0f, 80.0f, 4.0f);
              g.setColour (juce::Colours::white);
              g.drawText ("ab", 0, 0, 200, 100, juce::Justification::centred);
          },
          contrastRatio (juce::Colours::white, juce::Colour (0xffe0e0e0)), 2 },
        { "engraved: the white copy a pixel below is no text",
          [] (juce::Graphics& g) {
              g.fillAll (juce::Colour (0xffeeeeee));
              g.setColour (juce::Colours::white);
              // Drawn first and one pixel lower, so four glyphs are recorded but only the two dark
              // ones are expected.
              g.drawText ("ab", 0, 1, 200, 100, juce::Justification::centred);
              g.setColour (juce::Colour (0xff111111));
              g.drawText ("ab", 0, 0, 200, 100, juce::Justification::centred);
          },
          contrastRatio (juce::Colour (0xff111111), juce::Colour (0xffeeeeee)), 2 },
        { "text that an opaque fill hides",
          [] (juce::Graphics& g) {
              g.setColour (juce::Colours::white);
              g.drawText ("ab", 0, 0, 200, 100, juce::Justification::centred);
              // The fill has to come after the text to hide it. No glyph is left to compare, so
              // the count of 0 is the whole check.
              g.fillAll (juce::Colours::white);
          },
          0.0, 0 },
        { "a gradient under the text: its colour at the glyphs' middle",
          [] (juce::Graphics& g) {
              g.setGradientFill (
                  juce::ColourGradient::vertical (juce::Colours::black, 0.0f, juce::Colours::white, 100.0f));
              g.fillAll();
              g.setColour (juce::Colours::white);
              // The same letter twice gives both glyphs the same middle height, and so the same
              // grey behind them.
              g.drawText ("oo", 0, 0, 200, 100, juce::Justification::centred);
          },
          0.0, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto drawings = record (c.paint);
        const auto glyphs = kzvtest::glyphContrasts (drawings, juce::Colours::black);
        // Checked before the ratios, since a loop over too few glyphs, or none, would pass
        // unnoticed.
        ASSERT_EQ (glyphs.size(), c.glyphs);

        for (const auto& glyph : glyphs)
        {
            if (c.ratio > 0.0)
            {
                EXPECT_NEAR (glyph.ratio, c.ratio, 0.05) << kzvtest::describeGlyphContrast (drawings, glyph);
                continue;
            }

            // The gradient's grey at the glyph's middle, as the gradient itself gives it.
            const auto grey = juce::ColourGradient::vertical (juce::Colours::black, 0.0f, juce::Colours::white, 100.0f)
                                  .getColourAtPosition (glyph.middle.y / 100.0);
            // The gradient runs from y = 0 to y = 100, so a middle at y = 50 is position 0.5. The
            // tolerance of 2 leaves room for rounding in the channels.
            EXPECT_NEAR (glyph.background.getRed(), grey.getRed(), 2);
            EXPECT_NEAR (glyph.ratio, contrastRatio (juce::Colours::white, grey), 0.1);
        }
    }
}
} // namespace
