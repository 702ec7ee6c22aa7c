/*
 * Sets up, parents and places the high-pass and low-pass controls as two matching columns. Call
 * build first, then addTo, and layout whenever the panel's height or the scale changes.
 */
#include "gui/editor/FilterControls.h"

void FilterControls::build (ControlSetup& setup, EditorLookAndFeels& lf)
{
    using Style = ControlSetup::SliderStyle;

    setup.slider (hpFreqSlider, "FREQ", lf.textSlider, Style::bar, hpFreqIndex);
    setup.slider (lpFreqSlider, "FREQ", lf.textSlider, Style::bar, lpFreqIndex);
    setup.button (hpActiveButton, "HP", &lf.regularButton);
    setup.button (lpActiveButton, "LP", &lf.regularButton);
    setup.combo (hpSlopeSlider, "SLOPE", lf.custom, hpTypeIndex);
    setup.combo (lpSlopeSlider, "SLOPE", lf.custom, lpTypeIndex);
}

void FilterControls::addTo (juce::Component& parent)
{
    for (auto* control : std::initializer_list<juce::Component*> { &hpActiveButton, &lpActiveButton, &hpFreqSlider,
                                                                   &lpFreqSlider, &hpSlopeSlider, &lpSlopeSlider })
        parent.addAndMakeVisible (control);
}

void FilterControls::layout (const EditorGeometry& g, int h)
{
    // Vertical positions count up from the panel's bottom, so the rows stay there when the editor
    // grows taller.
    hpActiveButton.setBounds (g.r (20), h - g.r (138), g.r (55), g.r (26));
    lpActiveButton.setBounds (g.r (82), h - g.r (138), g.r (55), g.r (26));
    // The two offsets are rounded separately: at scale 1.5 they give 132 - 5 = 127 pixels, while a
    // single r (85) would give 128.
    hpFreqSlider.setBounds (g.r (19), h - g.r (88) + g.r (3), g.r (56), g.r (21));
    lpFreqSlider.setBounds (g.r (81), h - g.r (88) + g.r (3), g.r (56), g.r (21));
    hpSlopeSlider.setBounds (g.r (19), h - g.r (36), g.r (56), g.r (21));
    lpSlopeSlider.setBounds (g.r (81), h - g.r (36), g.r (56), g.r (21));

    for (auto* slider : { &hpFreqSlider, &lpFreqSlider })
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, g.r (54), g.r (21));
}
