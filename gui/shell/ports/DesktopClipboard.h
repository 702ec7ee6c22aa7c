#pragma once

#include "gui/shell/ports/Clipboard.h"

// The desktop's clipboard, through the framework.
class DesktopClipboard : public Clipboard
{
public:
    void copyText (const juce::String& text) override;
    juce::String getText() override;
};
