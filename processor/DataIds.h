#pragma once

#include "processor/DataInterface.h"

// The ids of the product's value exchange (DataInterface): the values readers fetch and the
// commands they send. Every value is a juce::var; the arrays hold doubles.
namespace DataId
{
enum : int
{
    sidechainEnabled = 0,
    monoInput,
    hostBypassed,
    bandSolo,
    dynamicsActive,
    analyserMode,
    learnCaptureOn,
    analyserFrequencies,
    analyserLevels,
    sidechainAnalyserCurve,
    analysisBandFrequencies,
    bandAverageLevels,
    bandGatedLevels,
    bandLevelPercentiles,
    analysisBandTable, // 49 bands x (average, gated mean, 95 % level), interleaved per band
    eqCurveDisplay,
    eqCurveBands,
    dynamicEqCurveDisplay,
    dynamicEqCurveBands,
    bandDetectorLevels,
    bandDynamicGains,
    dynamicGainCurve,
    eqAutoGainDb,
    loudnessMatchDb,
    learnCapture,
    noticeText,
    count
};

static_assert (count == DataInterface::numIds, "every data id has a slot in the exchange");
} // namespace DataId

namespace CommandId
{
enum : int
{
    resetLearnAnalysis = 0,
    setLearnCapture,
    invalidateDisplayCurve,
    invalidateBandCurve,
    requestDynamicGainCurve,
    setDisplayFrequencies,
    setBandFrequencies,
    setBandSolo,
    count
};
} // namespace CommandId
