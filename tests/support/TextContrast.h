#pragma once

#include "tests/support/RecordingGraphicsContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// How well recorded text stands out from what lies under it, read from the drawing calls
// rather than from rasterised text: each glyph's colour against the colour the fills, gradients
// and pictures drawn before it leave at the middle of the glyph, as the contrast ratio of the
// web content guidelines (1 for equal colours, 21 for black on white).
namespace kzvtest
{
// The contrast ratio of two colours by their relative luminance; alpha is ignored.
double contrastRatio (juce::Colour a, juce::Colour b);

struct GlyphContrast
{
    int drawing = 0;           // its index among the drawings
    int glyph = 0;             // the glyph number
    juce::Point<float> middle; // the middle of the glyph's outline, device coordinates
    juce::Colour text;         // the glyph's colour laid over the background
    juce::Colour background;   // what lay under the glyph's middle
    double ratio = 1.0;
};

// Every glyph that shows: glyphs with no outline (spaces), glyphs drawn again within two
// pixels by a later glyph of the same number and size (the light copy behind engraved text)
// and glyphs a later opaque fill hides are left out. The background starts as the canvas
// colour, then takes every fill before the glyph whose clip and shape hold its middle.
std::vector<GlyphContrast> glyphContrasts (const std::vector<RecordedDrawing>& drawings,
                                           juce::Colour canvas = juce::Colours::black);

// The component painted with its children, as the framework paints a window, into a recording
// context: children buffered to an image are painted directly, so that their text is recorded.
std::vector<RecordedDrawing> recordComponent (juce::Component& component);

// The glyph's place, colours, ratio and font height, for failure messages.
juce::String describeGlyphContrast (const std::vector<RecordedDrawing>& drawings, const GlyphContrast& glyph);
} // namespace kzvtest
