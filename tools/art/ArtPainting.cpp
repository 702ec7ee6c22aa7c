/*
 * Holds the pixel and vector steps from which the pictures are built. addGrain changes an image's
 * pixels directly, taking its randomness from noise, while the draw functions paint through a
 * Graphics context, and what they paint depends on the order of the calls: a shadow has to go down
 * before the body that covers it. No state is kept between calls, so equal arguments give equal
 * marks.
 */
#include "tools/art/ArtPainting.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art
{
// Coordinates may be negative: the conversion to unsigned wraps in a defined way, and addGrain
// relies on this when it samples left of the image.
float noise (int x, int y, std::uint32_t seed)
{
    // A 32-bit integer mix (the finaliser of a well-known hash), exact on every machine.
    std::uint32_t h = (std::uint32_t) x * 0x8da6b343u ^ (std::uint32_t) y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly. They run from 0 to 16777215, and 16777215 / 8388607.5
    // is 2, so the result covers -1 to 1 with both ends included.
    return (float) (h >> 8) / 8388607.5f - 1.0f;
}

// The image must be ARGB, because the pixels are accessed as PixelARGB. The area is cut to the
// image first, so it may overhang the edges.
void addGrain (juce::Image& image, juce::Rectangle<int> area, float amount, int streak, std::uint32_t seed)
{
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    std::vector<float> row ((size_t) area.getWidth());
    // The window is reach pixels to each side plus the pixel itself, so a streak of 8 and one of 9
    // both average 9 samples.
    const int reach = std::max (0, streak / 2);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Brushed metal: one slow value per row plus grain smoothed along the row.
        const float rowTone = noise (0, y, seed ^ 0x5bd1e995u) * 0.5f;

        for (int i = 0; i < area.getWidth(); ++i)
        {
            float sum = 0.0f;

            for (int k = -reach; k <= reach; ++k)
                sum += noise (area.getX() + i + k, y, seed);

            // Averaging flattens the grain, so the smoothed case is raised by 1.6. Together with
            // the row tone the value can pass 1, which is why it is limited before use below.
            row[(size_t) i] = sum / (float) (2 * reach + 1) * (reach > 0 ? 1.6f : 1.0f) + rowTone;
        }

        for (int i = 0; i < area.getWidth(); ++i)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (area.getX() + i, y));
            const int alpha = pixel->getAlpha();

            if (alpha == 0)
                continue;

            // Channels are premultiplied, so the shift shrinks with alpha and no channel may
            // exceed alpha. With row value 0.5, amount 6 and alpha 128 the shift is about 1.5: a
            // channel of 100 becomes 102, and one of 127 stops at 128.
            const float delta = juce::jlimit (-1.0f, 1.0f, row[(size_t) i]) * amount * (float) alpha / 255.0f;
            const auto shift = [alpha, delta] (juce::uint8 channel) {
                return (juce::uint8) juce::jlimit (0, alpha, (int) std::lround ((float) channel + delta));
            };

            pixel->setARGB ((juce::uint8) alpha, shift (pixel->getRed()), shift (pixel->getGreen()),
                            shift (pixel->getBlue()));
        }
    }
}

void drawShadowBelow (juce::Graphics& g, juce::Rectangle<float> body, float cornerSize, int depth)
{
    // Goes from the farthest, faintest copy to the nearest: depth 2 gives alphas of about 0.11 and
    // 0.21. The copies overlap, so the rows next to the body turn darkest. A depth of 0 draws
    // nothing.
    for (int i = depth; i >= 1; --i)
    {
        const float fade = 1.0f - (float) i / (float) (depth + 1);
        g.setColour (juce::Colours::black.withAlpha (0.32f * fade));
        g.fillRoundedRectangle (body.translated (0.0f, (float) i), cornerSize);
    }
}

void drawGlassBody (juce::Graphics& g, juce::Rectangle<float> body, float cornerSize, const ButtonColours& colours,
                    float scale)
{
    // Whole pixels keep the edge lines sharp: 1 at scales 1 and 1.25, 2 at 1.5.
    const float edge = std::max (1.0f, std::round (scale));

    // The rim: a dark line all round.
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRoundedRectangle (body, cornerSize);

    const auto inner = body.reduced (1.0f);
    const float innerCorner = std::max (0.0f, cornerSize - 1.0f);
    juce::Path shape;
    shape.addRoundedRectangle (inner, innerCorner);

    // The fills below are plain rectangles; this clip gives them the rounded corners, and the
    // saved state lifts it again on return.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);

    g.setGradientFill (juce::ColourGradient (colours.body.brighter (0.12f), 0.0f, inner.getY(),
                                             colours.body.darker (0.18f), 0.0f, inner.getBottom(), false));
    g.fillRect (inner);

    // Lit top edge and lighter bottom edge.
    g.setColour (colours.topEdge);
    g.fillRect (inner.withHeight (edge));
    g.setColour (colours.bottomEdge);
    g.fillRect (inner.withTop (inner.getBottom() - edge));

    // Gloss over the upper half, strongest just under the top edge.
    const auto gloss = inner.withTrimmedTop (edge).withHeight (inner.getHeight() * 0.48f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), 0.0f, gloss.getY(),
                                             juce::Colours::white.withAlpha (0.03f), 0.0f, gloss.getBottom(), false));
    g.fillRect (gloss);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (head.expanded (1.0f).translated (0.0f, 0.6f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a8a8a), head.getX(), head.getY(),
                                             juce::Colour (0xff2a2a2a), head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);

    // The angle is in radians, with 0 a horizontal slot. The slot reaches three quarters of the
    // radius each way, so it ends inside the head.
    const auto direction = juce::Point<float> (std::cos (slotAngle), std::sin (slotAngle)) * (radius * 0.75f);
    g.setColour (juce::Colour (0xff101010));
    g.drawLine (juce::Line<float> (centre - direction, centre + direction), std::max (1.0f, radius * 0.35f));
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawLine (juce::Line<float> (centre - direction + juce::Point<float> (0.0f, 0.8f),
                                   centre + direction + juce::Point<float> (0.0f, 0.8f)),
                0.6f);
}
} // namespace art
