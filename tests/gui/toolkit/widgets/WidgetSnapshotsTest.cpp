/*
 * Builds a board of rotary knobs, a combo box, a text field and a text overlay, then takes its
 * picture at one interface scale per test run. The board's constructor writes its layout in
 * unscaled units and multiplies by the scale, so the pictures differ in size but not in
 * arrangement, apart from rounding. The knobs draw their state from parameters the board itself
 * owns. The test writes each picture out, then compares its width and two sampled pixels with what
 * the board should show.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreySmallSlider.h"
#include "gui/toolkit/widgets/AbstractOverlay.h"
#include "gui/toolkit/widgets/BetterSlider.h"
#include "gui/toolkit/widgets/BetterTextEditor.h"
#include "gui/toolkit/widgets/ComboSlider.h"
#include "gui/toolkit/widgets/RotaryVUSlider.h"
#include "params/kinds/FrequencyParameter.h"
#include "params/model/Parameter.h"
#include "tests/gui/toolkit/StyleTesting.h"

#include <gtest/gtest.h>

// The widgets at the three interface scales, bound to parameters, in
// test-artefacts/widgets_<scale>.png.
namespace
{
// Rounds to the nearest whole pixel, so 21 units at a scale of 1.25 are 26.25 and become 26.
// Positions and sizes are rounded separately.
int scaled (int value, float scale)
{
    return juce::roundToInt ((float) value * scale);
}

// An overlay that shows its two text routines.
struct TextOverlay : AbstractOverlay
{
    explicit TextOverlay (float s) { setScale (s); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xffeeeeee));
        drawShadowedText (g, "Save preset", scaled (8, scale), scaled (4, scale), getWidth(), scaled (24, scale), true,
                          juce::Justification::centredLeft, true, juce::Colour (0xff111111), 18.0f * scale);
        drawShadowedText (g, "A quiet caption", scaled (8, scale), scaled (28, scale), getWidth(), scaled (20, scale),
                          false, juce::Justification::centredLeft, false, {}, 14.0f * scale);
        drawShadowedMultiLineText (g, "The overlay texts are engraved: a light copy one pixel lower.",
                                   scaled (8, scale), scaled (66, scale), getWidth() - scaled (16, scale),
                                   juce::Colour (0xff333333));
    }
};

struct WidgetBoard : juce::Component
{
    explicit WidgetBoard (float s) : overlay (s)
    {
        custom.scale = grey.scale = s;
        frequency.setRulerValues ("50,100,200,500,1000,2000,5000,10000");

        // The common set-up of a knob: the look-and-feel and the parameter are held by reference,
        // so both have to live as long as the slider does.
        const auto knob = [&] (BetterSlider& slider, Parameter& parameter, juce::LookAndFeel& style, int x) {
            slider.setLookAndFeel (&style);
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, scaled (55, s), scaled (21, s));
            slider.scale = s;
            slider.init (&parameter, 0);
            slider.showRuler();
            slider.getRuler().scale = s;
            addAndMakeVisible (slider);
            // The height is the width of 72 plus the 21 of the text box below, which leaves a
            // square for the dial.
            slider.setBounds (scaled (x, s), scaled (10, s), scaled (72, s), scaled (72 + 21, s));
        };

        knob (frequencyKnob, frequency, custom, 10);
        frequencyKnob.getRuler().setNumTicks (42);
        // The marker takes a position on the parameter's normalised range, not a frequency, so
        // 1000 Hz is converted first.
        frequencyKnob.getRuler().setMarkerValue (frequency.convertToNormalised (1000.0));

        knob (gainKnob, gain, grey, 100);
        // Black at an alpha of 0x78, about 47 %, darkens the board behind the knob. The test
        // samples this disc and expects it darker than the bare board.
        gainKnob.setBackdropColour (juce::Colour (0x78000000));
        gainKnob.showRingMarker = true;
        gainKnob.ringMarkerProportion = 0.8f;

        // Bound to the same gain parameter as the knob before it, so both show one value in two
        // styles.
        knob (meterKnob, gain, custom, 190);
        meterKnob.ringThickness = 1.5f;
        meterKnob.setRingColour (juce::Colour (0xffe0a020));
        meterKnob.setRingRange (0.5f, 0.8f, false);
        meterKnob.setHighlight (true, juce::Colour (0x30ffffff));

        slopes.setLookAndFeel (&custom);
        // Ids start at 1 because a JUCE combo box reads 0 as no selection. Id 2 is therefore
        // "12dB/oct", the item selected below.
        for (int i = 1; i <= 5; ++i)
            slopes.addItem (juce::String (6 * i) + "dB/oct", i);
        slopes.setSelectedId (2, juce::dontSendNotification);
        slopes.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (slopes);
        slopes.setBounds (scaled (280, s), scaled (20, s), scaled (80, s), scaled (21, s));

        name.setText ("Gentle air");
        addAndMakeVisible (name);
        name.setBounds (scaled (280, s), scaled (56, s), scaled (120, s), scaled (22, s));

        addAndMakeVisible (overlay);
        overlay.setBounds (scaled (10, s), scaled (115, s), scaled (390, s), scaled (100, s));

        setSize (scaled (410, s), scaled (225, s));
    }

    ~WidgetBoard() override
    {
        // A component does not own the look-and-feel set on it, so the children let go of the
        // board's two while these still exist.
        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }

    // Members are destroyed in reverse order, so the look-and-feels and parameters stand before
    // the widgets that refer to them and outlive them.
    LookAndFeelCustom custom;
    LookAndFeelGreySmallSlider grey;
    FrequencyParameter frequency { "freq", "Freq", 20.0, 20000.0, 1000.0, "" };
    Parameter gain { "gain", "Gain", "dB", -18.0, 18.0, 4.5, 1, "", 0 };
    BetterSlider frequencyKnob, gainKnob;
    RotaryVUSlider meterKnob;
    ComboSlider slopes;
    BetterTextEditor name { "name" };
    TextOverlay overlay;
};

class WidgetSnapshots : public testing::TestWithParam<float>
{};

TEST_P (WidgetSnapshots, TheWidgetsBoundToParameters)
{
    const float s = GetParam();
    WidgetBoard board (s);
    const auto picture = kzvtest::snapshotOf (board);
    EXPECT_TRUE (kzvtest::writeSnapshot (picture, "widgets", s).existsAsFile());
    EXPECT_EQ (picture.getWidth(), board.getWidth());

    // The backdrop disc shows dark next to the knob's rim, left of its centre.
    const auto knob = board.gainKnob.getBounds();
    // The widgets start 10 units in from the edges, so this corner pixel is plain background.
    EXPECT_EQ (picture.getPixelAt (1, 1).getARGB(), 0xff2b2b2bu);
    // Half the knob's width down is the middle of the square dial, above the text box. At a scale
    // of 1 the knob starts at (100, 10) and the pixel is (102, 46).
    EXPECT_LT (picture.getPixelAt (knob.getX() + scaled (2, s), knob.getY() + knob.getWidth() / 2).getBrightness(),
               juce::Colour (0xff2b2b2b).getBrightness());
}

INSTANTIATE_TEST_SUITE_P (Scales, WidgetSnapshots, testing::ValuesIn (kzvtest::interfaceScales),
                          styletest::ScaleName());
} // namespace
