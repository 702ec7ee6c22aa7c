/*
 * Works out the colours at the middle of each recorded glyph by asking every drawing what it puts
 * at that one point. recordComponent paints a component into a recording context; glyphContrasts
 * then searches the drawings after a glyph for one that hides it, and lays those before it over
 * the canvas colour. Both passes rely on paintAt, which checks the clip and the shape before it
 * asks for the fill's colour. Points are in device coordinates throughout, and the order of the
 * list is the order of painting.
 */
#include "tests/support/TextContrast.h"

#include <cmath>
#include <optional>
#include <utility>

namespace kzvtest
{
namespace
{
// Turns an sRGB channel into linear light from 0 to 1. For 0x77, c is 119 / 255 = 0.467, above the
// linear part of the curve, and the result is about 0.184.
double linearChannel (juce::uint8 channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
}

// The three weights add up to 1, so white gives 1 and a grey gives the linear value of its
// channel.
double relativeLuminance (juce::Colour colour)
{
    return 0.2126 * linearChannel (colour.getRed()) + 0.7152 * linearChannel (colour.getGreen())
           + 0.0722 * linearChannel (colour.getBlue());
}

// Lays top over an opaque colour; the alpha of under is not read and the result is always opaque.
// White with alpha 128 over black gives a = 0.502 and channels of 128.
juce::Colour over (juce::Colour under, juce::Colour top, float opacity)
{
    const float a = juce::jlimit (0.0f, 1.0f, top.getFloatAlpha() * opacity);
    auto mix = [a] (juce::uint8 t, juce::uint8 u) { return (juce::uint8) juce::roundToInt (t * a + u * (1.0f - a)); };
    return juce::Colour (mix (top.getRed(), under.getRed()), mix (top.getGreen(), under.getGreen()),
                         mix (top.getBlue(), under.getBlue()), (juce::uint8) 255);
}

bool insideClip (const RecordedDrawing& drawing, juce::Point<float> point)
{
    if (! drawing.clipBounds.contains (point))
        return false;

    // Clips narrow one another: the point must lie in every path, and with no paths the bounds
    // alone decide.
    for (const auto& path : drawing.clipPaths)
        if (! path.contains (point))
            return false;

    return true;
}

// The fill's colour at a device point: a plain colour, or a gradient's colour there; nothing
// for a picture fill.
std::optional<juce::Colour> fillColourAt (const RecordedDrawing& drawing, juce::Point<float> point)
{
    const auto& fill = drawing.fill;

    if (fill.isColour())
        return fill.colour;

    if (! fill.isGradient() || fill.gradient == nullptr)
        return std::nullopt;

    const auto& gradient = *fill.gradient;
    // The gradient's end points are in the fill's own coordinates, so the device point goes back
    // through both transforms.
    const auto local = point.transformedBy (fill.transform.followedBy (drawing.contextTransform).inverted());
    const auto span = gradient.point2 - gradient.point1;
    const float length2 = span.x * span.x + span.y * span.y;

    // End points that coincide would mean a division by zero below, so the first colour stands for
    // the whole gradient.
    if (length2 <= 0.0f)
        return gradient.getColourAtPosition (0.0);

    const auto offset = local - gradient.point1;
    // A radial gradient takes the distance from point1 as a share of the radius, a linear one the
    // projection onto the span. From (0, 0) to (0, 100), a point at y = 25 gives 2500 / 10000 =
    // 0.25.
    const double position = gradient.isRadial ? std::sqrt ((offset.x * offset.x + offset.y * offset.y) / length2)
                                              : (offset.x * span.x + offset.y * span.y) / length2;
    return gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, position)).withMultipliedAlpha (fill.getOpacity());
}

// What the drawing puts at a device point (its colour and the opacity it lays it with);
// nothing when it does not cover the point or puts nothing readable there (lines, glyphs).
std::optional<std::pair<juce::Colour, float>> paintAt (const RecordedDrawing& drawing, juce::Point<float> point)
{
    using Kind = RecordedDrawing::Kind;

    if (! insideClip (drawing, point))
        return std::nullopt;

    if (drawing.kind == Kind::fillRect)
    {
        if (! drawing.rectangle.transformedBy (drawing.contextTransform).contains (point))
            return std::nullopt;
    }
    else if (drawing.kind == Kind::fillPath)
    {
        auto path = drawing.path;
        path.applyTransform (drawing.deviceTransform());

        if (! path.contains (point))
            return std::nullopt;
    }
    else if (drawing.kind == Kind::drawImage)
    {
        const auto pixel = point.transformedBy (drawing.deviceTransform().inverted());
        // Rounding down matters left of and above the picture: a plain cast would turn -0.5 into 0
        // and count a point outside as the first pixel.
        const int x = (int) std::floor (pixel.x), y = (int) std::floor (pixel.y);

        if (! drawing.image.isValid() || ! drawing.image.getBounds().contains (x, y))
            return std::nullopt;

        const auto colour = drawing.image.getPixelAt (x, y);

        // A single-channel picture is a mask for the fill.
        if (drawing.image.isSingleChannel())
            if (const auto fill = fillColourAt (drawing, point))
                return std::make_pair (fill->withMultipliedAlpha (colour.getFloatAlpha()), drawing.layerOpacity);

        return std::make_pair (colour, drawing.opacity());
    }
    else
    {
        return std::nullopt;
    }

    // The fill's colour already carries the fill's own alpha, so only the layer's opacity goes
    // with it.
    if (const auto colour = fillColourAt (drawing, point))
        return std::make_pair (*colour, drawing.layerOpacity);

    return std::nullopt;
}

