/*
 * Feeds short counting sequences and noise through delay lines and compares the output with the
 * expected shift, fill values or a second line driven another way. Content is mostly checked from
 * outside: feeding as many frames as the line is long pushes out what it held, oldest first. The
 * tests cover resizing with and without reserved room, in-place and split processing, direct
 * writes to the storage, and copies.
 */
#include "dsp/core/DelayLine.h"

#include "tests/dsp/SignalTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Works in place on its own copy of the signal, so input and output share one buffer in each call.
std::vector<double> run (MonoDelayLine& line, std::vector<double> signal)
{
    line.process (signal.data(), signal.data(), (int) signal.size());
    return signal;
}

// A delay of 4 holding 6, 7, 8, 9 (9 the newest), with its position mid-buffer.
MonoDelayLine lineHoldingSixToNine()
{
    MonoDelayLine line;
    // The arguments are seconds, rate, extra frames and fill value. With zero seconds the length
    // is simply the extra, which is how these tests set exact lengths.
    line.setLength (0.0, 0.0, 4, 0.0);
    run (line, { 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    return line;
}
} // namespace

TEST (DelayLine, LengthZeroPassesTheInputThrough)
{
    MonoDelayLine line;
    EXPECT_EQ (line.getLength(), 0);

    const std::vector<double> input { 1, 2, 3 };
    std::vector<double> output (3, 0.0);
    line.process (input.data(), output.data(), 3);
    EXPECT_EQ (output, input);
    // The first call used separate buffers; this one repeats the check in place.
    EXPECT_EQ (run (line, input), input);
}

TEST (DelayLine, DelaysByItsLength)
{
    MonoDelayLine line;
    line.setLength (0.0, 0.0, 3, 0.0);
    EXPECT_EQ (run (line, { 1, 2, 3, 4, 5, 6 }), (std::vector<double> { 0, 0, 0, 1, 2, 3 }));
}

TEST (DelayLine, ResizingKeepsTheNewestContent)
{
    struct Case
    {
        int newLength;
        double fill;
        std::vector<double> expected;
    };

    // Old content stays next to the new input and fill goes in front of it as the oldest frames.
    // Growing from 4 to 6 gives two fills, then 6 to 9; shrinking to 2 drops 6 and 7; length 0
    // keeps nothing and passes the input straight through.
    const Case cases[] = {
        { 6, 0.0, { 0, 0, 6, 7, 8, 9, 100, 101 } },
        { 2, 0.0, { 8, 9, 100, 101, 102, 103, 104, 105 } },
        { 5, -1.0, { -1, 6, 7, 8, 9, 100, 101, 102 } },
        { 0, 0.0, { 100, 101, 102, 103, 104, 105, 106, 107 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.newLength);
        auto line = lineHoldingSixToNine();
        line.setLength (0.0, 0.0, c.newLength, c.fill);
        EXPECT_EQ (line.getLength(), c.newLength);
        EXPECT_EQ (run (line, { 100, 101, 102, 103, 104, 105, 106, 107 }), c.expected);
    }
}

TEST (DelayLine, ResizingWithinReservedRoomKeepsTheNewestContentWithoutAllocating)
{
    for (int newLength : { 0, 2, 4, 5, 6, 13 })
    {
        SCOPED_TRACE (newLength);
        auto reserved = lineHoldingSixToNine();
        auto plain = lineHoldingSixToNine();
        reserved.reserve (13);
        // The reserved room is rounded up to a multiple of 8, so 13 becomes 16.
        EXPECT_EQ (reserved.getCapacity(), 16);

        {
            // The inner scope limits the count to setLength, leaving out the allocations made by
            // reserve and by the vectors.
            const ScopedAllocationCount scope;
            reserved.setLength (0.0, 0.0, newLength, -1.0);
            EXPECT_EQ (scope.allocations() + scope.deallocations(), 0);
        }

        plain.setLength (0.0, 0.0, newLength, -1.0);
        EXPECT_EQ (reserved.getLength(), newLength);
        // Fifteen frames are more than the longest length, 13, so the whole content comes out,
        // followed by at least two of the new frames.
        EXPECT_EQ (run (reserved, { 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114 }),
                   run (plain, { 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114 }));
    }
}

TEST (DelayLine, RepeatedResizingInReservedRoomMatchesFreshStorage)
{
    const auto signal = noiseSignal (4000, 7);
    // The lengths jump up and down within the reserved 64, including 0 and 64 itself, so content
    // has to be moved from many different positions.
    const int lengths[] = { 5, 40, 17, 0, 33, 64, 1, 63, 20 };
    MonoDelayLine reserved, plain;
    reserved.reserve (64);
    std::vector<double> a (100), b (100);

    for (size_t step = 0; step < 40; ++step)
    {
        const int length = lengths[step % 9];
        reserved.setLength (0.0, 0.0, length, 0.0);
        plain.setLength (0.0, 0.0, length, 0.0);
        // Block sizes run from 37 to 76 frames, so they fit the 100-frame buffers, and the last
        // one ends at 3976 of 4000. Some blocks are longer than the delay, others shorter.
        reserved.process (signal.data() + step * 100, a.data(), 37 + (int) step);
        plain.process (signal.data() + step * 100, b.data(), 37 + (int) step);
        ASSERT_EQ (a, b) << step;
    }

    EXPECT_EQ (reserved.getCapacity(), 64);
}

TEST (DelayLine, ResizingFromLengthZeroFillsEveryFrame)
{
    MonoDelayLine line;
    // At length 0 these frames pass through and are not stored, so after the resize only the fill
    // value can come out.
    run (line, { 1, 2, 3 });
    line.setLength (0.0, 0.0, 3, 0.5);
    EXPECT_EQ (run (line, { 10, 11, 12, 13, 14 }), (std::vector<double> { 0.5, 0.5, 0.5, 10, 11 }));

    StereoDelayLine stereo;
    const StereoFrame fill { 0.25, -0.75 };
    stereo.setLength (0.0, 0.0, 2, fill);
    const StereoFrame input[3] = { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    StereoFrame output[3];
    stereo.process (input, output, 3);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (output[i][0], 0.25);
        EXPECT_EQ (output[i][1], -0.75);
    }

    EXPECT_EQ (output[2][0], 1.0);
    EXPECT_EQ (output[2][1], 2.0);
}

TEST (DelayLine, TheSameLengthKeepsContentAndPosition)
{
    auto line = lineHoldingSixToNine();
    const int position = line.getPosition();
    // The fill value 123 must not show up, as an unchanged length needs no new frames.
    line.setLength (0.0, 0.0, 4, 123.0);
    EXPECT_EQ (line.getPosition(), position);
    EXPECT_EQ (run (line, { 0, 0, 0, 0 }), (std::vector<double> { 6, 7, 8, 9 }));
}

TEST (DelayLine, LengthFromTimeRoundsTheFramesUpThenAddsTheExtra)
{
    struct Case
    {
        double seconds, rate;
        int extra, expected;
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 0.00101 s at 48000 is 48.48 frames, rounded up to 49; 0.0005 s at 44100 is 22.05, giving 23.
    // A negative, NaN or infinite product counts as no frames, leaving just the extra, and a
    // negative total ends at 0.
    const Case cases[] = {
        { 0.001, 48000.0, 2, 50 }, { 0.00101, 48000.0, 0, 49 }, { 0.0005, 44100.0, 0, 23 }, { 0.0, 0.0, 7, 7 },
        { -1.0, 48000.0, 3, 3 },   { nan, 48000.0, 3, 3 },      { 1.0, inf, 3, 3 },         { 0.0, 0.0, -5, 0 },
    };

    for (const auto& c : cases)
    {
        MonoDelayLine line;
        line.setLength (c.seconds, c.rate, c.extra, 0.0);
        EXPECT_EQ (line.getLength(), c.expected) << c.seconds << " s at " << c.rate << " + " << c.extra;
        EXPECT_EQ (line.getCapacity() % 8, 0);
        EXPECT_GE (line.getCapacity(), line.getLength());
    }
}

TEST (DelayLine, BlocksOfAnySizeMatchFrameByFrameProcessingAndTheDefinition)
{
    const auto input = noiseSignal (2000, 1);
    const int lengths[] = { 1, 5, 8, 31, 64, 257 };

    for (int length : lengths)
    {
        SCOPED_TRACE (length);
        MonoDelayLine blockwise, inPlace, framewise;

        for (auto* line : { &blockwise, &inPlace, &framewise })
            line->setLength (0.0, 0.0, length, 0.0);

        std::vector<double> blockOutput (input.size()), inPlaceOutput = input, frameOutput (input.size());
        // Sizes fall below, at and above several of the delay lengths, and the zero checks that an
        // empty block in mid-stream disturbs nothing.
        const int blockSizes[] = { 1, 32, 7, 3, 64, 17, 0, 32, 5 };

        for (size_t start = 0, b = 0; start < input.size(); ++b)
        {
            // A size of 0 leaves start alone but b still moves on, so the loop goes on to finish.
            // The minimum trims the last block to the input that remains.
            const int size = std::min<int> (blockSizes[b % std::size (blockSizes)], (int) (input.size() - start));
            blockwise.process (input.data() + start, blockOutput.data() + start, size);
            inPlace.process (inPlaceOutput.data() + start, inPlaceOutput.data() + start, size);
            start += (size_t) size;
        }

        for (size_t i = 0; i < input.size(); ++i)
            frameOutput[i] = framewise.processFrame (input[i]);

        for (size_t i = 0; i < input.size(); ++i)
        {
            // By definition the output is the input from length frames ago, or the zero fill
            // before that.
            const double expected = i >= (size_t) length ? input[i - (size_t) length] : 0.0;
            ASSERT_EQ (frameOutput[i], expected) << i;
            ASSERT_EQ (blockOutput[i], expected) << i;
            ASSERT_EQ (inPlaceOutput[i], expected) << i;
        }
    }
}

TEST (DelayLine, StoringThroughTheStorageThenAdvancingMatchesProcessing)
{
    const auto signal = noiseSignal (300, 4);
    MonoDelayLine processed, stored;
    processed.setLength (0.0, 0.0, 13, 0.0);
    stored.setLength (0.0, 0.0, 13, 0.0);
    // No count exceeds the length of 13; a longer run would wrap round and overwrite frames stored
    // in the same run.
    const int counts[] { 0, 5, 13, 1, 8, 12, 3 };

    for (size_t start = 0, c = 0; start < signal.size(); ++c)
    {
        const int count = std::min (counts[c % 7], (int) (signal.size() - start));

        for (int i = 0; i < count; ++i)
        {
            processed.processFrame (signal[start + (size_t) i]);
            // The write position wraps at the length, not the capacity: from position 10, the
            // frame with i = 4 goes to index 14 % 13 = 1.
            stored.getFrames()[(stored.getPosition() + i) % stored.getLength()] = signal[start + (size_t) i];
        }

        // Called after the writes, since they are placed relative to the old position.
        stored.advance (count);
        ASSERT_EQ (stored.getPosition(), processed.getPosition());
        start += (size_t) count;
    }

    // Twenty frames are more than the 13 held, so the full content of both lines is compared.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (stored.processFrame (0.0), processed.processFrame (0.0));
}

TEST (DelayLine, CountsOfZeroOrLessDoNothing)
{
    auto line = lineHoldingSixToNine();
    const int position = line.getPosition();
    double frame = 42.0;

    line.process (&frame, &frame, 0);
    line.process (&frame, &frame, -3);
    // The value is neither replaced by a delayed frame nor, as the last check shows, stored in the
    // line.
    EXPECT_EQ (frame, 42.0);
    EXPECT_EQ (line.getPosition(), position);
    EXPECT_EQ (run (line, { 0, 0, 0, 0 }), (std::vector<double> { 6, 7, 8, 9 }));
}

TEST (DelayLine, StereoLanesAreTwoIndependentMonoLines)
{
    const auto left = noiseSignal (300, 2), right = noiseSignal (300, 3);
    auto frames = stereoSignal (left, right);

    StereoDelayLine stereo;
    MonoDelayLine monoLeft, monoRight;
    stereo.setLength (0.0, 0.0, 13, StereoFrame {});
    monoLeft.setLength (0.0, 0.0, 13, 0.0);
    monoRight.setLength (0.0, 0.0, 13, 0.0);

    stereo.process (frames.data(), frames.data(), 150);
    // Resizing halfway with a different fill per lane would expose lanes that are swapped or share
    // a value.
    stereo.setLength (0.0, 0.0, 20, StereoFrame { 1.0, -1.0 });
    stereo.process (frames.data() + 150, frames.data() + 150, 150);

    auto l = left, r = right;
    monoLeft.process (l.data(), l.data(), 150);
    monoRight.process (r.data(), r.data(), 150);
    monoLeft.setLength (0.0, 0.0, 20, 1.0);
    monoRight.setLength (0.0, 0.0, 20, -1.0);
    monoLeft.process (l.data() + 150, l.data() + 150, 150);
    monoRight.process (r.data() + 150, r.data() + 150, 150);

    for (size_t i = 0; i < frames.size(); ++i)
    {
        ASSERT_EQ (frames[i][0], l[i]) << i;
        ASSERT_EQ (frames[i][1], r[i]) << i;
    }
}

TEST (DelayLine, ClearZeroesTheContentAndKeepsTheLength)
{
    auto line = lineHoldingSixToNine();
    line.clear();
    EXPECT_EQ (line.getLength(), 4);
    EXPECT_EQ (line.getPosition(), 0);
    // Four zeros come out before the 1, so the delay still holds after clearing.
    EXPECT_EQ (run (line, { 1, 2, 3, 4, 5 }), (std::vector<double> { 0, 0, 0, 0, 1 }));
}

TEST (DelayLine, CopiesAreIndependent)
{
    auto line = lineHoldingSixToNine();
    auto copy = line;
    // Pushes the old content out of the original; if the two shared storage, the copy would return
    // zeros below.
    run (line, { 0, 0, 0, 0 });
    EXPECT_EQ (run (copy, { 0, 0, 0, 0 }), (std::vector<double> { 6, 7, 8, 9 }));
}
