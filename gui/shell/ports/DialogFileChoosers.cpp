#include "gui/shell/ports/DialogFileChoosers.h"

DialogFileChoosers::DialogFileChoosers() = default;

// Deleting the framework's chooser closes its dialog without calling back.
DialogFileChoosers::~DialogFileChoosers() = default;

void DialogFileChoosers::chooseFileToOpen (const Request& request, std::function<void (const juce::File&)> onChosen)
{
    launch (request, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            std::move (onChosen));
}

void DialogFileChoosers::chooseFileToSave (const Request& request, bool warnAboutOverwriting,
                                           std::function<void (const juce::File&)> onChosen)
{
    int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

    if (warnAboutOverwriting)
        flags |= juce::FileBrowserComponent::warnAboutOverwriting;

    launch (request, flags, std::move (onChosen));
}

void DialogFileChoosers::closeAll()
{
    // Never from inside a chooser's callback: the chooser is still running it then.
    ++requestNumber;
    chooser.reset();
}

void DialogFileChoosers::launch (const Request& request, int flags, std::function<void (const juce::File&)> onChosen)
{
    chooser = std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.patterns);
    const int number = ++requestNumber;

    chooser->launchAsync (flags, [this, number, onChosen = std::move (onChosen)] (const juce::FileChooser& finished) {
        // Only the latest request answers. The chooser stays until the next request or the
        // port's end: it is still running this callback.
        if (number == requestNumber && onChosen)
            onChosen (finished.getResult());
    });
}
