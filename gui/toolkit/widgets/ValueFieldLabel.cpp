#include "gui/toolkit/widgets/ValueFieldLabel.h"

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
} // namespace

ValueFieldLabel::ValueFieldLabel() : juce::Label (juce::String(), juce::String()) {}

ValueFieldLabel::~ValueFieldLabel()
{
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

bool ValueFieldLabel::keyPressed (const juce::KeyPress& key)
{
    // The text editor leaves Tab to its parents; it moves the keyboard focus on, out of the edit.
    if (isBeingEdited() && key.isKeyCode (juce::KeyPress::tabKey))
        inputAttemptWhenModal();

    return false;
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
    juce::Label::editorShown (textEditor);
}

void ValueFieldLabel::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    forgetOpenEdit();
    juce::Label::editorAboutToBeHidden (textEditor);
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
