#pragma once

#include "gui/shell/dialogs/WindowOverlay.h"
#include "gui/shell/ports/ModalGuard.h"

#include <functional>
#include <memory>

// The small top-level window that carries one overlay panel over the editor: its own title bar
// with the panel's title at the left and a close button, no taskbar entry, not resizable. It is
// modal to its editor alone, which keeps its own input away while it is open (ModalGuard); it
// takes no input itself while the message boxes or file choosers its panel opened are open
// (blockInputWhile). The window owns the panel and sizes itself to it.
class KZVDialog : public juce::DocumentWindow
{
public:
    // Told when the user presses the close button.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // May delete the dialog.
        virtual void dialogClosed (KZVDialog& dialog) = 0;
    };

    // Visible and centred on the screen when it returns; it does not take the keyboard focus.
    KZVDialog (const juce::String& title, std::unique_ptr<WindowOverlay> content, float scale);
    ~KZVDialog() override;

    // A new scale sets the title bar's height (int (30.5 x scale)) and lays the window out
    // again; the same scale does nothing. The panel is scaled by its owner.
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    WindowOverlay* getOverlay() const;

    // Added once; listeners must outlive the dialog or remove themselves.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    int getDesktopWindowStyleFlags() const override;

    // Tells the listeners, the latest first, until one of them has deleted the dialog.
    void closeButtonPressed() override;

    // The window takes no input while blocking holds (windows over it are open); a press on it
    // meanwhile calls onBlockedPress.
    void blockInputWhile (std::function<bool()> blocking, std::function<void()> onBlockedPress);
    ModalGuard& getGuard() noexcept { return guard; }

private:
    juce::Array<Listener*> listeners;
    float scale = 0.0f;
    ModalGuard guard { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KZVDialog)
};
