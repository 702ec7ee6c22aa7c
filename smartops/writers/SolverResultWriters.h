#pragma once

#include "smartops/ResultWriters.h"

namespace smartops
{
// The learn controller's writers: each operation's writer of this folder and the cut fit's
// usable range, as the controller calls them on its thread. Stateless, so one may serve every
// controller at once.
class SolverResultWriters final : public ResultWriters
{
public:
    juce::String writeStaticMatch (const std::vector<BandRecord>& records, const OperationSettings& settings,
                                   bool referenceIsPinkNoise, const StopCheck& shouldStop) const override;
    juce::String writeDynamicMatch (const std::vector<BandRecord>& records, const OperationSettings& settings,
                                    bool referenceIsPinkNoise, const StopCheck& shouldStop) const override;

    // A deresonation searches no further than one sweep over the curve: it finishes rather
    // than asks.
    juce::String writeDeresonate (const std::vector<BandRecord>& records, bool dynamic,
                                  const OperationSettings& settings, const StopCheck& shouldStop) const override;

    juce::String writeGenerate (const std::vector<BandRecord>& records, const OperationSettings& settings,
                                bool multiband, const StopCheck& shouldStop) const override;
    juce::String writeAutoCutFilters (const std::vector<CurvePoint>& curve, const OperationSettings& settings,
                                      bool gentle) const override;
    std::pair<double, double> usableRangeOfCurve (const std::vector<CurvePoint>& curve) const override;
};
} // namespace smartops
