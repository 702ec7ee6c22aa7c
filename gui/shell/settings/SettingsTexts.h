#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The texts the settings overlay builds from the running deliverable.
namespace settingsTexts
{
// "Mmm d yyyy, hh:mm:ss" from the compiler's date ("Jan  5 2024") and time texts.
juce::String formatBuildDate (const char* compilerDate, const char* compilerTime);

// This deliverable's build date.
juce::String buildDate();

// " VST2", " VST3", " AU", " AAX" or nothing, by the wrapper's kind.
juce::String formatName (juce::AudioProcessor::WrapperType wrapperType);

// The "About" page's text.
juce::String aboutText (juce::AudioProcessor::WrapperType wrapperType, const juce::String& buildDateText);

// "Plugin Latency: L samples (M ms)\n\nI/O Sample-Rate: F Hz"; M with three decimals, 0 when
// the latency is below 1 or the rate is not positive.
juce::String processingText (int latencySamples, double sampleRate);
} // namespace settingsTexts
