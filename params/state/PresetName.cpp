#include "params/state/PresetName.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr std::int32_t notUtf8 = -1;

// The code point of the well-formed UTF-8 sequence (RFC 3629) that starts at bytes[position],
// and position moved past it; for anything else (a stray or missing continuation byte, an
// overlong form, a surrogate, a value beyond U+10FFFF) notUtf8, and position moved one byte on.
// A juce::String keeps whatever bytes it was built from, and its own decoding trusts them.
std::int32_t decodeNext (const std::uint8_t* bytes, std::size_t size, std::size_t& position) noexcept
{
    const auto lead = bytes[position];

    if (lead < 0x80)
    {
        ++position;
        return lead;
    }

    int length = 0;
    std::uint32_t codePoint = 0;
    std::uint8_t secondLow = 0x80, secondHigh = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)
    {
        length = 2;
        codePoint = lead & 0x1fu;
    }
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        codePoint = lead & 0x0fu;
        secondLow = lead == 0xe0 ? 0xa0 : 0x80;  // no overlong forms
        secondHigh = lead == 0xed ? 0x9f : 0xbf; // no surrogates
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        codePoint = lead & 0x07u;
        secondLow = lead == 0xf0 ? 0x90 : 0x80;  // no overlong forms
        secondHigh = lead == 0xf4 ? 0x8f : 0xbf; // nothing beyond U+10FFFF
    }
    else
    {
        ++position;
        return notUtf8;
    }

    if (size - position < (std::size_t) length)
    {
        ++position;
        return notUtf8;
    }

    for (int k = 1; k < length; ++k)
    {
        const auto next = bytes[position + (std::size_t) k];
        const auto low = k == 1 ? secondLow : (std::uint8_t) 0x80;
        const auto high = k == 1 ? secondHigh : (std::uint8_t) 0xbf;

        if (next < low || next > high)
        {
            ++position;
            return notUtf8;
        }

        codePoint = (codePoint << 6) | (next & 0x3fu);
    }

    position += (std::size_t) length;
    return (std::int32_t) codePoint;
}
} // namespace

bool PresetName::isWhiteSpace (juce::juce_wchar c) noexcept
{
    return c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029
           || c == 0x202f || c == 0x205f || c == 0x3000;
}

bool PresetName::isAllowedCharacter (juce::juce_wchar c) noexcept
{
    const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);
    const bool nonCharacter = (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe;
    const bool surrogate = c >= 0xd800 && c <= 0xdfff;
    return c >= 0 && c <= 0x10ffff && ! control && ! nonCharacter && ! surrogate;
}

juce::String PresetName::clean (const juce::String& name)
{
    // The string's own bytes, counted without decoding them (getNumBytesAsUTF8 decodes).
    const auto* text = name.toRawUTF8();
    const auto* bytes = reinterpret_cast<const std::uint8_t*> (text);
    const auto size = std::strlen (text);

    // Only the first maximumLength characters after the leading white space can be kept, so
    // however long the name, no more are gathered.
    std::vector<juce::juce_wchar> kept;
    kept.reserve ((std::size_t) maximumLength + 1);

    for (std::size_t position = 0; position < size && kept.size() < (std::size_t) maximumLength;)
    {
        const auto c = decodeNext (bytes, size, position);

        if (c == notUtf8 || ! isAllowedCharacter ((juce::juce_wchar) c))
            continue;

        if (kept.empty() && isWhiteSpace ((juce::juce_wchar) c))
            continue;

        kept.push_back ((juce::juce_wchar) c);
    }

    while (! kept.empty() && isWhiteSpace (kept.back()))
        kept.pop_back();

    kept.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (kept.data()));
}

bool PresetName::isValid (const juce::String& name)
{
    // Compared byte for byte: juce::String's own comparison decodes, and reads a byte that is
    // no UTF-8 as whatever its decoding makes of it.
    const auto cleaned = clean (name);
    return cleaned.isNotEmpty() && std::strcmp (cleaned.toRawUTF8(), name.toRawUTF8()) == 0;
}
