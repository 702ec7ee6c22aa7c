#pragma once

#include "dsp/filters/AnalogPrototypes.h"
#include "dsp/filters/FirstOrderSection.h"

// The 2 Hz first-order high-pass that the "Surgical" kernels run on the difference the bands
// make in the "Precise" and "Insane" quality modes.
template <typename Frame>
struct DifferenceHighPass
{
    FirstOrderSection<Frame> highPass;

    void prepare (double rate) noexcept
    {
        const AnalogFirstOrder sOverSPlusOne { 1.0, 0.0, 1.0, 1.0 };
        highPass.copyCoefficientsFrom (bilinearTransform (sOverSPlusOne, 2.0 / rate));
    }

    // In place.
    void process (Frame* frames, int count) noexcept { highPass.processBlock (frames, frames, count); }

    void reset() noexcept { highPass.reset(); }
};
