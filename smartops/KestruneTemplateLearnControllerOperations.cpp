// The operations: their names, controls and targets, the usable frequency range, and the run of
// one operation on the "learn" thread.

#include "smartops/KestruneTemplateLearnController.h"

#include "platform/StrictXml.h"
#include "processor/KestruneAudioProcessor.h"
#include "smartops/SmartOperation.h"

#include <algorithm>

namespace
{
using smartops::BandRecord;
using smartops::CurvePoint;

// Operation flag indexes: the panel's controls, then the target buttons I to LP.
enum OperationFlag : int
{
    fromFrequencyFlag = 0,
    toFrequencyFlag,
    amountFlag,
    matchLoudnessFlag,
    firstTargetFlag,
    // The four controls take flags 0 to 3, so the button of target t sits at flag 4 + t. A control
    // added before firstTargetFlag shifts every target flag with it.
    wideBandFlag = firstTargetFlag + smartops::targetWideBand,
    highPassFlag = firstTargetFlag + smartops::targetHighPass,
    lowPassFlag = firstTargetFlag + smartops::targetLowPass,
    operationFlagCount = SmartOperationRequest::valueCount
};

// Maps a number that isSmartOperation rejects to the separator. The switches below therefore see
// only enumerators, and an unknown number ends in their separator branch instead of being cast to
// a value that no case handles.
SmartOperation operationOf (int number) noexcept
{
    return isSmartOperation (number) ? (SmartOperation) number : SmartOperation::separator;
}

bool isMatch (int operation) noexcept
{
    return operation == (int) SmartOperation::staticMatch || operation == (int) SmartOperation::dynamicMatch;
}

// Turns the panel's numeric values into typed settings. Switches arrive as numbers too: 0.0 means
// off and anything else means on, both for loudness matching and for each target.
smartops::OperationSettings makeSettings (const SmartOperationRequest& request)
{
    smartops::OperationSettings settings;
    settings.lowestFrequency = request[SmartOperationRequest::lowestFrequency];
    settings.highestFrequency = request[SmartOperationRequest::highestFrequency];
    settings.amount = request[SmartOperationRequest::amount];
    settings.matchLoudness = request[SmartOperationRequest::matchLoudness] != 0.0;

    for (int target = 0; target < smartops::operationTargetCount; ++target)
        settings.targets[(std::size_t) target] = request.target (target) != 0.0;

    settings.extendedSlopes = false;
    return settings;
}
} // namespace

juce::StringArray KestruneTemplateLearnController::getOperationNames() const
{
    // clang-format off
    return { "Static Match", "Dynamic Match", "Static Deresonate", "Dynamic Deresonate", "",
             "Generate Starting Point", "Generate Multiband", "Auto HP/LP" };
    // clang-format on
}

juce::StringArray KestruneTemplateLearnController::getTargetNames() const
{
    return { "I", "II", "III", "IV", "V", "VI", "WB", "", "HP", "LP" };
}

// Decides by name, so the result depends on the exact texts "HP" and "LP" from getTargetNames().
// Every other name counts as a band, the empty one included.
bool KestruneTemplateLearnController::isBandTarget (const juce::String& name) const
{
    return name != "HP" && name != "LP";
}

