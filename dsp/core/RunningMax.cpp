#include "dsp/core/RunningMax.h"

#include "dsp/core/FrameLanes.h"

#include <algorithm>

namespace
{
constexpr int groupSize = 8;
} // namespace

template <typename Frame>
Frame RunningMax<Frame>::push (Frame frame, bool deferGroupUpdate) noexcept
{
    if (ring.getLength() == 0)
        return frame;

    const int written = ring.getPosition();
    const Frame oldest = ring.processFrame (frame);

    if (! deferGroupUpdate)
        recomputeGroup (written / groupSize);

    return oldest;
}

template <typename Frame>
Frame RunningMax<Frame>::maximum() const noexcept
{
    if (groupCount == 0)
        return Frame {};

    Frame result = groupMaxima[0];

    for (int g = 1; g < groupCount; ++g)
        result = frameMax (result, groupMaxima[(size_t) g]);

    return result;
}

// maximum() folds the group maxima from the first to the last, which costs G steps per push.
// Within a pass from the write position towards the end of the ring only the group being
// written changes: the groups up to it are folded from the first, as maximum() does, once per
// group, and the groups above it are folded ahead once per pass, from the last down. That
// regrouping gives maximum()'s exact result as long as none of the groups above holds a NaN
// (frameMax is associative on numbers: ties, +0 and -0 take the later operand in any
// grouping); otherwise the pass falls back to maximum() itself.
template <typename Frame>
void RunningMax<Frame>::pushWithMaxima (const Frame* frames, Frame* maxima, int count) noexcept
{
    const int length = ring.getLength();

    if (length == 0)
    {
        std::fill_n (maxima, std::max (count, 0), Frame {});
        return;
    }

    for (int done = 0; done < count;)
    {
        const int start = ring.getPosition();
        const int pass = std::min (count - done, length - start);

        if (foldLaterGroups (start / groupSize + 1))
        {
            pushPassWithMaxima (frames + done, maxima + done, pass);
        }
        else
        {
            for (int i = done; i < done + pass; ++i)
            {
                push (frames[i], false);
                maxima[i] = maximum();
            }
        }

        done += pass;
    }
}

template <typename Frame>
bool RunningMax<Frame>::foldLaterGroups (int firstGroup) noexcept
{
    const int last = groupCount - 1;

    if (firstGroup > last)
        return true;

    Frame fold = groupMaxima[(size_t) last];
    auto unordered = fold != fold;
    laterMaxima[(size_t) last] = fold;

    for (int g = last - 1; g >= firstGroup; --g)
    {
        const Frame m = groupMaxima[(size_t) g];
        unordered = unordered | (m != m);
        fold = frameMax (m, fold);
        laterMaxima[(size_t) g] = fold;
    }

    return ! anyLane (unordered);
}

// count pushes that neither wrap nor return to a group they left; the groups after the one being
// written are folded in laterMaxima.
template <typename Frame>
void RunningMax<Frame>::pushPassWithMaxima (const Frame* frames, Frame* maxima, int count) noexcept
{
    // The fold of the groups below the one being written, as maximum() runs through them.
    Frame lower {};

    for (int g = 0, first = ring.getPosition() / groupSize; g < first; ++g)
        lower = g == 0 ? groupMaxima[0] : frameMax (lower, groupMaxima[(size_t) g]);

    for (int i = 0; i < count;)
    {
        const int position = ring.getPosition();
        const int group = position / groupSize;
        const int end = i + std::min (count - i, (group + 1) * groupSize - position);
        const bool hasLower = group > 0;
        const bool hasLater = group + 1 < groupCount;
        const Frame later = hasLater ? laterMaxima[(size_t) group + 1] : Frame {};
        const Frame& current = groupMaxima[(size_t) group];

        for (; i < end; ++i)
        {
            ring.processFrame (frames[i]);
            recomputeGroup (group);
            const Frame upToCurrent = hasLower ? frameMax (lower, current) : current;
            maxima[i] = hasLater ? frameMax (upToCurrent, later) : upToCurrent;
        }

        lower = hasLower ? frameMax (lower, current) : current;
    }
}

template <typename Frame>
void RunningMax<Frame>::setLength (double seconds, double rate, int extraFrames, const Frame& fill)
{
    ring.setLength (seconds, rate, extraFrames, fill);

    const int newGroupCount = (ring.getLength() + groupSize - 1) / groupSize;

    if (newGroupCount != groupCount)
    {
        groupMaxima.allocate ((size_t) newGroupCount);
        laterMaxima.allocate ((size_t) newGroupCount);
        groupCount = newGroupCount;
    }

    recomputeAllGroups();
}

template <typename Frame>
void RunningMax<Frame>::clear() noexcept
{
    ring.clear();
    recomputeAllGroups();
}

template <typename Frame>
void RunningMax<Frame>::recomputeGroup (int group) noexcept
{
    const Frame* entries = ring.getFrames() + group * groupSize;
    Frame result = entries[0];

    for (int i = 1; i < groupSize; ++i)
        result = frameMax (result, entries[i]);

    groupMaxima[(size_t) group] = result;
}

template <typename Frame>
void RunningMax<Frame>::recomputeAllGroups() noexcept
{
    Frame* entries = ring.getFrames();

    for (int i = ring.getLength(); i < ring.getCapacity(); ++i)
        entries[i] = broadcastFrame<Frame> (lowestFrameValue);

    for (int g = 0; g < groupCount; ++g)
        recomputeGroup (g);
}

template class RunningMax<MonoFrame>;
template class RunningMax<StereoFrame>;
