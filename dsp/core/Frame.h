#pragma once

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The two frame types every signal-processing object is built for. A mono frame is one
// double; a stereo frame is left and right in one 16-byte two-lane vector, so that one
// vector multiply and add serves both channels. The lanes never interact: every operation
// below that is not a lane helper works lane by lane, exactly as it would on two mono frames.
using MonoFrame = double;
typedef double StereoFrame __attribute__ ((vector_size (16)));

static_assert (alignof (StereoFrame) == 16 && sizeof (StereoFrame) == 16);

// The lowest finite double: filler that never wins a maximum.
inline constexpr double lowestFrameValue = std::numeric_limits<double>::lowest();

// A frame with every lane set to value.
template <typename Frame>
Frame broadcastFrame (double value) noexcept;

template <>
inline MonoFrame broadcastFrame<MonoFrame> (double value) noexcept
{
    return value;
}

template <>
inline StereoFrame broadcastFrame<StereoFrame> (double value) noexcept
{
    return StereoFrame { value, value };
}

// A frame of the two channels' values: the left one alone for a mono frame.
template <typename Frame>
Frame channelFrame (double left, double right) noexcept;

template <>
inline MonoFrame channelFrame<MonoFrame> (double left, double) noexcept
{
    return left;
}

template <>
inline StereoFrame channelFrame<StereoFrame> (double left, double right) noexcept
{
    return StereoFrame { left, right };
}

// Lane-wise maximum; for a NaN in a lane the result is that lane of b, as for the mono form.
inline MonoFrame frameMax (MonoFrame a, MonoFrame b) noexcept
{
    return a > b ? a : b;
}
inline StereoFrame frameMax (StereoFrame a, StereoFrame b) noexcept
{
    return a > b ? a : b;
}

// Lane-wise square root (correctly rounded, as std::sqrt): one vector instruction where the
// platform has one.
inline MonoFrame frameSqrt (MonoFrame frame) noexcept
{
    return std::sqrt (frame);
}

inline StereoFrame frameSqrt (StereoFrame frame) noexcept
{
#if defined(__SSE2__)
    return (StereoFrame) _mm_sqrt_pd ((__m128d) frame);
#else
    return StereoFrame { std::sqrt (frame[0]), std::sqrt (frame[1]) };
#endif
}

// Two-lane helpers.
inline StereoFrame swapLanes (StereoFrame frame) noexcept
{
    return StereoFrame { frame[1], frame[0] };
}
inline StereoFrame highLaneToBoth (StereoFrame frame) noexcept
{
    return StereoFrame { frame[1], frame[1] };
}
inline StereoFrame lowLaneToBoth (StereoFrame frame) noexcept
{
    return StereoFrame { frame[0], frame[0] };
}
inline StereoFrame frameFromLowLane (double value) noexcept
{
    return StereoFrame { value, 0.0 };
}
