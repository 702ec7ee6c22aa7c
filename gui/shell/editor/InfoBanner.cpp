/*
 * Draws a strip of text with a cross at its right end and funnels three events into one close
 * request made in timerCallback: the time-out, a click on the cross, and a click on the text when
 * there is no action message.
 */
#include "gui/shell/editor/InfoBanner.h"

#include "gui/toolkit/IconFont.h"

InfoBanner::InfoBanner (juce::Colour colourToUse, const juce::String& textToShow, const juce::String& message,
                        int timeoutMs)
    : closeButton (juce::String::charToString (IconGlyph::remove)),
      colour (colourToUse),
      actionMessage (message),
      text (textToShow),
      timeout (timeoutMs)
{
    closeButton.setLookAndFeel (&closeLookAndFeel);
    addAndMakeVisible (closeButton);
    closeButton.addListener (this);
    setOpaque (true);

    if (timeoutMs != 0)
        startTimer (timeoutMs);
}

InfoBanner::~InfoBanner()
{
    closeButton.setLookAndFeel (nullptr);
}

void InfoBanner::setScale (float newScale)
{
    AbstractOverlay::setScale (newScale);
    closeLookAndFeel.scale = newScale;
    repaint();
}

void InfoBanner::resized()
{
    if (closeButton.getParentComponent() != this)
        return;

    // At scale 1.25 the cross is 25 pixels wide and ends 4 pixels short of the right edge.
    const int size = truncated (20.5f);
    closeButton.setBounds (getWidth() - truncated (3.5f) - size, truncated (3.5f), size,
                           getHeight() - truncated (6.5f));
}

juce::Colour InfoBanner::backgroundFor (juce::Colour c)
{
    const auto towardsWhite = [] (juce::uint8 component) {
        // Keeps a third of the distance to 255: 0 becomes 170, 255 stays.
        return (juce::uint8) (255.0f - (255.0f - (float) component) / 3.0f);
    };

    return juce::Colour (towardsWhite (c.getRed()), towardsWhite (c.getGreen()), towardsWhite (c.getBlue()),
                         c.getAlpha());
}

void InfoBanner::paint (juce::Graphics& g)
{
    g.fillAll (backgroundFor (colour));
    drawShadowedText (g, text, 6, 3, getWidth() - truncated (40.5f), getHeight() - truncated (6.5f), false,
                      juce::Justification::centredLeft, true, juce::Colour (0xff000000), 15.5f * scale);
}

void InfoBanner::mouseUp (const juce::MouseEvent& event)
{
    // Where the press began decides, not the release: at width 400, presses from x = 366 on are
    // ignored.
    if (juce::roundToInt (event.mouseDownPosition.x) >= getWidth() - closeStripWidth)
        return;

    // Sending the action message neither closes the banner nor stops its time-out.
    if (actionMessage.isNotEmpty())
        sendActionMessage (actionMessage);
    else
        timerCallback();
}

void InfoBanner::buttonClicked (juce::Button* button)
{
    // The animator is the desktop's shared one, so an animation elsewhere also holds the cross
    // back.
    if (button == &closeButton && ! juce::Desktop::getInstance().getAnimator().isAnimating())
        timerCallback();
}

void InfoBanner::timerCallback()
{
    // A juce::Timer repeats, so left running it would ask again every period until the owner
    // deletes the banner.
    stopTimer();
    sendChangeMessage();
}
