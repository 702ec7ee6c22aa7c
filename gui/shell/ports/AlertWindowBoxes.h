#pragma once

#include "gui/shell/ports/MessageBoxes.h"

#include <memory>
#include <vector>

// The framework's asynchronous alert windows, drawn by the default look-and-feel.
class AlertWindowBoxes : public MessageBoxes
{
public:
    AlertWindowBoxes();
    ~AlertWindowBoxes() override;

    void showMessage (const Box& box, std::function<void()> onClosed) override;
    void askOkCancel (const Box& box, const juce::String& cancelText,
                      std::function<void (bool confirmed)> onAnswer) override;
    void closeAll() override;

private:
    // Shows the box and keeps it; the callback gets the framework's result.
    void show (const juce::MessageBoxOptions& options, std::function<void (int)> onResult);

    // Expires with the port, or when its boxes are closed, so an answer that comes later
    // reaches nobody.
    std::shared_ptr<bool> alive;

    // The boxes shown, until they go.
    std::vector<juce::Component::SafePointer<juce::Component>> boxes;
};
