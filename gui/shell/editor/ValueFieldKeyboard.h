#pragma once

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
// Once the field closes (the value entered, or the edit given up), the editor's window hands the
// keyboard focus back to the host's window (hostKeyboardFocus), so that the host's shortcuts
// (the space bar for its transport) work again. Other clicks into the editor leave the focus
// where the framework puts it.
//
// Message thread only: the framework reports focus changes there, after they happened.
class ValueFieldKeyboard : private juce::FocusChangeListener
{
public:
    explicit ValueFieldKeyboard (juce::Component& editorToWatch);
    ~ValueFieldKeyboard() override;

    ValueFieldKeyboard (const ValueFieldKeyboard&) = delete;
    ValueFieldKeyboard& operator= (const ValueFieldKeyboard&) = delete;

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;

    // The text editor of the editor's field being edited; null when no field is open.
    juce::TextEditor* findOpenField() const;
    static juce::TextEditor* findOpenField (const juce::Component& parent);

    juce::Component& editor;
    bool fieldWasOpen = false;
};
