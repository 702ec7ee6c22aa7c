/*
 * Sets up and places the master knobs and buttons in three calls: build gives each control its
 * text and look and the two knobs a parameter index, addTo puts all but bypassButton into a
 * parent, and layout places everything, bypassButton included. The positions are measured from the
 * panel's size, so layout has to run again whenever that changes.
 */
#include "gui/editor/MasterControls.h"

#include "gui/toolkit/ColourAlpha.h"

void MasterControls::build (ControlSetup& setup, EditorLookAndFeels& lf)
{
    using Style = ControlSetup::SliderStyle;

    setup.slider (dryMixSlider, "DRY MIX", lf.smallSlider, Style::rotary, dryMixIndex, 36, true);
    setup.slider (outGainSlider, "OUT GAIN", lf.smallSlider, Style::rotary, gainIndex, 36, true);
    outGainSlider.setRingColour (withAlphaFraction (juce::Colour (0xff0084f2), 0.4f));

    setup.button (deltaButton, "GR DELTA", &lf.yellowButton);
    setup.button (bypassButton, "EL\nBYPASS", &lf.medButton);
    setup.button (eqGainButton, "EQ GAIN", &lf.regularButton);
    setup.button (soloButton, "BAND\nSOLO", &lf.bigButton);
    // Reorders the bands on click; its state shows whether they are in frequency order.
    setup.button (orderByFreqButton, "ORDER\nBY\nFREQ", &lf.bigButton, false);
    setup.button (elTrimButton, "EL TRIM", &lf.custom, false, true);
}

void MasterControls::addTo (juce::Component& parent)
{
    for (auto* control :
         std::initializer_list<juce::Component*> { &eqGainButton, &soloButton, &orderByFreqButton, &deltaButton,
                                                   &elTrimButton, &dryMixSlider, &outGainSlider })
        parent.addAndMakeVisible (control);
}

void MasterControls::layout (const EditorGeometry& g, int w, int h, int editorWidth)
{
    // Left edge of a block g.r (464) wide, centred in the panel: if that is 464 and w is 1000, x0
    // is 268.
    const int x0 = (w - g.r (464)) / 2;

    soloButton.setBounds (x0 + g.r (355), h - g.r (222), g.r (48), g.r (64));
    // Copies the solo button's bounds and shifts them by its width, so soloButton has to be placed
    // first.
    orderByFreqButton.setBounds (soloButton.getBounds().withX (soloButton.getX() + g.r (48)));
    bypassButton.setBounds (editorWidth - g.r (76), h - g.r (222), g.r (55), g.r (40));
    // Reads the y just given to bypassButton, so this line must stay after that one.
    deltaButton.setBounds (w - g.r (76), bypassButton.getY() + g.r (38), g.r (56), g.r (26));
    eqGainButton.setBounds (w - g.r (139), h - g.r (138), g.r (55), g.r (26));
    elTrimButton.setBounds (w - g.r (74), h - g.r (37), g.r (55), g.r (26));
    dryMixSlider.setBounds (w - g.r (136), h - g.r (89), g.r (50), g.r (74));
    outGainSlider.setBounds (w - g.r (73), h - g.r (115), g.r (50), g.r (74));

    for (auto* slider : std::initializer_list<BetterSlider*> { &dryMixSlider, &outGainSlider })
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, g.r (54), g.r (21));
}
