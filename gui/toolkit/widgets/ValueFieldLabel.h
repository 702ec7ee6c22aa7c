#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider's text box, which the user opens to type a value: the framework's label, except that
// its edit never leaves a component modal. A host may close a plug-in's editor at any moment, and
// the framework's plug-in wrappers put off deleting an editor while any component is modal, until
// after the host has destroyed the editor's window. So the label leaves the modal state that the
// framework's label enters on opening, and ends the edit itself where that state did: on a press
// anywhere outside it (seen through the desktop's mouse listeners) and on the Tab key, keeping the
// typed text, or dropping it when the label discards its edits on losing the focus. Return keeps
// the text and Escape drops it, as with the framework's label.
//
// Message thread only.
class ValueFieldLabel : public juce::Label
{
public:
    ValueFieldLabel();
    ~ValueFieldLabel() override;

    // Ends every open edit outside the pressed component, as the press does. The desktop's mouse
    // listeners hear of a press after the pressed component has handled it: a control whose press
    // acts at once calls this first, so that the edit ends before the control acts, as it did when
    // the edit was modal.
    static void finishEditsOutside (juce::Component& pressed);

    bool keyPressed (const juce::KeyPress&) override;

protected:
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;

private:
    void leaveModalState();
    void forgetOpenEdit();
};
