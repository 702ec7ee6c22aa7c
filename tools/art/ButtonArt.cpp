/*
 * Paints the buttons, the filter shape buttons and the value field, and lists them at the three
 * interface scales. addButtonArtwork stores a lambda per picture that holds copies of the scale,
 * state and corner it needs; when the picture is rendered, the lambda passes them to one of the
 * paint functions. paintShapeButton builds on paintButton and draws a response curve over it, and
 * both take the room for the shadow from shadowDepth, so that the curve stays centred on the body.
 */
#include "tools/art/ArtCatalogue.h"
#include "tools/art/ArtPainting.h"

#include <cmath>

namespace art
{
namespace
{
enum class ButtonState
{
    up,
    downBlue,
    downYellow
};

// Rows of soft shadow below the body of a raised button.
int shadowDepth (float scale)
{
    // Rounds to whole rows: 2 at scale 1, and 3 at both 1.25 and 1.5.
    return (int) (2.0f * scale + 0.5f);
}

// The corner size is in pixels, already scaled by the caller. The body leaves the shadow rows free
// in all states, even the one without a shadow, so a button does not move or change size when its
// state changes.
void paintButton (juce::Image& image, float scale, ButtonState state, float cornerSize)
{
    juce::Graphics g (image);
    const int depth = shadowDepth (scale);
    const auto body = image.getBounds().toFloat().withTrimmedBottom ((float) depth);

    // The blue state reads as pressed into the panel, so it casts no shadow.
    if (state != ButtonState::downBlue)
        drawShadowBelow (g, body, cornerSize, depth);

    drawGlassBody (g, body, cornerSize,
                   state == ButtonState::up ? colours::grey
                                            : (state == ButtonState::downBlue ? colours::blue : colours::amber),
                   scale);
}

// One button design at all scales. The sizes must stand in the order of scaleVariants, since
// addButtonArtwork uses one index for both.
struct ButtonFamily
{
    const char* name;   // "button2"
    PixelSize sizes[3]; // at 100, 125 and 150 %
    float cornerSize;   // at 100 %
    bool hasYellow;
};

const ButtonFamily buttonFamilies[] = {
    { "button2", { { 76, 26 }, { 95, 33 }, { 114, 39 } }, 3.5f, true },
    { "button", { { 55, 21 }, { 69, 26 }, { 83, 32 } }, 3.0f, true },
    { "button_small", { { 26, 26 }, { 33, 33 }, { 39, 39 } }, 4.0f, true },
    { "med_button", { { 55, 40 }, { 69, 50 }, { 83, 60 } }, 4.0f, true },
    { "large_button", { { 48, 64 }, { 60, 80 }, { 72, 96 } }, 4.0f, false },
};

enum class Shape
{
    lowShelf,
    bell,
    highShelf
};

// The level of the shape's response over the width, 0 (flat) to 1 (full boost).
float shapeLevel (Shape shape, float x)
{
    // An S-shaped step from 0 to 1 that is level at both edges. For the low shelf it gives 1 up to
    // x = 0.3, 0.5 at the middle and 0 from 0.7 on.
    const auto smooth = [] (float edge0, float edge1, float v) {
        const float t = juce::jlimit (0.0f, 1.0f, (v - edge0) / (edge1 - edge0));
        return t * t * (3.0f - 2.0f * t);
    };

    switch (shape)
    {
        case Shape::lowShelf:
            return 1.0f - smooth (0.3f, 0.7f, x);
        case Shape::highShelf:
            return smooth (0.3f, 0.7f, x);
        case Shape::bell:
            break;
    }

    // The bell is a Gaussian around the middle: 1 at x = 0.5, about 0.37 at 0.67 and next to
    // nothing at the sides.
    const float d = (x - 0.5f) / 0.17f;
    return std::exp (-d * d);
}

void paintShapeButton (juce::Image& image, float scale, Shape shape, bool down)
{
    paintButton (image, scale, down ? ButtonState::downBlue : ButtonState::up, 3.5f * scale);

    juce::Graphics g (image);
    const auto body = image.getBounds().toFloat().withTrimmedBottom ((float) shadowDepth (scale));
    const auto area = body.reduced (7.0f * scale, 6.0f * scale);
    // y grows downwards, so the flat level has the larger y. At 42 x 26 and scale 1 the body is 24
    // high and the area runs from 6 to 18: flat lies at 15.6, peak at 7.2, and a level of 0.5 at
    // 11.4.
    const float flat = area.getBottom() - area.getHeight() * 0.2f;
    const float peak = area.getY() + area.getHeight() * 0.1f;

    juce::Path curve;
    constexpr int steps = 48;

    // Includes both ends, 49 points in all, so the curve spans the full width of the area.
    for (int i = 0; i <= steps; ++i)
    {
        const float x = (float) i / (float) steps;
        const juce::Point<float> point (area.getX() + x * area.getWidth(),
                                        flat + (peak - flat) * shapeLevel (shape, x));

        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    const juce::PathStrokeType stroke (1.6f * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A dark copy shifted down by at least a pixel goes first, so that the curve stands out from
    // the glass.
    g.strokePath (curve, stroke, juce::AffineTransform::translation (0.0f, std::max (1.0f, scale)));
    g.setColour (down ? juce::Colours::white : juce::Colour (0xffb4b4b4));
    g.strokePath (curve, stroke);
}

// The dark inset field behind editable values and combo boxes: half-transparent outer rows,
// a dark body with a lighter top row.
void paintField (juce::Image& image, float scale)
{
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();
    const float corner = 3.0f * scale;

    g.setColour (juce::Colours::white.withAlpha (0.07f)); // the lit lower lip of the inset
    g.fillRoundedRectangle (bounds, corner);
    // Covers all but the last row, which leaves the light fill showing as a lip along the bottom.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (bounds.withTrimmedBottom (1.0f), corner);

    // Leaves one pixel free at the top and sides and two at the bottom, where both the dark border
    // and the lip must stay visible.
    const auto body = bounds.reduced (1.0f).withTrimmedBottom (1.0f);
    juce::Path shape;
    shape.addRoundedRectangle (body, std::max (0.0f, corner - 1.0f));
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    g.setColour (juce::Colour (0xff171717));
    g.fillRect (body);
    g.setColour (juce::Colour (0xff222222));
    g.fillRect (body.withHeight (std::max (1.0f, std::round (scale))));
    // An inner shadow that starts below the lighter top row and fades out 4 * scale pixels into
    // the body; past that the gradient is transparent, so filling the rest changes nothing.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.35f), 0.0f, body.getY() + 1.0f,
                                             juce::Colours::transparentBlack, 0.0f, body.getY() + 4.0f * scale, false));
    g.fillRect (body.withTrimmedTop (std::max (1.0f, std::round (scale))));
}
} // namespace

void addButtonArtwork (std::vector<Artwork>& list)
{
    // These sizes are rounded down (55 * 1.25 = 68.75 gives 68), while the button families round
    // to nearest and have 69 for the same width. One formula cannot replace both tables.
    const PixelSize fieldSizes[] = { { 55, 21 }, { 68, 26 }, { 82, 31 } };
    // Spelled out because the picture at 100 % has no "_100" in its name.
    const char* fieldNames[] = { "touch_display_background.png", "touch_display_background_125.png",
                                 "touch_display_background_150.png" };

    for (int i = 0; i < 3; ++i)
    {
        const float scale = scaleVariants[i].scale;
        list.push_back ({ fieldNames[i], fieldSizes[i].width, fieldSizes[i].height,
                          [scale] (juce::Image& image) { paintField (image, scale); } });
    }

    for (const auto& family : buttonFamilies)
    {
        for (int i = 0; i < 3; ++i)
        {
            const auto variant = scaleVariants[i];
            const auto size = family.sizes[i];
            const float corner = family.cornerSize * variant.scale;
            const juce::String suffix = juce::String (variant.suffix) + ".png";

            // This helper may capture by reference, as it is used only within the same turn of the
            // loop. The lambda it stores is called long after, so that one holds copies.
            const auto add = [&] (const char* stateName, ButtonState state) {
                list.push_back ({ juce::String (family.name) + stateName + suffix, size.width, size.height,
                                  [scale = variant.scale, state, corner] (juce::Image& image) {
                                      paintButton (image, scale, state, corner);
                                  } });
            };

            add ("_up", ButtonState::up);
            add ("_down_blue", ButtonState::downBlue);

            if (family.hasYellow)
                add ("_down_yellow", ButtonState::downYellow);
        }
    }

    const PixelSize shapeSizes[] = { { 42, 26 }, { 53, 33 }, { 63, 39 } };
    const std::pair<const char*, Shape> shapes[] = { { "lowshelf", Shape::lowShelf },
                                                     { "bell", Shape::bell },
                                                     { "highshelf", Shape::highShelf } };

    for (const auto& [name, shape] : shapes)
    {
        for (int i = 0; i < 3; ++i)
        {
            const auto variant = scaleVariants[i];
            const juce::String suffix = juce::String (variant.suffix) + ".png";

            // The name and the captured flag come from the same value, so "_down" goes with the
            // blue button and white curve, "_up" with the grey ones.
            for (const bool down : { false, true })
                list.push_back ({ juce::String (name) + (down ? "_down" : "_up") + suffix, shapeSizes[i].width,
                                  shapeSizes[i].height,
                                  [scale = variant.scale, shape = shape, down] (juce::Image& image) {
                                      paintShapeButton (image, scale, shape, down);
                                  } });
        }
    }
}
} // namespace art
