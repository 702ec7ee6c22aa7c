#pragma once

#include "dsp/core/Frame.h"

// A stereo loudness matcher's per-frame work over a block in the plain form the wide vector code
// reads: its two detectors side by side in one 256-bit register (the dry lanes low, the processed
// lanes high), the ratio of their lane means and the gain smoother. Every lane computes what
// LoudnessMatcher<StereoFrame>::process () computes, bit for bit.
struct LoudnessLanes
{
    // Coefficients b0, b1, b2, A1, A2 of the detectors' high shelf, high-pass and power smoother
    // (the same for both detectors), then of the gain smoother.
    double sections[3][5];
    double smoother[5];

    // x1, x2, y1, y2 of each detector section, and of the gain smoother; in and out.
    StereoFrame dryState[3][4];
    StereoFrame processedState[3][4];
    double smootherState[4];

    // The gain smoother's input held while either level is at or below the threshold; in and out.
    double running;
    double threshold;
};

// Runs frames (one or more) frames of the dry and processed blocks. Only where
// kzv::dsp::cpuHasAvx2Fma () says so.
void matchLoudnessAvx2 (LoudnessLanes& lanes, const StereoFrame* dry, const StereoFrame* processed,
                        int frames) noexcept;

// The same with 512-bit registers, bit for bit. Only where kzv::dsp::cpuHasAvx512 () says so.
void matchLoudnessAvx512 (LoudnessLanes& lanes, const StereoFrame* dry, const StereoFrame* processed,
                          int frames) noexcept;

// A mono loudness matcher's per-frame work over a block in the plain form the wide vector code
// reads: its two detectors as the lanes of one stereo detector (the dry lane low), the ratio of
// their levels and the gain smoother. Every lane computes what LoudnessMatcher<MonoFrame>::process ()
// computes, bit for bit.
struct MonoLoudnessLanes
{
    // Coefficients b0, b1, b2, A1, A2 of the detectors' high shelf, high-pass and power smoother
    // (the same for both detectors), then of the gain smoother.
    double sections[3][5];
    double smoother[5];

    // x1, x2, y1, y2 of each detector section, the dry detector's in the low lane, and of the
    // gain smoother; in and out.
    StereoFrame state[3][4];
    double smootherState[4];

    // The gain smoother's input held while either level is at or below the threshold; in and out.
    double running;
    double threshold;
};

// Runs frames frames of the dry and processed blocks. Only where kzv::dsp::cpuHasAvx2Fma () says so.
void matchMonoLoudnessAvx2 (MonoLoudnessLanes& lanes, const double* dry, const double* processed, int frames) noexcept;

// One stereo detector (the high shelf, the high-pass and the power smoother) in the plain form
// the wide vector code reads: coefficients b0, b1, b2, A1, A2 and state x1, x2, y1, y2 of each
// section, the state in and out.
struct LoudnessDetectorLanes
{
    double sections[3][5];
    StereoFrame state[3][4];
};

// Steps the detector over frames frames as LoudnessDetector<StereoFrame>::process () does, bit for
// bit, without the levels: the high shelf and the high-pass run as the halves of one 256-bit
// register, the high-pass a few frames behind. Only where kzv::dsp::cpuHasAvx2Fma () says so.
void advanceLoudnessAvx2 (LoudnessDetectorLanes& lanes, const StereoFrame* frames, int count) noexcept;
