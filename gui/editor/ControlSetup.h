#pragma once

#include "gui/toolkit/widgets/BetterSlider.h"
#include "gui/toolkit/widgets/ComboSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

class StateController;

// How the product editor's panels set up their controls, the same way for every panel. The
// editor listens to every control, and to the sliders' wheel; a slider binds to its parameter
// (the invalid parameter for an index outside the model) and joins the sliders the editor keeps
// at the interface scale.
struct ControlSetup
{
    StateController& state;
    juce::Slider::Listener& sliderListener;
    juce::Button::Listener& buttonListener;
    juce::ComboBox::Listener& comboListener;
    juce::Array<BetterSlider*>& registeredSliders;
    BetterSlider::WheelListener* wheelListener = nullptr; // hears of every slider's wheel

    enum class SliderStyle
    {
        rotary, // rotary, dragged vertically
        bar     // vertical bar showing its value as text
    };

    // Buttons: no keyboard focus, toggling on click unless told otherwise, not repainted on
    // mouse activity unless told otherwise.
    void button (juce::Button& button, const juce::String& text, juce::LookAndFeel* lookAndFeel,
                 bool togglesOnClick = true, bool repaintsOnMouse = false);
    void imageButton (juce::ImageButton& button);

    // Sliders: name, look-and-feel, style, listener, binding, then the ring of ticks (none for
    // 0); a marker at the parameter's default when asked.
    void slider (BetterSlider& slider, const juce::String& name, juce::LookAndFeel& lookAndFeel, SliderStyle style,
                 int parameterIndex, int rulerTicks = 0, bool markerAtDefault = false);

    // Combos: look-and-feel, no focus, centred text, one item per integer value of the
    // parameter (id = value + 1), the first item selected without notification.
    void combo (ComboSlider& combo, const juce::String& name, juce::LookAndFeel& lookAndFeel, int parameterIndex,
                int separatorBeforeValue = -1);

    // The label of a band or of the group or wide band.
    static void label (juce::Label& label, const juce::String& text, juce::LookAndFeel& lookAndFeel);
};
