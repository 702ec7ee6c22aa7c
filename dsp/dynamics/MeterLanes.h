#pragma once

#include "dsp/core/Frame.h"

// One stereo meter's per-frame work over a block in the plain form the wide vector code reads:
// the running sum of its detector levels and the gain-smoothing pole with the smallest
// smoothed gain so far. Two meters share one 256-bit register; every lane computes what
// LevelMeter::updateSideBySide () computes, bit for bit.
struct MeterLanes
{
    const StereoFrame* levels;
    const StereoFrame* gains;
    double b0, b1, A1;    // the smoothing pole's coefficients
    StereoFrame sum;      // in and out
    StereoFrame x1, y1;   // the pole's state, in and out
    StereoFrame smallest; // in and out
};

// Runs count meters (at most 8; in pairs with AVX2, an odd last one beside a copy of itself) over
// frames frames.
// Only where kzv::dsp::cpuHasAvx2Fma () says so.
void stepMetersAvx2 (MeterLanes* lanes, int count, int frames) noexcept;
