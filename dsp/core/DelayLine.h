#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/Frame.h"

#include <cstdint>

// A delay of a whole number of frames that can change its length between blocks while keeping
// its most recent content, so that a latency change does not restart the delayed signal.
template <typename Frame>
class DelayLine
{
public:
    // Each output frame is the input frame of getLength() frames earlier. Input and output may
    // be the same buffer; with length 0 the input is copied to the output. A count of 0 or less
    // does nothing.
    void process (const Frame* input, Frame* output, int count) noexcept;

    // One frame of process(): returns the frame pushed getLength() frames earlier.
    Frame processFrame (Frame input) noexcept
    {
        if (length == 0)
            return input;

        const Frame delayed = buffer[position];
        buffer[position] = input;

        if (++position == length)
            position = 0;

        return delayed;
    }

    // Moves the position on by count frames (0 .. getLength()), as count calls of processFrame()
    // would, for a caller that has stored those frames through getFrames() itself.
    void advance (int count) noexcept
    {
        position += static_cast<std::uint32_t> (count);

        if (position >= length)
            position -= length;
    }

    // Sets the length to extraFrames + ceil (seconds * rate), keeping the newest content: the
    // next output is the frame pushed that many frames before it, and frames the old content
    // cannot supply are the fill frame. A time that is negative or not finite counts as 0, and
    // the length is held within 0 .. maximumLength. Allocates only when the length changes to
    // one beyond the storage.
    void setLength (double seconds, double rate, int extraFrames, const Frame& fill);

    // Makes room for lengths up to maximumFrames, so that a later setLength within it allocates
    // nothing (for lengths that change on the audio thread). Content, length and position stay.
    void reserve (int maximumFrames);

    // Zeroes the content and restarts at position 0; the length stays.
    void clear() noexcept;

    int getLength() const noexcept { return static_cast<int> (length); }
    int getPosition() const noexcept { return static_cast<int> (position); }

    // The storage: getLength() frames followed by zeroed room, a multiple of 8 frames in all.
    Frame* getFrames() noexcept { return buffer.data(); }
    const Frame* getFrames() const noexcept { return buffer.data(); }
    int getCapacity() const noexcept { return static_cast<int> (buffer.size()); }

    static constexpr int maximumLength = 1 << 30;

private:
    AlignedBuffer<Frame> buffer;
    std::uint32_t length = 0;
    std::uint32_t position = 0;
};

using MonoDelayLine = DelayLine<MonoFrame>;
using StereoDelayLine = DelayLine<StereoFrame>;

extern template class DelayLine<MonoFrame>;
extern template class DelayLine<StereoFrame>;
