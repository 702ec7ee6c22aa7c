#include "smartops/writers/CutFilterWriter.h"

#include "smartops/solver/CurveShape.h"
#include "smartops/solver/CutFilterFit.h"
#include "smartops/writers/ResultWriters.h"

#include <algorithm>

namespace smartops
{
void writeCutFilters (FragmentText& text, const Curve& curve, const OperationSettings& settings, bool gentle)
{
    // With the extended switch off, as every caller has it, the steep slopes are offered exactly
    // when the filters are not gentle; the switch turns that round.
    const bool extended = settings.extendedSlopes == gentle;
    auto fit = fitCutFilters (curve, extended);

    if (gentle)
    {
        fit.highPassFrequency *= 0.5;
        fit.lowPassFrequency *= 2.0;
    }

    if (isTarget (settings, targetHighPass))
    {
        text.add ("hpActive_master", "On");
        text.add ("hpType_master", cutSlopeName (fit.highPassSlope));
        text.addNumber ("hpFreq_master", std::max (fit.highPassFrequency, lowestFitFrequency));
    }
    else
    {
        text.add ("hpActive_master", "Off");
    }

    if (isTarget (settings, targetLowPass))
    {
        text.add ("lpActive_master", "On");
        text.add ("lpType_master", cutSlopeName (fit.lowPassSlope));
        text.addNumber ("lpFreq_master", std::min (fit.lowPassFrequency, highestFitFrequency));
    }
    else
    {
        text.add ("lpActive_master", "Off");
    }
}

void writeMatchCutFilters (FragmentText& text, const BandRecords& records, const OperationSettings& settings)
{
    if (! isTarget (settings, targetHighPass) && ! isTarget (settings, targetLowPass))
    {
        text.add ("hpActive_master", "Off");
        text.add ("lpActive_master", "Off");
        return;
    }

    Curve reference;

    for (const auto& record : records)
        reference.push_back ({ record.frequency, record.referenceGated });

    writeCutFilters (text, reference, settings, settings.amount < 0.9);
}

juce::String writeAutoCutFilters (const Curve& curve, const OperationSettings& settings, bool gentle)
{
    if (positiveFrequencyPoints (curve).size() < 2)
        return {};

    FragmentText text;
    writeCutFilters (text, curve, sanitised (settings), gentle);
    return text.toString();
}
} // namespace smartops
