/*
 * Paints the scale into a recording graphics context and checks the drawings that come out:
 * background, grid lines, edge fades and axis labels. paintScale() gives each painting the same
 * graph rectangle and size, so the expected positions can be worked out from the constant graph.
 * axisX() and gridX() compute where a frequency belongs, and expectedGlyphs() lays out the
 * expected labels for comparison with the glyphs drawn. The recording has no names for its
 * entries, so the tests tell lines, fades and text apart by kind and shape.
 */
#include "gui/editor/display/Scale.h"
#include "gui/toolkit/SharedFonts.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using kzvtest::RecordedDrawing;
using Kind = RecordedDrawing::Kind;

// Left 39, top 14, right 772 and bottom 290. The literals 290 and 772 in the label test are these
// edges.
const juce::Rectangle<float> graph (39.0f, 14.0f, 733.0f, 276.0f);

// The frequency's place on the axis from 9 Hz to 44 kHz across the graph.
float axisX (float hz)
{
    // 1 kHz lies log10 (1000 / 9) = 2.0458 into an axis of log10 (44000 / 9) = 3.6892 decades, so
    // l is 0.5545 and the place is 39 + 733 * 0.5545 = 445.47.
    const float l = (std::log10 (hz) - std::log10 (9.0f)) / (std::log10 (44000.0f) - std::log10 (9.0f));
    return graph.getX() + graph.getWidth() * l;
}

float gridX (float hz)
{
    // Cutting to a whole pixel and adding a half gives the centre of a line one pixel wide: 445.47
    // becomes 445.5.
    return (float) (int) axisX (hz) + 0.5f;
}

std::vector<RecordedDrawing> paintScale (Scale& scale, float s = 1.0f)
{
    scale.setScale (s);
    scale.graphArea = graph;
    scale.setBounds (0, 0, 809, 322);
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    // Called directly, paint() draws into the recording context and does not go through the
    // component's cached image.
    scale.paint (g);
    return context.getDrawings();
}

struct Label
{
    juce::String text;
    juce::Rectangle<int> box;
    juce::Justification justification;
};

std::vector<kzvtest::PlacedGlyph> expectedGlyphs (const std::vector<Label>& labels, float fontHeight)
{
    std::vector<kzvtest::PlacedGlyph> glyphs;
    const auto font = SharedFonts::getRegularFont (fontHeight);

    for (const auto& label : labels)
    {
        const auto laid =
            kzvtest::glyphsOf (kzvtest::layOutText (font, label.text, label.box.toFloat(), label.justification, true));
        glyphs.insert (glyphs.end(), laid.begin(), laid.end());
    }

    return glyphs;
}

TEST (Scale, ThirtyOneFrequencyLinesTwentyHertzAndKilohertzDashed)
{
    Scale scale;
    const auto drawings = paintScale (scale);
    const auto grid = juce::Colour (0xff383838).withMultipliedBrightness (0.5f);

    // A set keeps one entry per position, so the many dashes of one line count once.
    std::set<float> solid, dashed;

    for (const auto& d : drawings)
    {
        if (d.kind == Kind::fillPath)
        {
            const auto bounds = d.path.getBounds();

            // A solid vertical line is recorded as a filled path about one pixel wide; the height
            // limit keeps other thin shapes out.
            if (bounds.getWidth() <= 1.001f && bounds.getHeight() > 100.0f)
            {
                EXPECT_EQ (d.colour(), grid);
                EXPECT_FLOAT_EQ (bounds.getY(), graph.getY());
                EXPECT_FLOAT_EQ (bounds.getBottom(), graph.getBottom());
                solid.insert (bounds.getCentreX());
            }
        }

        if (d.kind == Kind::drawLine && d.line.isVertical())
        {
            EXPECT_EQ (d.colour(), juce::Colour (0xff383838));
            EXPECT_NEAR (d.line.getLength(), 3.0f, 1.0e-3f);
            dashed.insert (d.line.getStartX());
        }
    }

    // The 31 lines less the two dashed ones. One line for each step of 10 to 90 Hz, 100 to 900 Hz,
    // 1 to 9 kHz and 10 to 40 kHz makes 9 + 9 + 9 + 4 = 31.
    EXPECT_EQ (solid.size(), 29u);
    EXPECT_EQ (dashed, (std::set<float> { gridX (20.0f), gridX (20000.0f) }));
    EXPECT_EQ (solid.count (445.5f), 1u);
    EXPECT_FLOAT_EQ (gridX (1000.0f), 445.5f);

    for (const float hz : { 10.0f, 50.0f, 90.0f, 100.0f, 900.0f, 1000.0f, 9000.0f, 10000.0f, 30000.0f, 40000.0f })
        EXPECT_EQ (solid.count (gridX (hz)), 1u) << hz;
}

