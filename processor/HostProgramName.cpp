/*
 * Turns each character back into the byte it came from, then reads the bytes as UTF-8 if they form
 * it.
 */
#include "processor/HostProgramName.h"

#include "platform/Utf8Check.h"

#include <string>

juce::String HostProgramName::fromVst2Wrapper (const juce::String& text)
{
    std::string bytes;
    bytes.reserve ((size_t) text.length());
    bool beyondAscii = false;

    for (auto c = text.getCharPointer(); ! c.isEmpty();)
    {
        const auto character = c.getAndAdvance();

        // Not the wrapper's byte-per-character text: taken as it is.
        if (character > 0xff)
            return text;

        beyondAscii = beyondAscii || character > 0x7f;
        bytes.push_back ((char) character);
    }

    // Characters 0xC3 0xA9 become the single U+00E9; a lone 0xE9 is not UTF-8 and stays.
    if (! beyondAscii || ! platform::isValidUtf8 (bytes.data(), bytes.size()))
        return text;

    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}
