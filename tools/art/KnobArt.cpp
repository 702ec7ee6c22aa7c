#include "tools/art/ArtCatalogue.h"
#include "tools/art/ArtPainting.h"

#include <cmath>

namespace art
{
namespace
{
void setPremultipliedWhite (juce::Image::BitmapData& pixels, int x, int y, float alpha)
{
    const auto level = (juce::uint8) juce::jlimit (0, 255, (int) std::lround (alpha * 255.0f));
    reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->setARGB (level, level, level, level);
}

// The reflection on the knob's spun-metal cap. It depends on the angle around the centre only
// (two opposite bright wedges and a softer third one) with fine turning rings, so any centred
// square of it looks alike: the knob shows the middle part that fits its cap.
void paintMetallicHighlight (juce::Image& image)
{
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const float centre = (float) image.getWidth() * 0.5f;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const float dx = (float) x + 0.5f - centre;
            const float dy = (float) y + 0.5f - centre;
            const float radius = std::sqrt (dx * dx + dy * dy);
            const float angle = std::atan2 (dy, dx);

            const float wedges = std::pow (std::max (0.0f, std::cos (2.0f * (angle + 2.36f))), 5.0f);
            const float side = std::pow (std::max (0.0f, std::cos (angle - 0.35f)), 8.0f);
            const float rings = 0.82f + 0.18f * std::sin (radius * 2.9f);
            const float nearCentre = juce::jlimit (0.0f, 1.0f, radius / 3.0f);

            setPremultipliedWhite (pixels, x, y, (0.62f * wedges + 0.22f * side) * rings * nearCentre);
        }
    }
}

// Fine grey grain, drawn at low opacity over the whole knob.
void paintKnobNoise (juce::Image& image)
{
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const float grain =
                0.55f * noise (x, y, 0x6b43a9b5u)
                + 0.45f * (noise (x - 1, y, 0x2f0e1eb9u) + noise (x, y, 0x2f0e1eb9u) + noise (x + 1, y, 0x2f0e1eb9u))
                      / 3.0f;
            const auto grey = (juce::uint8) juce::jlimit (0, 255, 128 + (int) std::lround (grain * 80.0f));
            reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->setARGB (255, grey, grey, grey);
        }
    }
}

// A round white mask that fades out toward its edge.
void paintSoftMask (juce::Image& image)
{
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const float centre = (float) image.getWidth() * 0.5f;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const float dx = (float) x + 0.5f - centre;
            const float dy = (float) y + 0.5f - centre;
            const float t = juce::jlimit (0.0f, 1.0f, (std::sqrt (dx * dx + dy * dy) / centre - 0.25f) / 0.75f);
            setPremultipliedWhite (pixels, x, y, 1.0f - t * t * (3.0f - 2.0f * t));
        }
    }
}
} // namespace

void addKnobArtwork (std::vector<Artwork>& list)
{
    list.push_back ({ "Knob_Metallic_Highlight.png", 200, 200, paintMetallicHighlight });
    list.push_back ({ "Knob_Noise.png", 800, 800, paintKnobNoise });
    list.push_back ({ "softMask.png", 64, 64, paintSoftMask });
}
} // namespace art
