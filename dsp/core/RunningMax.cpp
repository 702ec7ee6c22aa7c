#include "dsp/core/RunningMax.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/FrameLanes.h"
#include "dsp/core/RunningMaxAvx2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
constexpr int groupSize = 8;

// The lanes in which a or b is a NaN: one unordered comparison where the platform has one.
inline bool unorderedLanes (MonoFrame a, MonoFrame b) noexcept
{
    return std::isunordered (a, b);
}

inline StereoMask unorderedLanes (StereoFrame a, StereoFrame b) noexcept
{
#if defined(__SSE2__)
    return (StereoMask) _mm_cmpunord_pd ((__m128d) a, (__m128d) b);
#else
    return (a != a) | (b != b);
#endif
}

// The pushes within one group, each followed by the maximum: the fold of the groups below
// (lower), of the group's entries up to the one just written, of its old entries after it and of
// the groups above (later, when hasLater), in maximum()'s order. The folds of the old entries are
// taken before the group is written, and the fold of the new entries starts afresh in every
// group, so that no chain of dependent maxima runs longer than a group and consecutive groups
// overlap. The caller moves the ring on. Both write nothing and return false when a NaN among
// the entries or the new frames would make that regrouping differ.

// A whole group that has groups above it.
template <typename Frame>
bool pushWholeGroup (Frame* entries, const Frame* frames, Frame* maxima, Frame later, Frame lower,
                     Frame& groupMaximum) noexcept
{
    // The entry written first is never part of a maximum, so only the others need to hold no NaN.
    auto unordered = unorderedLanes (frames[0], frames[0]);

    for (int j = 1; j < groupSize; ++j)
        unordered = unordered | unorderedLanes (frames[j], entries[j]);

    if (anyLane (unordered))
        return false;

    Frame suffix[groupSize];
    suffix[groupSize - 1] = later;

    for (int j = groupSize - 2; j >= 0; --j)
        suffix[j] = frameMax (entries[j + 1], suffix[j + 1]);

    Frame written = frames[0];
    entries[0] = written;
    maxima[0] = frameMax (lower, frameMax (written, suffix[0]));

    for (int j = 1; j < groupSize; ++j)
    {
        const Frame frame = frames[j];
        written = frameMax (written, frame);
        entries[j] = frame;
        maxima[j] = frameMax (lower, frameMax (written, suffix[j]));
    }

    groupMaximum = written;
    return true;
}

// count pushes from the group's entry first on, which may leave old entries after them.
template <typename Frame>
bool pushPartOfGroup (Frame* entries, int first, const Frame* frames, Frame* maxima, int count, bool hasLater,
                      Frame later, Frame lower, Frame& groupMaximum) noexcept
{
    const int end = first + count;
    auto unordered = unorderedLanes (entries[0], entries[groupSize - 1]);

    for (int j = 1; j < groupSize - 1; j += 2)
        unordered = unordered | unorderedLanes (entries[j], entries[j + 1]);

    for (int k = 0; k < count; ++k)
        unordered = unordered | unorderedLanes (frames[k], frames[k]);

    if (anyLane (unordered))
        return false;

    // suffix[j]: the old entries after j, then the groups above; without groups above, the
    // group's last entry has nothing after it and its maximum leaves suffix[7] out.
    Frame suffix[groupSize];
    suffix[groupSize - 1] = later;

    for (int j = groupSize - 2; j >= first; --j)
    {
        const bool lastOfAll = j == groupSize - 2 && ! hasLater;
        suffix[j] = lastOfAll ? entries[j + 1] : frameMax (entries[j + 1], suffix[j + 1]);
    }

    // The fold of the group's entries from its first; NaN stands for none, as frameMax (NaN, b)
    // is b.
    Frame written = broadcastFrame<Frame> (std::numeric_limits<double>::quiet_NaN());

    for (int j = 0; j < first; ++j)
        written = frameMax (written, entries[j]);

    for (int k = 0, j = first; k < count; ++k, ++j)
    {
        const Frame frame = frames[k];
        const bool lastOfAll = j == groupSize - 1 && ! hasLater;
        written = frameMax (written, frame);
        entries[j] = frame;
        maxima[k] = frameMax (lower, lastOfAll ? written : frameMax (written, suffix[j]));
    }

    // Continued over the old entries after the last written, the fold is recomputeGroup's.
    for (int j = end; j < groupSize; ++j)
        written = frameMax (written, entries[j]);

    groupMaximum = written;
    return true;
}
} // namespace

