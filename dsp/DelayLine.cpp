/*
 * Delays frames by a set count with a ring buffer whose position marks the oldest frame, the slot
 * that is read out and then overwritten. Blocks that stay clear of the ring's end are moved in
 * bulk, others go frame by frame. Changing the length allocates a new ring and carries the newest
 * content over.
 */
#include "dsp/DelayLine.h"

#include <algorithm>
#include <cmath>

namespace
{
std::uint32_t lengthInFrames (double seconds, double rate, int extraFrames) noexcept
{
    // A NaN, infinite or negative product counts as 0 frames, but extraFrames is still added.
    // 0.0015 s at 1000 Hz with 3 extra frames gives ceil (1.5) + 3 = 5.
    const double product = seconds * rate;
    const double frames = (std::isfinite (product) && product > 0.0) ? std::ceil (product) : 0.0;
    const double total = std::clamp (frames + static_cast<double> (extraFrames), 0.0,
                                     static_cast<double> (DelayLine<MonoFrame>::maximumLength));
    return static_cast<std::uint32_t> (total);
}

std::size_t roundUpToEight (std::uint32_t frames) noexcept
{
    return (static_cast<std::size_t> (frames) + 7) & ~static_cast<std::size_t> (7);
}
} // namespace

template <typename Frame>
void DelayLine<Frame>::process (const Frame* input, Frame* output, int count) noexcept
{
    if (count <= 0)
        return;

    if (length == 0)
    {
        if (input != output)
            std::copy_n (input, count, output);

        return;
    }

    const auto frames = static_cast<std::uint32_t> (count);

    // Strictly less, so that position stays below length; a block that ends exactly at the ring's
    // end takes the loop below.
    if (position + frames < length)
    {
        Frame* stored = buffer.data() + position;

        if (input == output)
        {
            // In place, copying the delayed frames out first would destroy the input, so the two
            // are exchanged.
            for (std::uint32_t i = 0; i < frames; ++i)
                std::swap (stored[i], output[i]);
        }
        else
        {
            std::copy_n (stored, frames, output);
            std::copy_n (input, frames, stored);
        }

        position += frames;
        return;
    }

    for (std::uint32_t i = 0; i < frames; ++i)
        output[i] = processFrame (input[i]);
}

template <typename Frame>
void DelayLine<Frame>::setLength (double seconds, double rate, int extraFrames, const Frame& fill)
{
    const std::uint32_t newLength = lengthInFrames (seconds, rate, extraFrames);

    if (newLength == length)
        return;

    AlignedBuffer<Frame> resized (roundUpToEight (newLength));

    // The i-th newest old frame goes to index newLength - 1 - i; what the old content cannot
    // reach is fill.
    std::uint32_t source = position;

    for (std::uint32_t i = 0; i < newLength; ++i)
    {
        Frame& target = resized[newLength - 1 - i];

        if (i < length)
        {
            // Steps back from position and wraps at 0: with length 3 and position 1 the sources
            // are 0, 2, 1.
            source = (source == 0 ? length : source) - 1;
            target = buffer[source];
        }
        else
        {
            target = fill;
        }
    }

    buffer = std::move (resized);
    length = newLength;
    // Index 0 now holds the oldest frame.
    position = 0;
}

template <typename Frame>
void DelayLine<Frame>::clear() noexcept
{
    buffer.fill (Frame {});
    position = 0;
}

template class DelayLine<MonoFrame>;
template class DelayLine<StereoFrame>;
