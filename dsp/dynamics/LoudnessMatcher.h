#pragma once

#include "dsp/core/Frame.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/dynamics/LoudnessLanes.h"
#include "dsp/filters/BiquadSection.h"

#include <type_traits>
#include <vector>

// Short-term loudness: a +4 dB high shelf at 1500 Hz and a 45 Hz high-pass weight the signal,
// whose power is then smoothed by a 20 Hz low-pass; the result is the RMS level per frame.
template <typename Frame>
struct LoudnessDetector
{
    void prepare (double rate) noexcept;
    void reset() noexcept;

    // Replaces the block by its per-frame, per-lane loudness level.
    void process (SampleBlock<Frame>& block) noexcept;

    BiquadSection<Frame> highShelf;
    BiquadSection<Frame> highPass;
    BiquadSection<Frame> powerSmoother;
};

// The gain that brings the dry signal to the processed signal's loudness: the ratio of the two
// loudness levels, smoothed by a 1/3 Hz low-pass and frozen while either side is below -60 dB,
// so quiet passages, fades and digital silence never divide by zero. The output stage applies
// it to the dry signal in the equal-loudness bypass.
//
// While the two signals are equal and above -60 dB, their ratio of 1 is the smoother's input
// whatever the levels: the dry frames then wait in a backlog, and the detector runs over them
// only when the signals part (the detector stays warm for a switch without running). The backlog keeps the
// last detectorMemorySeconds; a detector that missed older frames starts from zero state before
// it, which the slowest of its poles (the 20 Hz power smoother, e^(-89 t)) has forgotten to
// e^(-35) by then. Frames start waiting only once a level was found clearly above -60 dB;
// equal signals that fall below it while they wait keep the ratio 1 in the smoother.
template <typename Frame>
class LoudnessMatcher
{
public:
    static constexpr double detectorMemorySeconds = 0.4;

    // Designs both detectors and the gain smoother for the base sample rate and sizes the
    // backlog for it (allocates when its size changes); waiting frames run through the old
    // designs first.
    void prepare (double rate);

    // Clears the detectors and the backlog and settles the gain smoother on unity.
    void reset() noexcept;

    // Updates the gain from one block of each signal; the blocks are left unchanged.
    void process (const SampleBlock<Frame>& dry, const SampleBlock<Frame>& processed) noexcept;

    double getGain() const noexcept { return gain; }

    // Dry frames the detector has not run yet.
    int getWaitingFrames() const noexcept { return backlogCount; }

private:
    // Keeps the dry frames for the detector in the backlog, the oldest beyond its size dropped.
    void defer (const Frame* frames, int count) noexcept;

    // Runs the dry detector over the waiting frames (from zero state after dropped ones) and
    // hands its state to the processed detector.
    void catchUp() noexcept;

    // Steps the dry detector's state over frames whose levels nothing reads (equal signals, the
    // gain smoother holding): in wide vectors where the processor has them (stereo).
    void advanceDryDetector (const Frame* frames, int count) noexcept;
    void advanceWithWideVectors (const Frame* frames, int count) noexcept;

    // The general step with both detectors side by side in wide vectors (AVX2 only), on the
    // state holdWideState() took from the detectors and the gain smoother; releaseWideState()
    // writes it back.
    void matchWithWideVectors (const SampleBlock<Frame>& dry, const SampleBlock<Frame>& processed, int frames) noexcept;
    void holdWideState() noexcept;
    void releaseWideState() noexcept;

    using WideLanes = std::conditional_t<std::is_same_v<Frame, StereoFrame>, LoudnessLanes, MonoLoudnessLanes>;

    LoudnessDetector<Frame> dryDetector;
    LoudnessDetector<Frame> processedDetector;
    BiquadSection<MonoFrame> gainSmoother;
    double gain = 1.0;

    // The processed detector took the dry one's state after the last block: both are known to
    // be alike without comparing them.
    bool detectorsInStep = false;

    // A ring of dry frames the detector has not run: backlogCount of them, ending before
    // backlogEnd; backlogDropped when older ones were lost. Frames wait only while the detectors
    // are in step.
    std::vector<Frame> backlog;

    // The dry level at the first frame of the last block that computed it was clearly above the
    // floor: frames may start waiting.
    bool levelAboveFloor = false;

    // While the general step runs block after block in wide vectors, the detectors' and the gain
    // smoother's state stays in its form (wideStateHeld) instead of being copied in and out of
    // the sections at every block; every other step reads the sections, so it writes it back first.
    WideLanes wide {};
    bool wideStateHeld = false;

    int backlogEnd = 0;
    int backlogCount = 0;
    bool backlogDropped = false;
};

extern template struct LoudnessDetector<MonoFrame>;
extern template struct LoudnessDetector<StereoFrame>;
extern template class LoudnessMatcher<MonoFrame>;
extern template class LoudnessMatcher<StereoFrame>;
