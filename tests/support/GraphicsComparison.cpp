/*
 * Compares and describes what was drawn, for tests that set a drawing against an expected one.
 * Paths are unpacked into lists of elements, and glyphs are reduced to number, position and font,
 * whether they come from recorded drawings or from a text layout. The comparisons stop at the
 * first difference and name it in their result, and the describe functions give the text for such
 * messages.
 */
#include "tests/support/GraphicsComparison.h"

#include <cmath>

namespace kzvtest
{
namespace
{
// A copy of one step of the iterator, which overwrites its own fields on each next(). Slots beyond
// coordinateCount (type) carry no meaning and must not be compared.
struct PathElement
{
    juce::Path::Iterator::PathElementType type;
    float coordinates[6];
};

std::vector<PathElement> elementsOf (const juce::Path& path)
{
    std::vector<PathElement> elements;
    juce::Path::Iterator i (path);

    while (i.next())
        elements.push_back ({ i.elementType, { i.x1, i.y1, i.x2, i.y2, i.x3, i.y3 } });

    return elements;
}

// How many of the six slots an element uses: two for each point, so a cubic with two control
// points and an end has six. Closing a sub-path has none.
int coordinateCount (juce::Path::Iterator::PathElementType type)
{
    switch (type)
    {
        case juce::Path::Iterator::startNewSubPath:
        case juce::Path::Iterator::lineTo:
            return 2;
        case juce::Path::Iterator::quadraticTo:
            return 4;
        case juce::Path::Iterator::cubicTo:
            return 6;
        case juce::Path::Iterator::closePath:
            break;
    }

    return 0;
}

const char* typeName (juce::Path::Iterator::PathElementType type)
{
    switch (type)
    {
        case juce::Path::Iterator::startNewSubPath:
            return "m";
        case juce::Path::Iterator::lineTo:
            return "l";
        case juce::Path::Iterator::quadraticTo:
            return "q";
        case juce::Path::Iterator::cubicTo:
            return "c";
        case juce::Path::Iterator::closePath:
            break;
    }

    return "z";
}
} // namespace

testing::AssertionResult samePath (const juce::Path& expected, const juce::Path& actual, float tolerance)
{
    // The same outline can fill differently under the other winding rule, so equal elements would
    // not be enough.
    if (expected.isUsingNonZeroWinding() != actual.isUsingNonZeroWinding())
        return testing::AssertionFailure() << "the winding rules differ";

    const auto a = elementsOf (expected);
    const auto b = elementsOf (actual);

    // Equal sizes are also what lets the loop below index both lists with one counter.
    if (a.size() != b.size())
        return testing::AssertionFailure()
               << "expected " << a.size() << " path elements, got " << b.size() << "\n"
               << "expected: " << describe (expected) << "\nactual:   " << describe (actual);

    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].type != b[i].type)
            return testing::AssertionFailure()
                   << "element " << i << " is " << typeName (b[i].type) << ", expected " << typeName (a[i].type);

        // The types are equal by now, so one count serves both elements.
        for (int k = 0; k < coordinateCount (a[i].type); ++k)
            if (! (std::abs (a[i].coordinates[k] - b[i].coordinates[k]) <= tolerance))
                return testing::AssertionFailure() << "element " << i << " coordinate " << k << " is "
                                                   << b[i].coordinates[k] << ", expected " << a[i].coordinates[k];
    }

    return testing::AssertionSuccess();
}

// Counts the starts, so a ring made of an outer and an inner outline gives 2.
int countSubPaths (const juce::Path& path)
{
    int count = 0;

    for (const auto& element : elementsOf (path))
        if (element.type == juce::Path::Iterator::startNewSubPath)
            ++count;

    return count;
}

std::vector<PlacedGlyph> glyphsDrawn (const std::vector<RecordedDrawing>& drawings)
{
    std::vector<PlacedGlyph> glyphs;

    for (const auto& drawing : drawings)
    {
        if (drawing.kind != RecordedDrawing::Kind::drawGlyph)
            continue;

        // A glyph is drawn at the origin of its own transform, so moving (0, 0) through it gives
        // the position: a plain shift by (12, 30) gives (12, 30).
        float x = 0.0f, y = 0.0f;
        drawing.transform.transformPoint (x, y);
        glyphs.push_back ({ drawing.glyph, { x, y }, drawing.font });
    }

    return glyphs;
}

// Goes through the same recording as real drawing does, so the result can be compared directly
// with glyphsDrawn() of a recorded component.
std::vector<PlacedGlyph> glyphsOf (const juce::GlyphArrangement& arrangement)
{
    // The arrangement's own drawing gives each glyph's number, origin and font.
    RecordingGraphicsContext context;
    juce::Graphics g (context);
    arrangement.draw (g);
    return glyphsDrawn (context.getDrawings());
}

juce::GlyphArrangement layOutText (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                                   juce::Justification justification, bool useEllipsis)
{
    juce::GlyphArrangement arrangement;
    // Laid out at the origin, since justifyGlyphs then moves the whole line into the area. The
    // width already matters here: it decides where the text is cut off.
    arrangement.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), useEllipsis);
    arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(),
                               area.getHeight(), justification);
    return arrangement;
}

