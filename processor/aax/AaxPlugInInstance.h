#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Creates the product processor through the plug-in creation function, announced to the
// framework as an AAX instance (so its wrapperType is AAX and it presents the AAX host order).
// The announcement ends with the creation: the framework's wrapper type for the process and for
// the next processor created are as they were before.
std::unique_ptr<juce::AudioProcessor> createAaxPlugInInstance();
