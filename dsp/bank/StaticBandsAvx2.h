#pragma once

#include "dsp/core/Frame.h"
#include "dsp/filters/BiquadSection.h"

// One band of the static kernels' passes: its section's coefficients, the factor its input is
// scaled by (a parallel band's gain above the wide gain, or a cut band's feedback coefficient c)
// and its running state, which a pass reads at its start and writes back at its end.
template <typename Frame>
struct StaticBand
{
    double b0, b1, b2, A1, A2, factor;
    BiquadState<Frame>* state;
};

// The static kernels' two passes over stereo frames, built for AVX2 with FMA: call them only
// where kzv::dsp::cpuHasAvx2Fma() says so. They compute what the baseline passes compute and
// differ from them only by rounding.
namespace staticBandsAvx2
{
// out[k] = wideGain x[k] plus the parallel share of each band (count at most 6), frame by frame;
// out may be x. Two bands and both channels run as the four lanes of one vector.
void addParallelShares (const StereoFrame* x, StereoFrame* out, int n, double wideGain,
                        const StaticBand<StereoFrame>* bands, int count) noexcept;

// The cut bands' feedback loop (count 1 to 6) over acc, in place: y = (acc - H) / onePlusC, each
// band then fed factor y; onePlusC is 1 plus the sum of factor b0.
void solveCuts (StereoFrame* acc, int n, const StaticBand<StereoFrame>* cuts, int count, double onePlusC) noexcept;
} // namespace staticBandsAvx2
