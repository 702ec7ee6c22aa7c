#pragma once

#include "dsp/core/Frame.h"

// The soft output saturation of the "Precise" and "Insane" qualities: a first-order 5 Hz
// high-pass whose state passes through a tanh-like curve, solved implicitly per sample. For
// small signals it is the plain high-pass (-3.01 dB at its corner, unity at Nyquist); at high
// levels only the lowest frequencies, which the state follows, reach the flatter part of the
// curve. Works 18 dB below full scale, so that 0 dBFS sits well inside the curve.
struct OutputSaturator
{
    double a = 0.0;
    double w = 0.0;
    double shapedPrevious = 0.0;
    double statePrevious = 0.0;

    // Corner at a normalised frequency; clears the state.
    void design (double normalisedFrequency) noexcept;

    // Sets the corner and keeps the state.
    void setCorner (double normalisedFrequency) noexcept;

    void reset() noexcept { shapedPrevious = statePrevious = 0.0; }

    double process (double x) noexcept;

    // process() on each lane of count stereo frames in place, left's state on the left lane and
    // right's on the right, with both lanes' arithmetic in one set of vector operations.
    static void processLanes (OutputSaturator& left, OutputSaturator& right, StereoFrame* frames, int count) noexcept;
};
