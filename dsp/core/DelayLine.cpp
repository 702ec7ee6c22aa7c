/*
 * Runs a ring of exactly length frames at the front of a storage block that may be larger. The
 * slot at position holds the oldest frame and is the next to be written, so each step reads it,
 * overwrites it and moves on. Resizing lays the kept frames out oldest first, ending in the last
 * slot, and restarts at position 0, which preserves that meaning.
 */
#include "dsp/core/DelayLine.h"

#include <algorithm>
#include <cmath>

namespace
{
std::uint32_t lengthInFrames (double seconds, double rate, int extraFrames) noexcept
{
    const double product = seconds * rate;
    const double frames = (std::isfinite (product) && product > 0.0) ? std::ceil (product) : 0.0;
    // Clamped while still a double, since converting an out-of-range double to an integer is
    // undefined. 0.001 s at 44100 gives 44.1, rounded up to 45; 2 extra frames make 47.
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

    // Contiguous runs up to the end of the storage: the same exchange as processFrame () for
    // every frame, without its branches.
    auto frames = static_cast<std::uint32_t> (count);

    while (frames > 0)
    {
        // With length 3, position 2 and count 5 the runs are 1, 3 and 1; later runs then output
        // frames that earlier ones stored.
        const std::uint32_t run = std::min (frames, length - position);
        Frame* stored = buffer.data() + position;

        if (input == output)
        {
            // In place, copying the stored frames out first would destroy input not yet saved.
            for (std::uint32_t i = 0; i < run; ++i)
                std::swap (stored[i], output[i]);
        }
        else
        {
            std::copy_n (stored, run, output);
            std::copy_n (input, run, stored);
        }

        position += run;

        if (position == length)
            position = 0;

        input += run;
        output += run;
        frames -= run;
    }
}

template <typename Frame>
void DelayLine<Frame>::setLength (double seconds, double rate, int extraFrames, const Frame& fill)
{
    const std::uint32_t newLength = lengthInFrames (seconds, rate, extraFrames);

    if (newLength == length)
        return;

    if (roundUpToEight (newLength) > buffer.size())
    {
        AlignedBuffer<Frame> resized (roundUpToEight (newLength));

        // The i-th newest old frame goes to index newLength - 1 - i; what the old content cannot
        // reach is fill.
        std::uint32_t source = position;

        for (std::uint32_t i = 0; i < newLength; ++i)
        {
            Frame& target = resized[newLength - 1 - i];

            if (i < length)
            {
                // Walks from newest to oldest: length 4 and position 1 visit 0, 3, 2, 1.
                source = (source == 0 ? length : source) - 1;
                target = buffer[source];
            }
            else
            {
                target = fill;
            }
        }

        buffer = std::move (resized);
    }
    else
    {
        // The same layout within the present storage: oldest first, then aligned to the end.
        Frame* frames = buffer.data();
        std::rotate (frames, frames + position, frames + length);

        if (newLength > length)
        {
            // The ranges can overlap; copying upward from the back keeps unread frames intact.
            std::copy_backward (frames, frames + length, frames + newLength);
            std::fill (frames, frames + (newLength - length), fill);
        }
        else
        {
            // Shrinking drops the oldest frames: from 5 to 3, indices 2 .. 4 move to 0 .. 2.
            std::copy (frames + (length - newLength), frames + length, frames);
        }

        std::fill (frames + newLength, frames + buffer.size(), Frame {});
    }

    length = newLength;
    position = 0;
}

template <typename Frame>
void DelayLine<Frame>::reserve (int maximumFrames)
{
    const std::size_t room = roundUpToEight ((std::uint32_t) std::clamp (maximumFrames, 0, maximumLength));

    if (room <= buffer.size())
        return;

    AlignedBuffer<Frame> larger (room);
    // Copied without rotation, so position still points at the oldest frame.
    std::copy_n (buffer.data(), length, larger.data());
    buffer = std::move (larger);
}

template <typename Frame>
void DelayLine<Frame>::clear() noexcept
{
    buffer.fill (Frame {});
    position = 0;
}

// The member bodies above are visible only here, so another frame type needs its own
// instantiation.
template class DelayLine<MonoFrame>;
template class DelayLine<StereoFrame>;
