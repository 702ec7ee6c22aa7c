#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded pictures that exist once per interface scale, named "<family>_100_png",
// "<family>_125_png" and "<family>_150_png": scale 1.5 takes the 150 picture, 1.25 the 125
// picture, every other scale the 100 picture (compared exactly).
struct ScaledResource
{
    const char* data = nullptr; // null when there is no such picture
    int size = 0;
};

// "_150_png", "_125_png" or "_100_png".
const char* scaledImageSuffix (float scale);

ScaledResource getScaledResource (const char* family, float scale);

// The decoded picture from the image cache (decoded once per process); invalid when missing.
juce::Image getScaledImage (const char* family, float scale);
