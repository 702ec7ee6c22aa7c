/*
 * Exercises a sliding maximum that doubles as a delay line: a push returns the frame that leaves
 * the window, and the maximum covers the frames still held, lane by lane. Small windows with
 * hand-worked contents come first, then noise against a brute-force scan. The block call, which
 * gives one maximum per frame, is held to the frame-by-frame calls bit for bit and, separately, to
 * a scan. Fixed seeds choose blocks and samples, so a failing run can be repeated.
 */
#include "dsp/core/RunningMax.h"

#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <random>
#include <vector>

TEST (RunningMax, LengthZeroPassesFramesAndReportsZero)
{
    RunningMax<MonoFrame> window;
    EXPECT_EQ (window.push (3.0, false), 3.0);
    EXPECT_EQ (window.maximum(), 0.0);
}

TEST (RunningMax, TracksTheLastFivePushes)
{
    RunningMax<MonoFrame> window;
    window.setLength (0.0, 0.0, 5, 0.0);

    for (double x : { 1.0, 7.0, 3.0, 2.0, 4.0, 0.0 })
        window.push (x, false);

    // Six pushes into five places drop the 1.0, leaving 7, 3, 2, 4, 0. The next push returns the
    // 7.0 and leaves 3, 2, 4, 0, 0.
    EXPECT_EQ (window.maximum(), 7.0);
    EXPECT_EQ (window.push (0.0, false), 7.0);
    EXPECT_EQ (window.maximum(), 4.0);
}

TEST (RunningMax, MatchesABruteForceWindowPerLane)
{
    const auto left = noiseSignal (600, 1), right = noiseSignal (600, 2);
    const auto frames = stereoSignal (left, right);

    for (int length : { 1, 2, 7, 8, 9, 16, 23, 50 })
    {
        SCOPED_TRACE (length);
        RunningMax<StereoFrame> window;
        window.setLength (0.0, 0.0, length, StereoFrame {});
        // The deques start with the same zeros as the window. Their front is the oldest frame, so
        // it is compared with what push returns before it is popped.
        std::deque<double> lastLeft ((size_t) length, 0.0), lastRight ((size_t) length, 0.0);

        for (const auto& frame : frames)
        {
            const StereoFrame out = window.push (frame, false);
            ASSERT_EQ (out[0], lastLeft.front());
            ASSERT_EQ (out[1], lastRight.front());
            lastLeft.pop_front();
            lastRight.pop_front();
            lastLeft.push_back (frame[0]);
            lastRight.push_back (frame[1]);

            const StereoFrame maximum = window.maximum();
            ASSERT_EQ (maximum[0], *std::max_element (lastLeft.begin(), lastLeft.end()));
            ASSERT_EQ (maximum[1], *std::max_element (lastRight.begin(), lastRight.end()));
        }
    }
}

TEST (RunningMax, FillerNeverWinsEvenWhenEveryFrameIsNegative)
{
    RunningMax<MonoFrame> window;
    // The last argument fills the new window. With negative input, a stray slot holding 0.0 would
    // win the maximum and show up here.
    window.setLength (0.0, 0.0, 3, -5.0);
    EXPECT_EQ (window.maximum(), -5.0);

    for (double x : { -4.0, -3.0, -9.0 })
        window.push (x, false);

    EXPECT_EQ (window.maximum(), -3.0);
}

TEST (RunningMax, DeferredPushesDelayOnlyTheGroupUpdate)
{
    RunningMax<MonoFrame> window;
    window.setLength (0.0, 0.0, 4, 0.0);

    // A deferred push stores its frame and still returns the one leaving, but the maximum stays
    // stale at 0.0. The next ordinary push brings the group up to date, so the 9.0 appears then.
    EXPECT_EQ (window.push (9.0, true), 0.0);
    EXPECT_EQ (window.maximum(), 0.0);

    window.push (1.0, false);
    EXPECT_EQ (window.maximum(), 9.0);
}

