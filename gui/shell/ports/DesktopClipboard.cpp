#include "gui/shell/ports/DesktopClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

void DesktopClipboard::copyText (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);
}

juce::String DesktopClipboard::getText()
{
    return juce::SystemClipboard::getTextFromClipboard();
}
