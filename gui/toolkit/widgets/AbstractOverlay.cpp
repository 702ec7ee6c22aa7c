/*
 * Gives overlays empty event handlers to override, a stored scale that triggers layout and
 * repainting, and two routines that draw text over a light copy of itself.
 */
#include "gui/toolkit/widgets/AbstractOverlay.h"

#include "gui/toolkit/SharedFonts.h"

AbstractOverlay::AbstractOverlay() : juce::Component (juce::String())
{
    // The painted result is cached in an image, so a change in what a subclass draws shows only
    // after a repaint.
    setBufferedToImage (true);
}

AbstractOverlay::~AbstractOverlay() = default;

void AbstractOverlay::mouseDown (const juce::MouseEvent&) {}

void AbstractOverlay::paint (juce::Graphics&) {}

void AbstractOverlay::resized() {}

void AbstractOverlay::buttonClicked (juce::Button*) {}

void AbstractOverlay::setScale (float newScale)
{
    if (newScale == scale)
        return;

    // The scale is stored before the virtual resized call, because a subclass's layout reads it
    // there.
    scale = newScale;
    resized();
    repaint();
}

void AbstractOverlay::drawShadowedText (juce::Graphics& g, const juce::String& text, int x, int y, int width,
                                        int height, bool semibold, juce::Justification justification, bool useColour,
                                        juce::Colour colour, float fontHeight)
{
    g.setFont (semibold ? SharedFonts::getSemiboldFont (fontHeight) : SharedFonts::getRegularFont (fontHeight));

    // The light copy comes first, so that the text covers it and only its lower edge shows.
    g.setColour (juce::Colour (0x7fffffff));
    g.drawText (text, x, y + 1, width, height, justification, true);

    g.setColour (useColour ? colour : juce::Colour (0x55000000));
    g.drawText (text, x, y, width, height, justification, true);
}

void AbstractOverlay::drawShadowedMultiLineText (juce::Graphics& g, const juce::String& text, int x, int baselineY,
                                                 int maximumLineWidth, juce::Colour colour)
{
    // The height is scaled here, whereas drawShadowedText takes one already scaled.
    g.setFont (SharedFonts::getRegularFont (14.0f * scale));

    g.setColour (juce::Colour (0x99ffffff));
    g.drawMultiLineText (text, x, baselineY + 1, maximumLineWidth, juce::Justification::left, 0.0f);

    g.setColour (colour);
    g.drawMultiLineText (text, x, baselineY, maximumLineWidth, juce::Justification::left, 0.0f);
}
