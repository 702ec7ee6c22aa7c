#include "gui/shell/dialogs/KZVDialog.h"

KZVDialog::KZVDialog (const juce::String& title, std::unique_ptr<WindowOverlay> content, float newScale)
    : juce::DocumentWindow (title, juce::Colour (0xffeeeeee), juce::DocumentWindow::closeButton, false)
{
    // Added here, not by the base constructor, so that the desktop sees this class's flags.
    addToDesktop (getDesktopWindowStyleFlags());
    setResizable (false, false);

    setScale (newScale);
    content->setScale (newScale);

    if (content->getCachedComponentImage() == nullptr)
        content->setBufferedToImage (true);

    setTitleBarTextCentred (false);
    setUsingNativeTitleBar (false);
    setContentOwned (content.release(), true);

    setResizable (false, false);
    setDropShadowEnabled (true);
    setOpaque (true);
    setRepaintsOnMouseActivity (false);

    // Brought to the front without staying above other applications. Not the framework's modal
    // state: that would hold every editor of the process (its owner guards its own editor).
    setAlwaysOnTop (true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    setAlwaysOnTop (false);
}

KZVDialog::~KZVDialog()
{
    listeners.clear();
}

void KZVDialog::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;
    setTitleBarHeight ((int) (newScale * 30.5f));
    resized();
    repaint (getTitleBarArea());
}

WindowOverlay* KZVDialog::getOverlay() const
{
    return dynamic_cast<WindowOverlay*> (getContentComponent());
}

void KZVDialog::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void KZVDialog::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void KZVDialog::blockInputWhile (std::function<bool()> blocking, std::function<void()> onBlockedPress)
{
    guard.setRule (std::move (blocking), std::move (onBlockedPress));
}

int KZVDialog::getDesktopWindowStyleFlags() const
{
    return juce::DocumentWindow::getDesktopWindowStyleFlags() & ~juce::ComponentPeer::windowAppearsOnTaskbar;
}

void KZVDialog::closeButtonPressed()
{
    const juce::Component::SafePointer<KZVDialog> alive (this);

    for (int i = listeners.size(); --i >= 0;)
    {
        // A listener may have removed others.
        if (i >= listeners.size())
            continue;

        listeners.getUnchecked (i)->dialogClosed (*this);

        if (alive == nullptr)
            return;
    }
}
