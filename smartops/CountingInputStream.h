#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A stream that hands on another one's bytes and counts them: how many its reads delivered, and
// whether a read ever found the end. An audio reader on top of it shows through these counts
// how much of the file really lay under a read. One thread at a time.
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

    // A read delivered fewer bytes than it asked for, or the stream stood at its end: the
    // file's end was reached at least once (a later seek does not undo it).
    bool hasReachedEnd() const noexcept { return reachedEnd; }

    // Forgets that the end was reached: a reader that scanned the whole file while it opened
    // has not used its data up.
    void forgetEnd() noexcept { reachedEnd = false; }

private:
    std::unique_ptr<juce::InputStream> source;
    juce::int64 delivered = 0;
    bool reachedEnd = false;

    JUCE_DECLARE_NON_COPYABLE (CountingInputStream)
};
