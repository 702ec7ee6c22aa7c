/*
 * Gathers the artworks of all families into one sorted list and offers the steps that turn an
 * entry into a picture, into PNG bytes and into a measured difference from another picture. An
 * Artwork carries only a name, a size and a paint function, so nothing is drawn until render is
 * called. Apart from that, the glyph functions locate a font file and extract one outline from it.
 */
#include "tools/art/Artwork.h"

#include "tools/art/ArtCatalogue.h"

#include <algorithm>
#include <cstdlib>

namespace art
{
std::vector<Artwork> allArtwork()
{
    std::vector<Artwork> list;
    addButtonArtwork (list);
    addHandleArtwork (list);
    addPanelArtwork (list);
    addKnobArtwork (list);

    // The sort puts the families' entries in one order whatever the order of the calls above. File
    // names must be distinct, as std::sort leaves equal ones in no fixed order.
    std::sort (list.begin(), list.end(),
               [] (const Artwork& a, const Artwork& b) { return a.fileName.compare (b.fileName) < 0; });
    return list;
}

juce::Image render (const Artwork& artwork)
{
    // A software image: the same renderer on every machine, whatever the display.
    juce::Image image (juce::Image::ARGB, artwork.width, artwork.height, true, juce::SoftwareImageType());
    // The image starts out cleared, so whatever the painter leaves untouched is transparent.
    artwork.paint (image);
    return image;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryBlock data;
    juce::MemoryOutputStream stream (data, false);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    // The stream grows the block ahead of what it writes; flushing trims it to the bytes written
    // before it is returned.
    stream.flush();
    return data;
}

PictureDifference compare (const juce::Image& a, const juce::Image& b, int tolerance)
{
    PictureDifference difference;

    // The result then has sameSize false and both counts at 0, so callers must look at sameSize
    // before they trust the counts.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return difference;

    difference.sameSize = true;
    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pixelsA.getPixelColour (x, y);
            const auto cb = pixelsB.getPixelColour (x, y);
            // A pixel counts once, by its worst channel: at tolerance 2, channel differences of 2,
            // 0 and 3 make one differing pixel and a largest difference of 3.
            const int largest =
                std::max ({ std::abs (ca.getAlpha() - cb.getAlpha()), std::abs (ca.getRed() - cb.getRed()),
                            std::abs (ca.getGreen() - cb.getGreen()), std::abs (ca.getBlue() - cb.getBlue()) });

            difference.largestDifference = std::max (difference.largestDifference, largest);

            if (largest > tolerance)
                ++difference.differingPixels;
        }
    }

    return difference;
}

juce::File debianOpenSansRegular()
{
    return juce::File ("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf");
}

juce::MemoryBlock alphaGlyphPathData (const juce::File& openSansRegular)
{
    juce::MemoryBlock font;

    if (! openSansRegular.loadFileAsData (font) || font.isEmpty())
        return {};

    const auto typeface = juce::Typeface::createSystemTypefaceFor (font.getData(), font.getSize());

    if (typeface == nullptr)
        return {};

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // Characters have to be mapped to the typeface's own glyph numbers before an outline can be
    // asked for. The offsets are needed only by the call.
    typeface->getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0x03b1), glyphs, offsets);

    juce::Path outline;

    if (glyphs.isEmpty() || ! typeface->getOutlineForGlyph (glyphs.getFirst(), outline) || outline.isEmpty())
        return {};

    juce::MemoryBlock data;
    juce::MemoryOutputStream stream (data, false);
    outline.writePathToStream (stream);
    stream.flush();
    return data;
}
} // namespace art
