/*
 * Checks the scaling rule shared by the scalable component, button and label: a new scale is
 * stored, marks the object dirty and triggers one layout, while an unchanged scale does nothing
 * unless forced. Small subclasses count their layouts to make this visible. The last test covers
 * the rounding that turns a design size into pixels.
 */
#include "gui/editor/widgets/ScalableComp.h"
#include "gui/editor/widgets/ScalableButton.h"
#include "gui/editor/widgets/ScalableLabel.h"
#include "gui/editor/widgets/ScaledSize.h"

#include <gtest/gtest.h>

namespace
{
// Counts its layouts, keeping the base's dirty flag.
struct CountingComp : ScalableComp
{
    void resized() override
    {
        ScalableComp::resized();
        ++layouts;
    }

    int layouts = 0;
};

// Unlike the component above, this does not call the base's resized, so the dirty flag the test
// sees must come from setScale. The label below works the same way.
struct CountingButton : ScalableButton
{
    void paintButton (juce::Graphics&, bool, bool) override {}
    void resized() override { ++layouts; }
    int layouts = 0;
};

struct CountingLabel : ScalableLabel
{
    void resized() override { ++layouts; }
    int layouts = 0;
};

TEST (ScalableComp, ANewScaleIsStoredMarkedAndLaidOut)
{
    CountingComp comp;
    EXPECT_EQ (comp.scale, 1.0f);
    EXPECT_FALSE (comp.checkAndClearDirty (false));

    // A new component already has scale 1, so this must cause no layout.
    comp.setScale (1.0f);
    EXPECT_EQ (comp.layouts, 0);
    EXPECT_FALSE (comp.dirty);

    comp.setScale (1.25f);
    EXPECT_EQ (comp.scale, 1.25f);
    EXPECT_EQ (comp.layouts, 1);
    // With false the flag is only read; with true it is read and then cleared, so the third call
    // finds it clean.
    EXPECT_TRUE (comp.checkAndClearDirty (false));
    EXPECT_TRUE (comp.checkAndClearDirty (true));
    EXPECT_FALSE (comp.checkAndClearDirty (true));

    // Forced, the same scale lays the component out again.
    comp.setScale (1.25f, true);
    EXPECT_EQ (comp.layouts, 2);
    EXPECT_TRUE (comp.dirty);
}

TEST (ScalableComp, EveryLayoutMarksItDirty)
{
    CountingComp comp;
    comp.setBounds (0, 0, 10, 10);
    EXPECT_TRUE (comp.checkAndClearDirty (true));
    // The size has to differ from the last one, because JUCE calls resized only when width or
    // height changes.
    comp.setBounds (0, 0, 20, 10);
    EXPECT_TRUE (comp.dirty);
}

TEST (ScalableComp, ButtonsAndLabelsTakeAScaleByTheSameRule)
{
    CountingButton button;
    EXPECT_EQ (button.getName(), juce::String());
    button.setScale (1.0f);
    EXPECT_EQ (button.layouts, 0);
    EXPECT_FALSE (button.dirty);
    button.setScale (1.5f);
    EXPECT_EQ (button.scale, 1.5f);
    EXPECT_TRUE (button.dirty);
    EXPECT_EQ (button.layouts, 1);

    CountingLabel label;
    label.setScale (1.0f);
    EXPECT_EQ (label.layouts, 0);
    label.setScale (1.25f);
    EXPECT_EQ (label.scale, 1.25f);
    EXPECT_TRUE (label.dirty);
    EXPECT_EQ (label.layouts, 1);
}

TEST (ScalableComp, ScaledSizesRoundHalfUp)
{
    struct Case
    {
        float value, scale;
        int expected;
    };

    // 14 x 1.25 is 17.5 and becomes 18, 46 x 1.25 is 57.5 and becomes 58, while 1.9 x 1.25 is
    // 2.375 and falls to 2.
    const Case cases[] = { { 20.0f, 1.0f, 20 },  { 20.0f, 1.25f, 25 }, { 14.0f, 1.25f, 18 }, { 1.9f, 1.25f, 2 },
                           { 46.0f, 1.25f, 58 }, { 22.0f, 1.5f, 33 },  { 7.0f, 1.25f, 9 } };

    for (const auto& c : cases)
        EXPECT_EQ (scaledSize (c.value, c.scale), c.expected) << c.value << " x " << c.scale;
}
} // namespace
