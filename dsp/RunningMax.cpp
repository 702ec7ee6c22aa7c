/*
 * Keeps the maximum over the frames in a ring buffer by storing one maximum per group of eight
 * entries. A push normally rereads just the group it wrote to, and maximum() scans the group
 * maxima instead of the whole ring. Resizing or clearing rebuilds the groups.
 */
#include "dsp/RunningMax.h"

namespace
{
constexpr int groupSize = 8;
}

template <typename Frame>
Frame RunningMax<Frame>::push (Frame frame, bool deferGroupUpdate) noexcept
{
    if (ring.getLength() == 0)
        return frame;

    // Taken before processFrame moves the position on, as it names the entry being overwritten.
    const int written = ring.getPosition();
    const Frame oldest = ring.processFrame (frame);

    // The whole group is reread because the overwritten entry may have been its maximum. While
    // this is deferred, maximum() can be out of date.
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

template <typename Frame>
void RunningMax<Frame>::setLength (double seconds, double rate, int extraFrames, const Frame& fill)
{
    ring.setLength (seconds, rate, extraFrames, fill);

    // Rounded up: 20 entries need 3 groups.
    const int newGroupCount = (ring.getLength() + groupSize - 1) / groupSize;

    if (newGroupCount != groupCount)
    {
        groupMaxima.allocate ((size_t) newGroupCount);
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

    // recomputeGroup reads eight entries even in a partly used last group, so those past the
    // length must not win the maximum.
    for (int i = ring.getLength(); i < ring.getCapacity(); ++i)
        entries[i] = broadcastFrame<Frame> (lowestFrameValue);

    for (int g = 0; g < groupCount; ++g)
        recomputeGroup (g);
}

template class RunningMax<MonoFrame>;
template class RunningMax<StereoFrame>;
