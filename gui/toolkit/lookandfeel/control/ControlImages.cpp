/*
 * Turns an interface scale into a picture name, an end width or a field height, and draws the
 * chosen picture. The three lookups share imageScaleClass, so a new class needs a case in each of
 * them, or it falls back to the 100 % values.
 */
#include "gui/toolkit/lookandfeel/control/ControlImages.h"

#include "gui/toolkit/ColourAlpha.h"
#include "resources/NamedResources.h"

int imageScaleClass (float scale) noexcept
{
    // Exact comparison works because 1.25 and 1.5 have exact float values; a scale of 1.3 gets
    // class 100.
    if (scale == 1.25f)
        return 125;

    if (scale == 1.5f)
        return 150;

    return 100;
}

const char* imageNameFor (const ControlImageSet& set, float scale) noexcept
{
    switch (imageScaleClass (scale))
    {
        case 125:
            return set.at125;
        case 150:
            return set.at150;
        default:
            break;
    }

    return set.at100;
}

int imageBorderWidth (float scale) noexcept
{
    switch (imageScaleClass (scale))
    {
        case 125:
            return 13;
        case 150:
            return 15;
        default:
            break;
    }

    return 10;
}

int fieldImageHeight (float scale) noexcept
{
    switch (imageScaleClass (scale))
    {
        case 125:
            return 26;
        case 150:
            return 31;
        default:
            break;
    }

    return 21;
}

void drawControlImage (juce::Graphics& g, const ControlImageSet& set, float scale, juce::Rectangle<int> destination,
                       int border, bool stretchCentreColumn)
{
    int size = 0;
    const auto* data = getNamedResource (imageNameFor (set, scale), size);
    drawEmbeddedImage (g, data, size, destination, { border, 0, border, 0 }, stretchCentreColumn);
}

// Call it before drawing the picture. The colour stays set afterwards, so text drawn next needs
// its own setColour.
void fadeForDisabledImage (juce::Graphics& g)
{
    // A picture is drawn with the alpha of the current colour; its red, green and blue are
    // not used.
    g.setColour (juce::Colours::black.withAlpha (alphaFromFraction (0.3f)));
}
