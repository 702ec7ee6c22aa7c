/*
 * Paints a logarithmic frequency grid with gain and level labels around a graph rectangle. The
 * order in paint matters: the grid goes onto black, translucent gradients then darken it at the
 * sides and toward the middle, and the labels come last so that no gradient covers them. Positions
 * come from graphArea and the inherited scale, while eqRange and analyserRange change only the
 * label numbers. They are plain fields, so whoever sets them must also call repaint.
 */
#include "gui/editor/display/Scale.h"

#include "gui/toolkit/SharedFonts.h"

#include <cmath>

namespace
{
// Meant for sizes of 0 or more: the cast cuts toward zero, so 2.5 gives 3 but -0.7 gives 0.
int rounded (float value)
{
    return (int) (value + 0.5f);
}

constexpr float gridFrequencies[] = { 10.0f,   20.0f,   30.0f,   40.0f,    50.0f,    60.0f,    70.0f,   80.0f,
                                      90.0f,   100.0f,  200.0f,  300.0f,   400.0f,   500.0f,   600.0f,  700.0f,
                                      800.0f,  900.0f,  1000.0f, 2000.0f,  3000.0f,  4000.0f,  5000.0f, 6000.0f,
                                      7000.0f, 8000.0f, 9000.0f, 10000.0f, 20000.0f, 30000.0f, 40000.0f };

constexpr float labelFrequencies[] = { 10.0f,   20.0f,   50.0f,   100.0f,   200.0f,   500.0f,
                                       1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f, 40000.0f };

juce::String frequencyLabel (float hz)
{
    // 20000 becomes "20k" and 500 stays "500"; the added half keeps a division result just below a
    // whole number from losing one.
    if (hz >= 1000.0f)
        return juce::String ((int) (hz / 1000.0f + 0.5f)) + "k";

    return juce::String ((int) hz);
}
} // namespace

Scale::Scale()
{
    setOpaque (true);
    setBufferedToImage (true);
    // Nothing clips the drawing to the bounds any more, so paint has to stay inside them itself.
    setPaintingIsUnclipped (true);
    setInterceptsMouseClicks (false, false);
}

float Scale::frequencyPosition (const juce::Rectangle<float>& graph, float hz)
{
    const float span = std::log10 (44000.0f) - std::log10 (9.0f);
    // The axis ends are fixed here, so 9 Hz falls on the left edge of the graph and 44 kHz on the
    // right; hz must be above 0 for the logarithm.
    return graph.getX() + graph.getWidth() * (std::log10 (hz) - std::log10 (9.0f)) / span;
}

void Scale::drawLabel (juce::Graphics& g, const juce::String& text, int x, int y, int w, int h,
                       juce::Justification justification, juce::Colour colour, float fontHeight)
{
    g.setFont (SharedFonts::getRegularFont (fontHeight));
    g.setColour (colour);
    g.drawText (text, x, y, w, h, justification, true);
}

