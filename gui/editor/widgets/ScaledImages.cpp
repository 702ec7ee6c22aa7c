/*
 * Builds a resource name from a family and a scale, looks up its bytes and decodes them into an
 * image.
 */
#include "gui/editor/widgets/ScaledImages.h"

#include "gui/toolkit/DrawingHelpers.h"
#include "resources/NamedResources.h"

const char* scaledImageSuffix (float scale)
{
    // Both 1.5 and 1.25 are exact as floats, so == can match them; 1.4999 falls through to
    // "_100_png".
    if (scale == 1.5f)
        return "_150_png";

    return scale == 1.25f ? "_125_png" : "_100_png";
}

ScaledResource getScaledResource (const char* family, float scale)
{
    const auto name = juce::String (family) + scaledImageSuffix (scale);
    ScaledResource resource;
    resource.data = getNamedResource (name.toRawUTF8(), resource.size);
    return resource;
}

juce::Image getScaledImage (const char* family, float scale)
{
    const auto resource = getScaledResource (family, scale);
    return getEmbeddedImage (resource.data, resource.size);
}
