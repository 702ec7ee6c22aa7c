#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Counts the frames a compressed file's decoder really gets out of its stream, decoding a second
// copy of it only as far as asked. A header may claim any length (a FLAC header up to 2^36
// frames), and past the end of its data the framework's reader pads with whatever its decoder
// leaves, or decodes nothing and pads on for as long as it is asked to; this count is where the
// data ends. The decoder is driven exactly as the framework's reader drives it, one frame or
// packet after another from the start, so both see the same frames. One thread at a time.
class DecodedFrameCounter
{
public:
    virtual ~DecodedFrameCounter() = default;

    // A counter for the file as the reader reads it (FLAC or Ogg Vorbis, also inside a WAV
    // file), or nullptr for a reader of another format or a file that cannot be opened again.
    static std::unique_ptr<DecodedFrameCounter> forReader (const juce::AudioFormatReader& reader,
                                                           const juce::File& file);

    // The frames the stream holds before end: decodes on until it has counted end frames or its
    // data is used up and its decoder drained, whatever the header claims.
    juce::int64 framesBefore (juce::int64 end);

protected:
    DecodedFrameCounter() = default;

    // Decodes the next frame or packet and adds its frames to counted; false once nothing more
    // comes out of the stream (its end, or data the decoder cannot go on from).
    virtual bool decodeNext() = 0;

    juce::int64 counted = 0;

private:
    bool ended = false;

    JUCE_DECLARE_NON_COPYABLE (DecodedFrameCounter)
};
