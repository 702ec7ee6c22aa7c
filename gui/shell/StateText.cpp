#include "gui/shell/StateText.h"

#include "params/state/StateController.h"
#include "processor/KestruneAudioProcessor.h"

namespace
{
bool isNameStart (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetter (c) || c == '_';
}

// One empty element, "<name attribute="value" ... />", and nothing around it but white
// space. Outside quotes "<" appears only at the start and ">" only at the end, and every "="
// is followed by a quote; "<" never appears at all, as XML allows none in a value. JUCE's
// parser would return part of a text that breaks these (a value that lost its opening quote,
// a text cut inside a tag) without an error, and expands the entities of a DTD without end.
bool isSingleEmptyElement (const juce::String& text)
{
    auto p = text.getCharPointer();

    if (*p != '<' || ! isNameStart (p[1]))
        return false;

    ++p;
    juce::juce_wchar quote = 0;

    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '<')
            return false;

        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '=')
        {
            auto value = p + 1;

            while (value.isWhitespace())
                ++value;

            if (*value != '"' && *value != '\'')
                return false;
        }
        else if (c == '>')
        {
            return p[1] == 0 && p[-1] == '/';
        }
    }

    return false;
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

std::unique_ptr<juce::XmlElement> StateText::read (const juce::String& text)
{
    if ((int) text.getNumBytesAsUTF8() > maximumBytes)
        return nullptr;

    const auto trimmed = text.trim();

    if (! isSingleEmptyElement (trimmed))
        return nullptr;

    auto element = juce::parseXML (trimmed);

    if (element == nullptr || element->getTagName() != elementName() || element->getNumChildElements() != 0)
        return nullptr;

    return element;
}
