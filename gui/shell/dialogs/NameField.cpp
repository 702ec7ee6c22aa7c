/*
 * Limits a text editor to one line, NameRule's length and its characters, and lets it take
 * keyboard focus.
 */
#include "gui/shell/dialogs/NameField.h"

#include "gui/shell/dialogs/NameRule.h"

NameField::NameField (const juce::String& nameOfComponent) : BetterTextEditor (nameOfComponent)
{
    setMultiLine (false);
    setWantsKeyboardFocus (true);
    setInputRestrictions (NameRule::maximumLength, NameRule::allowedCharacters);
}