juce::GlyphArrangement layOutFittedText (const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
                                         juce::Justification justification, int maximumLines,
                                         float minimumHorizontalScale)
{
    juce::GlyphArrangement arrangement;
    // Unlike the single line above, this needs no separate justifying: addFittedText breaks the
    // lines, squeezes them no further than the minimum scale and places them in the area itself.
    arrangement.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                               (float) area.getHeight(), justification, maximumLines, minimumHorizontalScale);
    return arrangement;
}

// Glyphs are compared in order, so the same glyphs drawn in another order differ.
testing::AssertionResult sameGlyphs (const std::vector<PlacedGlyph>& expected, const std::vector<PlacedGlyph>& actual,
                                     float tolerance)
{
    if (expected.size() != actual.size())
        return testing::AssertionFailure() << "expected " << expected.size() << " glyphs, got " << actual.size();

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& a = expected[i];
        const auto& b = actual[i];

        if (a.glyph != b.glyph)
            return testing::AssertionFailure() << "glyph " << i << " is " << b.glyph << ", expected " << a.glyph;

        // The tolerance is for the straight distance, not for each axis: 0.6 off both ways is
        // about 0.85 off and fails a tolerance of 0.8.
        if (a.position.getDistanceFrom (b.position) > tolerance)
            return testing::AssertionFailure()
                   << "glyph " << i << " is at " << b.position.toString() << ", expected " << a.position.toString();

        // The typefaces must be the same object, and height and scale must match exactly; the
        // tolerance is for positions alone.
        if (a.font.getTypefacePtr() != b.font.getTypefacePtr() || a.font.getHeight() != b.font.getHeight()
            || a.font.getHorizontalScale() != b.font.getHorizontalScale())
            return testing::AssertionFailure()
                   << "glyph " << i << " is set in " << b.font.getTypefaceName() << " " << b.font.getTypefaceStyle()
                   << " " << b.font.getHeight() << ", expected " << a.font.getTypefaceName() << " "
                   << a.font.getTypefaceStyle() << " " << a.font.getHeight();
    }

    return testing::AssertionSuccess();
}

// Finds which part of the full image a drawn image shows, from where its pixels lie in memory.
// This works for a clipped image that shares the full one's pixels; nothing is returned when the
// addresses or layouts do not fit.
std::optional<juce::Rectangle<int>> sourceRectangleIn (const juce::Image& drawn, const juce::Image& full)
{
    if (! drawn.isValid() || ! full.isValid())
        return std::nullopt;

    const juce::Image::BitmapData part (drawn, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData whole (full, juce::Image::BitmapData::readOnly);

    // The division below holds only if both images step through memory in the same way.
    if (part.pixelFormat != whole.pixelFormat || part.lineStride != whole.lineStride)
        return std::nullopt;

    const std::ptrdiff_t offset = part.data - whole.data;

    if (offset < 0 || offset >= (std::ptrdiff_t) whole.lineStride * whole.height)
        return std::nullopt;

    const int y = (int) (offset / whole.lineStride);
    const int x = (int) (offset % whole.lineStride) / whole.pixelStride;
    const juce::Rectangle<int> area (x, y, drawn.getWidth(), drawn.getHeight());

    // The offset proves only that the first pixel lies inside; this also rejects an area that runs
    // over the right or bottom edge.
    if (! full.getBounds().contains (area))
        return std::nullopt;

    return area;
}

juce::Rectangle<float> destinationOf (const RecordedDrawing& imageDrawing)
{
    // Under a rotation or shear this is the upright box around the image, not its exact outline.
    return imageDrawing.image.getBounds().toFloat().transformedBy (imageDrawing.deviceTransform());
}

// Writes each element as its letter and coordinates, so a closed triangle reads as m, l, l and z,
// with two numbers after each letter but the z.
juce::String describe (const juce::Path& path)
{
    juce::String text;

    for (const auto& element : elementsOf (path))
    {
        text << typeName (element.type);

        for (int k = 0; k < coordinateCount (element.type); ++k)
            text << " " << element.coordinates[k];

        text << " ";
    }

    return text.trimEnd();
}

juce::String describe (const RecordedDrawing& drawing)
{
    // Indexed by the value of the kind, so the names must stay in the order of the enum, and a new
    // kind needs an entry here.
    static const char* names[] = { "fillRect", "fillPath", "drawImage", "drawLine", "drawGlyph" };
    juce::String text (names[(int) drawing.kind]);

    // A fill that is neither a colour nor a gradient adds nothing to the text.
    if (drawing.fill.isColour())
        text << " colour " << drawing.colour().toDisplayString (true);
    else if (drawing.fill.isGradient())
        text << " gradient";

    switch (drawing.kind)
    {
        case RecordedDrawing::Kind::fillRect:
            text << " " << drawing.rectangle.toString();
            break;
        case RecordedDrawing::Kind::fillPath:
            // Paths and images are given where their transforms put them, while rectangles and
            // lines are printed as recorded.
            text << " bounds " << drawing.path.getBoundsTransformed (drawing.transform).toString();
            break;
        case RecordedDrawing::Kind::drawImage:
            text << " to " << destinationOf (drawing).toString();
            break;
        case RecordedDrawing::Kind::drawLine:
            text << " " << drawing.line.getStart().toString() << " - " << drawing.line.getEnd().toString();
            break;
        case RecordedDrawing::Kind::drawGlyph:
            text << " " << drawing.glyph;
            break;
    }

    return text;
}
} // namespace kzvtest
