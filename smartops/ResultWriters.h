#pragma once

#include "smartops/OperationData.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

namespace smartops
{
// Asked between the passes of a long computation: true when the computation should give up
// (the learn thread is told to exit, or the run's request was cancelled or superseded).
using StopCheck = std::function<bool()>;

// The solver's side of the smart operations, as the learn controller calls it on the "learn"
// thread: one writer per kind of operation, each turning the analysis records into the text
// of a preset fragment (an XML element whose attributes are parameter ids and value texts),
// and the cut-filter fit that gives the usable frequency range of a curve. The controller
// picks the writer, caches the text under the run's data and applies it as one undo step; an
// empty text applies nothing.
//
// Implementations are stateless (several controllers share one) and may run on several learn
// threads at once. A writer that is handed a StopCheck asks it between passes and, once it
// returns true, may return early with any text: the controller discards that text without
// caching or applying it.
class ResultWriters
{
public:
    virtual ~ResultWriters() = default;

    // Operations 0 "Static Match" and 1 "Dynamic Match".
    virtual juce::String writeStaticMatch (const std::vector<BandRecord>& records, const OperationSettings& settings,
                                           bool referenceIsPinkNoise, const StopCheck& shouldStop) const = 0;
    virtual juce::String writeDynamicMatch (const std::vector<BandRecord>& records, const OperationSettings& settings,
                                            bool referenceIsPinkNoise, const StopCheck& shouldStop) const = 0;

    // Operations 2 "Static Deresonate" (dynamic false) and 3 "Dynamic Deresonate".
    virtual juce::String writeDeresonate (const std::vector<BandRecord>& records, bool dynamic,
                                          const OperationSettings& settings, const StopCheck& shouldStop) const = 0;

    // Operations 5 "Generate Starting Point" (multiband false) and 6 "Generate Multiband".
    virtual juce::String writeGenerate (const std::vector<BandRecord>& records, const OperationSettings& settings,
                                        bool multiband, const StopCheck& shouldStop) const = 0;

    // Operation 7 "Auto HP/LP": the controller passes the learned gated curve and gentle true.
    virtual juce::String writeAutoCutFilters (const std::vector<CurvePoint>& curve, const OperationSettings& settings,
                                              bool gentle) const = 0;

    // The high-pass and low-pass frequencies (Hz) of the cut-filter fit of the curve with four
    // slopes: the part of the spectrum that carries signal.
    virtual std::pair<double, double> usableRangeOfCurve (const std::vector<CurvePoint>& curve) const = 0;
};
} // namespace smartops
