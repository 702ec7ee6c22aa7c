#pragma once

#include "params/state/PresetName.h"

#include <juce_core/juce_core.h>

// The rule of every name the user types: preset names, the instance name, the name in a share
// code. At most 32 characters, each a letter, a digit, a space or one of "()-+,". It is
// stricter than the preset-name rule that every preset slot applies (PresetName), and every
// name it accepts keeps to that rule unchanged.
namespace NameRule
{
constexpr int maximumLength = PresetName::maximumLength;
constexpr const char* allowedCharacters = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ()-+,";

// Whether the text, trimmed of white space at both ends, is a name: 1 to 32 allowed
// characters.
bool isValidName (const juce::String& text);
} // namespace NameRule
