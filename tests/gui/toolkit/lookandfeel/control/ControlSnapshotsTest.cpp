/*
 * Builds one tall component that shows the control styles in rows, renders it at each interface
 * scale and writes the picture to disk. A table supplies the style, caption and button size of a
 * row. The gallery's constructor walks that table once, sets the scale on the style, lays the
 * controls out from left to right and records where the row ends; painting uses the recorded ends
 * to put each name beside its row. The test checks the size and background of the picture, so a
 * control that merely looks different does not fail it.
 */
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelBigButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelBigSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelDirectionButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGrey.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreyBigSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreySmallSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreyTextSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelMedButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelMedButtonBigTypo.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelNakedButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelNakedButtonBig.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelRegularButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelSmallButtonSymbol.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelSmallSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelTextLinkSymbolButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelTextSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelYellowButton.h"
#include "gui/toolkit/widgets/BetterSlider.h"
#include "params/model/Parameter.h"
#include "tests/gui/toolkit/StyleTesting.h"

#include <gtest/gtest.h>

// Every control style on real toggles, buttons, labels and knobs at the three interface
// scales, one row per style, in test-artefacts/control_styles_<scale>.png.
namespace
{
// Sizes are given for scale 1 and rounded to the nearest pixel: at 1.25 a 55 x 21 button becomes
// 69 x 26, from 68.75 and 26.25.
int scaled (int value, float scale)
{
    return juce::roundToInt ((float) value * scale);
}

struct StyleRow
{
    const char* name;
    std::unique_ptr<LookAndFeelCustom> style;
    juce::String caption;
    int buttonWidth;
    int buttonHeight;
};

std::vector<StyleRow> allStyles()
{
    std::vector<StyleRow> rows;
    const auto add = [&rows] (const char* name, std::unique_ptr<LookAndFeelCustom> style, juce::String caption, int w,
                              int h) {
        rows.push_back ({ name, std::move (style), std::move (caption), w, h });
    };

    add ("Custom", std::make_unique<LookAndFeelCustom>(), "ON", 55, 21);
    add ("SmallSlider", std::make_unique<LookAndFeelSmallSlider>(), "ON", 55, 21);
    add ("BigSlider", std::make_unique<LookAndFeelBigSlider>(), "ON", 55, 21);
    add ("GreySmallSlider", std::make_unique<LookAndFeelGreySmallSlider>(), "ON", 55, 21);
    add ("GreyBigSlider", std::make_unique<LookAndFeelGreyBigSlider>(), "ON", 55, 21);
    add ("TextSlider", std::make_unique<LookAndFeelTextSlider>(), "ON", 55, 21);
    add ("GreyTextSlider", std::make_unique<LookAndFeelGreyTextSlider>(), "ON", 55, 21);
    add ("Grey", std::make_unique<LookAndFeelGrey>(), "ON", 55, 21);
    add ("RegularButton", std::make_unique<LookAndFeelRegularButton>(), "THRES", 76, 26);
    add ("YellowButton", std::make_unique<LookAndFeelYellowButton>(), "GR DELTA", 76, 26);
    add ("TextLinkSymbol", std::make_unique<LookAndFeelTextLinkSymbolButton>(), "L", 26, 26);
    add ("BigButton", std::make_unique<LookAndFeelBigButton>(), "ORDER BY FREQ", 48, 64);
    add ("MedButton", std::make_unique<LookAndFeelMedButton>(), "EL BYPASS", 55, 40);
    add ("MedBigTypo", std::make_unique<LookAndFeelMedButtonBigTypo>(), "3", 55, 40);
    add ("SmallSymbol", std::make_unique<LookAndFeelSmallButtonSymbol>(), juce::String::charToString (IconGlyph::save),
         26, 26);
    add ("Direction", std::make_unique<LookAndFeelDirectionButton>(), "", 26, 26);
    add ("NakedButton", std::make_unique<LookAndFeelNakedButton>(), "SOLO", 55, 21);
    add ("NakedButtonBig", std::make_unique<LookAndFeelNakedButtonBig>(), "SOLO", 55, 21);
    return rows;
}

struct Gallery : juce::Component
{
    explicit Gallery (float s) : styles (allStyles())
    {
        int y = scaled (6, s);

        for (auto& row : styles)
        {
            // The scale goes in before any control takes the style, because a slider asks its
            // style for a value box when the style is set, and the size of that box depends on the
            // scale.
            row.style->scale = s;
            int x = scaled (130, s);
            const int h = scaled (row.buttonHeight, s);
            const int w = scaled (row.buttonWidth, s);

            // Moves x past the control and a gap, so the order of the calls is the order on
            // screen. With 76-pixel buttons at scale 1 the toggles start at 130, 214 and 298, and
            // the knob ends at 672.
            const auto place = [&] (juce::Component& c, int width, int height) {
                c.setLookAndFeel (row.style.get());
                addAndMakeVisible (c);
                c.setBounds (x, y, width, height);
                x += width + scaled (8, s);
            };

            // State 0 is off, 1 is on, 2 is on but disabled. Off and disabled together is not
            // shown.
            for (int state = 0; state < 3; ++state)
            {
                auto& toggle = *toggles.add (new juce::ToggleButton (row.caption));
                toggle.setToggleState (state > 0, juce::dontSendNotification);
                toggle.setEnabled (state < 2);
                place (toggle, w, h);
            }

            place (*buttons.add (new juce::TextButton ("Learn")), scaled (76, s), scaled (26, s));

            auto& caption = *labels.add (new juce::Label ("caption", "GAIN"));
            place (caption, scaled (60, s), scaled (21, s));

            auto& value = *labels.add (new juce::Label ("value", "-3.5 dB"));
            value.setEditable (false, true);
            value.setJustificationType (juce::Justification::centred);
            place (value, scaled (64, s), scaled (21, s));

            auto& knob = *knobs.add (new BetterSlider());
            knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            // The value box takes 21 of the 87 pixels of height given below, which leaves 66 x 66
            // for the dial.
            knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, scaled (55, s), scaled (21, s));
            knob.scale = s;
            knob.init (&gain, 0);
            knob.showRuler();
            knob.getRuler().scale = s;
            place (knob, scaled (66, s), scaled (66 + 21, s));

            // The knob is taller than the tallest button in the table, 64 pixels, so each row
            // advances by 87 + 8 = 95 at scale 1. The maximum keeps a taller button out of the
            // next row.
            y += juce::jmax (h, scaled (87, s)) + scaled (8, s);
            // Pushed after y has moved on, so entry i is the bottom of row i and the top of row i
            // + 1: 101, 196 and so on at scale 1.
            rowTops.push_back (y);
        }

