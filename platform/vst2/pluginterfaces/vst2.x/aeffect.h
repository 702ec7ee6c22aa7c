#pragma once

// Maps the VST2 interface header that JUCE's wrapper and hosting code include to the free
// FST headers. FST declares the speaker arrangement with a flexible speaker array, while
// JUCE allocates and indexes it as eight entries; its own type is renamed out of the way
// and the arrangement is declared with room for eight speakers.
//
// FST's pin properties also stop after the short label, where VST 2.4 hosts pass a 128-byte
// record ending in 48 reserved bytes: JUCE's wrapper writes the short label's terminator one
// byte past the label, and hosting code must offer plug-ins the whole record.
#define VstSpeakerArrangement FstFlexibleSpeakerArrangement
#define VstPinProperties FstShortPinProperties
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/aeffect.h>
#undef VstSpeakerArrangement
#undef VstPinProperties

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

struct VstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
};