TEST (RunningMax, ResizingKeepsTheNewestFramesAndRecomputesTheGroups)
{
    RunningMax<MonoFrame> window;
    window.setLength (0.0, 0.0, 10, 0.0);

    for (double x : { 8.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 0.5, 0.25 })
        window.push (x, true);

    // Shrinking keeps 7, 0.5, 0.25 and drops the 8.0. The pushes before it were all deferred, so
    // 7.0 can only come from maxima recomputed during the resize.
    window.setLength (0.0, 0.0, 3, 0.0);
    EXPECT_EQ (window.getLength(), 3);
    EXPECT_EQ (window.maximum(), 7.0);

    // Growing puts nine zeros in front of the three kept frames, as older entries. Nine pushes
    // therefore return zeros before the 7.0, 0.5 and 0.25 come out in their old order.
    window.setLength (0.0, 0.0, 12, 0.0);
    EXPECT_EQ (window.maximum(), 7.0);

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (window.push (0.0, false), 0.0);

    EXPECT_EQ (window.maximum(), 7.0);

    for (double x : { 7.0, 0.5, 0.25 })
        EXPECT_EQ (window.push (0.0, false), x);

    EXPECT_EQ (window.maximum(), 0.0);

    window.clear();
    EXPECT_EQ (window.getLength(), 12);
    EXPECT_EQ (window.maximum(), 0.0);
}

namespace
{
// Runs one window frame by frame (push, then maximum) and a copy through pushWithMaxima over the
// same blocks, with deferred pushes in between that leave stale group maxima behind, and
// expects identical bits: NaN, signed zeros and ties included.
template <typename Frame>
void expectBlockMaximaMatchFrameByFrame (const std::vector<Frame>& frames, int length, int longestBlock = 33)
{
    // A failed ASSERT leaves only this helper, so the caller goes on with its next length; the
    // traces say which length and block limit failed.
    SCOPED_TRACE (length);
    SCOPED_TRACE (longestBlock);
    RunningMax<Frame> single, blockwise;
    single.setLength (0.0, 0.0, length, Frame {});
    blockwise.setLength (0.0, 0.0, length, Frame {});
    std::mt19937 choices (5);

    for (size_t start = 0; start < frames.size();)
    {
        // Block sizes run from 0 to longestBlock, cut short at the end of the signal. An empty
        // block does not advance start, so longestBlock must be at least 1 or the loop would never
        // end.
        const int count = std::min ((int) (choices() % (unsigned) (longestBlock + 1)), (int) (frames.size() - start));
        const Frame* in = frames.data() + start;

        if (choices() % 5 == 0)
        {
            for (int i = 0; i < count; ++i)
            {
                const Frame a = single.push (in[i], true), b = blockwise.push (in[i], true);
                // Bytes are compared because == would reject two equal NaNs and accept 0.0 for
                // -0.0.
                ASSERT_EQ (0, std::memcmp (&a, &b, sizeof (Frame)));
            }
        }
        else
        {
            std::vector<Frame> expected ((size_t) count), actual ((size_t) count);

            for (int i = 0; i < count; ++i)
            {
                single.push (in[i], false);
                expected[(size_t) i] = single.maximum();
            }

            blockwise.pushWithMaxima (in, actual.data(), count);

            // An empty block has no data to compare (memcmp must not see its null pointers).
            if (count > 0)
            {
                ASSERT_EQ (0, std::memcmp (expected.data(), actual.data(), (size_t) count * sizeof (Frame)))
                    << "block at " << start;
            }

            // The group maxima it leaves behind are those frame-by-frame pushes leave.
            const Frame a = single.maximum(), b = blockwise.maximum();
            ASSERT_EQ (0, std::memcmp (&a, &b, sizeof (Frame))) << "after the block at " << start;
        }

        start += (size_t) count;
    }
}

std::vector<double> awkwardSignal (int length, unsigned seed)
{
    auto signal = noiseSignal (length, seed);
    std::mt19937 generator (seed + 100);

    for (auto& x : signal)
    {
        // About one sample in 40 becomes each special value, so a window of 200 frames holds
        // around five NaNs, while the shortest windows often hold none. The other 36 cases keep
        // the noise.
        switch (generator() % 40)
        {
            case 0:
                x = std::numeric_limits<double>::quiet_NaN();
                break;
            case 1:
                x = -0.0;
                break;
            case 2:
                x = 0.0;
                break;
            case 3:
                x = 0.5;
                break;
            default:
                break;
        }
    }

    return signal;
}

// Few distinct values, so that ties and signed zeros meet in almost every window, and a NaN only
// every few hundred frames, so that most windows hold none.
std::vector<double> tiedSignal (int length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::vector<double> signal ((size_t) length);
    // The largest value, 0.5, is listed twice, so a third of the draws tie for the maximum. Where
    // a window holds only zeros and -1.0, the order of comparison decides which sign of zero comes
    // out.
    const double values[] { -0.0, 0.0, 0.25, 0.5, -1.0, 0.5 };

    for (auto& x : signal)
        x = generator() % 400 == 0 ? std::numeric_limits<double>::quiet_NaN() : values[generator() % 6];

    return signal;
}
} // namespace

