/*
 * Keeps typing in the editor's open value field by listening to the desktop's focus changes, and
 * returns the keyboard to the host after an edit. Both paths look the field up afresh in the
 * component tree, so no pointer to it is kept. The hand-back runs later, through the async update,
 * when the label has closed its field.
 */
#include "gui/shell/editor/ValueFieldKeyboard.h"

#include "gui/shell/editor/HostKeyboardFocus.h"

ValueFieldKeyboard::ValueFieldKeyboard (juce::Component& editorToWatch) : editor (editorToWatch)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    ValueFieldLabel::addKeyboardEndListener (this);
}

ValueFieldKeyboard::~ValueFieldKeyboard()
{
    // JUCE expects no update to be pending when an AsyncUpdater is destroyed.
    cancelPendingUpdate();
    ValueFieldLabel::removeKeyboardEndListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void ValueFieldKeyboard::globalFocusChanged (juce::Component*)
{
    // The report comes after the change, maybe after others: what counts is the focus now.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* field = findOpenField();

    if (field == nullptr)
        return;

    auto* window = editor.getTopLevelComponent();
    const bool elsewhereInTheWindow = focused != nullptr && (focused == window || window->isParentOf (focused))
                                      && focused != field && ! field->isParentOf (focused);

    // This reports another focus change, which then finds the field focused and does nothing.
    if (elsewhereInTheWindow)
        field->grabKeyboardFocus();
}

void ValueFieldKeyboard::editEndedByKeyboard (ValueFieldLabel& label)
{
    // The label is still closing its field.
    if (editor.isParentOf (&label))
        triggerAsyncUpdate();
}

void ValueFieldKeyboard::handleAsyncUpdate()
{
    if (findOpenField() == nullptr)
        if (auto* peer = editor.getPeer())
            hostKeyboardFocus::handBack (*peer);
}

juce::TextEditor* ValueFieldKeyboard::findOpenField() const
{
    return findOpenField (editor);
}

juce::TextEditor* ValueFieldKeyboard::findOpenField (const juce::Component& parent)
{
    // Depth first: the first label being edited wins.
    for (auto* child : parent.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isBeingEdited())
            return label->getCurrentTextEditor();

        if (auto* field = findOpenField (*child))
            return field;
    }

    return nullptr;
}
