/*
 * Paints four edge gradients over whatever lies beneath, leaving the middle clear.
 */
#include "gui/editor/widgets/DarknessLayer.h"

#include "gui/editor/widgets/ScaledSize.h"

void DarknessLayer::paintButton (juce::Graphics& g, bool, bool)
{
    const int c = scaledSize (100.0f, scale);
    const int w = getWidth();
    const int h = getHeight();
    const auto dark = juce::Colour (0x99000000);
    const auto clear = juce::Colour (0x00000000);

    const auto band = [&g] (juce::Colour from, float x1, float y1, juce::Colour to, float x2, float y2, int x, int y,
                            int bandWidth, int bandHeight) {
        g.setGradientFill (juce::ColourGradient (from, x1, y1, to, x2, y2, false));
        g.fillRect (x, y, bandWidth, bandHeight);
    };

    const auto cf = (float) c;
    band (dark, 0.0f, 0.0f, clear, 0.0f, cf, 0, 0, w, c);
    // The bottom band is twice as deep as the others.
    band (clear, 0.0f, (float) (h - 2 * c), dark, 0.0f, (float) h, 0, h - 2 * c, w, 2 * c);
    // The side bands overlap the top and bottom ones, so corners get darker: two layers of 60 %
    // black leave 0.4 * 0.4 = 16 % of the light.
    band (dark, 0.0f, 0.0f, clear, cf, 0.0f, 0, 0, c, h);
    band (clear, (float) (w - c), 0.0f, dark, (float) w, 0.0f, w - c, 0, c, h);
}
