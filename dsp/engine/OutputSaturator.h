#pragma once

#include "dsp/core/Frame.h"
#include "dsp/core/LevelMaths.h"

// The soft output saturation of the "Precise" and "Insane" qualities: a first-order 5 Hz
// high-pass whose state passes through a tanh-like curve, solved implicitly per sample. For
// small signals it is the plain high-pass (-3.01 dB at its corner, unity at Nyquist); at high
// levels only the lowest frequencies, which the state follows, reach the flatter part of the
// curve. Works 18 dB below full scale, so that 0 dBFS sits well inside the curve.
struct OutputSaturator
{
    // tanh (1) and the slope of the straight lines that continue the curve beyond +-1.
    static constexpr double kneeValue = 0.7615941559574054;
    static constexpr double outerSlope = 0.4199743416363573;

    // The input's level below full scale.
    static inline const double headroom = decibelsToGain (-18.0);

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
    // right's on the right, with both lanes' arithmetic in one set of vector operations: the AVX2
    // form (OutputSaturatorAvx2.h) where the processor has it, else processLanesBaseline.
    static void processLanes (OutputSaturator& left, OutputSaturator& right, StereoFrame* frames, int count) noexcept;

    // processLanes on every processor, each lane's value exactly the one process() gives.
    static void processLanesBaseline (OutputSaturator& left, OutputSaturator& right, StereoFrame* frames,
                                      int count) noexcept;
};
