#pragma once

#include "gui/shell/ports/MessageBoxes.h"

#include <memory>
#include <vector>

// The framework's alert windows, as its look-and-feel makes them, shown without its modal
// state: each box is a window of its own that answers through its buttons (and their keys,
// Return and Escape among them). The boxes go away answered, closed with the port, or withdrawn
// for a while.
class AlertWindowBoxes : public MessageBoxes
{
public:
    AlertWindowBoxes();
    ~AlertWindowBoxes() override;

    void showMessage (const Box& box, std::function<void()> onClosed) override;
    void askOkCancel (const Box& box, const juce::String& cancelText,
                      std::function<void (bool confirmed)> onAnswer) override;

    bool isAnyOpen() const override;
    void toFront() override;
    void setWithdrawn (bool withdrawn) override;
    void closeAll() override;

    // The open boxes' windows, oldest first.
    std::vector<juce::AlertWindow*> getOpenWindows() const;

private:
    struct Open
    {
        std::unique_ptr<juce::AlertWindow> window;
        juce::Component::SafePointer<juce::Component> associated;
        std::function<void (int)> onResult;
        bool placed = false; // centred over its component, once shown
    };

    // Shows the box with its buttons (a second one when cancelText is given); the callback gets
    // the pressed button's result: 1 for the first of two, 0 otherwise.
    void show (const Box& box, const juce::String& cancelText, std::function<void (int)> onResult);

    // Puts the box on the screen, over its component when that shows the first time; activated,
    // it takes the keyboard, as a box the user's action opened does.
    void reveal (Open& box, bool activate);

    // The box answered: it goes, later (its button is still running), and its callback runs.
    void finish (juce::AlertWindow* window, int result);
    void deleteFinishedSoon();

    std::vector<std::unique_ptr<Open>> open;
    std::vector<std::unique_ptr<juce::AlertWindow>> finished;
    bool withdrawn = false;

    // Expires with the port: a deletion it asked for later finds nothing to do.
    std::shared_ptr<bool> alive;
};
