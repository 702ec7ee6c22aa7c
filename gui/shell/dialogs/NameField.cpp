#include "gui/shell/dialogs/NameField.h"

#include "gui/shell/dialogs/NameRule.h"

NameField::NameField (const juce::String& componentName) : BetterTextEditor (componentName)
{
    setMultiLine (false);
    setWantsKeyboardFocus (true);
    setInputRestrictions (NameRule::maximumLength, NameRule::allowedCharacters);
}