// Starts with every flag set and then clears what the operation cannot use, so each case lists
// only its exclusions. The caller's array must hold operationFlagCount values, because the fill
// writes all of them whatever the operation is.
void KestruneTemplateLearnController::getOperationTargets (int operation, bool* flags37) const
{
    std::fill (flags37, flags37 + operationFlagCount, true);

    const auto clear = [flags37] (std::initializer_list<int> flags) {
        for (const int flag : flags)
            flags37[flag] = false;
    };

    switch (operationOf (operation))
    {
        case SmartOperation::staticMatch:
        case SmartOperation::dynamicMatch:
            // A pink-noise reference has no loudness of its own to match.
            if (isReferencePinkNoise())
                clear ({ matchLoudnessFlag });
            break;

        case SmartOperation::staticDeresonate:
        case SmartOperation::dynamicDeresonate:
            clear ({ matchLoudnessFlag, wideBandFlag, highPassFlag, lowPassFlag });
            break;

        case SmartOperation::generateStartingPoint:
            clear ({ amountFlag, matchLoudnessFlag });
            break;

        case SmartOperation::generateMultiband:
            clear ({ amountFlag, matchLoudnessFlag, highPassFlag, lowPassFlag });
            break;

        // The cut-filter run takes no range, amount, loudness or band choice, so everything from
        // the first control up to and including WB is cleared. The flags after WB, among them HP
        // and LP, stay set.
        case SmartOperation::autoCutFilters:
            for (int flag = fromFrequencyFlag; flag <= wideBandFlag; ++flag)
                flags37[flag] = false;
            break;

        // The separator, and with it any unknown number, keeps every flag set.
        case SmartOperation::separator:
            break;
    }
}

bool KestruneTemplateLearnController::operationNeedsReference (int operation) const
{
    return isMatch (operation);
}

bool KestruneTemplateLearnController::hasProcessedInputPreview (int operation) const
{
    return isMatch (operation);
}

//==============================================================================
void KestruneTemplateLearnController::getUsableFrequencyRange (double* low, double* high)
{
    const auto writers = getResultWriters();
    double frequencies[analysisBandCount];

    if (writers == nullptr || ! getAnalysisBandFrequencies (frequencies))
        return;

    std::vector<CurvePoint> learnedCurve, referenceCurve;
    bool withReference = false;

    {
        // Both curves are copied under one lock, so they and withReference belong to the same
        // moment. The range search then works on the copies with the lock released.
        const platform::ScopedLock lock (tableLock);
        withReference = hasReference();

        for (std::size_t i = 0; i < learnedGated.size(); ++i)
        {
            learnedCurve.push_back ({ frequencies[i], learnedGated[i] });
            referenceCurve.push_back ({ frequencies[i], reference[i].gated });
        }
    }

    auto range = writers->usableRangeOfCurve (learnedCurve);

    if (withReference)
    {
        const auto referenceRange = writers->usableRangeOfCurve (referenceCurve);
        // The overlap runs from the higher start to the lower end: 40 to 16000 Hz against 60 to
        // 12000 Hz gives 60 to 12000 Hz.
        range = { std::max (range.first, referenceRange.first), std::min (range.second, referenceRange.second) };
    }

    *low = range.first;
    *high = range.second;
}

// Picks the writer for the operation and returns its text, or an empty string for the separator or
// when there are no writers. Most operations work from the records; only the cut filters use the
// curve. The text may be incomplete if shouldStop fired on the way, so the caller has to check for
// abandonment before using it.
juce::String KestruneTemplateLearnController::computeFragment (int operation, const std::vector<BandRecord>& records,
                                                               const std::vector<CurvePoint>& curve,
                                                               const smartops::OperationSettings& settings,
                                                               bool pinkNoise) const
{
    const auto writers = getResultWriters();

    if (writers == nullptr)
        return {};

    // Handed to the long-running writers so that they can ask during a fit whether this request is
    // still wanted. It captures this and is used only within the call.
    const smartops::StopCheck shouldStop = [this] { return shouldAbandonOperation(); };

    switch (operationOf (operation))
    {
        case SmartOperation::staticMatch:
            return writers->writeStaticMatch (records, settings, pinkNoise, shouldStop);
        case SmartOperation::dynamicMatch:
            return writers->writeDynamicMatch (records, settings, pinkNoise, shouldStop);
        case SmartOperation::staticDeresonate:
            // Both deresonate operations share one writer; the second argument is true for the
            // dynamic kind.
            return writers->writeDeresonate (records, false, settings, shouldStop);
        case SmartOperation::dynamicDeresonate:
            return writers->writeDeresonate (records, true, settings, shouldStop);
        case SmartOperation::generateStartingPoint:
        case SmartOperation::generateMultiband:
            return writers->writeGenerate (records, settings, operation == (int) SmartOperation::generateMultiband,
                                           shouldStop);
        case SmartOperation::autoCutFilters:
            return writers->writeAutoCutFilters (curve, settings, true);
        case SmartOperation::separator:
            break;
    }

    return {};
}

