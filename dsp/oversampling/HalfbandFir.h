#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/DotProduct.h"
#include "dsp/core/Frame.h"

#include <vector>

// Linear-phase halfband FIR stages that change the rate by 2 in polyphase form. Every tap at an
// even non-zero distance from the centre is exactly zero, so each output phase is either the
// centre tap alone or one dot product over the M non-zero off-centre taps.

// N taps of a windowed-sinc low-pass with its cutoff at 1 / rateDivisor of the rate, normalised
// to unit gain at DC; rateDivisor 4 gives the halfband case. N is odd.
std::vector<double> designHalfbandLowpass (int tapCount, int rateDivisor);

// The last n frames pushed, newest first, so that a dot product of taps with the frames from
// the newest upward gives sum s[k] x[t - k]. A block of up to 32 frames is written below the
// data position into 32 spare frames, filtered from there without wrap-around checks, and
// copied back up only when the write index runs out: blocks run down from n, or from 4n for a
// long history, whose copy then comes a quarter as often (for short ones the wider range costs
// more than the copies it saves). A few more spare frames below let the wide dot products read
// a whole group of windows past a block's last. Where those run on stereo frames with a long tap
// set, a second copy sits 16 bytes off the first modulo 32, so that they can load every two
// frames aligned from one copy or the other; blocks that filter nothing leave it behind, and the
// next block that filters brings it up to date first.
template <typename Frame>
class FirHistory
{
public:
    static constexpr int maximumBlock = 32;

    // n frames of history; readSpan is how many frames one dot product reads from the newest
    // frame upward (its tap count rounded up to its step), which may reach past the 2n frames.
    // withShiftedCopy keeps the second copy.
    void allocate (int length, int readSpan, bool withShiftedCopy);

    // Zeroes the history; the write index goes back to the top.
    void reset() noexcept;

    // Stores count frames (at most maximumBlock) taken stride frames apart, the j-th at write
    // index - 1 - j, and returns the position of the write index: the window of input j starts
    // at result - 1 - j.
    const Frame* store (const Frame* frames, int count, int stride = 1) noexcept;

    // The same for a block whose windows are not filtered (only read at single places).
    const Frame* storeUnfiltered (const Frame* frames, int count, int stride = 1) noexcept;

    // Finishes a block of count frames after its outputs are computed.
    void commit (int count) noexcept
    {
        if (writeIndex < count)
            copyBackUp (count);
        else
            writeIndex -= count;
    }

    // The place in the second copy of a place in the first; null where there is no second copy.
    const Frame* shifted (const Frame* place) const noexcept
    {
        return keepsShifted ? shiftedData() + (place - data()) : nullptr;
    }

    int getLength() const noexcept { return length; }

private:
    static constexpr int spareFrames = maximumBlock + wideSlidingGroup<Frame>;

    // Copies the newest n frames, the block of count frames just stored among them, to the top.
    void copyBackUp (int count) noexcept;

    // Where the write index of a history of at least longHistory frames starts after each copy
    // back up, in multiples of n.
    static constexpr int runway = 4;
    static constexpr int longHistory = 64;

    Frame* data() noexcept { return buffer.data() + spareFrames; }
    const Frame* data() const noexcept { return buffer.data() + spareFrames; }
    Frame* shiftedData() noexcept { return shiftedBuffer.data() + spareFrames + 1; }
    const Frame* shiftedData() const noexcept { return shiftedBuffer.data() + spareFrames + 1; }

    AlignedBuffer<Frame, 32> buffer, shiftedBuffer;
    int length = 0;
    int top = 0;
    int dataFrames = 0;
    int writeIndex = 0;
    bool keepsShifted = false;
    bool shiftedCurrent = false;
};

// One halfband stage for upsampling: the designed taps scaled by a gain, the M non-zero
// off-centre taps packed in a zero-padded, aligned table, the centre tap and the history.
template <typename Frame>
class HalfbandFir
{
public:
    HalfbandFir (int tapCount, double gain);

    // 2 count output frames: per input frame t, centre x[t - (n >> 1)], then sum s[k] x[t - k].
    void upsample (const Frame* input, Frame* output, int count) noexcept;

    // The same history and delay, but gain x[t - (n >> 1)] (2 x[t - (n >> 1)] for an upsampler)
    // then 0: no filtering, for chains whose processing before the decimation is linear, where
    // the decimator removes the images.
    void upsampleZeroStuffed (const Frame* input, Frame* output, int count) noexcept;

    void reset() noexcept { history.reset(); }

    int getOffCentreTapCount() const noexcept { return offCentreTapCount; }
    double getCentreTap() const noexcept { return centreTap; }
    const double* getOffCentreTaps() const noexcept { return offCentreTaps.data(); }

protected:
    // Filters count frames (at most FirHistory::maximumBlock, taken stride frames apart) of the
    // off-centre phase.
    template <typename Kernel>
    void runBlock (const Frame* input, int count, int stride, Kernel&& kernel) noexcept;

    Frame offCentreOutput (const Frame* window) const noexcept;

    int offCentreTapCount;
    double gain;
    double centreTap;
    AlignedBuffer<double> offCentreTaps;
    AlignedBuffer<Frame> firstHalfTaps; // the first M / 2 off-centre taps, as frames
    FirHistory<Frame> history;
};

// A halfband stage that halves the rate: even input frames go into a history of their own, read
// D = ((M + 1) >> 1) - 1 frames back, odd ones into the filter's history, and each output is the
// off-centre dot product plus the centre tap times the delayed even frame.
template <typename Frame>
class HalfbandDecimator : private HalfbandFir<Frame>
{
public:
    explicit HalfbandDecimator (int tapCount);

    // Reads 2 count frames, writes count.
    void decimate (const Frame* input, Frame* output, int count) noexcept;

    void reset() noexcept;

    // The delay of this stage's upsampler followed by this decimator, in lower-rate frames.
    int getChainLatency() const noexcept { return this->offCentreTapCount - 1; }

    using HalfbandFir<Frame>::getOffCentreTapCount;

private:
    FirHistory<Frame> centreHistory;
    int centreDelay;
};

// Decimation by 4 in two halfband stages: B from the highest rate to the middle one, A from there
// to the lowest. The middle-rate sequence handed to A is a one-frame carry followed by B's
// outputs; B's last output becomes the new carry.
template <typename Frame>
class HalfbandFirPair
{
public:
    HalfbandFirPair (int tapCountA, int tapCountB);

    // Reads 4 count frames, writes count.
    void decimate (const Frame* input, Frame* output, int count) noexcept;

    void reset() noexcept;

    // The delay of the matching two-stage upsampling followed by this pair, in lowest-rate frames.
    int getChainLatency() const noexcept
    {
        return ((stageB.getOffCentreTapCount() - 1) >> 1) + stageA.getOffCentreTapCount();
    }

private:
    HalfbandDecimator<Frame> stageA;
    HalfbandDecimator<Frame> stageB;
    Frame carry {};
};

using MonoHalfbandFir = HalfbandFir<MonoFrame>;
using StereoHalfbandFir = HalfbandFir<StereoFrame>;

extern template class FirHistory<MonoFrame>;
extern template class FirHistory<StereoFrame>;
extern template class HalfbandFir<MonoFrame>;
extern template class HalfbandFir<StereoFrame>;
extern template class HalfbandDecimator<MonoFrame>;
extern template class HalfbandDecimator<StereoFrame>;
extern template class HalfbandFirPair<MonoFrame>;
extern template class HalfbandFirPair<StereoFrame>;
