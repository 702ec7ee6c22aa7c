/*
 * Keeps message boxes open side by side without blocking the caller. show() makes the window,
 * redirects its buttons and lists it in open; a button leads to finish(), which takes the box off
 * the list, hides it and runs its callback. Windows that are done are parked in finished until a
 * posted message deletes them. While withdrawn, boxes stay listed but hidden, new ones included.
 */
#include "gui/shell/ports/AlertWindowBoxes.h"

#include <algorithm>
#include <utility>

AlertWindowBoxes::AlertWindowBoxes() : alive (std::make_shared<bool> (true)) {}

AlertWindowBoxes::~AlertWindowBoxes() = default;

void AlertWindowBoxes::showMessage (const Box& box, std::function<void()> onClosed)
{
    show (box, {}, [onClosed = std::move (onClosed)] (int) {
        if (onClosed)
            onClosed();
    });
}

void AlertWindowBoxes::askOkCancel (const Box& box, const juce::String& cancelText, std::function<void (bool)> onAnswer)
{
    show (box, cancelText, [onAnswer = std::move (onAnswer)] (int result) {
        if (onAnswer)
            onAnswer (result == 1);
    });
}

void AlertWindowBoxes::show (const Box& box, const juce::String& cancelText, std::function<void (int)> onResult)
{
    auto& lookAndFeel = box.associatedComponent != nullptr ? box.associatedComponent->getLookAndFeel()
                                                           : juce::LookAndFeel::getDefaultLookAndFeel();
    const int buttons = cancelText.isEmpty() ? 1 : 2;

    auto entry = std::make_unique<Open>();
    entry->window.reset (lookAndFeel.createAlertWindow (box.title, box.message, box.buttonText, cancelText, {},
                                                        box.icon, buttons, box.associatedComponent));
    entry->associated = box.associatedComponent;
    entry->onResult = std::move (onResult);

    // The look-and-feel's buttons end the framework's modal state, which these boxes are not
    // in: each answers here instead, with the result it was made for.
    auto* window = entry->window.get();

    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->onClick = [this, window, result = button->getCommandID()] { finish (window, result); };

    open.push_back (std::move (entry));

    if (! withdrawn)
        reveal (*open.back(), true);
}

void AlertWindowBoxes::reveal (Open& box, bool activate)
{
    // placed is set on the first reveal whether or not the box could be centred, so a box coming
    // back later stays where it was left.
    if (! std::exchange (box.placed, true) && box.associated != nullptr && box.associated->isShowing())
        box.window->centreAroundComponent (box.associated, box.window->getWidth(), box.window->getHeight());

    box.window->setVisible (true);
    box.window->toFront (activate);
}

void AlertWindowBoxes::finish (juce::AlertWindow* window, int result)
{
    const auto entry =
        std::find_if (open.begin(), open.end(), [window] (const auto& box) { return box->window.get() == window; });

    // Already answered, or closed by closeAll().
    if (entry == open.end())
        return;

    // Off the list before the callback runs, since that may open another box and so change open.
    auto answered = std::move (*entry);
    open.erase (entry);
    answered->window->setVisible (false);
    finished.push_back (std::move (answered->window));
    deleteFinishedSoon();

    if (answered->onResult)
        answered->onResult (result);
}

void AlertWindowBoxes::deleteFinishedSoon()
{
    // The message may arrive after the port is gone, so the weak pointer is checked before any
    // member is touched.
    juce::MessageManager::callAsync ([this, port = std::weak_ptr<bool> (alive)] {
        if (! port.expired())
            finished.clear();
    });
}

bool AlertWindowBoxes::isAnyOpen() const
{
    return ! open.empty();
}

void AlertWindowBoxes::toFront()
{
    // Oldest first, so that the newest ends on top; only that one may take the keyboard.
    for (size_t i = 0; i < open.size(); ++i)
        if (open[i]->window->isVisible())
            open[i]->window->toFront (i + 1 == open.size());
}

void AlertWindowBoxes::setWithdrawn (bool shouldBeWithdrawn)
{
    if (std::exchange (withdrawn, shouldBeWithdrawn) == shouldBeWithdrawn)
        return;

    for (auto& box : open)
    {
        // Boxes that come back do not take the keyboard from what the user is doing.
        if (withdrawn)
            box->window->setVisible (false);
        else
            reveal (*box, false);
    }
}

void AlertWindowBoxes::closeAll()
{
    // The callbacks are dropped with their entries and not called.
    for (auto& box : std::exchange (open, {}))
    {
        box->window->setVisible (false);
        finished.push_back (std::move (box->window));
    }

    deleteFinishedSoon();
}

// The port keeps ownership: a pointer lasts only until its box is answered or closed and the
// posted deletion has run. Withdrawn boxes are included.
std::vector<juce::AlertWindow*> AlertWindowBoxes::getOpenWindows() const
{
    std::vector<juce::AlertWindow*> windows;

    for (const auto& box : open)
        windows.push_back (box->window.get());

    return windows;
}
