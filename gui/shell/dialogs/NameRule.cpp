/*
 * Checks trimmed text against the allowed characters and PresetName's rule; containsOnly by itself
 * accepts an empty name.
 */
#include "gui/shell/dialogs/NameRule.h"

bool NameRule::isValidName (const juce::String& text)
{
    const auto name = text.trim();
    return name.containsOnly (allowedCharacters) && PresetName::isValid (name);
}
