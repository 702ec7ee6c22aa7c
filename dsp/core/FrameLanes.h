#pragma once

#include "dsp/core/Frame.h"

#include <utility>

// Lane access for code written once for both frame types: a mono frame has one lane, a stereo
// frame two (left, right).
template <typename Frame>
inline constexpr int frameLaneCount = 1;

template <>
inline constexpr int frameLaneCount<StereoFrame> = 2;

inline double frameLane (MonoFrame frame, int) noexcept
{
    return frame;
}
inline double frameLane (StereoFrame frame, int lane) noexcept
{
    return frame[lane];
}

inline void setFrameLane (MonoFrame& frame, int, double value) noexcept
{
    frame = value;
}
inline void setFrameLane (StereoFrame& frame, int lane, double value) noexcept
{
    frame[lane] = value;
}

inline double frameLaneMean (MonoFrame frame) noexcept
{
    return frame;
}
inline double frameLaneMean (StereoFrame frame) noexcept
{
    return 0.5 * (frame[0] + frame[1]);
}

// Comparison results: bool for mono frames, a lane mask (all bits set or clear per lane) for
// stereo frames.
using StereoMask = decltype (StereoFrame {} < StereoFrame {});

// The comparison result of a frame type: bool or StereoMask.
template <typename Frame>
using LaneMask = decltype (std::declval<Frame>() >= std::declval<Frame>());

// A mask with every lane set.
template <typename Frame>
LaneMask<Frame> everyLane() noexcept
{
    const Frame zero {};
    return zero == zero;
}

inline bool allLanes (bool mask) noexcept
{
    return mask;
}
inline bool anyLane (bool mask) noexcept
{
    return mask;
}

// The lanes of a stereo mask as bits 0 (left) and 1 (right), with one instruction where the
// platform has one.
inline int laneBits (StereoMask mask) noexcept
{
#if defined(__SSE2__)
    return _mm_movemask_pd ((__m128d) mask);
#else
    return (mask[0] != 0 ? 1 : 0) | (mask[1] != 0 ? 2 : 0);
#endif
}

inline bool allLanes (StereoMask mask) noexcept
{
    return laneBits (mask) == 3;
}
inline bool anyLane (StereoMask mask) noexcept
{
    return laneBits (mask) != 0;
}

// Lane-wise and, or and test of masks.
inline bool bothLanes (bool a, bool b) noexcept
{
    return a && b;
}
inline StereoMask bothLanes (StereoMask a, StereoMask b) noexcept
{
    return a & b;
}

inline bool eitherLane (bool a, bool b) noexcept
{
    return a || b;
}
inline StereoMask eitherLane (StereoMask a, StereoMask b) noexcept
{
    return a | b;
}

inline bool laneIsSet (bool mask, int) noexcept
{
    return mask;
}
inline bool laneIsSet (StereoMask mask, int lane) noexcept
{
    return mask[lane] != 0;
}

// True when every lane of a equals the scalar b.
inline bool allLanesEqual (MonoFrame a, double b) noexcept
{
    return a == b;
}
inline bool allLanesEqual (StereoFrame a, double b) noexcept
{
    return a[0] == b && a[1] == b;
}
