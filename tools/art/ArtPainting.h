#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// Drawing steps shared by the artwork: seeded noise, brushed grain and the glassy button body.
namespace art
{
// A value in [-1, 1] that depends only on the pixel and the seed.
float noise (int x, int y, std::uint32_t seed);

// Adds grain to the pixels of the area: each pixel's grey moves by up to `amount` levels,
// smoothed along rows over `streak` pixels (1: plain grain; larger: brushed metal). Alpha is
// kept; transparent pixels stay transparent.
void addGrain (juce::Image& image, juce::Rectangle<int> area, float amount, int streak, std::uint32_t seed);

struct ButtonColours
{
    juce::Colour body;
    juce::Colour topEdge;
    juce::Colour bottomEdge;
};

namespace colours
{
const ButtonColours grey { juce::Colour (0xff292929), juce::Colour (0xff5e5e5e), juce::Colour (0xff3f3f3f) };
const ButtonColours blue { juce::Colour (0xff385d83), juce::Colour (0xff6686a4), juce::Colour (0xff537290) };
const ButtonColours amber { juce::Colour (0xffb49108), juce::Colour (0xffccb03f), juce::Colour (0xffc0a02a) };
} // namespace colours

// A soft shadow that fades out over `depth` pixels below the body.
void drawShadowBelow (juce::Graphics& g, juce::Rectangle<float> body, float cornerSize, int depth);

// A rounded glass button: dark rim, body shaded from top to bottom, a lighter top edge and
// bottom edge, and a gloss over the upper half. Horizontally uniform between the corners, so
// the picture stretches sideways.
void drawGlassBody (juce::Graphics& g, juce::Rectangle<float> body, float cornerSize, const ButtonColours& colours,
                    float scale);

// A round machine screw head with a slot.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);
} // namespace art