TEST (RunningMax, PushWithMaximaMatchesPushThenMaximumBitForBit)
{
    const auto left = awkwardSignal (3000, 11), right = awkwardSignal (3000, 12);
    const auto stereo = stereoSignal (left, right);

    for (int length : { 0, 1, 2, 5, 7, 8, 9, 23, 24, 33, 50, 96, 97, 192, 200 })
    {
        expectBlockMaximaMatchFrameByFrame (stereo, length);
        expectBlockMaximaMatchFrameByFrame (left, length);
    }
}

TEST (RunningMax, PushWithMaximaMatchesPushThenMaximumOnTiesSignedZerosAndRareNaNs)
{
    const auto left = tiedSignal (6000, 21), right = tiedSignal (6000, 22);
    const auto stereo = stereoSignal (left, right);

    // With blocks of up to 150 frames, one call can replace the whole content of a 96 or 97 frame
    // window; with 33 it cannot, so old frames always remain there.
    for (int longestBlock : { 33, 150 })
    {
        for (int length : { 0, 1, 7, 8, 9, 16, 89, 96, 97, 200 })
        {
            expectBlockMaximaMatchFrameByFrame (stereo, length, longestBlock);
            expectBlockMaximaMatchFrameByFrame (left, length, longestBlock);
        }
    }
}

TEST (RunningMax, PushWithMaximaMatchesABruteForceWindowPerLane)
{
    const auto left = noiseSignal (2500, 31), right = noiseSignal (2500, 32);
    const auto frames = stereoSignal (left, right);

    for (int length : { 0, 1, 7, 8, 9, 96, 97, 200 })
    {
        SCOPED_TRACE (length);
        RunningMax<StereoFrame> window;
        window.setLength (0.0, 0.0, length, StereoFrame {});
        std::mt19937 choices (7);
        std::vector<StereoFrame> maxima (frames.size());

        for (size_t start = 0; start < frames.size();)
        {
            const int count = std::min ((int) (choices() % 151), (int) (frames.size() - start));
            // Each block writes its maxima at the indices of its input, so maxima[i] belongs to
            // the window that ends at frame i, however the signal was split.
            window.pushWithMaxima (frames.data() + start, maxima.data() + start, count);
            start += (size_t) count;
        }

        // The window starts out holding zeros.
        for (size_t i = 0; i < frames.size(); ++i)
        {
            for (int lane = 0; lane < 2; ++lane)
            {
                // Until length frames have gone in, a starting zero is still held and takes part.
                // For length 8, frame 6 starts from 0.0, but at frame 7 the last zero has left and
                // the scan starts from the frame itself.
                double expected = length == 0 ? 0.0 : (i + 1 < (size_t) length ? 0.0 : frames[i][lane]);

                // Taking the smaller of i + 1 and length keeps the unsigned start from wrapping:
                // for length 8, frame 3 scans from 0 and frame 9 from 2.
                for (size_t j = i + 1 - std::min (i + 1, (size_t) length); j <= i && length > 0; ++j)
                    expected = std::max (expected, frames[j][lane]);

                ASSERT_EQ (maxima[i][lane], expected) << "frame " << i << ", lane " << lane;
            }
        }
    }
}

TEST (RunningMax, PushWithMaximaOfAnEmptyWindowIsZero)
{
    RunningMax<StereoFrame> window;
    const StereoFrame frames[3] { { 1.0, 2.0 }, { 3.0, 4.0 }, { 5.0, 6.0 } };
    // The nines prove that the call writes every output, even when the window has no length.
    StereoFrame maxima[3] { { 9.0, 9.0 }, { 9.0, 9.0 }, { 9.0, 9.0 } };
    window.pushWithMaxima (frames, maxima, 3);

    for (const auto& m : maxima)
    {
        EXPECT_EQ (m[0], 0.0);
        EXPECT_EQ (m[1], 0.0);
    }
}
