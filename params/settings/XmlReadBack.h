#pragma once

#include "platform/StrictXml.h"

#include <juce_core/juce_core.h>

#include <cstddef>

// Whether two documents hold the same content as a reader of their text sees it: the same tag
// names, the same attributes in the same order with the same values, and the same text, read
// as XML reads it: the text between two tags is one text however many pieces it was written
// from, its line ends are "\n", and text of white space only is none.
bool holdSameContent (const juce::XmlElement& a, const juce::XmlElement& b);

// Whether text, written from document, reads back strictly (platform::readStrictXml within
// limits) holding the document's content. JUCE writes what it is given: a character XML cannot
// carry as a character reference that no reader takes, a name as it stands, a document of any
// size; this is how a writer makes sure it leaves nothing the reader refuses.
bool readsBackAs (const void* text, std::size_t size, const juce::XmlElement& document,
                  const platform::XmlLimits& limits);
