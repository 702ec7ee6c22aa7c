#include "smartops/AudioFileSource.h"

#include "dsp/engine/ServedRates.h"

#include <algorithm>
#include <cmath>

namespace
{
// The engine's loading treats samples from this magnitude on as damage.
constexpr float largestSample = 100000.0f;

// The framework's readers of uncompressed files step through the data 5760 bytes at a time, and
// one whose frame is larger takes no frame per step and never ends. They read the channel count
// as a signed 16-bit value (0xfff9 becomes four billion channels) and compute the frame from it
// in 32 bits. At most 1024 channels of at most 32 bits keep a frame within 4224 bytes.
constexpr unsigned int maximumChannels = 1024;
constexpr unsigned int maximumBitsPerSample = 32;

void clearDamage (juce::AudioBuffer<float>& buffer, int count)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < count; ++i)
            if (! (std::abs (samples[i]) < largestSample))
                samples[i] = 0.0f;
    }
}

// The readers whose frames are stored as they are, a whole number of bytes each (a WAV file
// may also hold Ogg Vorbis, which its format hands to that reader).
bool isUncompressed (const juce::AudioFormatReader& reader)
{
    return reader.getFormatName() == juce::WavAudioFormat().getFormatName()
           || reader.getFormatName() == juce::AiffAudioFormat().getFormatName();
}
} // namespace

std::unique_ptr<AudioFileSource> AudioFileSource::open (const juce::AudioFormatManager& formats, const juce::File& file)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (format == nullptr || ! format->canHandleFile (file))
            continue;

        std::unique_ptr<juce::InputStream> fileStream (file.createInputStream());

        if (fileStream == nullptr)
            continue;

        auto* counter = new CountingInputStream (std::move (fileStream));
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (counter, true));

        if (reader == nullptr)
            continue;

        if (! servedRates::contains (reader->sampleRate) || reader->numChannels < 1
            || reader->numChannels > maximumChannels || reader->bitsPerSample < 1
            || reader->bitsPerSample > maximumBitsPerSample)
            return nullptr;

        if (isUncompressed (*reader))
        {
            const int frameBytes = (int) reader->numChannels * (((int) reader->bitsPerSample + 7) / 8);
            return std::unique_ptr<AudioFileSource> (
                new AudioFileSource (std::move (reader), *counter, frameBytes, file.getSize(), nullptr));
        }

        auto decoded = DecodedFrameCounter::forReader (*reader, file);

        if (decoded == nullptr)
            return nullptr;

        return std::unique_ptr<AudioFileSource> (
            new AudioFileSource (std::move (reader), *counter, 0, file.getSize(), std::move (decoded)));
    }

    return nullptr;
}

AudioFileSource::AudioFileSource (std::unique_ptr<juce::AudioFormatReader> fileReader, CountingInputStream& stream,
                                  int frameBytes, juce::int64 fileBytes,
                                  std::unique_ptr<DecodedFrameCounter> decodedFrames)
    : reader (std::move (fileReader)), counter (stream), bytesPerFrame (frameBytes), decoded (std::move (decodedFrames))
{
    length = std::max<juce::int64> (0, reader->lengthInSamples);

    if (bytesPerFrame > 0)
        length = std::min (length, fileBytes / bytesPerFrame);
}

int AudioFileSource::read (juce::AudioBuffer<float>& buffer, juce::int64 position, int count)
{
    count = (int) std::min<juce::int64> (count, length - position);

    if (count <= 0 || position < 0)
        return 0;

    // A compressed file's reader is asked only for frames its stream holds.
    if (decoded != nullptr)
        count = (int) std::min<juce::int64> (count, decoded->framesBefore (position + count) - position);

    if (count <= 0)
        return 0;

    buffer.clear();
    const auto deliveredBefore = counter.getBytesDelivered();

    if (! reader->read (&buffer, 0, count, position, true, true))
        return 0;

    int frames = count;

    if (bytesPerFrame > 0)
    {
        // Whole frames only: the rest of the block is the reader's padding.
        const auto delivered = counter.getBytesDelivered() - deliveredBefore;
        frames = (int) std::min<juce::int64> (count, delivered / bytesPerFrame);
    }

    clearDamage (buffer, frames);
    return frames;
}