        setSize (x0 (s), y);
    }

    // JUCE expects a style to have no users left when it is deleted, so the controls let go of
    // theirs first. Going through the direct children reaches them all, since each one was added
    // to the gallery itself.
    ~Gallery() override
    {
        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);
    }

    // This is the total width, not a start position. It has to stay beyond the right end of the
    // widest row, 672 at scale 1.
    static int x0 (float s) { return scaled (780, s); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff2b2b2b));
        g.setColour (juce::Colours::lightgrey);
        int top = 0;

        for (size_t i = 0; i < styles.size(); ++i)
        {
            g.drawText (styles[i].name, 6, top, 120, rowTops[i] - top, juce::Justification::centredLeft);
            top = rowTops[i];
        }
    }

    // Declared ahead of the knobs, which get its address. Members are destroyed in reverse order,
    // so the parameter and the styles still exist when the controls go.
    Parameter gain { "gain", "Gain", "dB", -18.0, 18.0, -3.5, 1, "", 0 };
    std::vector<StyleRow> styles;
    std::vector<int> rowTops;
    juce::OwnedArray<juce::ToggleButton> toggles;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<BetterSlider> knobs;
};

class ControlSnapshots : public testing::TestWithParam<float>
{};

TEST_P (ControlSnapshots, EveryControlStyle)
{
    const float s = GetParam();
    Gallery gallery (s);
    const auto picture = kzvtest::snapshotOf (gallery);
    const auto file = kzvtest::writeSnapshot (picture, "control_styles", s);

    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (picture.getWidth(), gallery.getWidth());
    EXPECT_EQ (picture.getHeight(), gallery.getHeight());
    // Pixel (2, 2) lies left of the names, which begin at x = 6, and above the first controls, so
    // only the background fill shows there.
    EXPECT_EQ (picture.getPixelAt (2, 2).getARGB(), 0xff2b2b2bu);
}

INSTANTIATE_TEST_SUITE_P (Scales, ControlSnapshots, testing::ValuesIn (kzvtest::interfaceScales),
                          styletest::ScaleName());
} // namespace