template <typename Frame>
Frame RunningMax<Frame>::push (Frame frame, bool deferGroupUpdate) noexcept
{
    if (ring.getLength() == 0)
        return frame;

    const int written = ring.getPosition();
    const Frame oldest = ring.processFrame (frame);
    resumePosition = -1;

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
// written changes: the groups below it are folded from the first, as maximum() does, once per
// group, and the groups above it are folded ahead once per pass, from the last down; both folds
// stay valid for a next call that resumes where this one stopped. Within the group, the entries
// already written are folded push by push, and the old entries still to be overwritten, with the
// groups above, once per group, from the last down. That regrouping gives maximum()'s exact
// result as long as neither the groups above nor the entries of the group being written hold a
// NaN (frameMax is associative on numbers: ties, +0 and -0 take the later operand in any
// grouping, and a NaN on the left is dropped in any grouping); otherwise those pushes fall back
// to maximum() itself.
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

        // A pass that resumes where the last one stopped finds its folds of the groups below and
        // above as that pass left them.
        if (start != resumePosition)
        {
            laterOrdered = foldLaterGroups (start / groupSize + 1);
            lowerMaximum = foldLowerGroups (start / groupSize);
        }

        if (laterOrdered)
        {
            pushPassWithMaxima (frames + done, maxima + done, pass);
            resumePosition = ring.getPosition() == 0 ? -1 : ring.getPosition();
        }
        else
        {
            pushEachWithMaximum (frames + done, maxima + done, pass);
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
    Frame lower = lowerMaximum;
    [[maybe_unused]] const bool wide = kzv::dsp::cpuHasAvx2Fma();

    for (int i = 0; i < count;)
    {
        const int position = ring.getPosition();
        const int group = position / groupSize;
        const int n = std::min (count - i, (group + 1) * groupSize - position);
        const bool hasLater = group + 1 < groupCount;
        Frame* entries = ring.getFrames() + group * groupSize;

        // A run of whole groups with groups above them, on 256-bit vectors; a group holding a NaN
        // goes one push at a time.
        if constexpr (std::is_same_v<Frame, StereoFrame>)
        {
            if (wide && n == groupSize && hasLater)
            {
                const int groups = std::min ((count - i) / groupSize, groupCount - 1 - group);
                const int pushed =
                    runningMaxAvx2::pushWholeGroups (entries, frames + i, maxima + i, groups,
                                                     laterMaxima.data() + group + 1, groupMaxima.data() + group, lower);
                ring.advance (pushed * groupSize);
                i += pushed * groupSize;

                if (pushed < groups)
                {
                    pushEachWithMaximum (frames + i, maxima + i, groupSize);
                    lower = frameMax (lower, groupMaxima[(size_t) (group + pushed)]);
                    i += groupSize;
                }

                continue;
            }
        }
        const Frame later = hasLater ? laterMaxima[(size_t) group + 1] : Frame {};

        Frame& groupMaximum = groupMaxima[(size_t) group];
        const bool pushed = n == groupSize && hasLater
                                ? pushWholeGroup (entries, frames + i, maxima + i, later, lower, groupMaximum)
                                : pushPartOfGroup (entries, position - group * groupSize, frames + i, maxima + i, n,
                                                   hasLater, later, lower, groupMaximum);

        if (pushed)
            ring.advance (n);
        else
            pushEachWithMaximum (frames + i, maxima + i, n);

        if (position + n == (group + 1) * groupSize)
            lower = frameMax (lower, groupMaximum);

        i += n;
    }

    lowerMaximum = lower;
}

// The fold of the groups below the given one, as maximum() runs through them; NaN stands for no
// group, since frameMax (NaN, b) is b.
template <typename Frame>
Frame RunningMax<Frame>::foldLowerGroups (int group) const noexcept
{
    Frame lower = broadcastFrame<Frame> (std::numeric_limits<double>::quiet_NaN());

    for (int g = 0; g < group; ++g)
        lower = frameMax (lower, groupMaxima[(size_t) g]);

    return lower;
}

template <typename Frame>
void RunningMax<Frame>::pushEachWithMaximum (const Frame* frames, Frame* maxima, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        push (frames[i], false);
        maxima[i] = maximum();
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

    resumePosition = -1;
}

template class RunningMax<MonoFrame>;
template class RunningMax<StereoFrame>;
