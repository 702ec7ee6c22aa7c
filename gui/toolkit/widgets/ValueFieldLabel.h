#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

// A slider's text box, which the user opens to type a value: the framework's label, except that
// its edit never leaves a component modal. A host may close a plug-in's editor at any moment, and
// the framework's plug-in wrappers put off deleting an editor while any component is modal, until
// after the host has destroyed the editor's window. So the label leaves the modal state that the
// framework's label enters on opening, and ends the edit itself where that state did: on a press
// anywhere outside it (seen through the desktop's mouse listeners) and on the Tab key, keeping the
// typed text, or dropping it when the label discards its edits on losing the focus. Return keeps
// the text and Escape drops it, as with the framework's label.
//
// The field shows its text where the label shows it, and the clicks that open it (a click, or a
// double- or triple-click) leave its whole text selected, so that typing replaces it. When the
// slider is a ValueTextReader, text it does not read as a whole value never becomes the value:
// Return keeps the field open with the text selected in the refusal colour until it is typed
// over; the endings that leave the field (Tab, a press elsewhere, the focus lost) drop it.
//
// Whoever hands the keyboard on after an edit hears of the edits that the keyboard ended (Return,
// Escape, Tab): the others ended because the user went on elsewhere, by a press or by taking the
// focus away, and the keyboard stays where that put it.
//
// Message thread only.
class ValueFieldLabel : public juce::Label
{
public:
    ValueFieldLabel();
    ~ValueFieldLabel() override;

    // The colour of refused text in the field.
    static constexpr juce::uint32 refusedTextColour = 0xffff0000;

    // Ends every open edit outside the pressed component, as the press does. The desktop's mouse
    // listeners hear of a press after the pressed component has handled it: a control whose press
    // acts at once calls this first, so that the edit ends before the control acts, as it did when
    // the edit was modal.
    static void finishEditsOutside (juce::Component& pressed);

    // Told of every edit of any label in the process that the keyboard ended, as it ends.
    class KeyboardEndListener
    {
    public:
        virtual ~KeyboardEndListener() = default;
        virtual void editEndedByKeyboard (ValueFieldLabel& label) = 0;
    };

    static void addKeyboardEndListener (KeyboardEndListener* listener);
    static void removeKeyboardEndListener (KeyboardEndListener* listener);

    bool keyPressed (const juce::KeyPress&) override;
    void inputAttemptWhenModal() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

protected:
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;

private:
    // Selects the field's whole text again after the field's own handling of every press, drag,
    // release and double-click that belongs to the clicks which opened it: their first click
    // reached the label, so they count more clicks than the field has seen presses.
    class OpeningClicks : public juce::MouseListener
    {
    public:
        explicit OpeningClicks (juce::TextEditor& fieldToWatch) : field (fieldToWatch) {}

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

    private:
        void selectAllWhileOpening (const juce::MouseEvent&);

        juce::TextEditor& field;
        int pressesSeen = 0;
    };

    // Whether the field's text may become the value: always, unless the slider reads values and
    // does not read this text as one.
    bool acceptsFieldText() const;
    void showRefusal (juce::TextEditor&);

    void leaveModalState();
    void forgetOpenEdit();

    std::unique_ptr<OpeningClicks> openingClicks;
    juce::Colour acceptedTextColour;
    std::optional<juce::Colour> acceptedSelectionTextColour; // the field's own, when it has one
    bool showingRefusal = false;
};
