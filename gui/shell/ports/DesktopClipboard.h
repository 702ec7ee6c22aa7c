#pragma once

#include "gui/shell/ports/Clipboard.h"

// The desktop's clipboard. A copy goes onto the CLIPBOARD selection through the process's one
// SelectionOwner, whose own thread answers other programs at once; it is made on first use and
// lives while the framework does (in a plug-in, until its last instance goes), so that a copy
// outlives the editor that made it. PRIMARY is left alone: it holds the text the user selected
// last, and a copy of the state selects none.
//
// Reading gives back our own copy while the selection holds it, with no request to the server;
// otherwise the framework reads the clipboard. Without an X display the clipboard is one text
// kept within the process.
class DesktopClipboard : public Clipboard
{
public:
    void copyText (const juce::String& text) override;
    juce::String getText() override;
};
