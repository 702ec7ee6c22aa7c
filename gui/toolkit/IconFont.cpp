/*
 * Draws icons as text: a code point becomes a one-character string, set in a typeface that is
 * loaded once and shared by all calls.
 */
#include "gui/toolkit/IconFont.h"

#include "BinaryData.h"

juce::Typeface::Ptr getIconTypeface()
{
    static const juce::Typeface::Ptr typeface = [] {
        if (auto icons = juce::Typeface::createSystemTypefaceFor (BinaryData::FontAwesome_otf,
                                                                  (size_t) BinaryData::FontAwesome_otfSize))
            return icons;

        // Stands in when the embedded data gives no typeface, and is then kept like the icon font.
        return juce::Font::getDefaultTypefaceForFont (juce::Font());
    }();

    return typeface;
}

void drawIconGlyph (juce::Graphics& g, juce::juce_wchar codePoint, float height, juce::Rectangle<float> area)
{
    g.setFont (juce::Font (getIconTypeface()).withHeight (height));
    g.drawText (juce::String::charToString (codePoint), area, juce::Justification::centred, false);
}
