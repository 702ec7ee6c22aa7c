#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// The plug-in's pictures, drawn by program: every button, field, panel, handle sheet and knob
// texture that resources/images holds. Each is painted from nothing but geometry and seeded
// noise, so the same program makes the same pixels; a change of compiler or CPU may move a
// few levels, which is why committed pictures are compared within a tolerance.
namespace art
{
struct Artwork
{
    juce::String fileName; // "button2_up_100.png"
    int width;
    int height;
    std::function<void (juce::Image&)> paint;
};

// All 90 pictures, in file-name order.
std::vector<Artwork> allArtwork();

// A fresh ARGB picture of the artwork's size, painted.
juce::Image render (const Artwork& artwork);

// The picture as a PNG file's bytes.
juce::MemoryBlock encodePng (const juce::Image& image);

// How far two pictures of one size differ: the count of pixels with a channel more than
// `tolerance` levels apart, and the largest channel difference.
struct PictureDifference
{
    bool sameSize = false;
    int differingPixels = 0;
    int largestDifference = 0;
};

PictureDifference compare (const juce::Image& a, const juce::Image& b, int tolerance);

// The outline of the Greek small letter alpha from the given Open Sans file, as the framework's
// path stream; empty when the file is unreadable or has no such glyph.
juce::MemoryBlock alphaGlyphPathData (const juce::File& openSansRegular);

// Where Debian's fonts-open-sans puts the regular face.
juce::File debianOpenSansRegular();
} // namespace art
