#include "gui/shell/ports/DesktopClipboard.h"

#include "gui/shell/ports/SelectionOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The process's clipboard. The framework deletes it when it shuts down, which a plug-in's
// wrapper does as its last instance goes, before the library can be unloaded; the owner's
// thread ends with it.
class ProcessClipboard : private juce::DeletedAtShutdown
{
public:
    ~ProcessClipboard() override { clearSingletonInstance(); }

    SelectionOwner owner;
    juce::String localText; // the clipboard without an X display

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ProcessClipboard)
};

JUCE_IMPLEMENT_SINGLETON (ProcessClipboard)
} // namespace

void DesktopClipboard::copyText (const juce::String& text)
{
    auto& clipboard = *ProcessClipboard::getInstance();

    if (clipboard.owner.isAvailable())
        clipboard.owner.own (text);
    else
        clipboard.localText = text;
}

juce::String DesktopClipboard::getText()
{
    auto& clipboard = *ProcessClipboard::getInstance();

    if (auto held = clipboard.owner.heldText())
        return *held;

    if (! clipboard.owner.isAvailable())
        return clipboard.localText;

    return juce::SystemClipboard::getTextFromClipboard();
}
