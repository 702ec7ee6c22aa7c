#include "gui/shell/ports/AlertWindowBoxes.h"

#include <algorithm>
#include <utility>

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
    show (optionsFor (box), [onClosed = std::move (onClosed)] (int) {
        if (onClosed)
            onClosed();
    });
}

void AlertWindowBoxes::askOkCancel (const Box& box, const juce::String& cancelText, std::function<void (bool)> onAnswer)
{
    // The first button answers 1, the cancel button (and escape) 0.
    show (optionsFor (box).withButton (cancelText), [onAnswer = std::move (onAnswer)] (int result) {
        if (onAnswer)
            onAnswer (result == 1);
    });
}

void AlertWindowBoxes::show (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
{
    std::weak_ptr<bool> port = alive;

    juce::AlertWindow::showAsync (options, [port, onResult = std::move (onResult)] (int result) {
        if (! port.expired())
            onResult (result);
    });

    boxes.erase (std::remove (boxes.begin(), boxes.end(), nullptr), boxes.end());

    // The framework shows the box at once, modal: the topmost modal component.
    if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        boxes.emplace_back (box);
}

void AlertWindowBoxes::closeAll()
{
    alive = std::make_shared<bool> (true);

    // The framework deletes a box once its modal state has ended, a little later: it goes from
    // the screen now.
    for (auto& box : std::exchange (boxes, {}))
    {
        if (box == nullptr)
            continue;

        box->setVisible (false);
        box->exitModalState (0);
    }
}
