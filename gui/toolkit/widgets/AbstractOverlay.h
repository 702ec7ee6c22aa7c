#pragma once

#include "gui/toolkit/lookandfeel/overlay/LookAndFeelBigLabel.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlayButton.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlaySymbol.h"

// The base of every overlay shown over the editor: a transparent component that carries the
// interface scale, one object of each overlay look-and-feel for its controls, the broadcasters
// through which it tells its owner what happened, and two text routines that draw a light
// copy of the text one pixel below it (an engraved look). It paints nothing and ignores
// presses and button clicks until a subclass says otherwise.
class AbstractOverlay : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ChangeBroadcaster,
                        public juce::ActionBroadcaster
{
public:
    AbstractOverlay();
    ~AbstractOverlay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // A new scale is stored, then the overlay is laid out and repainted; the same scale does
    // nothing. The look-and-feels are left to the subclasses, which set the scales of the
    // ones they use.
    virtual void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    // The text in the rectangle, one line with an ellipsis: a white copy at alpha 0x7f one
    // pixel lower, then the text in the colour (0x55000000 without useColour). fontHeight is
    // already scaled.
    virtual void drawShadowedText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                                   bool semibold, juce::Justification justification, bool useColour,
                                   juce::Colour colour, float fontHeight);

    // Left-justified text wrapped at maximumLineWidth in the regular font at 14 x scale: a
    // white copy at alpha 0x99 one pixel lower, then the text in the colour.
    virtual void drawShadowedMultiLineText (juce::Graphics& g, const juce::String& text, int x, int baselineY,
                                            int maximumLineWidth, juce::Colour colour);

protected:
    LookAndFeelOverlay overlayLookAndFeel;
    LookAndFeelOverlayButton buttonLookAndFeel;
    LookAndFeelBigLabel titleLookAndFeel;
    LookAndFeelOverlaySymbol symbolLookAndFeel;
    float scale = 1.0f;
};
