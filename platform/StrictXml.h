#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace platform
{
// Bounds of a document read from outside. A document beyond any of them is refused whole.
struct XmlLimits
{
    std::size_t maximumBytes = 1024 * 1024;
    int maximumDepth = 32;                      // elements nested inside each other, the root being 1
    int maximumElements = 100000;               // elements and text runs in the whole document
    int maximumAttributes = 512;                // on one element
    std::size_t maximumValueBytes = 256 * 1024; // one attribute value or one run of text
    int maximumTotalAttributes = 200000;        // in the whole document
    int maximumNames = 4096;                    // different names of elements and attributes in the whole document
};

struct XmlReadResult
{
    std::unique_ptr<juce::XmlElement> root; // nullptr when the document was refused
    juce::String error;                     // why, when refused
};

// Reads one XML document strictly (expat): the bytes must be well-formed UTF-8 and a
// well-formed document within the limits. A document type declaration, any entity but the
// five predefined ones and character references, and processing instructions (the XML
// declaration is none) refuse the whole document; comments are skipped.
//
// The element tree is what JUCE's XmlDocument gives for the same document: attributes in
// document order; text between tags as text elements, skipped when only white space, with
// line ends read as "\n" and comments inside it left out; each CDATA section as one text
// element. Time and memory grow linearly with the input, the stack with maximumDepth.
//
// JUCE keeps every element and attribute name in one process-wide pool of identifiers, which
// frees unused ones only now and then: the whole document is checked before any name goes in,
// so a refused document adds none, and an accepted one adds at most maximumNames.
XmlReadResult readStrictXml (const void* data, std::size_t size, const XmlLimits& limits);

// The text's UTF-8 bytes, read as above. The string's bytes are checked before anything
// decodes them, so a string that holds bytes that are no UTF-8 is refused, not read past.
XmlReadResult readStrictXml (const juce::String& text, const XmlLimits& limits);
} // namespace platform
