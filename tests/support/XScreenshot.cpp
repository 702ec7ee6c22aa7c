/*
 * Reads pixels and window geometry back from the X server and turns them into JUCE images and
 * rectangles. Each public function opens its own short-lived connection, checks what it is about
 * to read, and converts the server's pixels through the colour masks of the XImage. Windows can
 * vanish between two requests, so attribute reads run under a temporary error handler that ignores
 * errors. That handler belongs to the whole process, so another thread's X errors are ignored
 * during the swap as well.
 */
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
    // Without this exit the loop below would look for a set bit that does not exist.
    if (mask == 0)
        return 0;

    int shift = 0;

    while (((mask >> shift) & 1u) == 0)
        ++shift;

    const auto maximum = mask >> shift;
    // Scales the channel to 0..255 whatever its width. With mask 0xF800 the shift is 11 and the
    // maximum 31, so a raw value of 16 gives 16 * 255 / 31 = 131, and 31 gives 255.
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

using DisplayPointer = std::unique_ptr<::Display, DisplayCloser>;
using ImagePointer = std::unique_ptr<XImage, ImageDestroyer>;

// Everything drawn so far has reached the server before it is read.
DisplayPointer openSyncedDisplay()
{
    DisplayPointer display (XOpenDisplay (nullptr));

    if (display != nullptr)
        XSync (display.get(), False);

    return display;
}

// A server's picture as an opaque ARGB image.
juce::Image toImage (XImage& pixels, int width, int height)
{
    // The image is not cleared first, since the loops below write each pixel.
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = XGetPixel (&pixels, x, y);
            bitmap.setPixelColour (x, y,
                                   juce::Colour (channel (pixel, pixels.red_mask), channel (pixel, pixels.green_mask),
                                                 channel (pixel, pixels.blue_mask), (juce::uint8) 0xff));
        }
    }

    return image;
}

// A window's attributes, or nothing when it is gone (the server's error is swallowed meanwhile:
// the default handler would end the process).
bool readAttributes (::Display* display, ::Window window, XWindowAttributes& attributes)
{
    const auto previous = XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
    const auto found = XGetWindowAttributes (display, window, &attributes) != 0;
    // Any error still under way must arrive before the old handler returns, or that handler would
    // receive it.
    XSync (display, False);
    XSetErrorHandler (previous);
    return found;
}
} // namespace

juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    const auto display = openSyncedDisplay();

    if (display == nullptr)
        return {};

    const auto screen = DefaultScreen (display.get());
    const juce::Rectangle<int> screenArea (DisplayWidth (display.get(), screen), DisplayHeight (display.get(), screen));
    // XGetImage fails with an error when the rectangle leaves the screen. An area of 100 x 50 at
    // (-10, 0) becomes 90 x 50 at (0, 0), so the picture can be smaller than the area asked for.
    const auto clipped = area.getIntersection (screenArea);

    if (clipped.isEmpty())
        return {};

    const ImagePointer pixels (XGetImage (display.get(), RootWindow (display.get(), screen), clipped.getX(),
                                          clipped.getY(), (unsigned int) clipped.getWidth(),
                                          (unsigned int) clipped.getHeight(), AllPlanes, ZPixmap));

    return pixels != nullptr ? toImage (*pixels, clipped.getWidth(), clipped.getHeight()) : juce::Image();
}

XWindowState innermostWindow (unsigned long topLevel)
{
    const auto display = openSyncedDisplay();

    if (display == nullptr)
        return {};

    auto window = (::Window) topLevel;

    // Goes down one level per round and ends at a window without a viewable child, or at one whose
    // children cannot be queried.
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display.get(), window, &root, &parent, &children, &count) == 0)
            break;

        // The largest mapped child; of equal ones the topmost (children come bottom first). Hosts
        // keep small helper windows beside the one they embed the editor in.
        ::Window next = 0;
        long nextArea = 0;

        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;

            // A child that vanished since the query is skipped. With children of 300x200, 20x20
            // and 300x200, the >= lets the third replace the first.
            if (readAttributes (display.get(), children[i], attributes) && attributes.map_state == IsViewable
                && (long) attributes.width * attributes.height >= nextArea)
            {
                next = children[i];
                nextArea = (long) attributes.width * attributes.height;
            }
        }

        if (children != nullptr)
            XFree (children);

        if (next == 0)
            break;

        window = next;
    }

    XWindowAttributes attributes;

    if (! readAttributes (display.get(), window, attributes))
        return {};

    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent, so the window's own origin is
    // translated to root coordinates instead.
    XTranslateCoordinates (display.get(), window, attributes.root, 0, 0, &x, &y, &child);
    return { (unsigned long) window,
             { x, y, attributes.width, attributes.height },
             attributes.map_state == IsViewable };
}

juce::Image grabWindow (unsigned long window)
{
    const auto display = openSyncedDisplay();
    XWindowAttributes attributes;

    // The order matters: the attributes hold nothing until readAttributes has succeeded.
    if (display == nullptr || ! readAttributes (display.get(), (::Window) window, attributes)
        || attributes.map_state != IsViewable)
        return {};

    // The window can be unmapped or destroyed after the check above. XGetImage then returns null
    // and its error is ignored here.
    const auto previous = XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
    const ImagePointer pixels (XGetImage (display.get(), (::Window) window, 0, 0, (unsigned int) attributes.width,
                                          (unsigned int) attributes.height, AllPlanes, ZPixmap));
    XSync (display.get(), False);
    XSetErrorHandler (previous);

    return pixels != nullptr ? toImage (*pixels, attributes.width, attributes.height) : juce::Image();
}
} // namespace kzvtest
