/*
 * Draws embedded pictures stretched, by cutting them into pieces and copying each from a source
 * rectangle to a destination rectangle. Both drawing functions fetch the picture through
 * getEmbeddedImage, then keep the corner or end pieces at their own size while the pieces between
 * take up the remaining room. One cuts three pieces across, the other three across and three down.
 */
#include "gui/toolkit/DrawingHelpers.h"

juce::Image getEmbeddedImage (const void* pngData, int dataSize)
{
    // Missing or empty data never reaches the cache; the caller gets an invalid image, whose width
    // and height are 0.
    if (pngData == nullptr || dataSize <= 0)
        return {};

    return juce::ImageCache::getFromMemory (pngData, dataSize);
}

void drawEmbeddedImage (juce::Graphics& g, const void* pngData, int dataSize, juce::Rectangle<int> destination,
                        ImageBorders borders, bool stretchCentreColumn)
{
    const auto image = getEmbeddedImage (pngData, dataSize);
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    const int dx = destination.getX();
    const int dy = destination.getY();
    const int dw = destination.getWidth();
    const int L = borders.left;
    const int R = borders.right;

    g.drawImage (image, dx, dy, L, ih, 0, 0, L, ih);

    // A picture 30 wide with borders of 10, drawn 100 wide, has 80 pixels to fill: from column 15
    // alone, or from columns 10 to 19.
    if (stretchCentreColumn)
        g.drawImage (image, dx + L, dy, dw - L - R, ih, iw / 2, 0, 1, ih);
    else
        g.drawImage (image, dx + L, dy, dw - L - R, ih, L, 0, iw - L - R, ih);

    g.drawImage (image, dx + dw - R, dy, R, ih, iw - R, 0, R, ih);
}

void drawNinePatchImage (juce::Graphics& g, const void* pngData, int dataSize, juce::Rectangle<int> destination,
                         ImageBorders borders)
{
    const auto image = getEmbeddedImage (pngData, dataSize);
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    const int dx = destination.getX();
    const int dy = destination.getY();
    const int dw = destination.getWidth();
    const int dh = destination.getHeight();
    const int L = borders.left;
    const int T = borders.top;
    const int R = borders.right;
    const int B = borders.bottom;

    // With borders of 10 and a height of 15 the difference is -5, clamped to 0; the top and bottom
    // rows then overlap by 5 pixels.
    const int middleHeight = std::max (dh - T - B, 0);
    const int sourceMiddleWidth = iw - L - R;
    const int sourceMiddleHeight = ih - T - B;

    g.drawImage (image, dx, dy, L, T, 0, 0, L, T);
    g.drawImage (image, dx + L, dy, dw - L - R, T, L, 0, sourceMiddleWidth, T);
    g.drawImage (image, dx + dw - R, dy, R, T, iw - R, 0, R, T);

    g.drawImage (image, dx, dy + T, L, middleHeight, 0, T, L, sourceMiddleHeight);
    g.drawImage (image, dx + L, dy + T, dw - L - R, middleHeight, L, T, sourceMiddleWidth, sourceMiddleHeight);
    g.drawImage (image, dx + dw - R, dy + T, R, middleHeight, iw - R, T, R, sourceMiddleHeight);

    // Placed back from the destination's lower edge, so this row ends there at any height.
    g.drawImage (image, dx, dy + dh - B, L, B, 0, ih - B, L, B);
    g.drawImage (image, dx + L, dy + dh - B, dw - L - R, B, L, ih - B, sourceMiddleWidth, B);
    g.drawImage (image, dx + dw - R, dy + dh - B, R, B, iw - R, ih - B, R, B);
}
