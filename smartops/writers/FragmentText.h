#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace smartops
{
// A number as a preset value: two decimals with a point whatever the process locale, and a
// negative zero (-0.001 too) as "0.00". Nothing for a number that is not finite: no preset may
// hold "nan" or "inf".
std::optional<juce::String> formatNumber (double value);

// The text of a preset fragment: one element named after the product whose attributes are
// parameter ids and their values as the parameters read them. Parameters it does not name keep
// their values when it is applied.
class FragmentText
{
public:
    // The element's tag: the product's name without its spaces.
    static const char* const tagName;

    // A fixed text ("On", "Bell"); an id given again takes the new value in its old place.
    void add (const juce::String& id, const juce::String& text);

    // A number through formatNumber; one that is not finite is left out, so the parameter keeps
    // its value.
    void addNumber (const juce::String& id, double value);

    // The text given for id, or nothing.
    std::optional<juce::String> find (const juce::String& id) const;

    bool isEmpty() const noexcept { return attributes.empty(); }

    // "<KZVVeskZQ id=\"value\" ... />", each item followed by one blank.
    juce::String toString() const;

private:
    std::vector<std::pair<juce::String, juce::String>> attributes;
};

// "bandGain_3" for a stem and band slot 2.
juce::String bandId (const char* stem, int slot);
} // namespace smartops
