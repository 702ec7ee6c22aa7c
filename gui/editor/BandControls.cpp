/*
 * Sets up, links to parameters and positions the controls of one band. build() must come first,
 * because it stores the band number that the parameter indices and the selection button's place
 * depend on. applyScale() gives the shape buttons their size, and layout() only moves them.
 * layout() uses the full knob height for Q and FREQ whatever their style, so
 * setCompactFilterControls() has to follow it while the compact bars are wanted.
 */
#include "gui/editor/BandControls.h"

#include "gui/editor/widgets/RomanNumerals.h"
#include "gui/editor/widgets/ScaledImages.h"
#include "gui/toolkit/ColourAlpha.h"

namespace
{
using Style = ControlSetup::SliderStyle;

// The normal picture also serves for mouse-over, so only a press or the toggled-on state changes
// the look. The last argument, 0.5, is the alpha a pixel must exceed to take a click, so
// transparent parts don't react.
void setShapeImages (juce::ImageButton& button, const char* upFamily, const char* downFamily, float scale)
{
    const auto up = getScaledImage (upFamily, scale);
    const auto down = getScaledImage (downFamily, scale);

    // Drawn at the pictures' own size; the button takes the size of its normal picture.
    button.setImages (true, false, true, up, 1.0f, {}, up, 1.0f, {}, down, 1.0f, {}, 0.5f);
}
} // namespace

void BandControls::build (int bandIndex, ControlSetup& setup, EditorLookAndFeels& lf, juce::Component& parent)
{
    band = bandIndex;
    const auto numeral = toRoman (band + 1);
    // Reads the band member when called, so band has to be set before. Band 2 with kind q, which
    // is 3, gives 18 * 2 + 3 = 39.
    auto index = [this] (int kind) { return parameterIndex (band, kind); };

    setup.button (selectionButton, numeral, &lf.medButtonBigTypo);
    setup.button (activeButton, "ON", &lf.custom);
    setup.button (scModeButton, "SC", &lf.textLinkSymbolButton);
    setup.button (dynDirectionButton, {}, &lf.directionButton);
    setup.button (dynButton, "THRES", &lf.regularButton);
    setup.button (widebandButton, "WB", &lf.textLinkSymbolButton);
    setup.button (releaseTypeButton, {}, nullptr);
    setup.button (lookaheadButton, "Ah", &lf.textLinkSymbolButton);

    setup.slider (qSlider, "Q", lf.smallSlider, Style::rotary, index (q), 36);
    setup.slider (freqSlider, "FREQ", lf.smallSlider, Style::rotary, index (freq), 42);
    setup.slider (scQSlider, "SC Q", lf.smallSlider, Style::bar, index (scQ));
    setup.slider (scFreqSlider, "SC FREQ", lf.smallSlider, Style::bar, index (scFreq));
    setup.slider (gainSlider, "GAIN", lf.bigSlider, Style::rotary, index (gain), 46, true);
    setup.slider (thresholdSlider, {}, lf.textSlider, Style::rotary, index (dynThreshold), 42);
    setup.slider (ratioSlider, "RATIO", lf.smallSlider, Style::rotary, index (dynRatio), 36, true);
    setup.slider (attackSlider, "ATTACK", lf.textSlider, Style::bar, index (dynAttack));
    setup.slider (releaseSlider, "RELEASE", lf.textSlider, Style::bar, index (dynRelease));

    gainSlider.setRingColour (withAlphaFraction (juce::Colour (0xffeecc00), 0.5f));
    thresholdSlider.setRingColour (withAlphaFraction (juce::Colour (0xff0084f2), 0.4f));

    for (auto* shape : { &lowShelfButton, &bellButton, &highShelfButton })
        setup.imageButton (*shape);

    ControlSetup::label (label, "BAND " + numeral, lf.nakedButtonBig);
    parent.addAndMakeVisible (label);

    // Later children lie in front of earlier ones in JUCE, so the order of controls() decides
    // which control gets the mouse where bounds overlap, such as the direction button over the
    // right edge of THRES.
    for (auto* control : controls())
        parent.addAndMakeVisible (control);
}

std::vector<juce::Component*> BandControls::controls()
{
    return { &selectionButton, &activeButton,   &dynButton,       &widebandButton,  &qSlider,
             &freqSlider,      &gainSlider,     &thresholdSlider, &ratioSlider,     &attackSlider,
             &releaseSlider,   &lowShelfButton, &bellButton,      &highShelfButton, &releaseTypeButton,
             &lookaheadButton, &scQSlider,      &scFreqSlider,    &scModeButton,    &dynDirectionButton };
}

void BandControls::applyScale (float scale)
{
    setShapeImages (lowShelfButton, "lowshelf_up", "lowshelf_down", scale);
    setShapeImages (bellButton, "bell_up", "bell_down", scale);
    setShapeImages (highShelfButton, "highshelf_up", "highshelf_down", scale);
}

