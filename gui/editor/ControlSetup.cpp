/*
 * Gives controls their common settings and connects them to listeners and parameters. Sliders and
 * combos are bound to a parameter by its index; buttons only get a listener, and labels get
 * neither. JUCE components don't own their look-and-feel, so the objects passed in have to outlive
 * the controls that use them.
 */
#include "gui/editor/ControlSetup.h"

#include "params/state/StateController.h"

void ControlSetup::button (juce::Button& button, const juce::String& text, juce::LookAndFeel* lookAndFeel,
                           bool togglesOnClick, bool repaintsOnMouse)
{
    button.setButtonText (text);
    button.setLookAndFeel (lookAndFeel);
    button.setWantsKeyboardFocus (false);
    button.setRepaintsOnMouseActivity (repaintsOnMouse);
    button.setClickingTogglesState (togglesOnClick);
    button.addListener (&buttonListener);
}

void ControlSetup::imageButton (juce::ImageButton& shapeButton)
{
    button (shapeButton, {}, nullptr);
    // Skips JUCE's clipping when painting, which is allowed only as long as the button draws
    // inside its own bounds.
    shapeButton.setPaintingIsUnclipped (true);
}

void ControlSetup::slider (BetterSlider& slider, const juce::String& name, juce::LookAndFeel& lookAndFeel,
                           SliderStyle style, int parameterIndex, int rulerTicks, bool markerAtDefault)
{
    slider.setName (name);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setSliderStyle (style == SliderStyle::rotary ? juce::Slider::RotaryVerticalDrag
                                                        : juce::Slider::LinearBarVertical);
    slider.addListener (&sliderListener);
    slider.setWheelListener (wheelListener);

    auto& parameter = state.getManager().getParameter (parameterIndex);
    slider.init (&parameter, parameterIndex);
    registeredSliders.add (&slider);

    if (rulerTicks > 0)
    {
        auto& ruler = slider.getRuler();
        ruler.setColourMode (0);
        ruler.setNumTicks (rulerTicks);

        // The marker sits at the normalised default; a linear range of -20 to 20 with default 0
        // would put it at 0.5.
        if (markerAtDefault)
            ruler.setMarkerValue (parameter.convertToNormalised (parameter.getDefaultValue()));

        slider.showRuler();
    }
}

void ControlSetup::combo (ComboSlider& combo, const juce::String& name, juce::LookAndFeel& lookAndFeel,
                          int parameterIndex, int separatorBeforeValue)
{
    combo.setName (name);
    combo.setLookAndFeel (&lookAndFeel);
    combo.setWantsKeyboardFocus (false);
    combo.setMouseClickGrabsKeyboardFocus (false);
    combo.setJustificationType (juce::Justification::centred);

    auto& parameter = state.getManager().getParameter (parameterIndex);
    combo.init (&parameter, parameterIndex);

    // Item IDs are value + 1 because a JUCE combo box keeps ID 0 for no selection, so value 0 gets
    // ID 1. The parameter's minimum must therefore not be below 0.
    for (int value = parameter.getIntMinimum(); value <= parameter.getIntMaximum(); ++value)
    {
        if (value == separatorBeforeValue)
            combo.addSeparator();

        combo.addItem (parameter.valueToText ((double) value), value + 1);
    }

    // Selected silently and before the listener is added, so setup reports no change to it.
    combo.setSelectedItemIndex (0, juce::dontSendNotification);
    combo.addListener (&comboListener);
}

void ControlSetup::label (juce::Label& label, const juce::String& text, juce::LookAndFeel& lookAndFeel)
{
    label.setText (text, juce::dontSendNotification);
    label.setLookAndFeel (&lookAndFeel);
    // Lets clicks pass through to whatever lies behind the label.
    label.setInterceptsMouseClicks (false, false);
    label.setJustificationType (juce::Justification::centred);
}
