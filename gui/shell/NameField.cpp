/*
 * Sets a text editor up as a single line held to NameRule's length and characters.
 */
#include "gui/shell/NameField.h"

#include "gui/shell/NameRule.h"

NameField::NameField (const juce::String& componentName) : BetterTextEditor (componentName)
{
    setMultiLine (false);
    setWantsKeyboardFocus (true);
    setInputRestrictions (NameRule::maximumLength, NameRule::allowedCharacters);
}
