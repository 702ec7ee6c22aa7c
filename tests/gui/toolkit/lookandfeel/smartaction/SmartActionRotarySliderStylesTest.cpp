/*
 * Paints one slider through the base style and both knob styles and demands identical recordings,
 * so the base style is the reference and no drawing is described here. The comparison is made
 * through the slider's own painting, and then by calling the two knob styles' drawing method
 * directly.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionBigRotarySliderLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionSmallRotarySliderLF.h"
#include "tests/gui/toolkit/lookandfeel/smartaction/SmartActionTestSupport.h"

// The Didud Era panel's two knob styles draw the same knob as the panel's base style.
namespace
{
using namespace smartactiontest;

TEST (SmartActionRotarySliderStyles, BothStylesAndTheBaseRecordTheSameKnob)
{
    SmartActionLF base;
    SmartActionBigRotarySliderLF big;
    SmartActionSmallRotarySliderLF small;

    for (const float s : testScales)
        for (const int size : { 40, 70, 100 })
            for (const double value : { 0.0, 0.35, 1.0 })
            {
                SCOPED_TRACE (testing::Message() << "scale " << s << " size " << size << " value " << value);
                base.scale = big.scale = small.scale = s;
                juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
                slider.setRange (0.0, 1.0);
                slider.setValue (value);
                // Ten pixels taller than wide, so the knob is not laid out in a square.
                slider.setSize (size, size + 10);

                const auto paintWith = [&] (juce::LookAndFeel& lookAndFeel) {
                    // The style is attached only while recording; detaching it leaves the slider
                    // ready for the next one.
                    slider.setLookAndFeel (&lookAndFeel);
                    const auto drawings = record ([&] (juce::Graphics& g) { slider.paintEntireComponent (g, false); });
                    slider.setLookAndFeel (nullptr);
                    return drawings;
                };

                const auto expected = paintWith (base);
                // Two empty recordings would compare as equal, so the base must have drawn
                // something.
                ASSERT_FALSE (expected.empty());
                EXPECT_TRUE (sameDrawings (expected, paintWith (big)));
                EXPECT_TRUE (sameDrawings (expected, paintWith (small)));

                // The direct call uses an origin of 3, 4, position 0 and angles 0 to 1, given here
                // rather than taken from the slider, and compares the two knob styles only with
                // each other.
                const auto direct = record (
                    [&] (juce::Graphics& g) { big.drawRotarySlider (g, 3, 4, size, size, 0.0f, 0.0f, 1.0f, slider); });
                EXPECT_TRUE (sameDrawings (record ([&] (juce::Graphics& g) {
                                               small.drawRotarySlider (g, 3, 4, size, size, 0.0f, 0.0f, 1.0f, slider);
                                           }),
                                           direct));
            }
}
} // namespace
