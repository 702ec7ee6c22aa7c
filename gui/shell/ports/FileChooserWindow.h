#pragma once

#include "gui/shell/ports/FileChoosers.h"
#include "gui/shell/ports/ModalGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A window of its own in which the user picks one file: the framework's file browser with the
// title above it and its action ("Open" or "Save") and "Cancel" below, as the framework's file
// chooser box shows it. That box lives in the framework's modal state, which holds every window
// of the process and ends when the box is hidden; this one is modal to nothing by itself (its
// editor guards itself) and can be hidden and shown again as it was.
//
// The action button (or Return, or a double click on a file) hands the file in the browser to
// onTaken; "Cancel", Escape or the window's closing call onCancelled. Either may delete the
// window later, not from inside the call. Message thread only.
class FileChooserWindow : public juce::ResizableWindow, private juce::FileBrowserListener
{
public:
    FileChooserWindow (const FileChoosers::Request& request, bool forSaving,
                       std::function<void (const juce::File&)> onTaken, std::function<void()> onCancelled);
    ~FileChooserWindow() override;

    juce::FileBrowserComponent& getBrowser() noexcept { return browser; }
    juce::TextButton& getActionButton() noexcept { return actionButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    // The window takes no input while blocking holds (a box over it is open).
    ModalGuard& getGuard() noexcept { return guard; }

    int getDesktopWindowStyleFlags() const override;
    void userTriedToCloseWindow() override;

private:
    class Content;

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override {}

    std::function<void (const juce::File&)> onTaken;
    std::function<void()> onCancelled;

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::TextButton actionButton, cancelButton;
    std::unique_ptr<Content> content;
    ModalGuard guard { *this };

    JUCE_DECLARE_NON_COPYABLE (FileChooserWindow)
};
