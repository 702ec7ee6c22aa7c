/*
 * Answers numbered reads with juce::var values and carries out numbered commands, both mostly by
 * calls on engineFront. A read fills a buffer from the engine and passes it to a helper that turns
 * it into an array var; flags go back as plain vars. A void var means that there is nothing to
 * report. Some commands prepare what a later read returns: a curve is invalidated, given new
 * frequencies or requested first, and fetched afterwards. Reads are not all repeatable, since the
 * notice text is emptied by the read that returns it.
 */
#include "product/KestruneVeskZQAudioProcessor.h"

#include "processor/DataIds.h"

#include <vector>

// The product's answers to the value exchange. Analyser, curve, meter and learn values come from
// the engine in use: the mono engine in "Mono" and on a mono bus, the stereo engine otherwise.
// Fixed-size values are assembled on the stack; only the curves and the learn capture allocate
// a vector of their length.

namespace
{
constexpr int displayPoints = SpectrumAnalyser::displayPointCount;
constexpr int analysisBands = SpectrumAnalyser::analysisBandCount;
// Average, gated level and percentile, in the order in which analysisBandTable interleaves them.
// Another statistic needs its own write in that loop as well as a higher count here.
constexpr int statisticsPerBand = 3;
constexpr int meteredBands = bandSlotCount; // the six bands, then the wide band

// Copies the values in order, so the result does not depend on the caller's buffer, which is often
// on the stack. The buffer must hold at least count values. A count of 0 gives an empty array,
// which a reader can tell from the void var that stands for no answer.
juce::var doublesToVar (const double* values, int count)
{
    juce::Array<juce::var> elements;
    elements.ensureStorageAllocated (count);

    for (int i = 0; i < count; ++i)
        elements.add (values[i]);

    return juce::var (std::move (elements));
}

// The parameter is a reference to an array of fixed length, so a buffer of another length does not
// compile. The two band helpers and the meter helper below rely on the same check.
juce::var curveToVar (const double (&values)[displayPoints])
{
    return doublesToVar (values, displayPoints);
}

juce::var bandValuesToVar (const double (&values)[analysisBands])
{
    return doublesToVar (values, analysisBands);
}

juce::var bandTriplesToVar (const double (&values)[analysisBands * statisticsPerBand])
{
    return doublesToVar (values, analysisBands * statisticsPerBand);
}

juce::var bandMetersToVar (const double (&values)[meteredBands])
{
    return doublesToVar (values, meteredBands);
}

juce::var doubleVectorToVar (const std::vector<double>& values)
{
    return doublesToVar (values.data(), (int) values.size());
}

// A var holds floating-point numbers as double; widening a float is exact, so the captured values
// arrive unchanged.
juce::var floatVectorToVar (const std::vector<float>& values)
{
    juce::Array<juce::var> elements;
    elements.ensureStorageAllocated ((int) values.size());

    for (const float value : values)
        elements.add ((double) value);

    return juce::var (std::move (elements));
}

// The elements of an array value as doubles; false for any other value.
bool varToDoubles (const juce::var& value, std::vector<double>& out)
{
    const auto* elements = value.getArray();

    if (elements == nullptr)
        return false;

    // Cleared only once the value is known to be an array, so a refused value leaves the caller's
    // vector as it was. An empty array is accepted and gives true with no elements.
    out.clear();
    out.reserve ((size_t) elements->size());

    // Elements are converted, not checked: a void element becomes 0.0.
    for (const auto& element : *elements)
        out.push_back ((double) element);

    return true;
}
} // namespace

