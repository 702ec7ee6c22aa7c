#pragma once

#include "gui/toolkit/widgets/ValueFieldLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The keyboard of an editor embedded in a host's window while one of its value fields (a
// slider's text box opened for typing) is open, and once it closes.
//
// While the user clicks into a field, the window manager and the host give the host's window the
// keyboard focus, and the editor's window takes it back with each press. The framework handles
// the window's focus events as they come, after the fact: when the focus-in event comes after
// the field has opened, it gives its keyboard focus back to the control that had it when the
// window last lost the focus, and the field, still open, gets no keys. So while a field is open,
// it takes the focus back whenever another control of the editor gets it; it never takes the
// window's focus from the host.
//
// Once the keyboard has ended a field's edit (Return, Escape, Tab), the editor's window hands the
// keyboard focus back to the host's window (hostKeyboardFocus), so that the host's shortcuts (the
// space bar for its transport) work again. An edit that ended otherwise leaves the focus where
// the user went on: a press elsewhere in the editor (which may have opened a menu, which the
// framework closes as soon as the plug-in loses the keyboard), or the focus taken away.
//
// Message thread only: the framework reports focus changes there, after they happened.
class ValueFieldKeyboard : private juce::FocusChangeListener,
                           private ValueFieldLabel::KeyboardEndListener,
                           private juce::AsyncUpdater
{
public:
    explicit ValueFieldKeyboard (juce::Component& editorToWatch);
    ~ValueFieldKeyboard() override;

    ValueFieldKeyboard (const ValueFieldKeyboard&) = delete;
    ValueFieldKeyboard& operator= (const ValueFieldKeyboard&) = delete;

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void editEndedByKeyboard (ValueFieldLabel& label) override;

    // Hands the keyboard back once the ended edit has gone, unless another field has opened
    // meanwhile.
    void handleAsyncUpdate() override;

    // The text editor of the editor's field being edited; null when no field is open.
    juce::TextEditor* findOpenField() const;
    static juce::TextEditor* findOpenField (const juce::Component& parent);

    juce::Component& editor;
};