void Scale::paint (juce::Graphics& g)
{
    const float s = scale;
    const auto& G = graphArea;
    const auto R = [s] (float value) { return rounded (value * s); };

    g.fillAll (juce::Colour (0xff000000));

    const auto lineColour = juce::Colour (0xff383838);
    const auto gridColour = lineColour.withMultipliedBrightness (0.5f).withAlpha ((juce::uint8) 0xff);
    const auto dash = (float) R (3.0f);
    const float dashes[] = { dash, dash };

    // Vertical lines, 20 Hz and 20 kHz dashed.
    for (const float hz : gridFrequencies)
    {
        // Cutting to a whole pixel and adding a half centres the line on one pixel column, so it
        // stays sharp instead of smearing over two.
        const float x = (float) (int) frequencyPosition (G, hz) + 0.5f;
        const juce::Line<float> line (x, G.getY(), x, G.getBottom());

        if (hz == 20.0f || hz == 20000.0f)
        {
            g.setColour (lineColour);
            g.drawDashedLine (line, dashes, 2, 1.0f);
        }
        else
        {
            g.setColour (gridColour);
            g.drawLine (line, 1.0f);
        }
    }

    // Horizontal lines at every eighth of the height, the centre included.
    g.setColour (lineColour);

    for (int i = 0; i <= 24; i += 3)
    {
        const float y = (float) (int) (G.getY() + G.getHeight() * (float) i / 24.0f) + 0.5f;
        g.drawLine (G.getX(), y, G.getRight(), y, 1.0f);
    }

    // The grid fades in from the left and right edges.
    const auto black = juce::Colour (0xff000000);
    const auto clear = juce::Colour (0x00000000);
    // The strips are filled over the finished grid, opaque black at the outer edge and transparent
    // 6 scaled pixels further in.
    const int w6 = R (6.0f);
    const auto w6f = (float) w6;
    g.setGradientFill (juce::ColourGradient (black, G.getX(), 0.0f, clear, G.getX() + w6f, 0.0f, false));
    g.fillRect ((int) G.getX(), (int) G.getY(), w6, (int) G.getHeight() + 1);
    g.setGradientFill (juce::ColourGradient (clear, G.getRight() - w6f, 0.0f, black, G.getRight(), 0.0f, false));
    g.fillRect ((int) G.getRight() - w6, (int) G.getY(), w6, (int) G.getHeight() + 1);

    // ... and out toward the 0 dB line.
    const auto shade = juce::Colour (0xbb000000);
    const float middle = G.getY() + G.getHeight() / 2.0f;
    const int halfHeight = (int) G.getHeight() / 2;
    // Two mirrored gradients meet at the middle, where the grid is darkest; the lower one starts a
    // pixel further down.
    g.setGradientFill (juce::ColourGradient (clear, 0.0f, G.getY(), shade, 0.0f, middle, false));
    g.fillRect ((int) G.getX(), (int) G.getY(), (int) G.getWidth(), halfHeight);
    g.setGradientFill (juce::ColourGradient (shade, 0.0f, middle + 1.0f, clear, 0.0f, G.getBottom(), false));
    g.fillRect ((int) G.getX(), (int) middle + 1, (int) G.getWidth(), halfHeight);

    const auto fontHeight = (float) R (15.0f);

    for (const float hz : labelFrequencies)
    {
        // The label box is 40 scaled pixels wide and starts 20 to the left of the centre, which
        // puts the text under its grid line.
        const float centre = frequencyPosition (G, hz) - 0.5f;
        drawLabel (g, frequencyLabel (hz), (int) centre - R (20.0f), R (9.0f) + (int) (G.getY() + G.getHeight()),
                   R (40.0f), R (20.0f), juce::Justification::centred, juce::Colour (0xccffffff), fontHeight);
    }

    for (int i = 0; i <= 24; i += 3)
    {
        const int y = (int) (G.getY() + G.getHeight() * (float) i / 24.0f + 1.5f) - R (11.0f);
        // From the top, i = 0 gives 12 and i = 24 gives -12; with eqRange 1 the same lines read 24
        // to -24.
        drawLabel (g, juce::String ((eqRange + 1) * (12 - i)), R (7.0f), y, R (18.0f), R (20.0f),
                   juce::Justification::right, juce::Colour (0xbbffffff), fontHeight);
    }

    const auto analyserColour = juce::Colour (0xff0084f2).withSaturation (0.6f).withAlpha ((juce::uint8) 0xcc);

    for (int j = -12; j <= 48; j += 12)
    {
        const int y =
            (int) (G.getY() + G.getHeight() / 2.0f + (G.getHeight() / 2.0f) / 48.0f * (float) j + 1.5f) - R (11.0f);
        // The sign is turned because y grows downward: j = -12 lies above the middle and reads 12,
        // j = 48 lies at the bottom and reads -48. With analyserRange 1 the numbers double.
        drawLabel (g, juce::String (-(analyserRange + 1) * j), R (5.0f) + (int) (G.getX() + G.getWidth()), y, R (18.0f),
                   R (20.0f), juce::Justification::right, analyserColour, fontHeight);
    }
}
