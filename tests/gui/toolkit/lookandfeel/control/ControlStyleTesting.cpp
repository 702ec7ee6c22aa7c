/*
 * Turns recorded drawings into statements about which embedded picture was drawn and where. The
 * main check decodes the picture by name, insists on exactly three drawn images, then compares the
 * source and destination of each piece in the order left end, middle, right end, and reports the
 * first mismatch. It looks at picture drawings only, so text and paths recorded beside them do not
 * disturb it.
 */
#include "tests/gui/toolkit/lookandfeel/control/ControlStyleTesting.h"

#include "resources/NamedResources.h"

#include <cmath>

namespace controltest
{
using styletest::Kind;

juce::Image imageNamed (const char* name)
{
    int size = 0;
    const auto* data = getNamedResource (name, size);
    return getEmbeddedImage (data, size);
}

testing::AssertionResult drawsStretchedImage (const std::vector<kzvtest::RecordedDrawing>& drawings, const char* name,
                                              juce::Rectangle<int> destination, int border, bool stretchCentreColumn)
{
    const auto picture = imageNamed (name);

    if (! picture.isValid())
        return testing::AssertionFailure() << "no picture " << name;

    const auto images = styletest::ofKind (drawings, Kind::drawImage);

    if (images.size() != 3)
        return testing::AssertionFailure() << images.size() << " pictures drawn, expected the three pieces of " << name;

    const int iw = picture.getWidth();
    const int ih = picture.getHeight();
    const int x = destination.getX();
    const int y = destination.getY();
    const int w = destination.getWidth();

    const juce::Rectangle<int> sources[] = { { 0, 0, border, ih },
                                             stretchCentreColumn
                                                 ? juce::Rectangle<int> (iw / 2, 0, 1, ih)
                                                 : juce::Rectangle<int> (border, 0, iw - 2 * border, ih),
                                             { iw - border, 0, border, ih } };
    // The pieces keep the picture's own height, so the height of the destination is not used. A
    // width of 69 with a border of 13 gives pieces at x, x + 13 and x + 56 that are 13, 43 and 13
    // pixels wide.
    const juce::Rectangle<int> destinations[] = { { x, y, border, ih },
                                                  { x + border, y, w - 2 * border, ih },
                                                  { x + w - border, y, border, ih } };

    for (size_t i = 0; i < 3; ++i)
    {
        const auto source = kzvtest::sourceRectangleIn (images[i].image, picture);

        // An image cut from another picture yields no rectangle, which is unequal to every
        // expected one and so fails here too.
        if (source != sources[i])
            return testing::AssertionFailure() << "piece " << i << " of " << name << " comes from "
                                               << (source ? source->toString() : juce::String ("another picture"))
                                               << ", expected " << sources[i].toString();

        if (! nearlyEqual (kzvtest::destinationOf (images[i]), destinations[i].toFloat()))
            return testing::AssertionFailure()
                   << "piece " << i << " of " << name << " lands at " << kzvtest::destinationOf (images[i]).toString()
                   << ", expected " << destinations[i].toString();
    }

    return testing::AssertionSuccess();
}

bool nearlyEqual (juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    return std::abs (a.getX() - b.getX()) < 1.0e-3f && std::abs (a.getY() - b.getY()) < 1.0e-3f
           && std::abs (a.getWidth() - b.getWidth()) < 1.0e-3f && std::abs (a.getHeight() - b.getHeight()) < 1.0e-3f;
}

int imageAlpha (const std::vector<kzvtest::RecordedDrawing>& drawings)
{
    const auto images = styletest::ofKind (drawings, Kind::drawImage);
    // Reads the first picture only. The value -1 lies outside the 8-bit range, so a style that
    // drew no picture fails a comparison with any alpha.
    return images.empty() ? -1 : (int) images.front().fill.colour.getAlpha();
}
} // namespace controltest
