#pragma once

#include "gui/shell/ports/FileChoosers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The framework's file choosers (the desktop's own dialog where there is one). One chooser is
// open at a time: a new request closes the one still open, whose callback is then not called.
class DialogFileChoosers : public FileChoosers
{
public:
    DialogFileChoosers();
    ~DialogFileChoosers() override;

    void chooseFileToOpen (const Request& request, std::function<void (const juce::File&)> onChosen) override;
    void chooseFileToSave (const Request& request, bool warnAboutOverwriting,
                           std::function<void (const juce::File&)> onChosen) override;
    void closeAll() override;

private:
    void launch (const Request& request, int flags, std::function<void (const juce::File&)> onChosen);

    std::unique_ptr<juce::FileChooser> chooser;
    int requestNumber = 0;
};
