#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/DelayLine.h"
#include "dsp/core/Frame.h"

// Sliding-window maximum over the last L pushed frames, lane by lane. The frames sit in a
// delay line of L frames; one maximum per group of 8 ring entries keeps a push at one group
// update, and the maximum at one pass over ceil (L / 8) group maxima. Ring entries from L up
// to the next multiple of 8 hold the lowest finite double so they never win.
template <typename Frame>
class RunningMax
{
public:
    // Returns the frame pushed L pushes earlier and stores this one. Unless the group update is
    // deferred, the group holding the written entry is recomputed. With L = 0 the frame passes
    // and nothing changes.
    Frame push (Frame frame, bool deferGroupUpdate) noexcept;

    // The maximum of the last L pushed frames (as of the last group updates); 0 when L = 0.
    Frame maximum() const noexcept;

    // Pushes count frames with their group updates and writes after each push what maximum()
    // would then return, bit for bit. frames and maxima may be the same buffer.
    void pushWithMaxima (const Frame* frames, Frame* maxima, int count) noexcept;

    // Resizes the window as DelayLine::setLength does, keeping the newest frames, and
    // recomputes every group maximum.
    void setLength (double seconds, double rate, int extraFrames, const Frame& fill);

    // Zeroes the window and restarts at position 0; the length stays.
    void clear() noexcept;

    int getLength() const noexcept { return ring.getLength(); }

private:
    void recomputeGroup (int group) noexcept;
    void recomputeAllGroups() noexcept;
    bool foldLaterGroups (int firstGroup) noexcept;
    void pushPassWithMaxima (const Frame* frames, Frame* maxima, int count) noexcept;
    Frame foldLowerGroups (int group) const noexcept;
    void pushEachWithMaximum (const Frame* frames, Frame* maxima, int count) noexcept;

    DelayLine<Frame> ring;
    AlignedBuffer<Frame> groupMaxima;
    AlignedBuffer<Frame> laterMaxima; // of pushWithMaxima: entry g folds groups g .. G - 1
    int groupCount = 0;

    // What pushWithMaxima leaves for a next pass that resumes at resumePosition (-1: none): the
    // fold of the groups below the one at that position, whether the groups above it hold no NaN
    // and, in laterMaxima, their folds. Any other change to the ring drops it.
    Frame lowerMaximum {};
    bool laterOrdered = false;
    int resumePosition = -1;
};

extern template class RunningMax<MonoFrame>;
extern template class RunningMax<StereoFrame>;
