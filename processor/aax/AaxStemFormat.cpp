/*
 * Translates between AAX stem formats and the framework's channel sets. The switch is the only
 * table; the reverse direction searches it, so a format added to both the switch and
 * aaxStemFormats works both ways.
 */
#include "processor/aax/AaxStemFormat.h"

juce::AudioChannelSet getChannelSetForStemFormat (AaxStemFormat format)
{
    using Set = juce::AudioChannelSet;

    switch (format)
    {
        case AaxStemFormat::none:
            return Set::disabled();
        case AaxStemFormat::mono:
            return Set::mono();
        case AaxStemFormat::stereo:
            return Set::stereo();
        case AaxStemFormat::lcr:
            return Set::createLCR();
        case AaxStemFormat::lcrs:
            return Set::createLCRS();
        case AaxStemFormat::quad:
            return Set::quadraphonic();
        case AaxStemFormat::surround50:
            return Set::create5point0();
        case AaxStemFormat::surround51:
            return Set::create5point1();
        case AaxStemFormat::surround60:
            return Set::create6point0();
        case AaxStemFormat::surround61:
            return Set::create6point1();
        case AaxStemFormat::surround70Sdds:
            return Set::create7point0SDDS();
        case AaxStemFormat::surround71Sdds:
            return Set::create7point1SDDS();
        case AaxStemFormat::surround70:
            return Set::create7point0();
        case AaxStemFormat::surround71:
            return Set::create7point1();
        case AaxStemFormat::surround702:
            return Set::create7point0point2();
        case AaxStemFormat::surround712:
            return Set::create7point1point2();
        case AaxStemFormat::ambisonics1:
            // An ambisonic set of order n has (n + 1) squared channels: 4, 9 and 16 for the orders
            // 1 to 3.
            return Set::ambisonic (1);
        case AaxStemFormat::ambisonics2:
            return Set::ambisonic (2);
        case AaxStemFormat::ambisonics3:
            return Set::ambisonic (3);
    }

    // Reached only for a value that matches no case above.
    return Set::disabled();
}

AaxStemFormat getStemFormatForChannelSet (const juce::AudioChannelSet& set)
{
    // Sets are compared by their channel types, not their size: two discrete channels do not match
    // stereo.
    for (const auto format : aaxStemFormats)
        if (getChannelSetForStemFormat (format) == set)
            return format;

    // A set without a counterpart gives the same answer as a disabled one, so callers cannot tell
    // the two apart.
    return AaxStemFormat::none;
}
