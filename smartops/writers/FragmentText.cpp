#include "smartops/writers/FragmentText.h"

#include "platform/NumberText.h"

#include <cmath>

namespace smartops
{
const char* const FragmentText::tagName = "KZVVeskZQ";

std::optional<juce::String> formatNumber (double value)
{
    if (! std::isfinite (value))
        return std::nullopt;

    auto text = platform::formatFixed (value, 2);

    // A value that rounds to zero is written without its sign.
    if (text.startsWithChar ('-') && text.substring (1).removeCharacters ("0.").isEmpty())
        text = text.substring (1);

    return text;
}

void FragmentText::add (const juce::String& id, const juce::String& text)
{
    for (auto& attribute : attributes)
    {
        if (attribute.first == id)
        {
            attribute.second = text;
            return;
        }
    }

    attributes.emplace_back (id, text);
}

void FragmentText::addNumber (const juce::String& id, double value)
{
    if (const auto text = formatNumber (value))
        add (id, *text);
}

std::optional<juce::String> FragmentText::find (const juce::String& id) const
{
    for (const auto& attribute : attributes)
        if (attribute.first == id)
            return attribute.second;

    return std::nullopt;
}

juce::String FragmentText::toString() const
{
    juce::String text;
    text << "<" << tagName << " ";

    for (const auto& [id, value] : attributes)
        text << id << "=\"" << value << "\" ";

    text << "/>";
    return text;
}

juce::String bandId (const char* stem, int slot)
{
    return juce::String (stem) + "_" + juce::String (slot + 1);
}
} // namespace smartops
