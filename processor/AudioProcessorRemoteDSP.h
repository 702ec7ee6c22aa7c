#pragma once

#include <juce_core/juce_core.h>

class RemoteChannel;

// The interface of a value channel endpoint: a processing side that can be reached locally
// or through a RemoteChannel, and that may expose a list of named entries.
class AudioProcessorRemoteDSP
{
public:
    // One named entry of an endpoint; only entries of type 0 are kept.
    struct Entry
    {
        int type = 0;
        juce::String name;
        int minimum = 0;
        int maximum = 0;
    };

    virtual ~AudioProcessorRemoteDSP() = default;

    virtual int getMaxMessageSize() = 0;

    // Null detaches the channel.
    virtual void setRemoteChannel (RemoteChannel* channel) = 0;

    virtual int getNumEntries() { return 0; }
    virtual juce::String getEntryName (int index) { return {}; }
    virtual float getEntryValue (int index) { return 0.0f; }
    virtual void setEntryValue (int index, float value) {}

    // Handles one message that arrived on the channel; may replace it with the answer.
    virtual bool handleMessage (int& code, juce::var& payload) = 0;

    virtual juce::String valueToText (float value);

    // Reads the leading number of the text (0 when there is none); never fails.
    virtual bool textToValue (const juce::String& text, float& value);

    // -1 when no entry has the name.
    virtual int findEntry (const juce::String& name) { return -1; }
    virtual int getEntryFlags (int index) { return 0; }
};
