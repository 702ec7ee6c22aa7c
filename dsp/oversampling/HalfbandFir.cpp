/*
 * Designs windowed-sinc halfband filters and runs them over a frame history that grows downward in
 * memory, to double or halve the rate. A stage stores a block of at most 32 input frames, takes
 * the off-centre dot products over the stored windows, hands each result to a small kernel that
 * writes the output, and only then commits the block, which moves the write index. The decimator
 * sends odd frames down that path and keeps even ones in a second history for the centre tap. The
 * pair chains two decimators through a middle-rate buffer.
 */
#include "dsp/oversampling/HalfbandFir.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/DotProduct.h"
#include "dsp/core/LevelMaths.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <type_traits>

namespace
{
constexpr double pi = 3.141592653589793;

// Taps are padded to a multiple of 8; the dot products read in steps of 8 (mono) or 4 (stereo).
constexpr int tapTableStep = 8;

template <typename Frame>
constexpr int dotProductStep = 8;

template <>
constexpr int dotProductStep<StereoFrame> = 4;

constexpr int roundUp (int value, int step) noexcept
{
    // Integer division drops the remainder, so 26 in steps of 8 becomes 33 / 8 = 4 steps, or 32.
    return (value + step - 1) / step * step;
}

// Packed-table size of an N-tap halfband stage: the taps at odd distance from the centre.
constexpr int offCentreCount (int tapCount) noexcept
{
    // For an odd tapCount, bit 1 is set when the centre index is odd. 51 taps have centre 25, so
    // the odd distances 1 to 25 give 13 taps a side, 26 in all; 345 taps have centre 172, and 1 to
    // 171 give 86 a side, 172.
    return (tapCount & 2) != 0 ? (tapCount >> 1) + 1 : tapCount >> 1;
}

// The off-centre taps are symmetric, so each multiplies the sum of two frames.
MonoFrame dotTaps (const MonoFrame* halfTaps, const MonoFrame* frames, int count) noexcept
{
    return symmetricDotProduct (halfTaps, frames, count);
}

StereoFrame dotTaps (const StereoFrame* halfTaps, const StereoFrame* frames, int count) noexcept
{
    return symmetricDotProductFrames (frames, halfTaps, count);
}

// The wide forms of the same for n windows from window downward.
void wideDotTaps (const FirHistory<MonoFrame>&, const MonoFrame* window, const double* halfTaps, int count,
                  MonoFrame* out, int n) noexcept
{
    wideSlidingSymmetricDotProducts (window, halfTaps, count, out, n);
}

void wideDotTaps (const FirHistory<StereoFrame>& history, const StereoFrame* window, const double* halfTaps, int count,
                  StereoFrame* out, int n) noexcept
{
    wideSlidingSymmetricDotProducts (window, history.shifted (window), halfTaps, count, out, n);
}
} // namespace

std::vector<double> designHalfbandLowpass (int tapCount, int rateDivisor)
{
    std::vector<double> taps ((size_t) std::max (tapCount, 0));
    const int centre = (tapCount - 1) / 2;
    // Distance between the sinc's zero crossings in taps: 2 for rateDivisor 4, which puts every
    // even distance from the centre on a whole t.
    const double spacing = rateDivisor / 2.0;

    for (int i = 0; i < tapCount; ++i)
    {
        const double t = (i - centre) / spacing;
        double value = 1.0;

        // Whole t is set to exactly 0 because sin (pi * t) with a rounded pi leaves a tiny
        // residue, and the stages skip these taps altogether.
        if (t != 0.0)
            value = std::floor (t) == t ? 0.0 : std::sin (pi * t) / (pi * t);

        const double position = tapCount > 1 ? (double) i / (double) (tapCount - 1) : 0.5;
        taps[(size_t) i] = value * windowValue (position, 2);
    }

    double sum = 0.0;

    for (double tap : taps)
        sum += tap;

    for (double& tap : taps)
        tap /= sum;

    return taps;
}