TEST (Scale, NineDecibelLinesAndTheFades)
{
    Scale scale;
    const auto drawings = paintScale (scale);
    std::vector<float> rows;

    for (const auto& d : drawings)
    {
        if (d.kind != Kind::fillPath)
            continue;

        const auto bounds = d.path.getBounds();

        if (bounds.getHeight() <= 1.001f && bounds.getWidth() > 100.0f)
        {
            EXPECT_EQ (d.colour(), juce::Colour (0xff383838));
            EXPECT_FLOAT_EQ (bounds.getX(), graph.getX());
            EXPECT_FLOAT_EQ (bounds.getRight(), graph.getRight());
            rows.push_back (bounds.getCentreY());
        }
    }

    std::vector<float> expected;
    // One line for every 3 of the axis's 24 dB: i = 4 * 3 gives 14 + 138 = 152 and a line at
    // 152.5, i = 24 gives 290.5.
    for (int i = 0; i <= 24; i += 3)
        expected.push_back ((float) (int) (graph.getY() + graph.getHeight() * (float) i / 24.0f) + 0.5f);

    // Vectors are compared, so order and repeats count: each line must come once, from top to
    // bottom.
    EXPECT_EQ (rows, expected);

    std::vector<RecordedDrawing> gradients;
    for (const auto& d : drawings)
        if (d.kind == Kind::fillRect && d.fill.isGradient())
            gradients.push_back (d);

    ASSERT_EQ (gradients.size(), 4u);
    // The fades are 277 high, one more than the graph, and so reach over the bottom line, which
    // fills the row from 290 to 291.
    EXPECT_EQ (gradients[0].rectangle, juce::Rectangle<float> (39.0f, 14.0f, 6.0f, 277.0f));
    EXPECT_EQ (gradients[1].rectangle, juce::Rectangle<float> (766.0f, 14.0f, 6.0f, 277.0f));
    // The upper shade ends at 14 + 138 = 152 and the lower one starts at 153. The row between them
    // holds the 0 dB line at 152.5, which neither shade darkens.
    EXPECT_EQ (gradients[2].rectangle, juce::Rectangle<float> (39.0f, 14.0f, 733.0f, 138.0f));
    EXPECT_EQ (gradients[3].rectangle, juce::Rectangle<float> (39.0f, 153.0f, 733.0f, 138.0f));

    const auto& shade = *gradients[2].fill.gradient;
    EXPECT_EQ (shade.getColour (0), juce::Colour (0x00000000));
    EXPECT_EQ (shade.getColour (1), juce::Colour (0xbb000000));
    EXPECT_FLOAT_EQ (shade.point2.y, 152.0f);
    EXPECT_EQ (gradients[0].fill.gradient->getColour (0), juce::Colour (0xff000000));

    // The background first.
    ASSERT_FALSE (drawings.empty());
    EXPECT_EQ (drawings[0].kind, Kind::fillRect);
    EXPECT_EQ (drawings[0].colour(), juce::Colour (0xff000000));
}

TEST (Scale, LabelsOfTheThreeAxes)
{
    for (const int range : { 0, 1 })
    {
        // The graph is the same at both scales; only the text boxes, their offsets and the font
        // grow.
        for (const float s : { 1.0f, 1.5f })
        {
            Scale scale;
            scale.eqRange = range;
            scale.analyserRange = range;
            const auto drawings = paintScale (scale, s);
            // Rounds half up: 9 * 1.5 = 13.5 becomes 14, and the font height 15 * 1.5 = 22.5
            // becomes 23.
            const auto R = [s] (float v) { return (int) (v * s + 0.5f); };

            std::vector<Label> labels;
            const char* frequencies[] = {
                "10", "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k", "40k"
            };
            const float hz[] = { 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 40000 };

            for (int i = 0; i < 12; ++i)
            {
                const float centre = axisX (hz[i]) - 0.5f;
                labels.push_back ({ frequencies[i],
                                    { (int) centre - R (20.0f), R (9.0f) + 290, R (40.0f), R (20.0f) },
                                    juce::Justification::centred });
            }

            // Range 1 doubles the numbers but not the places: i = 3 reads 9 at range 0 and 18 at
            // range 1, at the same height.
            for (int i = 0; i <= 24; i += 3)
                labels.push_back (
                    { juce::String ((range + 1) * (12 - i)),
                      { R (7.0f), (int) (14.0f + 276.0f * (float) i / 24.0f + 1.5f) - R (11.0f), R (18.0f), R (20.0f) },
                      juce::Justification::right });

            const juce::String right[][6] = { { "12", "0", "-12", "-24", "-36", "-48" },
                                              { "24", "0", "-24", "-48", "-72", "-96" } };

            // The analyser's 0 sits on the graph's centre at 152, and a step of 12 is 138 / 48 *
            // 12 = 34.5 pixels. So j = 0 lies at 117.5 and j = 5 at the bottom, 290, before the
            // text offset.
            for (int j = 0; j < 6; ++j)
                labels.push_back (
                    { right[range][j],
                      { R (5.0f) + 772,
                        (int) (14.0f + 138.0f + 138.0f / 48.0f * (float) (12 * j - 12) + 1.5f) - R (11.0f), R (18.0f),
                        R (20.0f) },
                      juce::Justification::right });

            EXPECT_TRUE (
                kzvtest::sameGlyphs (expectedGlyphs (labels, (float) R (15.0f)), kzvtest::glyphsDrawn (drawings)))
                << range << " " << s;

            // Their colours, in drawing order: frequencies, filter gains, analyser levels.
            std::vector<juce::Colour> colours;
            // Runs of one colour shrink to one entry, so three entries mean that each group of
            // labels is drawn in one block.
            for (const auto& d : drawings)
                if (d.kind == Kind::drawGlyph && (colours.empty() || colours.back() != d.colour()))
                    colours.push_back (d.colour());

            const auto analyser = juce::Colour (0xff0084f2).withSaturation (0.6f).withAlpha ((juce::uint8) 0xcc);
            EXPECT_EQ (colours,
                       (std::vector<juce::Colour> { juce::Colour (0xccffffff), juce::Colour (0xbbffffff), analyser }));
        }
    }
}

TEST (Scale, IsOpaqueBufferedAndDeafToTheMouse)
{
    Scale scale;
    EXPECT_TRUE (scale.isOpaque());
    EXPECT_NE (scale.getCachedComponentImage(), nullptr);
    // Both start as true, so the false expected below must have been written by the call.
    bool children = true, self = true;
    scale.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}
} // namespace
