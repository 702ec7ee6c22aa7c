/*
 * Runs one side-chain pass: the band input goes through independent taps, then, if wanted, the
 * wide input goes through sections in series. The dispatching function picks the AVX2 form or the
 * baseline; the baseline takes taps and chained sections two at a time and finishes an odd one
 * alone. Each loop runs on a working copy of the filter state and stores it back afterwards, so
 * the sections carry on from there in the next block.
 */
#include "dsp/bank/SidechainPass.h"

#include "dsp/bank/SidechainFiltersAvx2.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/filters/RunningBiquad.h"

#include <algorithm>

namespace
{
// Two side-chain filters over the same input, side by side so that their recursions overlap;
// each writes its own output times its scale.
template <typename Frame>
void filterPair (BiquadSection<Frame>& first, BiquadSection<Frame>& second, const Frame* in, Frame* firstOut,
                 Frame* secondOut, double firstScale, double secondScale, int n) noexcept
{
    RunningBiquad<Frame> a (first), b (second);

    for (int k = 0; k < n; ++k)
    {
        // Both filters get the frame as it was before either output is written.
        const Frame x = in[k];
        firstOut[k] = a.process (x) * firstScale;
        secondOut[k] = b.process (x) * secondScale;
    }

    a.store();
    b.store();
}

template <typename Frame>
void filterOne (BiquadSection<Frame>& section, const Frame* in, Frame* out, double scale, int n) noexcept
{
    RunningBiquad<Frame> a (section);

    for (int k = 0; k < n; ++k)
        out[k] = a.process (in[k]) * scale;

    a.store();
}

// Two sections in series, in place, frame by frame, so that the second one's recursion overlaps
// with the first one's.
template <typename Frame>
void chainPair (BiquadSection<Frame>& first, BiquadSection<Frame>& second, Frame* frames, int n) noexcept
{
    RunningBiquad<Frame> a (first), b (second);

    for (int k = 0; k < n; ++k)
        frames[k] = b.process (a.process (frames[k]));

    a.store();
    b.store();
}

// Sections in series, in place, in the given order.
template <typename Frame>
void chainSections (BiquadSection<Frame>* const* sections, int count, Frame* frames, int n) noexcept
{
    int j = 0;

    for (; j + 2 <= count; j += 2)
        chainPair (*sections[j], *sections[j + 1], frames, n);

    // An odd count leaves one section over: with 5, pairs (0, 1) and (2, 3) run above and section
    // 4 runs here.
    if (j < count)
        sections[j]->processBlock (frames, frames, n);
}
} // namespace

template <typename Frame>
void runSidechainPassBaseline (const SidechainPass<Frame>& pass) noexcept
{
    const int n = pass.frames;
    const SidechainTap<Frame>* taps = pass.taps;
    int t = 0;

    // Every pair reads bandInput afresh, so an earlier pair's output block must not overlay it.
    for (; t + 2 <= pass.tapCount; t += 2)
        filterPair (*taps[t].section, *taps[t + 1].section, pass.bandInput, taps[t].out, taps[t + 1].out, taps[t].scale,
                    taps[t + 1].scale, n);

    if (t < pass.tapCount)
        filterOne (*taps[t].section, pass.bandInput, taps[t].out, taps[t].scale, n);

    // Without a wide output the pass ends after the taps, and wideInput and the chain are not
    // read.
    if (pass.wideOutput == nullptr)
        return;

    // The chain works in place, so it gets a copy and wideInput keeps its samples.
    std::copy_n (pass.wideInput, n, pass.wideOutput);
    chainSections (pass.chain, pass.chainCount, pass.wideOutput, n);

    for (int i = 0; i < n; ++i)
        pass.wideOutput[i] *= pass.wideScale;
}

template <typename Frame>
void runSidechainPass (const SidechainPass<Frame>& pass) noexcept
{
    if (kzv::dsp::cpuHasAvx2Fma())
        sidechainFiltersAvx2::run (pass);
    else
        runSidechainPassBaseline (pass);
}

// The template bodies are defined in this source file, so another frame type needs its own
// instantiations here.
template void runSidechainPass (const SidechainPass<MonoFrame>&) noexcept;
template void runSidechainPass (const SidechainPass<StereoFrame>&) noexcept;
template void runSidechainPassBaseline (const SidechainPass<MonoFrame>&) noexcept;
template void runSidechainPassBaseline (const SidechainPass<StereoFrame>&) noexcept;
