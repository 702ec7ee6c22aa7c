#include "gui/toolkit/widgets/ValueFieldLabel.h"

#include "gui/toolkit/widgets/ValueTextReader.h"

#include <utility>

namespace
{
// The labels whose text is being edited, in the order their edits opened.
juce::Array<ValueFieldLabel*>& openEdits()
{
    static juce::Array<ValueFieldLabel*> labels;
    return labels;
}

// Listens to the desktop's mouse while any edit is open.
class PressWatcher final : public juce::MouseListener
{
public:
    void mouseDown (const juce::MouseEvent& e) override { ValueFieldLabel::finishEditsOutside (*e.eventComponent); }
};

PressWatcher pressWatcher;

juce::ListenerList<ValueFieldLabel::KeyboardEndListener>& keyboardEndListeners()
{
    static juce::ListenerList<ValueFieldLabel::KeyboardEndListener> listeners;
    return listeners;
}
} // namespace

ValueFieldLabel::ValueFieldLabel() : juce::Label (juce::String(), juce::String()) {}

ValueFieldLabel::~ValueFieldLabel()
{
    if (auto* field = getCurrentTextEditor())
        field->removeMouseListener (openingClicks.get());

    forgetOpenEdit();
}

void ValueFieldLabel::finishEditsOutside (juce::Component& pressed)
{
    const juce::Component::SafePointer<juce::Component> pressedComponent (&pressed);

    // Ending an edit tells the label's listeners, which may close other edits or delete components.
    for (auto* label : juce::Array<ValueFieldLabel*> (openEdits()))
    {
        if (pressedComponent == nullptr)
            return;

        if (openEdits().contains (label) && label != pressedComponent && ! label->isParentOf (pressedComponent))
            label->inputAttemptWhenModal();
    }
}

void ValueFieldLabel::addKeyboardEndListener (KeyboardEndListener* listener)
{
    keyboardEndListeners().add (listener);
}

void ValueFieldLabel::removeKeyboardEndListener (KeyboardEndListener* listener)
{
    keyboardEndListeners().remove (listener);
}

bool ValueFieldLabel::keyPressed (const juce::KeyPress& key)
{
    // The text editor leaves Tab to its parents; it moves the keyboard focus on, out of the edit.
    if (isBeingEdited() && key.isKeyCode (juce::KeyPress::tabKey))
        inputAttemptWhenModal();

    return false;
}

void ValueFieldLabel::inputAttemptWhenModal()
{
    // Leaving the field with text that is no value drops the text, whatever the label does with
    // other text on leaving.
    if (auto* field = getCurrentTextEditor(); field != nullptr && ! acceptsFieldText())
    {
        textEditorEscapeKeyPressed (*field);
        return;
    }

    juce::Label::inputAttemptWhenModal();
}

void ValueFieldLabel::textEditorTextChanged (juce::TextEditor& field)
{
    if (std::exchange (showingRefusal, false))
    {
        field.applyColourToAllText (acceptedTextColour);

        if (acceptedSelectionTextColour.has_value())
            field.setColour (juce::TextEditor::highlightedTextColourId, *acceptedSelectionTextColour);
        else
            field.removeColour (juce::TextEditor::highlightedTextColourId);
    }

    juce::Label::textEditorTextChanged (field);
}

void ValueFieldLabel::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    if (&field == getCurrentTextEditor() && ! acceptsFieldText())
    {
        // Return in the field shows the refusal there; the framework's label also ends an edit
        // this way when the field changes without the keyboard focus, which drops the text.
        if (field.hasKeyboardFocus (true))
            showRefusal (field);
        else
            textEditorEscapeKeyPressed (field);

        return;
    }

    juce::Label::textEditorReturnKeyPressed (field);
}

bool ValueFieldLabel::acceptsFieldText() const
{
    const auto* reader = dynamic_cast<const ValueTextReader*> (getParentComponent());
    const auto* field = getCurrentTextEditor();

    if (reader == nullptr || field == nullptr)
        return true;

    // The label's own text changes nothing, in whatever form the slider shows its value.
    const auto text = field->getText();
    return text == getText() || reader->readsAsWholeValue (text);
}

void ValueFieldLabel::showRefusal (juce::TextEditor& field)
{
    // The text is selected to be typed over, and selected text is drawn in the selection's own
    // colour: that is the one that has to show the refusal.
    showingRefusal = true;
    field.applyColourToAllText (juce::Colour (refusedTextColour));
    field.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (refusedTextColour));
    field.selectAll();
}

void ValueFieldLabel::mouseUp (const juce::MouseEvent& e)
{
    juce::Label::mouseUp (e);
    leaveModalState();
}

void ValueFieldLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    juce::Label::mouseDoubleClick (e);
    leaveModalState();
}

void ValueFieldLabel::editorShown (juce::TextEditor* textEditor)
{
    if (openEdits().isEmpty())
        juce::Desktop::getInstance().addGlobalMouseListener (&pressWatcher);

    openEdits().addIfNotAlreadyThere (this);

    textEditor->setJustification (getJustificationType());
    acceptedTextColour = textEditor->findColour (juce::TextEditor::textColourId);
    acceptedSelectionTextColour.reset();

    if (textEditor->isColourSpecified (juce::TextEditor::highlightedTextColourId))
        acceptedSelectionTextColour = textEditor->findColour (juce::TextEditor::highlightedTextColourId);

    showingRefusal = false;
    openingClicks = std::make_unique<OpeningClicks> (*textEditor);
    textEditor->addMouseListener (openingClicks.get(), false);

    juce::Label::editorShown (textEditor);
}

void ValueFieldLabel::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    textEditor->removeMouseListener (openingClicks.get());
    openingClicks.reset();
    forgetOpenEdit();

    // The keyboard ends an edit while the field holds it; a press elsewhere ends it with the
    // press's button down (the field keeps the focus while the press is handled); a lost focus,
    // without the field holding it.
    if (textEditor->hasKeyboardFocus (true) && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        keyboardEndListeners().call ([this] (KeyboardEndListener& l) { l.editEndedByKeyboard (*this); });

    juce::Label::editorAboutToBeHidden (textEditor);
}

void ValueFieldLabel::OpeningClicks::mouseDown (const juce::MouseEvent& e)
{
    ++pressesSeen;
    selectAllWhileOpening (e);
}

void ValueFieldLabel::OpeningClicks::mouseDrag (const juce::MouseEvent& e)
{
    selectAllWhileOpening (e);
}

void ValueFieldLabel::OpeningClicks::mouseUp (const juce::MouseEvent& e)
{
    selectAllWhileOpening (e);
}

void ValueFieldLabel::OpeningClicks::mouseDoubleClick (const juce::MouseEvent& e)
{
    selectAllWhileOpening (e);
}

void ValueFieldLabel::OpeningClicks::selectAllWhileOpening (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() > pressesSeen)
        field.selectAll();
}

void ValueFieldLabel::leaveModalState()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
}

void ValueFieldLabel::forgetOpenEdit()
{
    if (! openEdits().contains (this))
        return;

    openEdits().removeFirstMatchingValue (this);

    if (openEdits().isEmpty())
        juce::Desktop::getInstance().removeGlobalMouseListener (&pressWatcher);
}