// Columns are offsets from x0, the left edge of a strip 464 units wide centred in the panel; rows
// are measured up from the bottom. With g.r (464) equal to 464 and a width of 600, x0 is 68. The
// low shelf button's floor (0.5 - 4 * scale) rounds its shift to a whole pixel, -4 at scale 1.
void BandControls::layout (const EditorGeometry& g, int w, int h)
{
    const int x0 = (w - g.r (464)) / 2;
    const int shapeRow = h - g.r (138);

    // The extra 1 keeps neighbouring bands one pixel apart. With g.r (55) equal to 55, band 2
    // starts 112 pixels to the right of band 0.
    selectionButton.setBounds (x0 + g.r (15) + band * (g.r (55) + 1), h - g.r (222), g.r (55), g.r (40));
    activeButton.setBounds (selectionButton.getX(), selectionButton.getY() + g.r (38), g.r (55), g.r (21));

    // Shape buttons keep the size of their pictures.
    lowShelfButton.setTopLeftPosition (x0 + (int) std::floor (0.5f - 4.0f * g.scale), shapeRow);
    bellButton.setTopLeftPosition (x0 + g.r (35), shapeRow);
    highShelfButton.setTopLeftPosition (x0 + g.r (74), shapeRow);

    dynButton.setBounds (x0 + g.r (229), shapeRow, g.r (76) - g.r (18), g.r (26));
    dynDirectionButton.setBounds (dynButton.getRight() - g.r (3), shapeRow, g.r (26), g.r (26));
    scModeButton.setBounds (x0 + g.r (318), shapeRow, g.r (32), g.r (26));
    widebandButton.setBounds (x0 + g.r (347), shapeRow, g.r (32), g.r (26));

    qSlider.setBounds (x0, h - g.r (89), g.r (50), g.r (74));
    freqSlider.setBounds (x0 + g.r (68), h - g.r (89), g.r (50), g.r (74));
    gainSlider.setBounds (x0 + g.r (138), h - g.r (112), g.r (76), g.r (97));
    thresholdSlider.setBounds (x0 + g.r (233), h - g.r (106), g.r (70), g.r (91));
    ratioSlider.setBounds (x0 + g.r (325), h - g.r (89), g.r (50), g.r (74));
    attackSlider.setBounds (x0 + g.r (390), h - g.r (88) - 1, g.r (50) + g.r (2), g.r (21));
    releaseSlider.setBounds (x0 + g.r (390), h - g.r (36), g.r (50) + g.r (2), g.r (21));
    scQSlider.setBounds (x0, h - g.r (36), g.r (50), g.r (21));
    scFreqSlider.setBounds (x0 + g.r (68), h - g.r (36), g.r (50), g.r (21));
    // Takes its place from the attack slider, whose bounds must be set before.
    lookaheadButton.setBounds (attackSlider.getRight() - g.r (2), attackSlider.getY() - g.r (2), g.r (26), g.r (26));
    releaseTypeButton.setBounds (releaseSlider.getRight() - g.r (2), releaseSlider.getY() - g.r (2), g.r (26),
                                 g.r (26));
    label.setBounds (x0 + g.r (382), h - g.r (135), g.r (90), g.r (20));
    releaseTypeButton.setScale (g.scale);

    placeTextBoxes (g);
}

// The style is changed before placeTextBoxes() runs, since that method looks at it. x0 and the
// offsets repeat those of layout() and must be changed together with them.
void BandControls::setCompactFilterControls (bool compact, const EditorGeometry& g, int w, int h)
{
    const int x0 = (w - g.r (464)) / 2;
    const auto style = compact ? juce::Slider::LinearBarVertical : juce::Slider::RotaryVerticalDrag;
    // In design units, a full knob reaches from h - 89 to h - 15 and would cover the SC Q and SC
    // FREQ bars, which start at h - 36; the compact bar ends at h - 68.
    const int height = compact ? g.r (21) : g.r (74);

    for (auto* slider : { &qSlider, &freqSlider })
        if (slider->getSliderStyle() != style)
            slider->setSliderStyle (style);

    qSlider.setBounds (x0, h - g.r (89), g.r (50), height);
    freqSlider.setBounds (x0 + g.r (68), h - g.r (89), g.r (50), height);
    placeTextBoxes (g);
}

void BandControls::placeTextBoxes (const EditorGeometry& g)
{
    // Q and FREQ are skipped while they are compact bars, so the box size meant for knobs isn't
    // applied to them.
    for (auto* slider : { &qSlider, &freqSlider, &ratioSlider })
        if (slider->getSliderStyle() == juce::Slider::RotaryVerticalDrag)
            slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, g.r (54), g.r (21));

    for (auto* slider : { &gainSlider, &thresholdSlider })
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, g.r (58), g.r (21));

    for (auto* slider : { &attackSlider, &releaseSlider })
        slider->setTextBoxStyle (juce::Slider::TextBoxAbove, false, g.r (50), g.r (21));
}