juce::var KestruneVeskZQAudioProcessor::getData (int id)
{
    // Negative ids compare as huge unsigned numbers.
    if ((unsigned int) id >= (unsigned int) DataId::count)
        return {};

    switch (id)
    {
        case DataId::sidechainEnabled:
            return sidechainEnabled;
        case DataId::monoInput:
            return monoInput;
        case DataId::hostBypassed:
            return hostBypassed;
        case DataId::bandSolo:
            return bandSolo;
        case DataId::dynamicsActive:
            return engineFront.hasDynamicBands();
        case DataId::analyserMode:
            // The mode last handled by applyAnalyserMode, which can lag behind the parameter until
            // that is applied. The enum is cast because a var has no enum form.
            return static_cast<int> (appliedAnalyserMode);
        case DataId::learnCaptureOn:
            return engineFront.isLearnCaptureOn();

        case DataId::analyserFrequencies:
        case DataId::analyserLevels:
        case DataId::sidechainAnalyserCurve:
        {
            // Zeroed first, so a point the engine leaves unwritten reads as 0.0 and not as an
            // indeterminate value.
            double result[displayPoints] {};

            if (id == DataId::analyserFrequencies)
                engineFront.getAnalyserSpectrum (result, nullptr);
            else if (id == DataId::analyserLevels)
                engineFront.getAnalyserSpectrum (nullptr, result);
            else
                engineFront.computeAnalyserCurve (result);

            return curveToVar (result);
        }

        case DataId::analysisBandFrequencies:
        case DataId::bandAverageLevels:
        case DataId::bandGatedLevels:
        case DataId::bandLevelPercentiles:
        {
            double result[analysisBands] {};

            // One engine call serves two ids: its first output takes the frequencies, its second
            // the average levels, and null is passed for the one not wanted.
            if (id == DataId::analysisBandFrequencies)
                engineFront.getAnalyserBandFrequencies (result, nullptr);
            else if (id == DataId::bandAverageLevels)
                engineFront.getAnalyserBandFrequencies (nullptr, result);
            else if (id == DataId::bandGatedLevels)
                engineFront.getBandGatedLevels (result);
            else
                engineFront.getBandLevelPercentiles (result);

            return bandValuesToVar (result);
        }

        case DataId::analysisBandTable:
        {
            double averages[analysisBands] {}, gated[analysisBands] {}, percentiles[analysisBands] {};
            engineFront.getAnalyserBandFrequencies (nullptr, averages);
            engineFront.getBandGatedLevels (gated);
            engineFront.getBandLevelPercentiles (percentiles);

            double table[analysisBands * statisticsPerBand] {};

            // Three neighbouring values per band: band 2 fills elements 6, 7 and 8 with its
            // average, gated level and percentile.
            for (int band = 0; band < analysisBands; ++band)
            {
                table[statisticsPerBand * band] = averages[band];
                table[statisticsPerBand * band + 1] = gated[band];
                table[statisticsPerBand * band + 2] = percentiles[band];
            }

            return bandTriplesToVar (table);
        }

        case DataId::eqCurveDisplay:
        case DataId::eqCurveBands:
        case DataId::dynamicEqCurveDisplay:
        case DataId::dynamicEqCurveBands:
        {
            const bool dynamic = id == DataId::dynamicEqCurveDisplay || id == DataId::dynamicEqCurveBands;
            // Curve 0 is the display curve and 1 the band curve, the numbering performCommand also
            // uses.
            const int curve = id == DataId::eqCurveDisplay || id == DataId::dynamicEqCurveDisplay ? 0 : 1;

            // Static curves only when they changed; dynamic ones on every read while they move.
            if (dynamic ? ! engineFront.hasDynamicBands() : ! engineFront.takeCurveDirty (curve))
                return {};

            // computeCurve receives only a pointer, so the length must come from getCurveSize for
            // the same curve.
            std::vector<double> result ((size_t) engineFront.getCurveSize (curve));
            engineFront.computeCurve (curve, result.data(), dynamic);
            return doubleVectorToVar (result);
        }

        case DataId::bandDetectorLevels:
        case DataId::bandDynamicGains:
        {
            // Without dynamic bands the answer is void, not a row of zeros that would look like
            // real readings.
            if (! engineFront.hasDynamicBands())
                return {};

            double result[meteredBands] {};

            for (int band = 0; band < meteredBands; ++band)
                result[band] = id == DataId::bandDetectorLevels ? engineFront.getBandDetectorLevel (band)
                                                                : engineFront.getBandGainChange (band);

            return bandMetersToVar (result);
        }

        case DataId::dynamicGainCurve:
        {
            // Computed only on request: requestDynamicGainCurve asks for it, and a read without a
            // request returns void.
            if (! engineFront.takeLiveCurveRequest())
                return {};

            // The live curve is sized like curve 0, the display curve.
            std::vector<double> result ((size_t) engineFront.getCurveSize (0));
            engineFront.computeLiveCurve (result.data());
            return doubleVectorToVar (result);
        }

        case DataId::eqAutoGainDb:
            return engineFront.getAutoGainDb();
        case DataId::loudnessMatchDb:
            return engineFront.getLoudnessMatchDb();
        case DataId::learnCapture:
            return floatVectorToVar (engineFront.getLearnCapture());

        case DataId::noticeText:
        {
            if (noticeText.isEmpty())
                return {};

            // Returns the text and leaves the member empty in one step, so each notice is
            // delivered once and the next read gets void.
            return std::exchange (noticeText, {});
        }

        default:
            return {};
    }
}

// Unknown ids fall through to the default and change nothing. The switches convert whatever they
// are given to bool, so a void value turns them off.
void KestruneVeskZQAudioProcessor::performCommand (int id, const juce::var& value)
{
    switch (id)
    {
        case CommandId::resetLearnAnalysis:
            engineFront.resetAnalyserAccumulation();
            engineFront.clearLearnCapture();
            break;

        case CommandId::setLearnCapture:
            engineFront.setLearnCapture ((bool) value);
            break;

        case CommandId::invalidateDisplayCurve:
            engineFront.invalidateCurve (0);
            break;

        case CommandId::invalidateBandCurve:
            engineFront.invalidateCurve (1);
            break;

        case CommandId::requestDynamicGainCurve:
            engineFront.requestLiveCurve();
            break;

        case CommandId::setDisplayFrequencies:
        case CommandId::setBandFrequencies:
        {
            // Every sender passes an array; anything else changes nothing.
            std::vector<double> frequencies;

            // The engine gets a pointer into a local vector, valid only until this case ends. An
            // empty array still reaches it, with a count of 0.
            if (varToDoubles (value, frequencies))
                engineFront.setCurveFrequencies (id == CommandId::setDisplayFrequencies ? 0 : 1, frequencies.data(),
                                                 (int) frequencies.size());
            break;
        }

        case CommandId::setBandSolo:
            // Kept in the member as well, because getData answers bandSolo from there and not from
            // the engine; the two must change together.
            bandSolo = (bool) value;
            engineFront.setSolo (bandSolo);
            break;

        default:
            break;
    }
}
