#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A stream that hands on another one's bytes and counts how many its reads delivered. An audio
// reader on top of it shows through this count how much of the file really lay under a read.
// One thread at a time.
class CountingInputStream : public juce::InputStream
{
public:
    explicit CountingInputStream (std::unique_ptr<juce::InputStream> sourceStream);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destination, int maximumBytes) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

    // Bytes delivered by every read so far.
    juce::int64 getBytesDelivered() const noexcept { return delivered; }

private:
    std::unique_ptr<juce::InputStream> source;
    juce::int64 delivered = 0;

    JUCE_DECLARE_NON_COPYABLE (CountingInputStream)
};
