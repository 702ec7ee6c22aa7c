#pragma once

#include "dsp/core/Modes.h"

// Model indexes of the product's 139 parameters. The index is a parameter's identity inside
// the running system (signal processing, editor controls, undo history, host adaptors); its
// id is its identity in documents.
//
// Band b (0 to 5) occupies the 18 indexes from b * paramsPerBand in BandParam order; the
// cut filters, the wide band, the master section and the global modes follow.
namespace ProductParam
{
// The offset of a parameter inside its band's block.
enum BandParam : int
{
    bandSelected = 0,
    bandActive,
    bandGain,
    bandQ,
    bandFreq,
    bandType,
    bandSCQ,
    bandSCFreq,
    bandSCType,
    bandDynDirection,
    bandDynLookahead,
    bandDynActive,
    bandDynThreshold,
    bandDynRatio,
    bandDynSplit,
    bandDynAttack,
    bandDynReleaseType,
    bandDynRelease,
    paramsPerBand
};

constexpr int bandIndex (int band, int offset) noexcept
{
    return band * paramsPerBand + offset;
}

enum Index : int
{
    hpSelected = bandCount * paramsPerBand,
    hpActive,
    hpFreq,
    hpType,
    lpSelected,
    lpActive,
    lpFreq,
    lpType,

    wideGain,
    wideDynActive,
    wideDynThreshold,
    wideDynRatio,
    wideDynAttack,
    wideDynDirection,
    wideDynLookahead,
    wideDynReleaseType,
    wideDynRelease,

    masterBypass,
    masterDelta,
    masterDryMix,
    masterGain,
    eqAutoGain,

    quality,
    channels,
    analyserMode,
    displayEqRange,
    displayFftRange,
    sidechainMode,
    filterMode,
    fixedLatency,
    analyserSpeed,

    numParameters
};

static_assert (hpSelected == 108 && wideGain == 116 && masterBypass == 125 && quality == 130 && numParameters == 139,
               "the model indexes are fixed");
} // namespace ProductParam
