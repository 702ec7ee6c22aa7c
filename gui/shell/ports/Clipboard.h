#pragma once

#include <juce_core/juce_core.h>

// The system clipboard as the editor uses it: plain text in, plain text out. Message thread
// only.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // Replaces the clipboard's contents. Nothing happens when the clipboard is unavailable.
    virtual void copyText (const juce::String& text) = 0;

    // The clipboard's text; empty when it holds none or is unavailable.
    virtual juce::String getText() = 0;
};
