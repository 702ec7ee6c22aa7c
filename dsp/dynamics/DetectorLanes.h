#pragma once

#include "dsp/core/Frame.h"
#include "dsp/core/LevelMaths.h"

// One stereo band detector's recursions over a block (the power's smoothing filters, the peak
// follower and the gain smoother) in the plain form the wide vector code reads. Two detectors
// share one 256-bit register, so one instruction, and one division, serves both. Every lane
// computes what BandDetector<StereoFrame> computes, within rounding: multiply-adds are fused, the
// steps divide by their widths as multiplications by reciprocals, and each blend a x + (1 - a) y
// is taken as y + a (x - y), so the chains from frame to frame are short, and every other
// detector's levels come from a refined reciprocal square root estimate (amplitudesAvx2).
struct DetectorLanes
{
    // The power's smoothing, in place over power: a third-order section with coefficients b0, b1,
    // b2, b3, A1, A2, A3 (a second-order one has b3 = A3 = 0) and state x1, x2, x3, y1, y2, y3;
    // then its slow average into slow through a one-pole (b0, b1, A1; state x1, y1). States in
    // and out.
    double smoothing[7];
    StereoFrame smoothingState[6];
    double slowPole[3];
    StereoFrame slowState[2];

    // The peak follower: the smoothed power in and the follower's output out (in place), its
    // square root out into levels.
    StereoFrame* power;
    StereoFrame* levels;
    double followerB0, followerB1, followerA1;
    StereoFrame followerX1, followerY1; // in and out

    // The gain smoother: the curve's target gains in, the smoothed gains out. slow is the power's
    // slow average, read only with dynamic release.
    StereoFrame* slow;
    const StereoFrame* targets;
    StereoFrame* gains;
    bool rising;
    bool dynamicRelease;
    double attackFrequency, releaseFrequency, fastReleaseFrequency;
    double attackB0, attackB1, attackA1; // the attack's pole, used while a falling gain attacks fully
    double b0, b1, A1, frequency;        // the blended pole in use and its cut-off; in and out
    StereoFrame x1, y1, previousGain;    // in and out
};

// Limits both forms share.
namespace detectorSteps
{
// A relative rise of more than 2.5 % per sample counts as a full rise.
inline constexpr double riseWidth = 0.025;

// A factor a little below 10 dB of power: with a denominator large enough for the product to be
// a normal number, numerator <= denominator x this factor bounds the exact quotient below
// gainPlus10DbSquared, so the rounded quotient cannot exceed it (division rounds monotonically)
// and the transient test's step is exactly 0.
inline const double transientBound = gainPlus10DbSquared * (1.0 - 0x1p-50);
inline constexpr double smallestBoundedPower = 1e-300;
} // namespace detectorSteps

// Run count detectors (pairs in 256-bit registers, an odd one beside its own copy) over frames
// frames. Only where kzv::dsp::cpuHasAvx2Fma () says so.
void smoothPowersAvx2 (DetectorLanes* lanes, int count, int frames) noexcept;
void followPeaksAvx2 (DetectorLanes* lanes, int count, int frames) noexcept;
void smoothGainsAvx2 (DetectorLanes* lanes, int count, int frames) noexcept;

// sqrt (max (power, 0)) frame by frame (a NaN passes) by the estimate followPeaksAvx2 takes for
// every other detector's levels: within about one unit in the last place of the exact root, the
// exact root where the power lies outside the float range.
void amplitudesAvx2 (const StereoFrame* power, StereoFrame* levels, int frames) noexcept;

// The same four frames to a 512-bit register, bit for bit: the frames from 0 up to the last whole
// four, whose count it returns, the rest left to the caller. Only where kzv::dsp::cpuHasAvx512 ()
// says so.
int amplitudesAvx512 (const StereoFrame* power, StereoFrame* levels, int frames) noexcept;

// Two detectors' levels as followPeaksAvx2 takes them four frames at a time: the exact root for
// the first, the estimate for the second; returns the frames done, as amplitudesAvx512 does.
int exactAndEstimatedAmplitudesAvx512 (const StereoFrame* exactPower, StereoFrame* exactLevels,
                                       const StereoFrame* estimatedPower, StereoFrame* estimatedLevels,
                                       int frames) noexcept;