// A 345-tap mono stage asks for 173 frames and a span of 176: top is 4 * 173 = 692 and dataFrames
// 692 + 175 = 867. With 51 taps, 26 frames and a span of 32 give top 26 and dataFrames 26 + 31 =
// 57.
template <typename Frame>
void FirHistory<Frame>::allocate (int newLength, int readSpan, bool withShiftedCopy)
{
    length = newLength;

    // The newest frame can sit at top - 1, and a dot product reads readSpan frames from there.
    top = length >= longHistory ? runway * length : length;
    dataFrames = top + std::max (length, readSpan - 1);
    const auto frames = (size_t) roundUp (spareFrames + dataFrames, dotProductStep<Frame>);
    buffer.allocate (frames);

    keepsShifted = withShiftedCopy;
    // The extra frame makes room for the one-frame offset at which the second copy starts.
    shiftedBuffer.allocate (keepsShifted ? frames + 1 : 0);
    reset();
}

template <typename Frame>
void FirHistory<Frame>::reset() noexcept
{
    std::fill_n (data(), dataFrames, Frame {});

    if (keepsShifted)
        std::fill_n (shiftedData(), dataFrames, Frame {});

    writeIndex = top;
    shiftedCurrent = keepsShifted;
}

// Writes the block below the write index without moving it; commit() does that. Any second copy is
// now out of date, hence the cleared flag.
template <typename Frame>
const Frame* FirHistory<Frame>::storeUnfiltered (const Frame* frames, int count, int stride) noexcept
{
    assert (count <= maximumBlock);
    Frame* position = data() + writeIndex;

    for (int j = 0; j < count; ++j)
        position[-1 - j] = frames[stride * j];

    shiftedCurrent = false;
    return position;
}

template <typename Frame>
const Frame* FirHistory<Frame>::store (const Frame* frames, int count, int stride) noexcept
{
    if (keepsShifted)
    {
        // Only frames from the write index upward are older than this block, so they are all the
        // second copy can lack. The flag must be tested before storeUnfiltered(), which clears it,
        // and set again afterwards.
        if (! shiftedCurrent)
            std::copy_n (data() + writeIndex, dataFrames - writeIndex, shiftedData() + writeIndex);

        Frame* shiftedPosition = shiftedData() + writeIndex;

        for (int j = 0; j < count; ++j)
            shiftedPosition[-1 - j] = frames[stride * j];
    }

    const Frame* position = storeUnfiltered (frames, count, stride);
    shiftedCurrent = keepsShifted;
    return position;
}

// Runs only when the write index is below count, so the source starts below 0 and ends before
// length, which is at most top: the ranges cannot overlap. A second copy that is out of date is
// not moved; the next store() refills it from the new write index.
template <typename Frame>
void FirHistory<Frame>::copyBackUp (int count) noexcept
{
    std::copy_n (data() + writeIndex - count, length, data() + top);

    if (shiftedCurrent)
        std::copy_n (shiftedData() + writeIndex - count, length, shiftedData() + top);

    writeIndex = top;
}

// Needs an odd tapCount of at least 1, since the centre tap is read from the design. The gain is
// folded into the packed taps and the centre tap, so filtering needs no extra multiplication.
template <typename Frame>
HalfbandFir<Frame>::HalfbandFir (int tapCount, double stageGain)
    : offCentreTapCount (offCentreCount (tapCount)), gain (stageGain)
{
    const auto designed = designHalfbandLowpass (tapCount, 4);
    const int centre = (tapCount - 1) / 2;

    centreTap = designed[(size_t) centre] * gain;
    offCentreTaps.allocate ((size_t) roundUp (offCentreTapCount, tapTableStep));

    int packed = 0;

    // The lowest bit also marks odd distances left of the centre, where i - centre is negative.
    for (int i = 0; i < tapCount; ++i)
        if (((i - centre) & 1) != 0)
            offCentreTaps[(size_t) packed++] = designed[(size_t) i] * gain;

    assert (packed == offCentreTapCount);

    // The taps are symmetric about the centre (to rounding), and M is even for every odd N.
    assert (offCentreTapCount % 2 == 0);
    firstHalfTaps.allocate ((size_t) offCentreTapCount / 2);

    for (int k = 0; k < offCentreTapCount / 2; ++k)
        firstHalfTaps[(size_t) k] = broadcastFrame<Frame> (offCentreTaps[(size_t) k]);

    // The wide stereo dot products of long tap sets load from two copies of the history.
    const bool shifted =
        std::is_same_v<Frame, StereoFrame> && kzv::dsp::cpuHasAvx2Fma() && offCentreTapCount >= wideShiftedCopyTaps;
    // The length covers both the off-centre window and the centre tap's delay: 26 frames for 51
    // taps, with the centre read at offset 13.
    history.allocate ((tapCount >> 1) + 1, roundUp (offCentreTapCount, dotProductStep<Frame>), shifted);
}

