#include "gui/shell/editor/StateText.h"

#include "params/state/StateController.h"
#include "platform/StrictXml.h"
#include "processor/KestruneAudioProcessor.h"

#include <cstring>

namespace
{
bool isWhiteSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Nothing but one empty element: its tag opens the text and closes it ("<name" ... "/>"), so
// no declaration, comment or DTD comes before it and, as XML allows one element only, nothing
// after it.
bool looksLikeOneEmptyElement (const char* begin, const char* end)
{
    return end - begin >= 4 && begin[0] == '<' && begin[1] != '?' && begin[1] != '!' && begin[1] != '/'
           && end[-2] == '/' && end[-1] == '>';
}

platform::XmlLimits stateTextLimits()
{
    platform::XmlLimits limits;
    limits.maximumBytes = (std::size_t) StateText::maximumBytes;
    limits.maximumDepth = 1;
    limits.maximumElements = 1;
    limits.maximumAttributes = 1024;
    limits.maximumValueBytes = (std::size_t) StateText::maximumBytes;
    limits.maximumTotalAttributes = 1024;
    limits.maximumNames = 1 + 1024;
    return limits;
}
} // namespace

juce::String StateText::elementName()
{
    return juce::String (KestruneAudioProcessor::productName).removeCharacters (" ");
}

juce::String StateText::write (StateController& controller)
{
    juce::XmlElement state (elementName());
    controller.writeValuesToXml (state);
    return state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

std::unique_ptr<juce::XmlElement> StateText::read (const void* data, std::size_t size)
{
    if (data == nullptr || size > (std::size_t) maximumBytes)
        return nullptr;

    const auto* begin = static_cast<const char*> (data);
    const auto* end = begin + size;

    while (begin < end && isWhiteSpace (*begin))
        ++begin;

    while (end > begin && isWhiteSpace (end[-1]))
        --end;

    if (! looksLikeOneEmptyElement (begin, end))
        return nullptr;

    auto element = platform::readStrictXml (begin, (std::size_t) (end - begin), stateTextLimits()).root;

    if (element == nullptr || element->getTagName() != elementName())
        return nullptr;

    return element;
}

std::unique_ptr<juce::XmlElement> StateText::read (const juce::String& text)
{
    // The string's own bytes, counted without decoding them: a clipboard's text need not be
    // UTF-8, and decoding a sequence cut short reads past its end.
    const char* bytes = text.toRawUTF8();
    return read (bytes, std::strlen (bytes));
}
