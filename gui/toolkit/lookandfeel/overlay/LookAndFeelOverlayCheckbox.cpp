/*
 * Draws a check box as the inherited raised body and, when ticked, two passes of an icon glyph,
 * the translucent one first so that the black one lies on top.
 */
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlayCheckbox.h"

#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/lookandfeel/overlay/OverlayColourTables.h"

LookAndFeelOverlayCheckbox::LookAndFeelOverlayCheckbox()
{
    // The base constructor has already set its colours; ids missing from this shorter table keep
    // them.
    applyColourTable (*this, overlayControlShortColourTable);
}

void LookAndFeelOverlayCheckbox::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                              float h, bool ticked, bool, bool isHighlighted, bool isDown)
{
    drawButtonShape (g, x, y + 3.0f, w, h, isHighlighted, isDown, component.isEnabled());

    if (! ticked)
        return;

    // The glyph is centred in the box widened by 10 s on every side.
    const float s = scale;
    const float height = 13.0f * s;

    g.setColour (juce::Colour (0x22000000));
    // At s = 1 a box with x = 0 and w = 20 gives -8 and 40, which centres the glyph at 12, two
    // pixels right of the box's centre.
    drawIconGlyph (g, IconGlyph::ok, height,
                   { x + 2.0f - 10.0f * s, y + 2.0f - 10.0f * s, w + 20.0f * s, h + 20.0f * s });
    g.setColour (juce::Colours::black);
    drawIconGlyph (g, IconGlyph::ok, height,
                   { x + 1.0f - 10.0f * s, y + 1.0f - 10.0f * s, w + 20.0f * s, h + 20.0f * s });
}
