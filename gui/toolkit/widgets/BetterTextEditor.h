#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The overlays' text field. Gaining the keyboard focus is handled like losing it: no
// select-on-focus, the caret timer stopped, and the listeners told that the focus was lost,
// both when it comes and when it goes.
class BetterTextEditor : public juce::TextEditor
{
public:
    explicit BetterTextEditor (const juce::String& name);

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
};
