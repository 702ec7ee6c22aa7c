#pragma once

#include "gui/toolkit/lookandfeel/overlay/LfBubbleTextEditor.h"

#include <functional>
#include <vector>

// The help tip: a white speech bubble with a title and a text, in a window of its own above
// everything (so it may reach beyond the plug-in's window), with a pointer toward the area it
// explains. Its owner, the help overlay, places it; it ignores the mouse.
class DynamicHelpTip : public juce::Component
{
public:
    // The overlay whose coordinates regionArea is in, and the usable areas of the displays
    // (screen coordinates) that the bubble is kept within.
    DynamicHelpTip (juce::Component& owner, std::function<std::vector<juce::Rectangle<int>>()> displayAreas);
    ~DynamicHelpTip() override;

    // The bubble in the owner's coordinates for the text box's size, the side and the
    // region; places the text box and sets screenOffset.
    juce::Rectangle<int> layoutBubble();

    // The side toward the nearer outer edge of the owner's top-level component.
    int chooseSide() const;

    // r (k) = k x scale rounded.
    int rounded (double k) const noexcept;

    void paint (juce::Graphics&) override;

    juce::TextEditor& getTextBox() noexcept { return textBox; }

    juce::String title;
    int side = -1;
    juce::Rectangle<int> regionArea;
    int maxWidth = 300;
    float scale = 1.0f;
    juce::Point<int> screenOffset;

private:
    juce::Rectangle<int> bubbleAt (int bubbleSide, juce::Point<int> bubbleSize) const;

    LfBubbleTextEditor textLookAndFeel;
    juce::TextEditor textBox;
    juce::Component& owner;
    const std::function<std::vector<juce::Rectangle<int>>()> displayAreas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpTip)
};
