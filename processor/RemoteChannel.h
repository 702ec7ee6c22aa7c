#pragma once

#include <juce_core/juce_core.h>

// A message transport between the side that reads values and the side that owns the
// processing. Each message is a four-character code and a payload; both operations return
// at once, so callers decide how long to retry.
class RemoteChannel
{
public:
    virtual ~RemoteChannel() = default;

    // False when the channel cannot take the message now.
    virtual bool send (int code, const juce::var& payload) = 0;

    // False when no message is waiting.
    virtual bool receive (int& code, juce::var& payload) = 0;

    // The code of four characters, the first one in the most significant byte.
    static constexpr int makeCode (const char (&text)[5]) noexcept
    {
        return (int) (((uint32_t) (uint8_t) text[0] << 24) | ((uint32_t) (uint8_t) text[1] << 16)
                      | ((uint32_t) (uint8_t) text[2] << 8) | (uint32_t) (uint8_t) text[3]);
    }
};
