/*
 * Creates the wide band's controls inside a parent and lays them over the controls of a
 * BandControls object. build sets up texts, looks and parameter indices, colours the knobs,
 * connects the routing graph to the state and adds everything as children. layout then copies
 * bounds from the band, which must already have been laid out at the current size. The bounds are
 * copied unconverted, so both sets of controls need the same parent coordinates.
 */
#include "gui/editor/WideBandControls.h"

#include "gui/toolkit/ColourAlpha.h"

void WideBandControls::build (ControlSetup& setup, EditorLookAndFeels& lf, juce::Component& parent)
{
    using Style = ControlSetup::SliderStyle;

    ControlSetup::label (wideBandLabel, "WIDE BAND", lf.nakedButtonBig);
    ControlSetup::label (groupLabel, "GROUP", lf.nakedButtonBig);
    // Added before the controls, the labels lie behind them wherever they overlap.
    parent.addAndMakeVisible (wideBandLabel);
    parent.addAndMakeVisible (groupLabel);

    setup.slider (gainSlider, "GAIN", lf.greyBigSlider, Style::rotary, gainIndex, 46, true);
    setup.slider (thresholdSlider, {}, lf.grey, Style::rotary, thresholdIndex, 42, true);
    setup.slider (ratioSlider, "RATIO", lf.greySmallSlider, Style::rotary, ratioIndex, 36, true);
    setup.slider (attackSlider, "ATTACK", lf.greyTextSlider, Style::bar, attackIndex);
    setup.slider (releaseSlider, "RELEASE", lf.greyTextSlider, Style::bar, releaseIndex);
    setup.button (releaseTypeButton, {}, nullptr);
    setup.button (lookaheadButton, "Ah", &lf.textLinkSymbolButton);
    setup.button (dynDirectionButton, {}, &lf.directionButton);
    setup.button (dynButton, "THRES", &lf.regularButton);

    gainSlider.setRingColour (withAlphaFraction (juce::Colour (0xffeecc00), 0.5f));
    thresholdSlider.setRingColour (withAlphaFraction (juce::Colour (0xff0084f2), 0.4f));

    // The knobs stand out from the grey backdrop on a dark disc.
    for (auto* slider : std::initializer_list<BetterSlider*> { &gainSlider, &thresholdSlider, &ratioSlider })
        slider->setBackdropColour (juce::Colour (0x78000000));

    routingGraph.setStateController (&setup.state);

    for (auto* control : std::initializer_list<juce::Component*> {
             &dynDirectionButton, &releaseTypeButton, &lookaheadButton, &routingGraph, &dynButton, &gainSlider,
             &thresholdSlider, &ratioSlider, &attackSlider, &releaseSlider })
        parent.addAndMakeVisible (control);
}

void WideBandControls::layout (const EditorGeometry& g, const BandControls& band, int w, int h)
{
    const int x0 = (w - g.r (464)) / 2;

    // Both labels get the same rectangle, so whoever shows one must hide the other.
    groupLabel.setBounds (band.label.getBounds());
    wideBandLabel.setBounds (band.label.getBounds());
    gainSlider.setBounds (band.gainSlider.getBounds());
    thresholdSlider.setBounds (band.thresholdSlider.getBounds());
    ratioSlider.setBounds (band.ratioSlider.getBounds());
    attackSlider.setBounds (band.attackSlider.getBounds());
    releaseSlider.setBounds (band.releaseSlider.getBounds());
    releaseTypeButton.setBounds (band.releaseTypeButton.getBounds());
    releaseTypeButton.setScale (g.scale);
    lookaheadButton.setBounds (band.lookaheadButton.getBounds());
    dynButton.setBounds (band.dynButton.getBounds());
    dynDirectionButton.setBounds (band.dynDirectionButton.getBounds());
    // The graph takes no place from the band: it sits at the left of a centred block g.r (464)
    // wide, measured up from the panel's bottom edge.
    routingGraph.setBounds (x0 + g.r (3), h - g.r (123), g.r (120), g.r (105));

    // These two knobs get a wider text box than the three sliders below; false leaves the boxes
    // editable.
    for (auto* slider : { &gainSlider, &thresholdSlider })
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, g.r (58), g.r (21));

    for (auto* slider : { &ratioSlider, &attackSlider, &releaseSlider })
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, g.r (54), g.r (21));
}
