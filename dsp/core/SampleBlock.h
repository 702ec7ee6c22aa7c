#pragma once

#include "dsp/core/Frame.h"

#include <algorithm>

// A sub-block of audio processed in place: room for 33 frames (a sub-block uses at most 32)
// and the number of frames in use. The arithmetic works on the first count frames; a count
// outside 0 .. capacity is taken as the nearest of the two.
template <typename Frame>
struct SampleBlock
{
    static constexpr int capacity = 33;

    alignas (16) Frame frames[capacity] {};
    int count = 0;

    int usedFrames() const noexcept { return std::clamp (count, 0, capacity); }

    Frame& operator[] (int index) noexcept { return frames[index]; }
    const Frame& operator[] (int index) const noexcept { return frames[index]; }

    // A new block of this block's count: this block times gain; the unused frames are zero.
    SampleBlock scaledCopy (double gain) const noexcept
    {
        SampleBlock result;
        result.count = count;

        for (int i = 0, n = usedFrames(); i < n; ++i)
            result.frames[i] = frames[i] * gain;

        return result;
    }

    // A new block of this block's count: this block plus other; the unused frames are zero.
    SampleBlock sumCopy (const SampleBlock& other) const noexcept
    {
        SampleBlock result;
        result.count = count;

        for (int i = 0, n = usedFrames(); i < n; ++i)
            result.frames[i] = frames[i] + other.frames[i];

        return result;
    }

    void add (const SampleBlock& other) noexcept
    {
        for (int i = 0, n = usedFrames(); i < n; ++i)
            frames[i] += other.frames[i];
    }

    void subtract (const SampleBlock& other) noexcept
    {
        for (int i = 0, n = usedFrames(); i < n; ++i)
            frames[i] -= other.frames[i];
    }

    void scale (double gain) noexcept
    {
        for (int i = 0, n = usedFrames(); i < n; ++i)
            frames[i] *= gain;
    }
};

using StereoBlock = SampleBlock<StereoFrame>;
using MonoBlock = SampleBlock<MonoFrame>;
