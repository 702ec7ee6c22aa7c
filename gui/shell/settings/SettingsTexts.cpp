/*
 * Turns build macros, a wrapper kind and latency figures into display strings. Every function here
 * works from its arguments or compile-time values alone and keeps no state, so call order does not
 * matter. The about text takes its build date as a parameter instead of reading it, and gets its
 * format line from the wrapper-kind lookup.
 */
#include "gui/shell/settings/SettingsTexts.h"

#include "platform/NumberText.h"
#include "processor/KestruneAudioProcessor.h"

#include <cmath>

namespace settingsTexts
{
juce::String formatBuildDate (const char* compilerDate, const char* compilerTime)
{
    // The compiler pads a one-digit day with a second space, so "Jan  5 2024" splits into "Jan",
    // "", "5", "2024"; dropping the empty token leaves the three parts expected below.
    auto parts = juce::StringArray::fromTokens (juce::String (compilerDate), " ", "");
    parts.removeEmptyStrings();

    // A date of any other shape is passed through unparsed, which also keeps the indexing below in
    // range.
    if (parts.size() != 3)
        return juce::String (compilerDate) + ", " + compilerTime;

    return parts[0] + " " + juce::String (parts[1].getIntValue()) + " " + parts[2] + ", " + compilerTime;
}

juce::String buildDate()
{
    // The macros expand when this source file is compiled, so a build that reuses its object file
    // keeps the earlier date.
    return formatBuildDate (__DATE__, __TIME__);
}

juce::String formatName (juce::AudioProcessor::WrapperType wrapperType)
{
    switch (wrapperType)
    {
        case juce::AudioProcessor::wrapperType_VST:
            return " VST2";
        case juce::AudioProcessor::wrapperType_VST3:
            return " VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:
            return " AU";
        case juce::AudioProcessor::wrapperType_AAX:
            return " AAX";
        // For any other kind, such as standalone, the about text's format line names just "64bit".
        default:
            return {};
    }
}

juce::String aboutText (juce::AudioProcessor::WrapperType wrapperType, const juce::String& buildDateText)
{
    juce::String text;
    text << "Version: " << KestruneAudioProcessor::version << "\n";
    text << "Build date: " << buildDateText << "\n";
    text << "Format: " << formatName (wrapperType) << " 64bit\n";
    text << "\n";
    text << "KZV Vesk ZQ by Kestrune.\n"
            "Design, signal processing and code: the Kestrune team.\n"
            "Free software under the GNU General Public License, version 3 or later.\n"
            "Made with the JUCE framework, the VST3 SDK interfaces and the FST headers.\n"
            "Open Sans typeface under the Apache License 2.0.\n"
            "Font Awesome icons under the SIL Open Font License 1.1.\n";
    return text;
}

juce::String processingText (int latencySamples, double sampleRate)
{
    // Testing the rate first avoids dividing by zero, and a NaN rate fails the comparison too. 480
    // samples at 48000 Hz give 1000 / 48000 * 480 = 10 ms.
    const double milliseconds =
        latencySamples >= 1 && sampleRate > 0.0 ? (1000.0 / sampleRate) * (double) latencySamples : 0.0;

    // The host's rate as it gave it; one no integer holds (not finite, or absurd) shows as 0.
    const auto wholeRate = std::abs (sampleRate) < 1.0e15 ? (juce::int64) sampleRate : 0;

    return "Plugin Latency: " + juce::String (latencySamples) + " samples (" + platform::formatFixed (milliseconds, 3)
           + " ms)\n\nI/O Sample-Rate: " + juce::String (wholeRate) + " Hz";
}
} // namespace settingsTexts
