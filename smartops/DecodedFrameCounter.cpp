/*
 * Measures how many frames a FLAC or Ogg Vorbis stream yields by decoding it and dropping the
 * samples. forReader opens the file a second time and picks the decoder; framesBefore then calls
 * decodeNext until the running total reaches the frame asked for or the stream gives out. The
 * total is kept between calls, so a later request goes on where the last one stopped. A decoder
 * that fails to start counts as 0 frames.
 */
#include "smartops/DecodedFrameCounter.h"

#include <FLAC/stream_decoder.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>

namespace
{
// libFLAC's stream decoder with the callbacks of the framework's FLAC reader: the frames are
// counted, not kept.
class FlacFrameCounter final : public DecodedFrameCounter
{
public:
    // The metadata is consumed here because process_single also returns after a metadata block:
    // decodeNext would then see no frame and take that for the end of the stream.
    explicit FlacFrameCounter (std::unique_ptr<juce::InputStream> fileStream) : input (std::move (fileStream))
    {
        decoder = FLAC__stream_decoder_new();

        if (decoder != nullptr
            && FLAC__stream_decoder_init_stream (decoder, &readBytes, &seek, &tell, &length, &atEnd, &countFrame,
                                                 &ignoreMetadata, &ignoreError, this)
                   == FLAC__STREAM_DECODER_INIT_STATUS_OK)
            initialised = FLAC__stream_decoder_process_until_end_of_metadata (decoder);
    }

    // The decoder is deleted first, since its callbacks use input, which is destroyed after this
    // body.
    ~FlacFrameCounter() override
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

private:
    bool decodeNext() override
    {
        if (! initialised)
            return false;

        // libFLAC also returns true at the end of the stream, so its result alone does not prove a
        // frame. countFrame sets this flag during the call; without the reset an earlier frame's
        // mark would remain.
        frameDecoded = false;

        // One call decodes one frame, or finds the end or data it cannot go on from.
        return FLAC__stream_decoder_process_single (decoder) && frameDecoded;
    }

    static FlacFrameCounter& of (void* clientData) { return *static_cast<FlacFrameCounter*> (clientData); }

    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                                    void* clientData)
    {
        *bytes = (size_t) std::max (0, of (clientData).input->read (buffer, (int) *bytes));
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* clientData)
    {
        of (clientData).input->setPosition ((juce::int64) offset);
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* clientData)
    {
        *offset = (FLAC__uint64) of (clientData).input->getPosition();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length (const FLAC__StreamDecoder*, FLAC__uint64* bytes, void* clientData)
    {
        *bytes = (FLAC__uint64) of (clientData).input->getTotalLength();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool atEnd (const FLAC__StreamDecoder*, void* clientData)
    {
        return of (clientData).input->isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus countFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                      const FLAC__int32* const[], void* clientData)
    {
        auto& self = of (clientData);
        // blocksize counts samples per channel, so a stereo block of 4096 adds 4096 frames, not
        // 8192.
        self.counted += frame->header.blocksize;
        self.frameDecoded = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void ignoreMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void*) {}
    static void ignoreError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    std::unique_ptr<juce::InputStream> input;
    FLAC__StreamDecoder* decoder = nullptr;
    bool initialised = false;
    bool frameDecoded = false;
};

// vorbisfile with the callbacks of the framework's Ogg Vorbis reader.
class VorbisFrameCounter final : public DecodedFrameCounter
{
public:
    explicit VorbisFrameCounter (std::unique_ptr<juce::InputStream> fileStream) : input (std::move (fileStream))
    {
        const ov_callbacks callbacks { &readBytes, &seek, &close, &tell };
        // Only 0 means success. After a failure there is nothing for the destructor to clear, so
        // opened guards ov_clear as well.
        opened = ov_open_callbacks (input.get(), &file, nullptr, 0, callbacks) == 0;
    }

    ~VorbisFrameCounter() override
    {
        if (opened)
            ov_clear (&file);
    }

private:
    bool decodeNext() override
    {
        if (! opened)
            return false;

        // A hole in the data (a lost page) is skipped as the reader skips it; the end, or data
        // the decoder cannot go on from, ends the stream.
        for (;;)
        {
            float** samples = nullptr;
            int section = 0;
            const auto got = ov_read_float (&file, &samples, 4096, &section);

            if (got > 0)
            {
                counted += got;
                return true;
            }

            if (got != OV_HOLE)
                return false;
        }
    }

    static juce::InputStream& of (void* source) { return *static_cast<juce::InputStream*> (source); }

    static size_t readBytes (void* destination, size_t size, size_t count, void* source)
    {
        if (size == 0)
            return 0;

        // The result follows fread and counts whole items, not bytes: 10 bytes read with size 4
        // return 2. The request is capped at 2^30 bytes so that it fits an int.
        const auto got = of (source).read (destination, (int) std::min<size_t> (size * count, 1 << 30));
        return (size_t) std::max (0, got) / size;
    }

    static int seek (void* source, ogg_int64_t offset, int whence)
    {
        // setPosition counts from the start, so the offset is made absolute first: SEEK_END with
        // offset 0 in a 1000-byte stream becomes 1000.
        auto& in = of (source);

        if (whence == SEEK_CUR)
            offset += in.getPosition();
        else if (whence == SEEK_END)
            offset += in.getTotalLength();

        in.setPosition (offset);
        return 0;
    }

    // ov_clear calls this, but the stream belongs to input, which frees it.
    static int close (void*) { return 0; }
    static long tell (void* source) { return (long) of (source).getPosition(); }

    std::unique_ptr<juce::InputStream> input;
    OggVorbis_File file {};
    bool opened = false;
};
} // namespace

std::unique_ptr<DecodedFrameCounter> DecodedFrameCounter::forReader (const juce::AudioFormatReader& reader,
                                                                     const juce::File& file)
{
    const auto format = reader.getFormatName();
    const bool flac = format == juce::FlacAudioFormat().getFormatName();

    if (! flac && format != juce::OggVorbisAudioFormat().getFormatName())
        return nullptr;

    std::unique_ptr<juce::InputStream> stream (file.createInputStream());

    if (stream == nullptr)
        return nullptr;

    if (flac)
        return std::make_unique<FlacFrameCounter> (std::move (stream));

    return std::make_unique<VorbisFrameCounter> (std::move (stream));
}

// Decoding adds whole blocks or packets, so counted may run past end and the result is cut back.
// With FLAC blocks of 4096, end = 5000 decodes two blocks, counted becomes 8192 and 5000 is
// returned; a following call with end = 8000 decodes nothing more.
juce::int64 DecodedFrameCounter::framesBefore (juce::int64 end)
{
    while (! ended && counted < end)
        ended = ! decodeNext();

    return std::min (counted, end);
}
