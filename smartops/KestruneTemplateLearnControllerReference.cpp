// The reference curve: its sources (the learned input, pink noise, another instance, a
// reference file) and the files it is saved to.

#include "smartops/KestruneTemplateLearnController.h"

#include "processor/InstanceRegistry.h"
#include "processor/KestruneAudioProcessor.h"
#include "smartops/CheckedArrays.h"
#include "smartops/ReferenceFile.h"

namespace
{
// Each band contributes three values, so 49 bands make a flat table of 147.
constexpr int bandTableSize = analysisBandCount * 3;
} // namespace

// The common last step for a new reference. It takes no lock itself: the caller must hold
// tableLock, so that the table and its flags change together for readers under that lock. Cached
// results were computed against the old reference and are dropped.
void KestruneTemplateLearnController::commitReference (const BandTable& table, bool pinkNoise)
{
    reference = table;
    referenceSet = true;
    referenceIsPinkNoise = pinkNoise;
    referenceChanged = true;
    analysisCache.clear();
}

BandTable KestruneTemplateLearnController::getReferenceTable() const
{
    const platform::ScopedLock lock (tableLock);
    return reference;
}

void KestruneTemplateLearnController::getReferenceLevels (double* out) const
{
    const platform::ScopedLock lock (tableLock);

    for (std::size_t i = 0; i < reference.size(); ++i)
        out[i] = reference[i].gated;
}

// With clear set, reading and resetting are one atomic exchange. A change committed at the same
// moment is either returned now or left for the next call, never lost between the two.
bool KestruneTemplateLearnController::takeReferenceChanged (bool clear)
{
    return clear ? referenceChanged.exchange (false) : referenceChanged.load();
}

bool KestruneTemplateLearnController::useLearnedInputAsReference()
{
    if (! hasUsableLearnedInput())
        return false;

    const platform::ScopedLock lock (tableLock);
    BandTable table;

    // The learned values live in three parallel arrays and are regrouped here per band, in the
    // order average, gated, percentile.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = { learnedAverage[i], learnedGated[i], learnedPercentile[i] };

    commitReference (table, false);
    return true;
}

void KestruneTemplateLearnController::usePinkNoiseReference()
{
    const platform::ScopedLock lock (tableLock);
    // The true flag marks the reference as pink noise. performOperation() hands it on to the match
    // writers, and getOperationTargets() then withdraws loudness matching.
    commitReference (makeLevelBandTable (pinkNoiseLevel), true);
}

// The reverse of useLearnedInputAsReference(): the reference's three values per band overwrite the
// learned arrays. The reference itself stays as it is. Returns false, with nothing changed, when
// no reference is set.
bool KestruneTemplateLearnController::setReferenceAsLearnedInput()
{
    if (! hasReference())
        return false;

    {
        const platform::ScopedLock lock (tableLock);

        for (std::size_t i = 0; i < reference.size(); ++i)
        {
            learnedAverage[i] = reference[i].average;
            learnedGated[i] = reference[i].gated;
            learnedPercentile[i] = reference[i].percentile;
        }

        // A reference holds band levels only, so the old fine spectrum would no longer belong to
        // the learned curve. Once it is empty, static deresonate works from the bands instead.
        learnedSpectrum.clear();
        learnedSpectrumRate = 0.0;
        // Learning is marked as ended and the copied levels count as valid learned input, with any
        // earlier too-low state withdrawn.
        learning = false;
        learnedInput = true;
        learnedInputTooLow = false;
    }

    analysisCache.clear();
    return true;
}

bool KestruneTemplateLearnController::canUseInstanceAsReference (const juce::String& name)
{
    return InstanceRegistry::withInstance (
        name, [] (KestruneAudioProcessor& instance) { return instance.hasLearnCaptureRun(); });
}

// The other instance's table is taken in three steps, each under the registry's lock (the
// instance may go between them), and used only when it is a whole band table of finite values.
bool KestruneTemplateLearnController::setReferenceFromInstance (const juce::String& name)
{
    // The refresh has to come first: the second call asks whether it produced a new table.
    if (! InstanceRegistry::refreshBandTable (name) || ! InstanceRegistry::hasNewBandTable (name))
        return false;

    double values[bandTableSize];

    if (! checkedArrays::copyExactly (InstanceRegistry::getInstanceBandTable (name), bandTableSize, values))
        return false;

    BandTable table;

    // The flat array holds one triple per band: values 0 to 2 belong to band 0, values 3 to 5 to
    // band 1. tableLock is taken only after this, so it is never held during the registry calls.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = { values[3 * i], values[3 * i + 1], values[3 * i + 2] };

    const platform::ScopedLock lock (tableLock);
    commitReference (table, false);
    return true;
}

//==============================================================================
juce::String KestruneTemplateLearnController::getReferenceFilePattern() const
{
    return referenceFile::filePattern;
}

bool KestruneTemplateLearnController::saveReferenceFile (const juce::File& file)
{
    BandTable table;

    {
        // The check and the copy share one lock, so the copied table is the reference that was
        // checked. The file is then written from the copy, without holding up other users of the
        // table.
        const platform::ScopedLock lock (tableLock);

        if (! hasReference())
            return false;

        table = reference;
    }

    double frequencies[analysisBandCount];
    // The frequencies are fetched first; if that fails, the && skips the write and no file is
    // touched.
    return getAnalysisBandFrequencies (frequencies) && referenceFile::write (file, frequencies, table);
}

bool KestruneTemplateLearnController::saveLearnedCurveFile (const juce::File& file)
{
    if (! hasUsableLearnedInput())
        return false;

    const auto table = getLearnedTable();
    double frequencies[analysisBandCount];
    return getAnalysisBandFrequencies (frequencies) && referenceFile::write (file, frequencies, table);
}

// A failed load changes nothing: the file is read into a table of its own, which replaces the
// reference only when the whole file was sound.
bool KestruneTemplateLearnController::loadReferenceFile (const juce::File& file, juce::String* error)
{
    double expected[analysisBandCount] {};
    getAnalysisBandFrequencies (expected);

    // The loader receives this instance's band frequencies along with the file. The current
    // reference stays in use while it works, because tableLock is taken only after a successful
    // load.
    const auto result = referenceFile::load (file, expected);

    if (! result.loaded)
    {
        if (error != nullptr)
            *error = result.error;

        return false;
    }

    const platform::ScopedLock lock (tableLock);
    commitReference (result.table, false);
    return true;
}

//==============================================================================
void KestruneTemplateLearnController::publishFileAnalysis (const BandTable& table)
{
    // Sets the table and its flags in one locked step, so an operation copying its input sees
    // either the old reference or the whole new one. Results cached for the old reference are
    // dropped.
    const platform::ScopedLock lock (tableLock);
    reference = table;
    referenceSet = true;
    referenceIsPinkNoise = false;
    analysisCache.clear();
}
