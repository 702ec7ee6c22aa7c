#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The channel formats ("stem formats") an AAX host can give a plug-in's main input or output.
enum class AaxStemFormat : juce::int32
{
    none,
    mono,
    stereo,
    lcr,
    lcrs,
    quad,
    surround50,
    surround51,
    surround60,
    surround61,
    surround70Sdds,
    surround71Sdds,
    surround70,
    surround71,
    surround702,
    surround712,
    ambisonics1,
    ambisonics2,
    ambisonics3
};

// The formats a plug-in description walks through for each direction that has a bus, in the
// framework's order.
constexpr std::array<AaxStemFormat, 18> aaxStemFormats {
    AaxStemFormat::mono,           AaxStemFormat::stereo,         AaxStemFormat::lcr,
    AaxStemFormat::lcrs,           AaxStemFormat::quad,           AaxStemFormat::surround50,
    AaxStemFormat::surround51,     AaxStemFormat::surround60,     AaxStemFormat::surround61,
    AaxStemFormat::surround70Sdds, AaxStemFormat::surround71Sdds, AaxStemFormat::surround70,
    AaxStemFormat::surround71,     AaxStemFormat::surround702,    AaxStemFormat::surround712,
    AaxStemFormat::ambisonics1,    AaxStemFormat::ambisonics2,    AaxStemFormat::ambisonics3
};

// The framework's channel set for a format; disabled for none.
juce::AudioChannelSet getChannelSetForStemFormat (AaxStemFormat format);

// The format whose channel set this is; none for a disabled set or one no format has.
AaxStemFormat getStemFormatForChannelSet (const juce::AudioChannelSet& set);

// Formats newer than the hosts that predate the host's stem-format query (7.0.2 and later):
// a host handles them only when it says so.
constexpr bool needsHostConfirmation (AaxStemFormat format) noexcept
{
    return format >= AaxStemFormat::surround702;
}
