#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

class StateController;

// The whole plug-in state as one line of text, for the clipboard and for sharing: one element
// named after the product without its spaces, one attribute per stored parameter in index
// order (its id and its value's text, as presets hold them), then the preset store's extra
// values; no header, no line break, no child:
//
//   <KZVVeskZQ bandSelected_1="Off" bandActive_1="On" ... />
//
// A share code carries, as the first attribute, "_preset_name" with a name for a user preset
// to create from it.
namespace StateText
{
constexpr const char* presetNameAttribute = "_preset_name";

// Texts longer than this (in UTF-8) are refused: the product's state text is some 5 KiB.
constexpr int maximumBytes = 64 * 1024;

// "KZVVeskZQ".
juce::String elementName();

// The current state's text; the controller's lock is held only while the values are read.
juce::String write (StateController& controller);

// The element of a state text or share code, or nullptr for anything else: more than
// maximumBytes, bytes that are not UTF-8, anything but one element named elementName() with
// attributes only (no child, text, comment, DTD or declaration, nothing after it), or a text
// that is not well-formed XML (read strictly, platform::readStrictXml), so a text cut short
// or damaged is refused whole. White space around the element is allowed.
std::unique_ptr<juce::XmlElement> read (const void* utf8, std::size_t size);

// The same for the string's bytes (which are checked before anything decodes them).
std::unique_ptr<juce::XmlElement> read (const juce::String& text);
} // namespace StateText