template <typename Frame>
Frame HalfbandFir<Frame>::offCentreOutput (const Frame* window) const noexcept
{
    return dotTaps (firstHalfTaps.data(), window, offCentreTapCount);
}

// The whole block is stored before the kernel first runs, so the kernel may overwrite this block's
// input. It is called with j rising from 0, and its window pointer is valid only during the call.
template <typename Frame>
template <typename Kernel>
void HalfbandFir<Frame>::runBlock (const Frame* input, int count, int stride, Kernel&& kernel) noexcept
{
    const Frame* position = history.store (input, count, stride);
    Frame offCentre[FirHistory<Frame>::maximumBlock];

    // The wide form computes the whole block's dot products at once; the baseline computes each
    // inside the loop, which keeps the short stages' unrolled sums beside their use (asking for
    // the wide form through a call costs the short stages about a tenth).
    if (kzv::dsp::cpuHasAvx2Fma())
    {
        wideDotTaps (history, position - 1, offCentreTaps.data(), offCentreTapCount, offCentre, count);

        for (int j = 0; j < count; ++j)
            kernel (j, position - 1 - j, offCentre[j]);
    }
    else
    {
        for (int j = 0; j < count; ++j)
            kernel (j, position - 1 - j, offCentreOutput (position - 1 - j));
    }

    // Committing has to wait for the kernels, because a copy back up can overwrite frames that
    // their windows still read.
    history.commit (count);
}

// Output must not overlap input: a block writes twice as many frames as it reads and would run
// into the next block's input. Both phases are delayed by M output frames, 26 for 51 taps.
template <typename Frame>
void HalfbandFir<Frame>::upsample (const Frame* input, Frame* output, int count) noexcept
{
    const int centreOffset = history.getLength() >> 1;

    for (int done = 0; done < count; done += FirHistory<Frame>::maximumBlock)
    {
        const int block = std::min (FirHistory<Frame>::maximumBlock, count - done);
        Frame* out = output + 2 * done;

        runBlock (input + done, block, 1, [&] (int j, const Frame* window, Frame offCentre) {
            out[2 * j] = centreTap * window[centreOffset];
            out[2 * j + 1] = offCentre;
        });
    }
}

template <typename Frame>
void HalfbandFir<Frame>::upsampleZeroStuffed (const Frame* input, Frame* output, int count) noexcept
{
    const int centreOffset = history.getLength() >> 1;
    // The plain gain replaces the centre tap here: with gain 2 the pair 2x, 0 averages x, the
    // level the filtered form gives at DC.
    const double scale = gain;

    for (int done = 0; done < count; done += FirHistory<Frame>::maximumBlock)
    {
        const int block = std::min (FirHistory<Frame>::maximumBlock, count - done);
        Frame* out = output + 2 * done;

        const Frame* position = history.storeUnfiltered (input + done, block);

        for (int j = 0; j < block; ++j)
        {
            // The same frame as window[centreOffset] in upsample(), as the window of input j
            // starts at position - 1 - j.
            out[2 * j] = scale * position[centreOffset - 1 - j];
            out[2 * j + 1] = Frame {};
        }

        history.commit (block);
    }
}

