/*
 * Hands each operation of the writer interface to the free function of the same name and returns
 * its text unchanged. No call leaves state behind, so the methods need no order among themselves.
 * Only the usable range changes form on the way, from a struct to a pair.
 */
#include "smartops/writers/SolverResultWriters.h"

#include "smartops/solver/CutFilterFit.h"
#include "smartops/writers/ResultWriters.h"

namespace smartops
{
juce::String SolverResultWriters::writeStaticMatch (const std::vector<BandRecord>& records,
                                                    const OperationSettings& settings, bool referenceIsPinkNoise,
                                                    const StopCheck& shouldStop) const
{
    // The namespace must be spelled out: inside the method the bare name finds the method itself,
    // which would then call itself without end.
    return smartops::writeStaticMatch (records, settings, referenceIsPinkNoise, shouldStop);
}

juce::String SolverResultWriters::writeDynamicMatch (const std::vector<BandRecord>& records,
                                                     const OperationSettings& settings, bool referenceIsPinkNoise,
                                                     const StopCheck& shouldStop) const
{
    return smartops::writeDynamicMatch (records, settings, referenceIsPinkNoise, shouldStop);
}

juce::String SolverResultWriters::writeDeresonate (const std::vector<BandRecord>& records, bool dynamic,
                                                   const OperationSettings& settings, const StopCheck&) const
{
    // The stop check ends here, since the free function has no parameter for it.
    return smartops::writeDeresonate (records, dynamic, settings);
}

juce::String SolverResultWriters::writeGenerate (const std::vector<BandRecord>& records,
                                                 const OperationSettings& settings, bool multiband,
                                                 const StopCheck& shouldStop) const
{
    return smartops::writeGenerate (records, settings, multiband, shouldStop);
}

juce::String SolverResultWriters::writeAutoCutFilters (const std::vector<CurvePoint>& curve,
                                                       const OperationSettings& settings, bool gentle) const
{
    return smartops::writeAutoCutFilters (curve, settings, gentle);
}

std::pair<double, double> SolverResultWriters::usableRangeOfCurve (const std::vector<CurvePoint>& curve) const
{
    const auto range = smartops::usableRangeOfCurve (curve);
    // The pair's members carry no names, so callers rely on this order: low first, high second.
    return { range.low, range.high };
}
} // namespace smartops
