/*
 * Puts the framework's file browser and two buttons into a desktop window and reports the answer
 * through onTaken or onCancelled. The browser and buttons belong to the window, while Content
 * merely holds references and lays them out. Selection changes switch the action button on or off,
 * and a double click goes through that same button, so a file is passed on from one place, after a
 * validity check. The window does not close itself; that is left to whoever supplied the
 * callbacks.
 */
#include "gui/shell/ports/FileChooserWindow.h"

namespace
{
// Neither folders nor multiple selection are enabled, which is why reading selected file 0 is
// enough.
int browserFlags (bool forSaving)
{
    return (forSaving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
           | juce::FileBrowserComponent::canSelectFiles;
}
} // namespace

// The title, the browser and the buttons, laid out as the framework's chooser box lays them out.
class FileChooserWindow::Content : public juce::Component
{
public:
    Content (const juce::String& title, juce::Component& browserToShow, juce::Button& action, juce::Button& cancel)
        : juce::Component (title), browser (browserToShow), actionButton (action), cancelButton (cancel)
    {
        addAndMakeVisible (browser);
        addAndMakeVisible (actionButton);
        addAndMakeVisible (cancelButton);
        setInterceptsMouseClicks (false, true);
    }

    void paint (juce::Graphics& g) override
    {
        // The inset of 6 on each side matches the 12 that resized takes off the layout's width.
        header.draw (g, getLocalBounds().reduced (6).removeFromTop ((int) header.getHeight()).toFloat());
    }

    void resized() override
    {
        constexpr int buttonHeight = 26;
        auto area = getLocalBounds();

        // Laid out first, as the header's wrapped height decides where the browser starts.
        header.createLayout (getLookAndFeel().createFileChooserHeaderText (getName(), {}), (float) getWidth() - 12.0f);
        area.removeFromTop (juce::roundToInt (header.getHeight()) + 10);
        // With 460 left below the header, the browser gets 414 and the remaining 46, less 10 above
        // and below, gives buttons 26 high.
        browser.setBounds (area.removeFromTop (area.getHeight() - buttonHeight - 20));

        auto buttons = area.reduced (16, 10);

        // Refitting on every layout keeps the 16 added below from piling up with each resize.
        if (auto* text = dynamic_cast<juce::TextButton*> (&actionButton))
            text->changeWidthToFitText (buttonHeight);

        actionButton.setBounds (buttons.removeFromRight (actionButton.getWidth() + 16));
        buttons.removeFromRight (16);

        if (auto* text = dynamic_cast<juce::TextButton*> (&cancelButton))
            text->changeWidthToFitText (buttonHeight);

        cancelButton.setBounds (buttons.removeFromRight (cancelButton.getWidth()));
    }

private:
    juce::Component& browser;
    juce::Button& actionButton;
    juce::Button& cancelButton;
    juce::TextLayout header;
};

FileChooserWindow::FileChooserWindow (const FileChoosers::Request& request, bool forSaving,
                                      std::function<void (const juce::File&)> taken, std::function<void()> cancelled)
    : juce::ResizableWindow (request.title, false),
      onTaken (std::move (taken)),
      onCancelled (std::move (cancelled)),
      filter (request.patterns, "*", {}),
      browser (browserFlags (forSaving), request.initialLocation, &filter, nullptr),
      actionButton (browser.getActionVerb()),
      cancelButton ("Cancel")
{
    setBackgroundColour (browser.findColour (juce::AlertWindow::backgroundColourId));

    actionButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    actionButton.onClick = [this] {
        if (browser.currentFileIsValid())
            onTaken (browser.getSelectedFile (0));
    };
    cancelButton.onClick = [this] { onCancelled(); };

    content = std::make_unique<Content> (request.title, browser, actionButton, cancelButton);
    // The base class does not own the content, so the destructor detaches it; false keeps the
    // window from following the content's size.
    setContentNonOwned (content.get(), false);
    browser.addListener (this);
    // Called by hand once so that the action button starts in the right state.
    selectionChanged();

    setResizable (true, true);
    setResizeLimits (300, 300, 1200, 1000);
    // Done here and not by the base constructor, where the virtual call would not reach this
    // class's style flags.
    addToDesktop (getDesktopWindowStyleFlags());
    centreAroundComponent (nullptr, 600, 500);
}

FileChooserWindow::~FileChooserWindow()
{
    // Listener and content are detached while the members they refer to still exist.
    browser.removeListener (this);
    clearContentComponent();
}

int FileChooserWindow::getDesktopWindowStyleFlags() const
{
    return juce::ResizableWindow::getDesktopWindowStyleFlags() & ~juce::ComponentPeer::windowAppearsOnTaskbar;
}

void FileChooserWindow::userTriedToCloseWindow()
{
    onCancelled();
}

void FileChooserWindow::selectionChanged()
{
    actionButton.setEnabled (browser.currentFileIsValid());
}

void FileChooserWindow::fileDoubleClicked (const juce::File&)
{
    // The enabled state is refreshed first because a disabled button ignores the click, which
    // triggerClick delivers asynchronously, after this callback has returned.
    selectionChanged();
    actionButton.triggerClick();
}
