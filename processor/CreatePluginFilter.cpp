#include "processor/KestruneVeskZQAudioProcessor.h"

// The one creation function every plug-in wrapper calls, once per plug-in instance; the wrapper
// owns what it returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KestruneVeskZQAudioProcessor();
}
