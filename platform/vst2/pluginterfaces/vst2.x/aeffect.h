#pragma once

// Maps the VST2 interface header that JUCE's wrapper and hosting code include to the free
// FST headers. FST declares the speaker arrangement with a flexible speaker array, while
// JUCE allocates and indexes it as eight entries; its own type is renamed out of the way
// and the arrangement is declared with room for eight speakers.
#define VstSpeakerArrangement FstFlexibleSpeakerArrangement
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/aeffect.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
