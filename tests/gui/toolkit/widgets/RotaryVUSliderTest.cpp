/*
 * Checks how a RotaryVUSlider stores the range of its ring and turns it into a drawn pie segment.
 * setRingRange clamps and orders the two ends and calls updateRing, unless the arguments match the
 * stored range or its last argument is true; CountingVUSlider counts those calls. The drawing
 * tests give the slider a size, compare its ring paths with expected segments, and record
 * paintOverChildren to see which colours are filled.
 */
#include "gui/toolkit/widgets/RotaryVUSlider.h"
#include "tests/gui/toolkit/StyleTesting.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace styletest;

struct CountingVUSlider : RotaryVUSlider
{
    // Counts the call and hands it on to the base, so that the ring is still updated.
    void updateRing() override
    {
        ++updates;
        RotaryVUSlider::updateRing();
    }

    int updates = 0;
};

// Maps 0 to -132 degrees, 0.5 to straight up and 1 to 132, in radians; 0.25 and 0.75 become -66
// and 66 degrees.
float angleOf (float proportion)
{
    return (proportion * 264.0f - 132.0f) * 0.017453292f;
}

TEST (RotaryVUSlider, StartsWithAFullRangeAtTheTopAndIsNotBuffered)
{
    RotaryVUSlider slider;
    // Equal ends make the starting range empty.
    EXPECT_EQ (slider.getRingLower(), 1.0f);
    EXPECT_EQ (slider.getRingUpper(), 1.0f);
    EXPECT_EQ (slider.secondRingLower, 0.0f);
    EXPECT_EQ (slider.secondRingUpper, 0.0f);
    EXPECT_EQ (slider.getRingColour().getARGB(), 0xffff0000u);
    EXPECT_EQ (slider.getCachedComponentImage(), nullptr);
    EXPECT_EQ (slider.getName(), juce::String());
}

TEST (RotaryVUSlider, TheRingRangeIsClampedAndOrdered)
{
    CountingVUSlider slider;
    // The ends are clamped to 1 and 0 and then swapped.
    slider.setRingRange (1.2f, -0.5f, false);
    EXPECT_EQ (slider.getRingLower(), 0.0f);
    EXPECT_EQ (slider.getRingUpper(), 1.0f);
    EXPECT_EQ (slider.updates, 1);

    // A NaN end is stored as 0, which leaves an ordered range of 0 to 0.25.
    slider.setRingRange (std::numeric_limits<float>::quiet_NaN(), 0.25f, false);
    EXPECT_EQ (slider.getRingLower(), 0.0f);
    EXPECT_EQ (slider.getRingUpper(), 0.25f);
}

TEST (RotaryVUSlider, TheSameRangeInArgumentOrderUpdatesOnce)
{
    CountingVUSlider inOrder;
    inOrder.setRingRange (0.2f, 0.6f, false);
    inOrder.setRingRange (0.2f, 0.6f, false);
    EXPECT_EQ (inOrder.updates, 1);

    // Reversed, the stored order never equals the arguments: both calls update.
    CountingVUSlider reversed;
    reversed.setRingRange (0.6f, 0.2f, false);
    reversed.setRingRange (0.6f, 0.2f, false);
    EXPECT_EQ (reversed.updates, 2);
    EXPECT_EQ (reversed.getRingLower(), 0.2f);
    EXPECT_EQ (reversed.getRingUpper(), 0.6f);

    CountingVUSlider quiet;
    // The last argument holds back the update, but the range is stored all the same.
    quiet.setRingRange (0.3f, 0.4f, true);
    EXPECT_EQ (quiet.updates, 0);
    EXPECT_EQ (quiet.getRingUpper(), 0.4f);
}

TEST (RotaryVUSlider, TheRingIsAPieSegmentOfTheKnobSquare)
{
    RotaryVUSlider slider;
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 60, 20);
    slider.setSize (100, 80);
    slider.scale = 1.5f;
    slider.ringInset = 2.0f;
    slider.ringThickness = 2.0f;
    slider.setRingColour (juce::Colour (0xff00c000));
    // Comes after the size and the plain fields, so that the update it triggers can use them.
    slider.setRingRange (0.25f, 0.75f, false);

    // 100 x 60 above the value box: a square of 60 - 6, centred, inset by 3.
    juce::Path expected;
    // The inset is 2 * 1.5 = 3, and 20.25 is half the width left over, (94 - 54) / 2, plus a
    // quarter pixel. The thickness of 2 puts the inner edge at 0.76 of the radius.
    expected.addPieSegment ({ 3.0f + 20.25f, 3.0f, 54.0f, 54.0f }, angleOf (0.25f), angleOf (0.75f), 1.0f - 0.24f);
    EXPECT_TRUE (kzvtest::samePath (expected, slider.getRingPath()));

    const auto fills = ofKind (record ([&] (juce::Graphics& g) { slider.paintOverChildren (g); }), Kind::fillPath);
    bool ringDrawn = false;

    // Other paths may be filled too, so the ring is looked for by both colour and shape.
    for (const auto& fill : fills)
        ringDrawn = ringDrawn || (fill.colour().getARGB() == 0xff00c000u && kzvtest::samePath (expected, fill.path));

    EXPECT_TRUE (ringDrawn);

    // An empty ring draws nothing.
    slider.setRingRange (0.5f, 0.5f, false);
    for (const auto& fill : ofKind (record ([&] (juce::Graphics& g) { slider.paintOverChildren (g); }), Kind::fillPath))
        EXPECT_NE (fill.colour().getARGB(), 0xff00c000u);
}

TEST (RotaryVUSlider, TheSecondRingIsDrawnWhenShownAndNotEmpty)
{
    RotaryVUSlider slider;
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setSize (80, 80);
    slider.showSecondRing = true;
    slider.secondRingColour = juce::Colour (0xff0000c0);
    slider.secondRingLower = 0.1f;
    slider.secondRingUpper = 0.3f;
    slider.setRingRange (0.0f, 0.5f, false);

    juce::Path expected;
    expected.addPieSegment ({ 0.0f, 0.0f, 80.0f, 80.0f }, angleOf (0.1f), angleOf (0.3f), 0.88f);
    EXPECT_TRUE (kzvtest::samePath (expected, slider.getSecondRingPath()));

    // The main ring keeps its default red, so this blue counts fills of the second ring alone.
    int secondFills = 0;
    for (const auto& fill : ofKind (record ([&] (juce::Graphics& g) { slider.paintOverChildren (g); }), Kind::fillPath))
        secondFills += fill.colour().getARGB() == 0xff0000c0u ? 1 : 0;

    EXPECT_EQ (secondFills, 1);
}

TEST (RotaryVUSlider, KeepsItsRingColour)
{
    RotaryVUSlider slider;
    slider.setRingColour (juce::Colour (0xff112233));
    EXPECT_EQ (slider.getRingColour().getARGB(), 0xff112233u);
}
} // namespace
