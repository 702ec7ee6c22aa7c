#pragma once

#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlaySymbol.h"
#include "gui/toolkit/widgets/AbstractOverlay.h"

// A one-line coloured strip the editor lays over its toolbar to tell the user something: a
// newer version, a changed latency, a refused paste. Clicking the text sends the banner's
// action message, or closes a banner that has none; the cross at the right end closes it; a
// time-out may close it.
//
// The banner never deletes itself: closing sends a change message, on which its owner (the
// editor, its change listener) removes and deletes it. Change messages are asynchronous and
// merge, so several close requests before the owner acts make one. Message thread only.
class InfoBanner : public AbstractOverlay, public juce::Timer
{
public:
    // timeoutMs 0: no time-out.
    InfoBanner (juce::Colour colour, const juce::String& text, const juce::String& actionMessage, int timeoutMs);
    ~InfoBanner() override;

    void setScale (float newScale) override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;

    // Stops the time-out and asks the owner to close the banner.
    void timerCallback() override;

    const juce::String& getText() const noexcept { return text; }
    const juce::String& getActionMessage() const noexcept { return actionMessage; }
    juce::Colour getColour() const noexcept { return colour; }
    int getTimeout() const noexcept { return timeout; }

    // The colour moved two thirds of the way to white, alpha kept: what the banner fills with.
    static juce::Colour backgroundFor (juce::Colour colour);

    // A press that starts this close to the right edge (pixels, at every scale) belongs to the
    // close button's strip and does nothing.
    static constexpr int closeStripWidth = 34;

    juce::Button& getCloseButton() noexcept { return closeButton; }

private:
    // The integer part of k x scale.
    int truncated (float k) const noexcept { return (int) (k * scale); }

    LookAndFeelOverlaySymbol closeLookAndFeel;
    juce::ToggleButton closeButton;
    const juce::Colour colour;
    const juce::String actionMessage;
    const juce::String text;
    const int timeout;
};
