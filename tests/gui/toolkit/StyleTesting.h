#pragma once

#include "gui/toolkit/ColourTable.h"
#include "tests/support/GraphicsComparison.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

// What the look-and-feel tests share: recording a drawing, the text it shows with its colours,
// and the colour tables read back.
namespace styletest
{
using kzvtest::RecordedDrawing;
using Kind = RecordedDrawing::Kind;

// The drawings a paint function makes.
std::vector<RecordedDrawing> record (const std::function<void (juce::Graphics&)>& paint);

// The drawings of a component painting itself and its children (as it paints on screen).
std::vector<RecordedDrawing> recordComponent (juce::Component& component);

// The drawings of one kind.
std::vector<RecordedDrawing> ofKind (const std::vector<RecordedDrawing>& drawings, Kind kind);

// One text draw as the design describes it: drawFittedText, or drawText when `fitted` is off
// (one line with an ellipsis when asked).
struct ExpectedText
{
    juce::Font font;
    juce::String text;
    juce::Rectangle<float> area;
    juce::Justification justification = juce::Justification::centred;
    juce::Colour colour;
    int maximumLines = 1;
    float minimumHorizontalScale = 0.0f;
    bool fitted = true;
    bool ellipsis = false;
};

ExpectedText fittedText (const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
                         juce::Justification justification, juce::Colour colour, int maximumLines,
                         float minimumHorizontalScale = 0.0f);

ExpectedText singleLineText (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                             juce::Justification justification, juce::Colour colour, bool ellipsis);

// The glyphs drawn are those of the expected texts, in order, each in its colour.
testing::AssertionResult drawsTexts (const std::vector<RecordedDrawing>& drawings,
                                     const std::vector<ExpectedText>& expected, float tolerance = 0.01f);

// The colours of the glyphs drawn, in order.
std::vector<juce::Colour> glyphColours (const std::vector<RecordedDrawing>& drawings);

// The fonts of the glyphs drawn, in order.
std::vector<juce::Font> glyphFonts (const std::vector<RecordedDrawing>& drawings);

// The same drawings in the same order: kinds, rectangles, lines, paths, transforms and fills.
testing::AssertionResult sameDrawings (const std::vector<RecordedDrawing>& expected,
                                       const std::vector<RecordedDrawing>& actual);

// Every id of the reference table reads the reference value, or the changed one where the map
// names the id.
testing::AssertionResult hasColours (const juce::LookAndFeel& lookAndFeel,
                                     const std::map<std::uint32_t, std::uint32_t>& changes);

// Rows as a map, for hasColours.
template <std::size_t N>
std::map<std::uint32_t, std::uint32_t> rowsOf (const ColourRow (&rows)[N])
{
    std::map<std::uint32_t, std::uint32_t> map;

    for (const auto& row : rows)
        map[row.id] = row.argb;

    return map;
}

juce::Path roundedRectangle (juce::Rectangle<float> area, float corner);
juce::Path ellipse (juce::Rectangle<float> area);

// A vertical gradient from (0, y1) to (0, y2) between the colours.
testing::AssertionResult isVerticalGradient (const juce::FillType& fill, juce::Colour top, float y1,
                                             juce::Colour bottom, float y2);

// A string whose width in the font is exactly `width` pixels (JUCE's rounded-up string width),
// made of thin letters; empty when none of the candidates has it.
juce::String textOfWidth (const juce::Font& font, int width);

// Scales as printable test parameter names ("at125").
std::string scaleName (float scale);

struct ScaleName
{
    std::string operator() (const testing::TestParamInfo<float>& scale) const { return scaleName (scale.param); }
};
} // namespace styletest