juce::Path glyphOutline (const RecordedDrawing& drawing)
{
    juce::Path outline;

    if (auto typeface = drawing.font.getTypefacePtr())
        typeface->getOutlineForGlyph (drawing.glyph, outline);

    // The typeface's outline is for a font of height 1, so it is scaled to the font's size and
    // horizontal stretch before it is placed on the device.
    const float height = drawing.font.getHeight();
    outline.applyTransform (juce::AffineTransform::scale (height * drawing.font.getHorizontalScale(), height)
                                .followedBy (drawing.deviceTransform()));
    return outline;
}

// Changes the component and everything below it, and the setting stays off after the recording.
void drawUnbuffered (juce::Component& component)
{
    component.setBufferedToImage (false);

    for (auto* child : component.getChildren())
        drawUnbuffered (*child);
}
} // namespace

// The order of the arguments does not matter. The 0.05 keeps black from dividing by zero: white
// and black give 1.05 / 0.05 = 21.
double contrastRatio (juce::Colour a, juce::Colour b)
{
    const double la = relativeLuminance (a), lb = relativeLuminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

std::vector<GlyphContrast> glyphContrasts (const std::vector<RecordedDrawing>& drawings, juce::Colour canvas)
{
    using Kind = RecordedDrawing::Kind;
    std::vector<GlyphContrast> result;

    for (size_t i = 0; i < drawings.size(); ++i)
    {
        const auto& drawing = drawings[i];

        if (drawing.kind != Kind::drawGlyph)
            continue;

        const auto bounds = glyphOutline (drawing).getBounds();

        if (bounds.isEmpty())
            continue;

        const auto middle = bounds.getCentre();
        bool hidden = false;

        for (size_t j = i + 1; j < drawings.size() && ! hidden; ++j)
        {
            const auto& later = drawings[j];

            if (later.kind == Kind::drawGlyph)
            {
                const auto laterMiddle = glyphOutline (later).getBounds().getCentre();
                // Colour is not compared: of two copies the later one counts as the text. A white
                // copy one pixel below a dark one drawn after it is hidden by this rule.
                hidden = later.glyph == drawing.glyph && later.font.getHeight() == drawing.font.getHeight()
                         && laterMiddle.getDistanceFrom (middle) <= 2.0f;
            }
            else if (const auto paint = paintAt (later, middle))
            {
                // Only full cover hides a glyph; a fill of alpha 0.5 on an opaque layer gives 0.5,
                // and the glyph still counts.
                hidden = paint->first.getFloatAlpha() * paint->second >= 1.0f;
            }
        }

        if (hidden || ! insideClip (drawing, middle))
            continue;

        // Made opaque because over ignores the alpha of what lies beneath.
        auto background = canvas.withAlpha (1.0f);

        // Goes from the bottom up, as the drawings were painted; another order would blend to
        // another colour. Earlier glyphs add nothing, since paintAt gives no colour for them.
        for (size_t j = 0; j < i; ++j)
            if (const auto paint = paintAt (drawings[j], middle))
                background = over (background, paint->first, paint->second);

        // Text with a picture fill has no single colour; transparent black leaves the background
        // as it is, so its ratio comes out as 1.
        const auto textColour = fillColourAt (drawing, middle).value_or (juce::Colours::transparentBlack);
        GlyphContrast glyph;
        glyph.drawing = (int) i;
        glyph.glyph = drawing.glyph;
        glyph.middle = middle;
        glyph.background = background;
        glyph.text = over (background, textColour, drawing.layerOpacity);
        glyph.ratio = contrastRatio (glyph.text, background);
        result.push_back (glyph);
    }

    return result;
}

std::vector<RecordedDrawing> recordComponent (juce::Component& component)
{
    drawUnbuffered (component);
    RecordingGraphicsContext context (component.getLocalBounds());
    juce::Graphics g (context);
    // The true leaves the component's own alpha out of the painting.
    component.paintEntireComponent (g, true);
    return context.getDrawings();
}

juce::String describeGlyphContrast (const std::vector<RecordedDrawing>& drawings, const GlyphContrast& glyph)
{
    juce::String text;
    text << "glyph " << glyph.glyph << " at " << glyph.middle.toString() << ", " << glyph.text.toDisplayString (false)
         << " on " << glyph.background.toDisplayString (false) << ", ratio " << juce::String (glyph.ratio, 2);

    // An index outside the list only drops the font height from the text.
    if (juce::isPositiveAndBelow (glyph.drawing, (int) drawings.size()))
        text << ", font height " << drawings[(size_t) glyph.drawing].font.getHeight();

    return text;
}
} // namespace kzvtest
