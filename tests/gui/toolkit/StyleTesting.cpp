/*
 * Turns paint code into lists of recorded drawings and checks those lists against expectations.
 * record produces a list, ofKind and the glyph functions pick entries from it in drawing order,
 * and the checkers compare without painting again. A checker returns an AssertionResult whose
 * message describes the first mismatch it meets, so it belongs inside EXPECT_TRUE or ASSERT_TRUE.
 * Other helpers build the expected texts, paths and test names. No state is kept between calls.
 */
#include "tests/gui/toolkit/StyleTesting.h"

#include "gui/toolkit/ReferenceColourTable.h"

namespace styletest
{
std::vector<RecordedDrawing> record (const std::function<void (juce::Graphics&)>& paint)
{
    kzvtest::RecordingGraphicsContext context;
    // Graphics refers to the context without owning it, so the context is declared first and
    // outlives it.
    juce::Graphics g (context);
    paint (g);
    return context.getDrawings();
}

std::vector<RecordedDrawing> recordComponent (juce::Component& component)
{
    // The true argument makes JUCE ignore the component's own alpha, so a half-transparent
    // component records the same drawings as an opaque one.
    return record ([&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

std::vector<RecordedDrawing> ofKind (const std::vector<RecordedDrawing>& drawings, Kind kind)
{
    std::vector<RecordedDrawing> result;

    for (const auto& drawing : drawings)
        if (drawing.kind == kind)
            result.push_back (drawing);

    return result;
}

// Leaves fitted at its default of true, which sends the text through the fitted layout in
// drawsTexts. The whole-number area becomes a float one here and is turned back into integers
// there.
ExpectedText fittedText (const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
                         juce::Justification justification, juce::Colour colour, int maximumLines,
                         float minimumHorizontalScale)
{
    ExpectedText expected;
    expected.font = font;
    expected.text = text;
    expected.area = area.toFloat();
    expected.justification = justification;
    expected.colour = colour;
    expected.maximumLines = maximumLines;
    expected.minimumHorizontalScale = minimumHorizontalScale;
    return expected;
}

ExpectedText singleLineText (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                             juce::Justification justification, juce::Colour colour, bool ellipsis)
{
    ExpectedText expected;
    expected.font = font;
    expected.text = text;
    expected.area = area;
    expected.justification = justification;
    expected.colour = colour;
    // Selects the single-line layout in drawsTexts, where maximumLines and minimumHorizontalScale
    // aren't read.
    expected.fitted = false;
    expected.ellipsis = ellipsis;
    return expected;
}

std::vector<juce::Colour> glyphColours (const std::vector<RecordedDrawing>& drawings)
{
    std::vector<juce::Colour> colours;

    for (const auto& drawing : drawings)
        if (drawing.kind == Kind::drawGlyph)
            colours.push_back (drawing.colour());

    return colours;
}

// Filters on the same kind as glyphColours, so entry i of both results describes the same glyph.
std::vector<juce::Font> glyphFonts (const std::vector<RecordedDrawing>& drawings)
{
    std::vector<juce::Font> fonts;

    for (const auto& drawing : drawings)
        if (drawing.kind == Kind::drawGlyph)
            fonts.push_back (drawing.font);

    return fonts;
}

// Lays out every expected text and joins the glyphs into one list, with a colour list of equal
// length beside it. Two texts of 3 and 5 glyphs give 8 entries, the first 3 in the first colour.
// Positions are compared before colours.
testing::AssertionResult drawsTexts (const std::vector<RecordedDrawing>& drawings,
                                     const std::vector<ExpectedText>& expected, float tolerance)
{
    std::vector<kzvtest::PlacedGlyph> glyphs;
    std::vector<juce::Colour> colours;

    for (const auto& text : expected)
    {
        const auto arrangement =
            text.fitted ? kzvtest::layOutFittedText (text.font, text.text, text.area.getSmallestIntegerContainer(),
                                                     text.justification, text.maximumLines, text.minimumHorizontalScale)
                        : kzvtest::layOutText (text.font, text.text, text.area, text.justification, text.ellipsis);
        const auto placed = kzvtest::glyphsOf (arrangement);
        glyphs.insert (glyphs.end(), placed.begin(), placed.end());
        colours.insert (colours.end(), placed.size(), text.colour);
    }

    // Without this, an expectation that yields no glyphs would match a drawing without text and
    // pass while checking nothing.
    if (glyphs.empty())
        return testing::AssertionFailure() << "the expected texts have no glyphs";

    // The colour loop indexes the drawn glyphs by the expected count, so it relies on this
    // comparison having rejected a differing number of glyphs.
    if (auto result = kzvtest::sameGlyphs (glyphs, kzvtest::glyphsDrawn (drawings), tolerance); ! result)
        return result;

    const auto drawn = glyphColours (drawings);

    for (size_t i = 0; i < colours.size(); ++i)
        if (drawn[i] != colours[i])
            return testing::AssertionFailure() << "glyph " << i << " is drawn in " << drawn[i].toDisplayString (true)
                                               << ", expected " << colours[i].toDisplayString (true);

    return testing::AssertionSuccess();
}

testing::AssertionResult sameDrawings (const std::vector<RecordedDrawing>& expected,
                                       const std::vector<RecordedDrawing>& actual)
{
    // Checked first, because the loop uses one index for both lists.
    if (expected.size() != actual.size())
        return testing::AssertionFailure() << "expected " << expected.size() << " drawings, got " << actual.size();

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& a = expected[i];
        const auto& b = actual[i];

        // Values must be exactly equal, with no tolerance as in drawsTexts; paths are left to
        // samePath.
        if (a.kind != b.kind || a.rectangle != b.rectangle || a.line != b.line || a.glyph != b.glyph || a.fill != b.fill
            || a.transform != b.transform || ! kzvtest::samePath (a.path, b.path))
            return testing::AssertionFailure()
                   << "drawing " << i << " is " << kzvtest::describe (b) << ", expected " << kzvtest::describe (a);
    }

    return testing::AssertionSuccess();
}

testing::AssertionResult hasColours (const juce::LookAndFeel& lookAndFeel,
                                     const std::map<std::uint32_t, std::uint32_t>& changes)
{
    // The second loop walks the reference rows only, so a mistyped id in changes would never be
    // looked up there. This pass reports it instead.
    for (const auto& change : changes)
    {
        bool inReference = false;

        for (const auto& row : referenceColourTable)
            inReference = inReference || row.id == change.first;

        if (! inReference)
            return testing::AssertionFailure()
                   << "0x" << juce::String::toHexString ((int) change.first) << " is not an id of the reference table";
    }

    for (const auto& row : referenceColourTable)
    {
        const auto found = changes.find (row.id);
        // With changes holding 0x1000700 as 0xff323232, that id is expected to read 0xff323232,
        // and each row not named keeps its own argb.
        const auto expected = found != changes.end() ? found->second : row.argb;
        const auto actual = lookAndFeel.findColour ((int) row.id).getARGB();

        if (actual != expected)
            return testing::AssertionFailure() << "id 0x" << juce::String::toHexString ((int) row.id) << " reads 0x"
                                               << juce::String::toHexString ((int) actual) << ", expected 0x"
                                               << juce::String::toHexString ((int) expected);
    }

    return testing::AssertionSuccess();
}

juce::Path roundedRectangle (juce::Rectangle<float> area, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (area, corner);
    return path;
}

juce::Path ellipse (juce::Rectangle<float> area)
{
    juce::Path path;
    path.addEllipse (area);
    return path;
}

testing::AssertionResult isVerticalGradient (const juce::FillType& fill, juce::Colour top, float y1,
                                             juce::Colour bottom, float y2)
{
    // Only a gradient fill has a gradient object, so this has to come before the pointer is
    // dereferenced below.
    if (! fill.isGradient())
        return testing::AssertionFailure() << "not a gradient";

    const auto& gradient = *fill.gradient;

    if (gradient.isRadial || gradient.getNumColours() != 2)
        return testing::AssertionFailure() << "not a two-colour linear gradient";

    // The two x values need only be equal, which makes the line vertical; where it stands is not
    // checked. Both y values must match exactly.
    if (gradient.point1.x != gradient.point2.x || gradient.point1.y != y1 || gradient.point2.y != y2)
        return testing::AssertionFailure() << "runs from " << gradient.point1.toString() << " to "
                                           << gradient.point2.toString() << ", expected y " << y1 << " to " << y2;

    if (gradient.getColour (0) != top || gradient.getColour (1) != bottom)
        return testing::AssertionFailure() << "colours " << gradient.getColour (0).toDisplayString (true) << " to "
                                           << gradient.getColour (1).toDisplayString (true) << ", expected "
                                           << top.toDisplayString (true) << " to " << bottom.toDisplayString (true);

    return testing::AssertionSuccess();
}

// Tries each pattern in turn, adding one letter at a time until the width is reached or passed. If
// every letter added 3 pixels, a target of 10 would go 9, 12 and miss, and the next pattern would
// start from an empty string. A width of zero or less gives an empty string.
juce::String textOfWidth (const juce::Font& font, int width)
{
    for (const juce::String pattern : { "i", "l", "Il", "il", "ti", "fi", "ri", "ei" })
    {
        juce::String text;

        for (int i = 0; font.getStringWidth (text) < width; ++i)
        {
            // Cycles through the pattern, so "Il" grows as I, Il, IlI and so on, which reaches
            // widths that one repeated letter skips.
            text += pattern[i % pattern.length()];

            if (font.getStringWidth (text) == width)
                return text;
        }
    }

    return {};
}

std::string scaleName (float scale)
{
    // Given in percent because GoogleTest parameter names can't contain the dot of 1.25. Rounding
    // covers a product that lands just under a whole number.
    return "at" + std::to_string (juce::roundToInt (scale * 100.0f));
}
} // namespace styletest
