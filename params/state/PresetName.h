#pragma once

#include <juce_core/juce_core.h>

// The one rule of a preset's name, wherever the name comes from: typed into the editor, given
// by a host that renames a program, read from a preset document (another process, an older
// version, an imported data folder) or carried by a pasted share code.
//
// A name is well-formed UTF-8 and holds no control characters (C0, DEL, C1), no Unicode
// non-characters (U+FDD0..U+FDEF and the last two code points of every plane), no surrogates,
// no white space at either end, and 1 to maximumLength characters. Every string that keeps to
// it is one the settings file's writer writes and its strict reader reads back unchanged.
//
// A preset slot takes every name through clean (ParamSnapshot::setName), so no door can store
// a name that breaks the rule; the editor's name fields are stricter still.
namespace PresetName
{
// Characters (code points), as many as the editor's name fields hold.
constexpr int maximumLength = 32;

// The name as the rule makes it: bytes that are no UTF-8 and the characters the rule forbids
// are dropped, white space is trimmed at both ends, and the rest is cut to maximumLength
// characters (and trimmed again where the cut ends in white space). Empty when nothing is
// left: such a name is refused. A name that keeps to the rule comes back byte for byte, so
// clean (clean (x)) == clean (x).
juce::String clean (const juce::String& name);

// Whether the name keeps to the rule: not empty and unchanged by clean.
bool isValid (const juce::String& name);

// Whether the character may stand in a name (white space only inside it).
bool isAllowedCharacter (juce::juce_wchar character) noexcept;

// Whether the character is white space that the rule trims from both ends: the space and the
// other Unicode white space that is no control character (no-break and typographic spaces,
// line and paragraph separators). Decided here, not by the C library's locale.
bool isWhiteSpace (juce::juce_wchar character) noexcept;
} // namespace PresetName
