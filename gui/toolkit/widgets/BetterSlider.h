#pragma once

#include "gui/toolkit/widgets/ParamManagerComponent.h"
#include "gui/toolkit/widgets/RotaryRuler.h"
#include "gui/toolkit/widgets/ValueTextReader.h"

#include <functional>

// The knob or slider of a model parameter. It works in the parameter's normalised units and
// takes its range (the limits), steps, default, texts and wheel step from the parameter; it
// snaps to the parameter's ruler values when the user asks for stepping (by the stepped mode,
// Ctrl or the right button), and it shows a ring of ticks around a rotary knob. Until init
// binds a parameter it stays unbound: it keeps its range and ignores typed text.
//
// The owner sets the look-and-feel (whose rotary drawing draws the knob), the style, the text
// box and itself as listener; listeners read the parameter index to route a change.
class BetterSlider : public juce::Slider, public ParamManagerComponent, public ValueTextReader
{
public:
    explicit BetterSlider (const juce::String& name = {});
    ~BetterSlider() override;

    void init (Parameter* parameterToBind, int index) override;

    // Binds again to the stored parameter (range, limits, steps, value, texts), refreshes the
    // text box and repaints; for when the parameter's range or limits changed.
    void refreshFromParameter();

    // Shows the tick ring, for the rotary styles only.
    void showRuler();
    RotaryRuler& getRuler() noexcept { return ruler; }

    // An ellipse in the colour over the knob, unless the colour is fully transparent.
    void setHighlight (bool show, juce::Colour colour);

    // A disc in the colour behind the knob, filling the knob's square, unless the colour is
    // fully transparent.
    void setBackdropColour (juce::Colour colour);
    juce::Colour getBackdropColour() const noexcept { return backdropColour; }

    // Sets the value through the slider's snapping (as when not dragging).
    void setValueSnapped (double value, juce::NotificationType notification);

    // The interface scale; the owner writes it, lays the ruler out and calls resized.
    float scale = 1.0f;

    // The user's stepped-increment preference: stepping by default, Ctrl or the right button
    // for free movement.
    bool stepMode = false;

    // A white notch at this proportion of the sweep, over the knob.
    bool showRingMarker = false;
    float ringMarkerProportion = 0.5f;

    // Where the highlight ellipse goes; empty for the built-in placement.
    juce::Rectangle<float> highlightArea;

    // Makes the value text instead of the parameter, when set.
    std::function<void (double value, juce::String& text)> textFormatter;

    // The change of one wheel unit in continuous mode; the parameter's normalised step.
    double wheelStep = 0.05;

    // Hears of the wheel on the slider, so that steps one after another can count as one touch:
    // the notifications of each step to the slider's listeners (a drag start, the change, a drag
    // end) come between sliderWheelStepBegins and sliderWheelStepEnds, and sliderWheelLeft
    // tells that the pointer left the slider after a step.
    class WheelListener
    {
    public:
        virtual ~WheelListener() = default;
        virtual void sliderWheelStepBegins (BetterSlider&) = 0;
        virtual void sliderWheelStepEnds (BetterSlider&) = 0;
        virtual void sliderWheelLeft (BetterSlider&) = 0;
    };

    // Not owned; null for none. It must outlive the slider or be taken away first.
    void setWheelListener (WheelListener* listener) noexcept { wheelListener = listener; }

    double snapValue (double attemptedValue, DragMode dragMode) override;
    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    // Typed text reads as a value when the parameter reads it and nothing of it is left over but
    // a unit: one number followed by words or signs that hold no further digit, decimal point or
    // sign ("2,5 dB", "1.2 kHz", "4:1"), or a label the parameter knows ("inf"). A second number
    // or a stray point ("50 1000", "0.1.2") is no value, though the parameter reads its start.
    bool readsAsWholeValue (const juce::String& text) const override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

protected:
    // The knob's painting through the look-and-feel (JUCE's slider painting).
    void paintSlider (juce::Graphics&);

    // The notch and the highlight over the knob.
    void paintRingMarker (juce::Graphics&);
    void paintHighlight (juce::Graphics&);

    // Whether a drag with these modifiers snaps: the stepped mode unless Ctrl or the right
    // button turns it round.
    bool snapsWith (juce::ModifierKeys modifiers) const;

    bool hasRuler() const;

    RotaryRuler ruler;

private:
    bool showHighlight = false;
    juce::Colour highlightColour { 0xff000000 };
    juce::Colour backdropColour { 0x00000000 };
    bool mouseIsDown = false;
    bool mouseIsOver = false;
    bool mouseWasDragged = false;
    bool wheelTurned = false; // a wheel step since the pointer came
    juce::ModifierKeys lastModifiers;
    WheelListener* wheelListener = nullptr;
};
