#include "tests/support/XScreenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace kzvtest
{
namespace
{
// The position of a mask's lowest set bit and the mask's value there, to read one colour
// channel out of a pixel of any visual.
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;

    int shift = 0;

    while (((mask >> shift) & 1u) == 0)
        ++shift;

    const auto maximum = mask >> shift;
    return (juce::uint8) (((pixel & mask) >> shift) * 255u / maximum);
}

struct DisplayCloser
{
    void operator() (::Display* display) const { XCloseDisplay (display); }
};

struct ImageDestroyer
{
    void operator() (XImage* image) const { XDestroyImage (image); }
};
} // namespace

juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    const std::unique_ptr<::Display, DisplayCloser> display (XOpenDisplay (nullptr));

    if (display == nullptr)
        return {};

    // Everything drawn so far has reached the server before it is read.
    XSync (display.get(), False);

    const auto screen = DefaultScreen (display.get());
    const juce::Rectangle<int> screenArea (DisplayWidth (display.get(), screen), DisplayHeight (display.get(), screen));
    const auto clipped = area.getIntersection (screenArea);

    if (clipped.isEmpty())
        return {};

    const std::unique_ptr<XImage, ImageDestroyer> pixels (
        XGetImage (display.get(), RootWindow (display.get(), screen), clipped.getX(), clipped.getY(),
                   (unsigned int) clipped.getWidth(), (unsigned int) clipped.getHeight(), AllPlanes, ZPixmap));

    if (pixels == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, clipped.getWidth(), clipped.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < clipped.getHeight(); ++y)
    {
        for (int x = 0; x < clipped.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (pixels.get(), x, y);
            bitmap.setPixelColour (x, y,
                                   juce::Colour (channel (pixel, pixels->red_mask), channel (pixel, pixels->green_mask),
                                                 channel (pixel, pixels->blue_mask), (juce::uint8) 0xff));
        }
    }

    return image;
}
} // namespace kzvtest
