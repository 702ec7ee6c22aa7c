#pragma once

#include "dsp/core/Frame.h"
#include "dsp/filters/BiquadSection.h"

// One band's side-chain filter in a pass: its section (coefficients and state; the state is read
// at the pass's start and written back at its end), the block its output goes to and the factor
// that output is scaled by.
template <typename Frame>
struct SidechainTap
{
    BiquadSection<Frame>* section;
    Frame* out;
    double scale;
};

// What one pass over a side-chain block does: every tap filters bandInput into its own block,
// and, when wideOutput is set, wideInput runs through the chain of sections in series and, scaled
// by wideScale, goes to wideOutput. At most six taps and six chained sections; only the first
// tapCount taps and chainCount sections are read, so the arrays are left uninitialised (a pass is
// made for every block on the audio thread).
template <typename Frame>
struct SidechainPass
{
    const Frame* bandInput = nullptr;
    SidechainTap<Frame> taps[6];
    int tapCount = 0;

    const Frame* wideInput = nullptr;
    Frame* wideOutput = nullptr;
    double wideScale = 1.0;
    BiquadSection<Frame>* chain[6];
    int chainCount = 0;

    int frames = 0;
};

// Runs a pass with the widest vector code the processor has (kzv::dsp::cpuHasAvx2Fma()).
template <typename Frame>
void runSidechainPass (const SidechainPass<Frame>& pass) noexcept;

// The baseline form of a pass, whatever the processor: the taps two at a time, the chain two
// sections at a time, then the wide output's scaling. Every filter computes what its own
// processBlock() computes, and the wide output is then scaled as SampleBlock::scale() scales.
template <typename Frame>
void runSidechainPassBaseline (const SidechainPass<Frame>& pass) noexcept;
