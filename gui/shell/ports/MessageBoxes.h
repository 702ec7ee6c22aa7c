#pragma once

#include "gui/shell/ports/PortWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Message boxes that never block: each call returns at once and reports the user's answer
// later, on the message thread. Modal loops are off in this build, so every box is of this
// kind. A callback whose box was still open when the port went is not called.
class MessageBoxes : public PortWindows
{
public:
    struct Box
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title;
        juce::String message;
        juce::String buttonText = "OK";

        // The box is placed over this component when it is given and still exists.
        juce::Component* associatedComponent = nullptr;
    };

    virtual ~MessageBoxes() = default;

    // A box with one button; onClosed (may be empty) runs once it is dismissed.
    virtual void showMessage (const Box& box, std::function<void()> onClosed = {}) = 0;

    // A box with the box's button and a cancel button; onAnswer gets true for the first.
    virtual void askOkCancel (const Box& box, const juce::String& cancelText,
                              std::function<void (bool confirmed)> onAnswer) = 0;
};
