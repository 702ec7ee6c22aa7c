#include "gui/shell/editor/ValueFieldKeyboard.h"

#include "gui/shell/editor/HostKeyboardFocus.h"

#include <utility>

ValueFieldKeyboard::ValueFieldKeyboard (juce::Component& editorToWatch) : editor (editorToWatch)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ValueFieldKeyboard::~ValueFieldKeyboard()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void ValueFieldKeyboard::globalFocusChanged (juce::Component*)
{
    // The report comes after the change, maybe after others: what counts is the focus now.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (auto* field = findOpenField())
    {
        fieldWasOpen = true;
        auto* window = editor.getTopLevelComponent();
        const bool elsewhereInTheWindow = focused != nullptr && (focused == window || window->isParentOf (focused))
                                          && focused != field && ! field->isParentOf (focused);

        if (elsewhereInTheWindow)
            field->grabKeyboardFocus();

        return;
    }

    if (std::exchange (fieldWasOpen, false))
        if (auto* peer = editor.getPeer())
            hostKeyboardFocus::handBack (*peer);
}

juce::TextEditor* ValueFieldKeyboard::findOpenField() const
{
    return findOpenField (editor);
}

juce::TextEditor* ValueFieldKeyboard::findOpenField (const juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isBeingEdited())
            return label->getCurrentTextEditor();

        if (auto* field = findOpenField (*child))
            return field;
    }

    return nullptr;
}
