/*
 * Draws a toggle button as a state picture with a vector glyph on top. The constructor loads the
 * path once, and each paint fits it to the current scale.
 */
#include "gui/editor/widgets/AlphaButton.h"

#include "BinaryData.h"
#include "gui/editor/widgets/ScaledImages.h"
#include "gui/editor/widgets/ScaledSize.h"

AlphaButton::AlphaButton()
{
    glyph.loadPathFromData (BinaryData::alphaGlyph_path, (size_t) BinaryData::alphaGlyph_pathSize);
}

void AlphaButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    g.drawImageAt (getScaledImage (on ? "button_small_down_blue" : "button_small_up", scale), 0, 0);

    if (glyph.isEmpty())
        return;

    const auto R = [this] (float value) { return (float) scaledSize (value, scale); };
    const auto fit = glyph.getTransformToScaleToFit ({ R (10.0f), R (10.0f), R (7.0f), R (7.0f) }, true,
                                                     juce::Justification::centred);

    // The dark copy goes first as a shadow; the letter then covers it one pixel up and left at
    // every scale.
    g.setColour (juce::Colour (0x4c000000));
    g.fillPath (glyph, fit);
    g.setColour (juce::Colour (on ? 0xffffffff : 0x66ffffff));
    g.fillPath (glyph, fit.translated (-1.0f, -1.0f));
}
