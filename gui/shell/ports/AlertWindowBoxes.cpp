#include "gui/shell/ports/AlertWindowBoxes.h"

namespace
{
juce::MessageBoxOptions optionsFor (const MessageBoxes::Box& box)
{
    return juce::MessageBoxOptions()
        .withIconType (box.icon)
        .withTitle (box.title)
        .withMessage (box.message)
        .withButton (box.buttonText)
        .withAssociatedComponent (box.associatedComponent);
}
} // namespace

AlertWindowBoxes::AlertWindowBoxes() : alive (std::make_shared<bool> (true)) {}

AlertWindowBoxes::~AlertWindowBoxes() = default;

void AlertWindowBoxes::showMessage (const Box& box, std::function<void()> onClosed)
{
    std::weak_ptr<bool> port = alive;

    juce::AlertWindow::showAsync (optionsFor (box), [port, onClosed = std::move (onClosed)] (int) {
        if (! port.expired() && onClosed)
            onClosed();
    });
}

void AlertWindowBoxes::askOkCancel (const Box& box, const juce::String& cancelText, std::function<void (bool)> onAnswer)
{
    std::weak_ptr<bool> port = alive;

    // The first button answers 1, the cancel button (and escape) 0.
    juce::AlertWindow::showAsync (optionsFor (box).withButton (cancelText),
                                  [port, onAnswer = std::move (onAnswer)] (int result) {
                                      if (! port.expired() && onAnswer)
                                          onAnswer (result == 1);
                                  });
}
