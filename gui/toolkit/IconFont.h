#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded icon font (an OpenType font with CFF outlines, the FontAwesome 4 code points)
// and the code points the editors draw from it, named after the font's own glyph names.
namespace IconGlyph
{
constexpr juce::juce_wchar heart = 0xf004;
constexpr juce::juce_wchar ok = 0xf00c;     // the tick
constexpr juce::juce_wchar remove = 0xf00d; // the cross that closes
constexpr juce::juce_wchar cog = 0xf013;
constexpr juce::juce_wchar arrowLeft = 0xf060;
constexpr juce::juce_wchar arrowRight = 0xf061;
constexpr juce::juce_wchar arrowUp = 0xf062;
constexpr juce::juce_wchar arrowDown = 0xf063;
constexpr juce::juce_wchar folderOpen = 0xf07c;
constexpr juce::juce_wchar cogs = 0xf085;
constexpr juce::juce_wchar twitter = 0xf099;
constexpr juce::juce_wchar facebook = 0xf09a;
constexpr juce::juce_wchar globe = 0xf0ac;
constexpr juce::juce_wchar save = 0xf0c7;
constexpr juce::juce_wchar caretDown = 0xf0d7;
constexpr juce::juce_wchar caretUp = 0xf0d8;
constexpr juce::juce_wchar question = 0xf128;
constexpr juce::juce_wchar exclamation = 0xf12a;
constexpr juce::juce_wchar unlockAlt = 0xf13e;
constexpr juce::juce_wchar trash = 0xf1f8;
constexpr juce::juce_wchar blackTie = 0xf27e;
} // namespace IconGlyph

// A new reference to the icon typeface, made on first use (safe from any thread) and kept
// until the library is unloaded; never null.
juce::Typeface::Ptr getIconTypeface();

// Draws one character of the icon font at the given height, centred both ways in the area, in
// g's current colour. A glyph wider than the area is left out (no ellipsis).
void drawIconGlyph (juce::Graphics& g, juce::juce_wchar codePoint, float height, juce::Rectangle<float> area);
