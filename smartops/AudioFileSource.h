#pragma once

#include "smartops/CountingInputStream.h"
#include "smartops/DecodedFrameCounter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// An audio file opened for analysis, read no further than it really holds. A header may claim
// any length: an uncompressed file's length is bounded by its bytes on disk, and its end is the
// last whole frame its data holds, whatever its bit depth (the framework's readers pad a short
// file with zero bytes, which an 8-bit file decodes as -1.0); a compressed file ends with the
// last frame its decoder gets out of its stream (DecodedFrameCounter), and its reader is never
// asked beyond it, so neither its padding nor its seeking past the end is ever analysed. Samples
// that are not finite, or of magnitude 100000 or more, read as 0, as the engine loads them.
// Created on the message thread, then read by one thread.
class AudioFileSource
{
public:
    // The file as the first registered format that claims its extension opens it, or nullptr:
    // no format opens it, it has no channels or more than 1024, or samples of more than 32 bits,
    // its rate is one the engine does not serve
    // (servedRates), or it is compressed in a format whose end cannot be found.
    static std::unique_ptr<AudioFileSource> open (const juce::AudioFormatManager& formats, const juce::File& file);

    double getSampleRate() const noexcept { return reader->sampleRate; }

    // The frames the file may hold: its header's claim, bounded by its bytes for an
    // uncompressed format. A compressed file may end before.
    juce::int64 getLength() const noexcept { return length; }

    // Reads up to count frames from position into the first count samples of the buffer's two
    // channels (a mono file's one channel into both) and returns how many of them the file
    // really holds: count inside it, fewer where it ends, 0 beyond its end or when it cannot be
    // read.
    int read (juce::AudioBuffer<float>& buffer, juce::int64 position, int count);

private:
    AudioFileSource (std::unique_ptr<juce::AudioFormatReader> fileReader, CountingInputStream& stream, int frameBytes,
                     juce::int64 fileBytes, std::unique_ptr<DecodedFrameCounter> decodedFrames);

    std::unique_ptr<juce::AudioFormatReader> reader;
    CountingInputStream& counter;                 // the reader's input, owned by it
    const int bytesPerFrame;                      // 0 for a compressed format
    std::unique_ptr<DecodedFrameCounter> decoded; // a compressed format's end
    juce::int64 length = 0;

    JUCE_DECLARE_NON_COPYABLE (AudioFileSource)
};
