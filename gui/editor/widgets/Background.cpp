/*
 * Paints the backdrop, the plate and the resize grip in that order, so the grip lies on top. The
 * hover and drag setters store their state and repaint just the grip's corner.
 */
#include "gui/editor/widgets/Background.h"

#include "gui/editor/widgets/ScaledImages.h"
#include "gui/editor/widgets/ScaledSize.h"
#include "gui/toolkit/DrawingHelpers.h"

void Background::setGripHovered (bool hovered)
{
    if (hovered == gripHovered)
        return;

    gripHovered = hovered;
    repaintGrip();
}

void Background::setGripDragged (bool dragged)
{
    if (dragged == gripDragged)
        return;

    gripDragged = dragged;
    repaintGrip();
}

void Background::setGripHidden (bool hidden)
{
    gripHidden = hidden;
}

void Background::repaintGrip()
{
    // Must enclose all the grip paints: its ring starts 17 from the right and 20 from the bottom
    // at 100 %, so 22 leaves room for the outline.
    const int side = scaledSize (22.0f, scale);
    repaint (getWidth() - side, getHeight() - side, side, side);
}

void Background::paint (juce::Graphics& g)
{
    const auto R = [this] (float value) { return scaledSize (value, scale); };
    const int width = getWidth();
    const int height = getHeight();

    const auto backdrop = getScaledResource ("background", scale);
    drawNinePatchImage (g, backdrop.data, backdrop.size, getLocalBounds(),
                        { R (300.0f), R (80.0f), R (300.0f), R (320.0f) });

    // The plate's pictures are made to the editor's width at each scale.
    const auto plate = getScaledImage ("controlarea", scale);
    // Centred across and flush with the bottom edge.
    g.drawImageAt (plate, (width - plate.getWidth()) / 2, height - plate.getHeight());

    if (gripHidden)
        return;

    g.setColour (juce::Colour (gripHovered || gripDragged ? 0xff818181 : 0xff414141));
    g.fillEllipse ((float) (width - R (15.0f)), (float) (height - R (18.0f)), (float) R (8.0f), (float) R (8.0f));

    // Sits two units up and left of the first ellipse, which shows as a rim at the lower right.
    const juce::Rectangle<float> ring ((float) (width - R (17.0f)), (float) (height - R (20.0f)), (float) R (7.0f),
                                       (float) R (7.0f));
    g.fillEllipse (ring);
    g.setColour (juce::Colour (0xff232323));
    g.drawEllipse (ring, (float) R (1.0f));
}
