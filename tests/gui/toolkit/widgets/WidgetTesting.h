#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// Synthetic mouse input and listeners that record what the widgets report.
namespace widgettest
{
// A mouse event at the position in the component, as if it arose in `originator` (the
// component itself when null) and reached `component`.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers = {},
                             juce::Component* originator = nullptr, juce::Point<float> mouseDownPosition = {});

juce::MouseWheelDetails wheel (float deltaY, bool smooth = false, float deltaX = 0.0f, bool reversed = false);

// Presses at `from`, drags through the points and releases at the last one.
void drag (juce::Component& component, juce::Point<float> from, const std::vector<juce::Point<float>>& through,
           juce::ModifierKeys modifiers = {});

// The slider callbacks in order: "start", "value", "end".
struct SliderEvents : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { events.push_back ("value"); }
    void sliderDragStarted (juce::Slider*) override { events.push_back ("start"); }
    void sliderDragEnded (juce::Slider*) override { events.push_back ("end"); }

    std::vector<std::string> events;
};

// A parent window on the desktop, for widgets whose popups need a screen.
struct ShownParent : juce::Component
{
    ShownParent();
    ~ShownParent() override;
};

// The popup menu windows on the desktop.
int countMenuWindows();

// Runs the message loop until every asynchronous call posted so far has run (they run in
// order: a call posted now runs after them).
void runPendingAsyncCalls();
} // namespace widgettest