// Runs on the "learn" thread. Gives up without caching or applying anything when the thread is
// told to exit or the request is superseded or cancelled.
void KestruneTemplateLearnController::performOperation (int operation, const SmartOperationRequest& request)
{
    double frequencies[analysisBandCount];

    // Without the band frequencies every record would sit at 0 Hz: nothing sound to fit.
    if (! hasUsableLearnedInput() || ! getAnalysisBandFrequencies (frequencies))
        return;

    const auto settings = makeSettings (request);
    // The key starts with the operation and request and receives the records below, so a lookup
    // matches on the input data as well. The pink-noise state is not part of it, which is why code
    // that replaces the reference must clear the cache.
    AnalysisCacheKey key { operation, request, {} };
    std::vector<CurvePoint> curve;
    bool pinkNoise = false;

    {
        // Everything the fit needs is copied in one locked step. The fit can then take its time
        // without holding up learning, and a reference change halfway through cannot mix old and
        // new data.
        const platform::ScopedLock lock (tableLock);
        pinkNoise = referenceIsPinkNoise.load();

        // Static deresonate prefers the fine spectrum to the analysis bands. With fewer than two
        // bins it falls back to the band branch, which also keeps lastBin above zero for the
        // division below. The spectrum is empty, for instance, after setReferenceAsLearnedInput().
        if (operation == (int) SmartOperation::staticDeresonate && learnedSpectrum.size() > 1)
        {
            const double lastBin = double (learnedSpectrum.size() - 1);

            for (std::size_t bin = 0; bin < learnedSpectrum.size(); ++bin)
            {
                // Bins are spread evenly from 0 Hz to half the sample rate. With 5 bins at 48000
                // Hz, lastBin is 4, so bin 1 lies at 6000 Hz and bin 4 at 24000 Hz.
                const double frequency = double (bin) / lastBin * 0.5 * learnedSpectrumRate;
                const double value = learnedSpectrum[bin];
                // A spectrum bin has a single level, which stands in for all three learned values.
                // The three reference values are zero because this operation does not compare
                // against a reference.
                key.records.push_back ({ frequency, value, value, value, 0.0, 0.0, 0.0 });
                curve.push_back ({ frequency, value });
            }
        }
        else
        {
            for (std::size_t i = 0; i < learnedGated.size(); ++i)
            {
                // The order here is gated, average, percentile, whereas a BandTable entry is
                // filled as average, gated, percentile. Swapping them would compile without
                // complaint and fit the wrong levels.
                key.records.push_back ({ frequencies[i], learnedGated[i], learnedAverage[i], learnedPercentile[i],
                                         reference[i].gated, reference[i].average, reference[i].percentile });
                curve.push_back ({ frequencies[i], learnedGated[i] });
            }
        }
    }

    // A hit skips the fit entirely, so repeating the same operation with the same request and data
    // goes straight to applying the stored text.
    auto fragment = analysisCache.lookup (key);

    if (! fragment)
    {
        fragment = computeFragment (operation, key.records, curve, settings, pinkNoise);

        // A computation that was told to stop may have returned early: its text means nothing.
        if (shouldAbandonOperation())
            return;

        analysisCache.store (key, *fragment);
    }

    // Parsing happens before the request lock is taken, which keeps the locked part down to the
    // apply itself.
    const auto element = platform::readStrictXml (*fragment, platform::XmlLimits()).root;
    auto& stateController = processor.getStateController();

    // The abandonment check and the preset change share the request lock, so a cancel cannot slip
    // in between them. The host is notified only after that lock is released, and not at all when
    // the run was abandoned.
    if (applyUnlessAbandoned ([&] {
            if (element != nullptr)
                stateController.applyPresetXmlWithUndo (*element);
        }))
        processor.notifyHostOfChangedParameters();
}
