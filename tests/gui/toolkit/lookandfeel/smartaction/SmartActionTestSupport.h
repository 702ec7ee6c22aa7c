/*
 * Turns a paint call into a list of drawings and compares that list with expectations. A test
 * passes a lambda to record, narrows the result by kind or glyph colour, and builds what it
 * expects with the layout, font and glass helpers. The larger comparisons give an AssertionResult
 * instead of failing by themselves, so a test can put them in EXPECT_TRUE and still get a message
 * about what differs. Nothing is kept between calls.
 */
#pragma once

#include "gui/toolkit/SharedFonts.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

// What the tests of the Didud Era look-and-feel and its styles share: recording a paint, the
// glass body as the design describes it, and picking text out by colour.
namespace smartactiontest
{
using kzvtest::PlacedGlyph;
using kzvtest::RecordedDrawing;
using Kind = RecordedDrawing::Kind;

// The three interface scales and one in between, which takes the 100 % pictures.
constexpr float testScales[] = { 1.0f, 1.25f, 1.5f, 1.2f };

inline std::vector<RecordedDrawing> record (const std::function<void (juce::Graphics&)>& paint)
{
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    paint (g);
    // Paint code has to restore each state it saves; a depth other than 0 fails the calling test,
    // but the drawings are still returned.
    EXPECT_EQ (context.getSavedStateDepth(), 0);
    return context.getDrawings();
}

inline std::vector<RecordedDrawing> ofKind (const std::vector<RecordedDrawing>& drawings, Kind kind)
{
    std::vector<RecordedDrawing> found;

    for (const auto& drawing : drawings)
        if (drawing.kind == kind)
            found.push_back (drawing);

    return found;
}

// The glyphs drawn in exactly this colour, in drawing order.
inline std::vector<PlacedGlyph> glyphsInColour (const std::vector<RecordedDrawing>& drawings, juce::Colour colour)
{
    std::vector<RecordedDrawing> matching;

    // The fill is tested for a plain colour before its colour is read, and alpha counts in the
    // comparison: 0xb2000000 and 0x59000000 are different shadows.
    for (const auto& drawing : drawings)
        if (drawing.kind == Kind::drawGlyph && drawing.fill.isColour() && drawing.colour() == colour)
            matching.push_back (drawing);

    return kzvtest::glyphsDrawn (matching);
}

// The colours of every glyph drawn, once each, in order of first use.
inline std::vector<juce::Colour> glyphColours (const std::vector<RecordedDrawing>& drawings)
{
    std::vector<juce::Colour> colours;

    // Text drawn over its shadow gives the shadow's colour, then the text's, so comparing the list
    // also checks which came first.
    for (const auto& drawing : drawings)
        if (drawing.kind == Kind::drawGlyph
            && std::find (colours.begin(), colours.end(), drawing.colour()) == colours.end())
            colours.push_back (drawing.colour());

    return colours;
}

inline std::vector<PlacedGlyph> fitted (const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
                                        juce::Justification justification, int lines, float minimumScale)
{
    return kzvtest::glyphsOf (kzvtest::layOutFittedText (font, text, area, justification, lines, minimumScale));
}

inline std::vector<PlacedGlyph> plain (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                                       juce::Justification justification, bool ellipsis)
{
    return kzvtest::glyphsOf (kzvtest::layOutText (font, text, area, justification, ellipsis));
}

inline juce::Font regular (float height)
{
    return SharedFonts::getRegularFont (height);
}
inline juce::Font semibold (float height)
{
    return SharedFonts::getSemiboldFont (height);
}

// Asks for the same typeface object and exactly the same height; two typeface objects with equal
// names count as different. The names serve only the message.
inline testing::AssertionResult sameFont (const juce::Font& expected, const juce::Font& actual)
{
    if (expected.getTypefacePtr() == actual.getTypefacePtr() && expected.getHeight() == actual.getHeight())
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << actual.getTypefaceName() << " " << actual.getTypefaceStyle() << " "
                                       << actual.getHeight() << ", expected " << expected.getTypefaceName() << " "
                                       << expected.getTypefaceStyle() << " " << expected.getHeight();
}

// The six colours of a glass body, derived from the base colour by the design's steps with
// JUCE's own colour arithmetic.
struct GlassColours
{
    // Pairs for the outer body, the rim and the face, in the order drewGlass checks those layers.
    // The shadow under them has a fixed colour and is not here.
    juce::Colour top1, bottom1, top2, bottom2, top3, bottom3;
};

inline GlassColours glassColours (juce::Colour base, bool highlighted, bool down, bool enabled)
{
    // Each factor applies to the base, not to the colour before it. For 0xff424242, which is 66 of
    // 255, top1 comes to about 63 and bottom1 to about 31; a grey has no saturation, so the 0.8
    // does nothing to it.
    GlassColours c { base.withMultipliedBrightness (0.95f),
                     base.withMultipliedBrightness (0.475f),
                     base.withMultipliedBrightness (1.3f).withMultipliedSaturation (0.8f),
                     base.withMultipliedBrightness (1.04f).withMultipliedSaturation (0.8f),
                     base,
                     base.withMultipliedBrightness (0.5f) };

    const auto brighten = [] (juce::Colour& colour, float k) { colour = colour.withMultipliedBrightness (k); };

    // Down wins when both flags are set. It darkens all six, so top2 goes from 1.3 to 0.91 of the
    // base brightness; highlighting lifts the face alone, from 1 and 0.5 to 1.2 and 0.6.
    if (down)
    {
        for (auto* colour : { &c.top1, &c.bottom1, &c.top2, &c.bottom2, &c.top3, &c.bottom3 })
            brighten (*colour, 0.7f);
    }
    else if (highlighted)
    {
        brighten (c.top3, 1.2f);
        brighten (c.bottom3, 1.2f);
    }

    // Applied on top of the state above: a disabled, pressed top2 is at 1.3 * 0.7 * 0.5 = 0.455.
    // Only top1 keeps its brightness and loses half its alpha instead.
    if (! enabled)
    {
        c.top1 = c.top1.withMultipliedAlpha (0.5f);

        for (auto* colour : { &c.bottom1, &c.top2, &c.bottom2, &c.top3, &c.bottom3 })
            brighten (*colour, 0.5f);
    }

    return c;
}

inline juce::Path roundedRectangle (float x, float y, float w, float h, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (x, y, w, h, corner);
    return path;
}

// A path filled with a vertical two-colour gradient.
inline testing::AssertionResult isVerticalGradient (const RecordedDrawing& drawing, juce::Colour from, float y1,
                                                    juce::Colour to, float y2)
{
    // A solid fill has no gradient object, so this has to come before the dereference.
    if (! drawing.fill.isGradient())
        return testing::AssertionFailure() << "not a gradient: " << kzvtest::describe (drawing);

    const auto& gradient = *drawing.fill.gradient;

    if (gradient.isRadial || gradient.getNumColours() != 2)
        return testing::AssertionFailure() << "not a linear two-colour gradient";

    if (gradient.point1 != juce::Point<float> (0.0f, y1) || gradient.point2 != juce::Point<float> (0.0f, y2))
        return testing::AssertionFailure()
               << "runs from " << gradient.point1.toString() << " to " << gradient.point2.toString()
               << ", expected (0, " << y1 << ") to (0, " << y2 << ")";

    if (gradient.getColour (0) != from || gradient.getColour (1) != to)
        return testing::AssertionFailure() << "colours " << gradient.getColour (0).toDisplayString (true) << " to "
                                           << gradient.getColour (1).toDisplayString (true) << ", expected "
                                           << from.toDisplayString (true) << " to " << to.toDisplayString (true);

    return testing::AssertionSuccess();
}

// The four layers of a glass body in the float rectangle, at the scale, in the colours.
inline testing::AssertionResult drewGlass (const std::vector<RecordedDrawing>& paths, float x, float y, float w,
                                           float h, float s, const GlassColours& c)
{
    // At least four are needed; any after the fourth are not looked at. Order counts, since the
    // layers are checked by index.
    if (paths.size() < 4)
        return testing::AssertionFailure() << paths.size() << " paths filled, expected 4";

    if (! paths[0].fill.isColour() || paths[0].colour() != juce::Colour (0x66000000))
        return testing::AssertionFailure() << "shadow: " << kzvtest::describe (paths[0]);

    // Offsets are fixed pixels while corners grow with the scale. A 28 by 12 body at 0, 0 gives a
    // shadow of 27 by 11, an outer body of 26 by 10 and a rim of 24 by 9, all at 1, 1, and a face
    // of 24 by 8 at 2, 2.
    const juce::Path expected[] = { roundedRectangle (x + 1, y + 1, w - 1, h - 1, 2.6f * s),
                                    roundedRectangle (x + 1, y + 1, w - 2, h - 2, 2.0f * s),
                                    roundedRectangle (x + 1, y + 1, w - 4, h - 3, 2.0f * s),
                                    roundedRectangle (x + 2, y + 2, w - 4, h - 4, 2.0f * s) };

    for (int i = 0; i < 4; ++i)
        if (auto same = kzvtest::samePath (expected[i], paths[(size_t) i].path); ! same)
            return same << " (layer " << i << ")";

    // The gradients stop short of the layers' lower edges: at height 12 the outer one runs from 1
    // to 10 while its path ends at 11.
    if (auto outer = isVerticalGradient (paths[1], c.top1, y + 1, c.bottom1, y + h - 2); ! outer)
        return outer << " (outer body)";

    if (auto rim = isVerticalGradient (paths[2], c.top2, y + 1, c.bottom2, y + h - 4); ! rim)
        return rim << " (rim)";

    if (auto face = isVerticalGradient (paths[3], c.top3, y + 2, c.bottom3, y + h - 4); ! face)
        return face << " (face)";

    return testing::AssertionSuccess();
}

// The same pixels of the same picture: a part of a cached picture is a new image object on
// every call, sharing the picture's pixels.
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Two missing pictures count as equal, so drawings without an image are told apart by their
    // other fields. This also keeps invalid images from being opened below.
    if (! a.isValid() || ! b.isValid())
        return a.isValid() == b.isValid();

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    // Compares the address of the pixels, not their values: two separate pictures with equal
    // content are different here.
    return a.getBounds() == b.getBounds() && da.data == db.data;
}

// Drawings of the same kinds, paths, fills, pictures and glyphs, in the same order.
inline testing::AssertionResult sameDrawings (const std::vector<RecordedDrawing>& expected,
                                              const std::vector<RecordedDrawing>& actual)
{
    // Checked first so that actual[i] below stays in range.
    if (expected.size() != actual.size())
        return testing::AssertionFailure() << actual.size() << " drawings, expected " << expected.size();

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& a = expected[i];
        const auto& b = actual[i];

        // Both transforms count as well, and the first drawing that differs ends the comparison.
        if (a.kind != b.kind || a.fill != b.fill || a.rectangle != b.rectangle || a.transform != b.transform
            || a.contextTransform != b.contextTransform || ! samePixels (a.image, b.image) || a.glyph != b.glyph)
            return testing::AssertionFailure()
                   << "drawing " << i << " is " << kzvtest::describe (b) << ", expected " << kzvtest::describe (a);

        if (auto same = kzvtest::samePath (a.path, b.path, 0.0f); ! same)
            return same << " (drawing " << i << ")";
    }

    return testing::AssertionSuccess();
}
} // namespace smartactiontest
