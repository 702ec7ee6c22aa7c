#pragma once

#include "gui/shell/ports/MessageBoxes.h"

#include <memory>

// The framework's asynchronous alert windows, drawn by the default look-and-feel.
class AlertWindowBoxes : public MessageBoxes
{
public:
    AlertWindowBoxes();
    ~AlertWindowBoxes() override;

    void showMessage (const Box& box, std::function<void()> onClosed) override;
    void askOkCancel (const Box& box, const juce::String& cancelText,
                      std::function<void (bool confirmed)> onAnswer) override;

private:
    // Expires with the port, so an answer that comes later reaches nobody.
    std::shared_ptr<bool> alive;
};
