#pragma once

#include <juce_core/juce_core.h>

// The rule of every name the user gives: preset names, the instance name, the name in a share
// code. At most 32 characters, each a letter, a digit, a space or one of "()-+,".
namespace NameRule
{
constexpr int maximumLength = 32;
constexpr const char* allowedCharacters = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ()-+,";

// Whether the text, trimmed of white space at both ends, is a name: 1 to 32 allowed
// characters.
bool isValidName (const juce::String& text);
} // namespace NameRule
