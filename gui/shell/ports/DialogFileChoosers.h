#pragma once

#include "gui/shell/ports/FileChooserWindow.h"
#include "gui/shell/ports/FileChoosers.h"
#include "gui/shell/ports/MessageBoxes.h"

#include <memory>

// File choosers in windows of their own (FileChooserWindow), modal to their editor alone. One
// chooser is open at a time: a new request closes the one still open, whose callback is then not
// called. Replacing an existing file is confirmed in a box of the given port, during which the
// chooser takes no input.
class DialogFileChoosers : public FileChoosers
{
public:
    explicit DialogFileChoosers (std::shared_ptr<MessageBoxes> boxes);
    ~DialogFileChoosers() override;

    void chooseFileToOpen (const Request& request, std::function<void (const juce::File&)> onChosen) override;
    void chooseFileToSave (const Request& request, bool warnAboutOverwriting,
                           std::function<void (const juce::File&)> onChosen) override;

    bool isAnyOpen() const override;
    void toFront() override;
    void setWithdrawn (bool withdrawn) override;
    void closeAll() override;

    // The open chooser's window; null when none is open.
    FileChooserWindow* getOpenWindow() const noexcept { return window.get(); }

private:
    void launch (const Request& request, bool forSaving, bool warnAboutOverwriting,
                 std::function<void (const juce::File&)> onChosen);
    void take (const juce::File& file, bool warnAboutOverwriting);

    // The chooser answered: it goes, later (its button is still running), and its callback runs.
    void finish (const juce::File& file);
    void closeWindow();

    std::shared_ptr<MessageBoxes> boxes;
    std::unique_ptr<FileChooserWindow> window;
    std::unique_ptr<FileChooserWindow> closed; // deleted once the call that closed it has returned
    std::function<void (const juce::File&)> onChosen;
    bool withdrawn = false;

    // Expires with the port, or when its chooser closes: an answer to the overwrite question, or a
    // deletion asked for, that comes later finds nothing to do.
    std::shared_ptr<bool> alive;
};
