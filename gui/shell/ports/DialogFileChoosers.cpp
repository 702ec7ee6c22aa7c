/*
 * Takes one chooser window from request to answer: launch stores the callback and shows the
 * window, whose answers go through take, or straight to finish on cancelling. finish closes the
 * window and then runs the callback, with an empty File for a cancel. A closed window is only
 * hidden and parked until an asynchronous message deletes it, and the alive token is renewed at
 * each close so that late answers and deletions can tell they are out of date.
 */
#include "gui/shell/ports/DialogFileChoosers.h"

#include <utility>

DialogFileChoosers::DialogFileChoosers (std::shared_ptr<MessageBoxes> boxesToAsk)
    : boxes (std::move (boxesToAsk)), alive (std::make_shared<bool> (true))
{
}

DialogFileChoosers::~DialogFileChoosers() = default;

void DialogFileChoosers::chooseFileToOpen (const Request& request, std::function<void (const juce::File&)> callback)
{
    launch (request, false, false, std::move (callback));
}

void DialogFileChoosers::chooseFileToSave (const Request& request, bool warnAboutOverwriting,
                                           std::function<void (const juce::File&)> callback)
{
    launch (request, true, warnAboutOverwriting, std::move (callback));
}

void DialogFileChoosers::launch (const Request& request, bool forSaving, bool warnAboutOverwriting,
                                 std::function<void (const juce::File&)> callback)
{
    // Has to come before the new callback is stored, because closeAll clears onChosen.
    closeAll();
    onChosen = std::move (callback);

    window = std::make_unique<FileChooserWindow> (
        request, forSaving,
        [this, warnAboutOverwriting] (const juce::File& file) { take (file, warnAboutOverwriting); },
        [this] { finish ({}); });

    window->getGuard().setRule ([this] { return boxes != nullptr && boxes->isAnyOpen(); },
                                [this] {
                                    if (boxes != nullptr)
                                        boxes->toFront();
                                });

    // A chooser launched while withdrawn is built but stays hidden until setWithdrawn (false)
    // shows it.
    if (! withdrawn)
    {
        window->setVisible (true);
        window->toFront (true);
    }
}

void DialogFileChoosers::take (const juce::File& file, bool warnAboutOverwriting)
{
    if (! warnAboutOverwriting || ! file.exists() || boxes == nullptr)
    {
        finish (file);
        return;
    }

    MessageBoxes::Box question;
    question.icon = juce::MessageBoxIconType::WarningIcon;
    question.title = "File already exists";
    question.message =
        "There's already a file called: " + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?";
    question.buttonText = "Overwrite";
    question.associatedComponent = window.get();

    // The token is the one current when the question is asked, so an answer cannot finish a
    // chooser opened later. Declining leaves this chooser open for another name.
    boxes->askOkCancel (question, "Cancel", [this, file, port = std::weak_ptr<bool> (alive)] (bool confirmed) {
        if (! port.expired() && confirmed)
            finish (file);
    });
}

void DialogFileChoosers::finish (const juce::File& file)
{
    // Taken out first and run last, so the callback may launch another chooser without its new
    // onChosen being lost.
    auto callback = std::exchange (onChosen, {});
    closeWindow();

    if (callback)
        callback (file);
}

void DialogFileChoosers::closeWindow()
{
    if (window == nullptr)
        return;

    // Never deleted from inside its own button's call.
    window->setVisible (false);
    closed = std::move (window);
    // Voids an unanswered overwrite question and any earlier deletion message, whose window the
    // move above has already deleted.
    alive = std::make_shared<bool> (true);

    juce::MessageManager::callAsync ([this, port = std::weak_ptr<bool> (alive)] {
        if (! port.expired())
            closed.reset();
    });
}

bool DialogFileChoosers::isAnyOpen() const
{
    return window != nullptr;
}

void DialogFileChoosers::toFront()
{
    if (window != nullptr && window->isVisible())
        window->toFront (true);
}

void DialogFileChoosers::setWithdrawn (bool shouldBeWithdrawn)
{
    // The state is stored even with no window open, since launch reads it later.
    if (std::exchange (withdrawn, shouldBeWithdrawn) == shouldBeWithdrawn || window == nullptr)
        return;

    window->setVisible (! withdrawn);
}

void DialogFileChoosers::closeAll()
{
    onChosen = {};
    closeWindow();
}
