/*
 * Checks the label that accompanies a control: it takes its text from the control's name and its
 * place, alpha and visibility from the control's state. The label does not track the control by
 * itself in these tests; updateBounds copies the position and followComponent the alpha and
 * visibility, so each is called after a change. It must also survive the deletion of its control.
 */
#include "gui/editor/widgets/ControlLabel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
TEST (ControlLabel, TakesTheControlsNameAndIsNotEditable)
{
    juce::Slider control;
    control.setName ("Frequency");
    ControlLabel label (control);
    EXPECT_EQ (label.getText(), "Frequency");
    EXPECT_FALSE (label.isEditable());
    EXPECT_EQ (label.getComponent(), &control);
}

TEST (ControlLabel, SitsAboveItsControlAtEveryScale)
{
    struct Case
    {
        float scale;
        int top;
        int height;
    };

    // Bottom edge one pixel below the control's top: y - 19, - 24, - 29.
    const Case cases[] = { { 1.0f, 200 - 19, 20 }, { 1.25f, 200 - 24, 25 }, { 1.5f, 200 - 29, 30 } };

    for (const auto& c : cases)
    {
        juce::Component parent;
        juce::Slider control;
        parent.addAndMakeVisible (control);
        control.setBounds (100, 200, 60, 37);
        ControlLabel label (control);
        parent.addAndMakeVisible (label);
        label.setScale (c.scale);
        label.updateBounds();

        // The side margins are 4 pixels at every scale: x is 100 - 4 and the width is 60 + 8.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (96, c.top, 68, c.height)) << c.scale;
        EXPECT_EQ (label.getBottom(), control.getY() + 1) << c.scale;

        // The offsets show at the next updateBounds and are plain pixels, not multiplied by the
        // scale.
        label.setYOffset (-5);
        label.setXOffset (10);
        label.updateBounds();
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (106, c.top - 5, 68, c.height)) << c.scale;
    }
}

TEST (ControlLabel, AnEmptyControlStillGetsTheMargins)
{
    juce::Slider control;
    control.setBounds (10, 50, 0, 0);
    ControlLabel label (control);
    label.updateBounds();
    // Only the margins remain of the width: x is 10 - 4, the width 0 + 8, and the top 50 - 19.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (6, 31, 8, 20));
}

TEST (ControlLabel, FollowsTheControlsAlphaAndVisibility)
{
    juce::Slider control;
    control.setVisible (true);
    ControlLabel label (control);
    label.setVisible (true);

    control.setAlpha (0.3f);
    label.followComponent();
    // Compared with the control's own value because a component keeps its alpha in eight bits, so
    // 0.3 does not come back exactly.
    EXPECT_FLOAT_EQ (label.getAlpha(), control.getAlpha());
    EXPECT_TRUE (label.isVisible());

    control.setVisible (false);
    label.followComponent();
    EXPECT_FALSE (label.isVisible());

    control.setAlpha (1.0f);
    control.setVisible (true);
    label.followComponent();
    EXPECT_FLOAT_EQ (label.getAlpha(), 1.0f);
    EXPECT_TRUE (label.isVisible());
}

TEST (ControlLabel, OutlivingItsControlIsHarmless)
{
    auto control = std::make_unique<juce::Slider>();
    control->setBounds (10, 50, 40, 40);
    ControlLabel label (*control);
    label.updateBounds();
    const auto bounds = label.getBounds();
    control.reset();

    label.updateBounds();
    label.followComponent();
    // With the control gone, the label keeps its last bounds.
    EXPECT_EQ (label.getBounds(), bounds);
    EXPECT_EQ (label.getComponent(), nullptr);
}
} // namespace
