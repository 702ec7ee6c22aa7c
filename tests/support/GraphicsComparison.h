#pragma once

#include "tests/support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Comparisons of recorded drawings with independently made expectations: paths built the way
// the design describes them, text laid out by juce::GlyphArrangement for the intended
// rectangle, and the part of a picture an image draw shows, found from its pixel address.
namespace kzvtest
{
// Same elements in the same order, every coordinate within the tolerance, same winding rule.
testing::AssertionResult samePath (const juce::Path& expected, const juce::Path& actual, float tolerance = 1.0e-3f);

// The number of sub-paths (startNewSubPath elements) of a path.
int countSubPaths (const juce::Path& path);

// One glyph of drawn or laid-out text: its glyph number, the position of its origin (on the
// baseline) in the drawing's coordinates, and its font.
struct PlacedGlyph
{
    int glyph;
    juce::Point<float> position;
    juce::Font font;
};

// The glyphs the drawings show, in drawing order.
std::vector<PlacedGlyph> glyphsDrawn (const std::vector<RecordedDrawing>& drawings);

// The glyphs an arrangement draws (whitespace draws nothing), in order.
std::vector<PlacedGlyph> glyphsOf (const juce::GlyphArrangement& arrangement);

// Lays text out the way juce::Graphics::drawText does: one line curtailed to the width
// (with an ellipsis if asked), justified in the area.
juce::GlyphArrangement layOutText (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                                   juce::Justification justification, bool useEllipsis);

// Lays text out the way juce::Graphics::drawFittedText does.
juce::GlyphArrangement layOutFittedText (const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
                                         juce::Justification justification, int maximumLines,
                                         float minimumHorizontalScale);

// Same glyph numbers in the same order, positions within the tolerance, fonts of the same
// typeface, height and horizontal scale.
testing::AssertionResult sameGlyphs (const std::vector<PlacedGlyph>& expected, const std::vector<PlacedGlyph>& actual,
                                     float tolerance = 0.01f);

// The part of the full picture (x, y, width, height in its pixels) that a drawn image shows,
// from the address of its first pixel; nothing when it shares no pixels with the picture.
std::optional<juce::Rectangle<int>> sourceRectangleIn (const juce::Image& drawn, const juce::Image& full);

// Where a drawn image lands, in device coordinates (the bounds of its transformed rectangle).
juce::Rectangle<float> destinationOf (const RecordedDrawing& imageDrawing);

// Printable forms for failure messages.
juce::String describe (const juce::Path& path);
juce::String describe (const RecordedDrawing& drawing);
} // namespace kzvtest