// The delay lines the even frames up with the middle of the off-centre taps. For 51 taps M is 26
// and the delay 12: the odd-frame window centres on input time 2i + 1 - 25 = 2i - 24, just where
// even frame i - 12 lies.
template <typename Frame>
HalfbandDecimator<Frame>::HalfbandDecimator (int taps)
    : HalfbandFir<Frame> (taps, 1.0), centreDelay (((this->offCentreTapCount + 1) >> 1) - 1)
{
    centreHistory.allocate (centreDelay + 1, 1, false);
}

template <typename Frame>
void HalfbandDecimator<Frame>::decimate (const Frame* input, Frame* output, int count) noexcept
{
    constexpr int maximumBlock = FirHistory<Frame>::maximumBlock;

    for (int done = 0; done < count; done += maximumBlock)
    {
        const int block = std::min (maximumBlock, count - done);
        const Frame* in = input + 2 * done;
        Frame* out = output + done;

        // Both phases go into their histories before any output is written, so that the output
        // may overwrite the input.
        const Frame* centrePosition = centreHistory.storeUnfiltered (in, block, 2);
        const Frame* delayed = centrePosition - 1 + centreDelay;
        const double centre = this->centreTap;

        this->runBlock (in + 1, block, 2,
                        [&] (int i, const Frame*, Frame offCentre) { out[i] = offCentre + centre * delayed[-i]; });
        // Must follow the kernels, which read through delayed. With 23 taps this history has
        // length and top 6, and the first delayed frame sits at 6 - 1 + 5 = 10, inside the range 6
        // to 11 that a copy back up rewrites.
        centreHistory.commit (block);
    }
}

template <typename Frame>
void HalfbandDecimator<Frame>::reset() noexcept
{
    HalfbandFir<Frame>::reset();
    centreHistory.reset();
}

template <typename Frame>
HalfbandFirPair<Frame>::HalfbandFirPair (int tapCountA, int tapCountB) : stageA (tapCountA), stageB (tapCountB)
{
}

// The carry delays A's input by one middle-rate frame, half a lowest-rate frame, which makes the
// chain's delay whole: 31 instead of 30.5 for 51 and 23 taps. Output may start where input does,
// since each pass reads four frames for every one it writes.
template <typename Frame>
void HalfbandFirPair<Frame>::decimate (const Frame* input, Frame* output, int count) noexcept
{
    constexpr int chunk = 16;

    // The middle-rate sequence: the carry, then B's outputs.
    Frame middle[2 * chunk + 1];
    // A chunk takes 64 input frames; B fills middle[1] to middle[32], A reads middle[0] to
    // middle[31], and middle[32] waits as the next carry.
    int done = 0;

    for (; done + chunk <= count; done += chunk)
    {
        middle[0] = carry;
        stageB.decimate (input + 4 * done, middle + 1, 2 * chunk);
        carry = middle[2 * chunk];
        stageA.decimate (middle, output + done, chunk);
    }

    // Leftover frames go one at a time through the same carry, so the split into chunks does not
    // change the sequence A receives.
    for (; done < count; ++done)
    {
        middle[0] = carry;
        stageB.decimate (input + 4 * done, middle + 1, 2);
        carry = middle[2];
        stageA.decimate (middle, output + done, 1);
    }
}

template <typename Frame>
void HalfbandFirPair<Frame>::reset() noexcept
{
    stageA.reset();
    stageB.reset();
    carry = Frame {};
}

// The template bodies are defined here, so other sources can link only against the frame types
// instantiated below.
template class FirHistory<MonoFrame>;
template class FirHistory<StereoFrame>;
template class HalfbandFir<MonoFrame>;
template class HalfbandFir<StereoFrame>;
template class HalfbandDecimator<MonoFrame>;
template class HalfbandDecimator<StereoFrame>;
template class HalfbandFirPair<MonoFrame>;
template class HalfbandFirPair<StereoFrame>;
