/*
 * Follows a requested operation from the learned input to the records and settings its writer
 * gets, and from the writer's fragment back into the parameters, the undo history, the host and
 * the cache. Tests of the applied result use a product processor that has learned pink noise;
 * tests of exact numbers use a scripted instance with a known band table. Operations run on the
 * controller's thread, so a test reads the finished generation, sends its request and waits for
 * that number to rise before it looks at the result. The last test asks the controller directly
 * for the usable frequency range.
 */
#include "tests/smartops/LearnControllerTestSupport.h"

using namespace learnTest;

namespace
{
// bandIndex counts bands from 0 while the fragment's attributes count from 1, so band 0 here is
// bandGain_1 and bandFreq_1 below.
constexpr int gain1 = ProductParam::bandIndex (0, ProductParam::bandGain);
constexpr int frequency1 = ProductParam::bandIndex (0, ProductParam::bandFreq);
// Sets two values of the same band, which lets a test see whether both changes land in one undo
// step.
const char* const twoBandSettings = "<KZVVeskZQ bandGain_1=\"3.00\" bandFreq_1=\"1000.00\"/>";

// Records which parameters the processor sent to the host.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        // Guards the list against a callback that arrives on another thread while the test takes
        // it.
        const std::lock_guard<std::mutex> guard (mutex);
        changed.push_back (index);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<int> takeChanged()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // Hands the list over and leaves an empty one, so each call returns just the changes since
        // the call before.
        return std::exchange (changed, {});
    }

    std::mutex mutex;
    std::vector<int> changed;
};

// A product processor with a learned pink noise and recording writers on its own controller.
struct ProductFixture
{
    ProductFixture()
    {
        processor->getLearnController().setResultWriters (writers);
        learnSignal (*processor, pinkNoise (2, 2 * 48000, 5));
        // Added last, so that nothing the setup itself changes is recorded.
        processor->addListener (&host);
    }

    // The host is declared after the processor and so destroyed before it; still registered, it
    // would leave the processor with a dangling listener.
    ~ProductFixture() { processor->removeListener (&host); }

    void run (int operation, const SmartOperationRequest& request = fullRequest())
    {
        // Read before the request: the wait then cannot end on the idle state from before it, as
        // the finished generation has to rise above this value.
        const auto finished = controller().getFinishedGeneration();
        controller().requestOperation (operation, request);
        // A failed ASSERT returns from this function only; the calling test goes on.
        ASSERT_TRUE (
            waitFor ([&] { return controller().getFinishedGeneration() > finished && ! controller().isBusy(); }));
    }

    KestruneTemplateLearnController& controller() { return processor->getLearnController(); }
    StateController& state() { return processor->getStateController(); }

    std::unique_ptr<KestruneVeskZQAudioProcessor> processor = makeProcessor();
    std::shared_ptr<RecordingWriters> writers = std::make_shared<RecordingWriters>();
    HostListener host;
};
} // namespace

TEST (PerformOperation, TheSeparatorAppliesNothingButTellsTheHost)
{
    ProductFixture f;
    f.writers->fragment = twoBandSettings;

    // A change the host has not been told of yet.
    f.processor->notifyHostOfChangedParameters();
    f.state().setNormalisedWithUndo (gain1, 0.75f);
    const auto gain = f.state().getValue (gain1);
    // The gain change just made may itself be an undo step, so the run is compared with this state
    // and not with false.
    const bool couldUndo = f.state().canUndo();
    // Drops what the host has been told so far; the list taken after the run then holds only what
    // the run sent.
    f.host.takeChanged();

    f.run (4);
    EXPECT_EQ (f.writers->totalCalls(), 0);
    EXPECT_EQ (f.state().getValue (gain1), gain);
    EXPECT_EQ (f.state().canUndo(), couldUndo);
    // Exactly one entry: the run passes on the pending gain change although it applies nothing of
    // its own.
    EXPECT_EQ (f.host.takeChanged(), std::vector<int> { gain1 });
}

TEST (PerformOperation, AResultIsOneUndoStep)
{
    ProductFixture f;
    f.writers->fragment = twoBandSettings;
    const auto gain = f.state().getValue (gain1);
    const auto frequency = f.state().getValue (frequency1);
    // The history has to be empty here, or the undo below could take back something other than the
    // result.
    ASSERT_FALSE (f.state().canUndo());

    f.run (0);
    EXPECT_NEAR (f.state().getValue (gain1), 3.0, 1e-9);
    EXPECT_NEAR (f.state().getValue (frequency1), 1000.0, 1e-6);

    const auto told = f.host.takeChanged();
    // Searched for and not compared as a whole list, so the host may be told of other parameters
    // too.
    EXPECT_NE (std::find (told.begin(), told.end(), gain1), told.end());
    EXPECT_NE (std::find (told.begin(), told.end(), frequency1), told.end());

    // One undo brings back both gain and frequency and leaves nothing more to undo: the two
    // changes were a single step.
    ASSERT_TRUE (f.state().undo());
    EXPECT_EQ (f.state().getValue (gain1), gain);
    EXPECT_EQ (f.state().getValue (frequency1), frequency);
    EXPECT_FALSE (f.state().canUndo());
}

TEST (PerformOperation, WithHistoryOffAResultLeavesNoUndoStep)
{
    ProductFixture f;
    f.writers->fragment = twoBandSettings;
    f.state().setHistoryEnabled (false);

    f.run (1);
    // The result is applied as usual; only the undo step is missing.
    EXPECT_NEAR (f.state().getValue (gain1), 3.0, 1e-9);
    EXPECT_FALSE (f.state().canUndo());
}

TEST (PerformOperation, RepeatingARunTakesItsResultFromTheCache)
{
    ProductFixture f;
    f.writers->fragment = twoBandSettings;
    f.run (0);
    ASSERT_EQ (f.writers->callsOf (0), 1);

    // Moves the gain away from 3.0, so that finding 3.0 after the second run proves the cached
    // result was applied again and not merely left standing.
    f.state().setNormalisedWithUndo (gain1, 0.2f);
    f.run (0);
    EXPECT_EQ (f.writers->callsOf (0), 1);
    EXPECT_NEAR (f.state().getValue (gain1), 3.0, 1e-9);
    // Both runs share one entry, as the repeat adds none.
    EXPECT_EQ (f.controller().getAnalysisCache().size(), 1u);

    // Another amount is another run.
    f.run (0, fullRequest (0.5));
    EXPECT_EQ (f.writers->callsOf (0), 2);

    // New learned data empties the cache.
    learnSignal (*f.processor, pinkNoise (2, 48000, 6));
    EXPECT_EQ (f.controller().getAnalysisCache().size(), 0u);
    // The same request as the first run, whose result had been cached: only the emptied cache
    // makes the writer run a third time.
    f.run (0);
    EXPECT_EQ (f.writers->callsOf (0), 3);
}

TEST (PerformOperation, TheWritersGetTheRecordsAndTheSettings)
{
    ScriptedInstance instance;
    auto writers = std::make_shared<RecordingWriters>();
    instance.controller.setResultWriters (writers);
    auto learned = levels (-20.0);
    // One band that differs from the rest would show up at the wrong index if the records were
    // shifted.
    learned[10] = -7.5;
    instance.learn (learned);
    instance.controller.usePinkNoiseReference();

    // Each setting changed from here on is looked for again in lastSettings, so a value passed to
    // the wrong place would be noticed.
    auto request = fullRequest (-0.5);
    request[SmartOperationRequest::lowestFrequency] = 50.0;
    request[SmartOperationRequest::highestFrequency] = 12000.0;
    request[SmartOperationRequest::matchLoudness] = 1.0;
    request.target (1) = 0.0;
    request.target (8) = 0.0;
    request.target (20) = 1.0; // beyond the nine targets: not a setting

    const auto finished = instance.controller.getFinishedGeneration();
    instance.controller.requestOperation (0, request);
    ASSERT_TRUE (waitFor ([&] { return instance.controller.getFinishedGeneration() > finished; }));

    const auto frequencies = bandFrequencies();
    ASSERT_EQ (writers->lastRecords.size(), 49u);

    for (size_t i = 0; i < 49; ++i)
    {
        const auto& r = writers->lastRecords[i];
        EXPECT_NEAR (r.frequency, frequencies[i], 1e-9);
        EXPECT_EQ (r.learnedGated, learned[i]);
        // The scripted table puts the average 1 dB and the percentile 3 dB above the gated level.
        // Band 10 with -7.5 therefore has -6.5 and -4.5, and a mix-up of the three columns cannot
        // go unseen.
        EXPECT_EQ (r.learnedAverage, learned[i] + 1.0);
        EXPECT_EQ (r.learnedPercentile, learned[i] + 3.0);
        // The pink noise reference is flat: the same level in each band and for all three
        // measures.
        EXPECT_EQ (r.referenceGated, -16.317);
        EXPECT_EQ (r.referenceAverage, -16.317);
        EXPECT_EQ (r.referencePercentile, -16.317);
    }

    const auto& s = writers->lastSettings;
    EXPECT_EQ (s.lowestFrequency, 50.0);
    EXPECT_EQ (s.highestFrequency, 12000.0);
    EXPECT_EQ (s.amount, -0.5);
    EXPECT_TRUE (s.matchLoudness);
    // Targets 1 and 8 were switched off and the other seven kept; target 20 has changed none of
    // the nine.
    EXPECT_EQ (s.targets, (std::array<bool, 9> { true, false, true, true, true, true, true, true, false }));
    EXPECT_FALSE (s.extendedSlopes);
    EXPECT_TRUE (writers->lastPinkNoise);
}

TEST (PerformOperation, EachOperationReachesItsWriter)
{
    ScriptedInstance instance;
    auto writers = std::make_shared<RecordingWriters>();
    instance.controller.setResultWriters (writers);
    instance.learn (levels (-20.0));

    // Each operation has its own number and its own count. Number 4 is the separator, which
    // finishes like the others but calls no writer.
    for (int operation = 0; operation < 8; ++operation)
    {
        const auto finished = instance.controller.getFinishedGeneration();
        instance.controller.requestOperation (operation, fullRequest());
        ASSERT_TRUE (waitFor ([&] { return instance.controller.getFinishedGeneration() > finished; }));
        EXPECT_EQ (writers->callsOf (operation), operation == 4 ? 0 : 1) << operation;
    }

    // "Auto HP/LP" fits the learned gated curve, gently.
    ASSERT_EQ (writers->lastCurve.size(), 49u);
    EXPECT_EQ (writers->lastCurve[0].level, -20.0);
    // Index 48 is the highest of the 49 bands, so the curve carries the bands' own frequencies up
    // to its end.
    EXPECT_NEAR (writers->lastCurve[48].frequency, 45254.839396, 1e-6);
    EXPECT_TRUE (writers->gentleCutFilters.load());
}

// Without the band frequencies every record would sit at 0 Hz: nothing runs.
TEST (PerformOperation, WithoutBandFrequenciesNothingIsFitted)
{
    ScriptedInstance instance;
    auto writers = std::make_shared<RecordingWriters>();
    writers->fragment = twoBandSettings;
    instance.controller.setResultWriters (writers);
    instance.learn (levels (-20.0));

    // No answer at all, and one with 48 values, a single one short of the 49 bands.
    for (const auto& frequencies : { juce::var(), toVar (levels (100.0).data(), 48) })
    {
        instance.processor.setAnswer (DataId::analysisBandFrequencies, frequencies);
        const auto finished = instance.controller.getFinishedGeneration();
        instance.controller.requestOperation (0, fullRequest());
        // The request still counts as finished although nothing was fitted, so a caller that waits
        // for it is not left hanging.
        ASSERT_TRUE (waitFor ([&] { return instance.controller.getFinishedGeneration() > finished; }));
        EXPECT_EQ (writers->totalCalls(), 0);
        EXPECT_FALSE (instance.processor.getStateController().canUndo());
    }
}

TEST (PerformOperation, WithoutUsableLearnedInputNothingRuns)
{
    ScriptedInstance instance;
    auto writers = std::make_shared<RecordingWriters>();
    instance.controller.setResultWriters (writers);

    // Nothing has been learned yet. The second request below has an input, but at -50 dB it lies
    // under the -40 dB limit; both finish without calling a writer.
    instance.controller.requestOperation (0, fullRequest());
    ASSERT_TRUE (waitFor ([&] { return instance.controller.getFinishedGeneration() == 1; }));
    instance.learn (levels (-50.0));
    instance.controller.requestOperation (5, fullRequest());
    ASSERT_TRUE (waitFor ([&] { return instance.controller.getFinishedGeneration() == 2; }));
    EXPECT_EQ (writers->totalCalls(), 0);
}

// "Static Deresonate" works on the fine learned spectrum while there is one, at the rate it was
// learned at; after the reference became the learned input it works on the 49 bands.
TEST (PerformOperation, StaticDeresonateWorksOnTheFineSpectrum)
{
    ProductFixture f;
    const auto spectrum = f.controller().getLearnedSpectrum();
    // More than 49 values, so the number of records tells which of the two inputs an operation
    // worked on.
    ASSERT_GT (spectrum.size(), 49u);

    // Another rate later does not move the bins.
    productTest::prepare (*f.processor, 96000.0, 512);
    f.run (2);

    const auto& records = f.writers->lastRecords;
    ASSERT_EQ (records.size(), spectrum.size());
    const double n = double (spectrum.size());

    // The first two bins, one in between and the last: enough to catch a wrong offset, spacing or
    // end.
    for (const size_t j : { size_t (0), size_t (1), spectrum.size() / 3, spectrum.size() - 1 })
    {
        // Bins spread evenly from 0 Hz to half the learning rate, in n - 1 steps for n bins. The
        // last one sits at 24000 Hz; taken from the new rate of 96000 it would be at 48000 Hz.
        EXPECT_NEAR (records[j].frequency, double (j) / (n - 1.0) * 24000.0, 1e-9) << j;
        EXPECT_EQ (records[j].learnedGated, spectrum[j]);
        // The fine spectrum has a single level per bin, which stands in all three learned fields.
        EXPECT_EQ (records[j].learnedAverage, spectrum[j]);
        EXPECT_EQ (records[j].learnedPercentile, spectrum[j]);
        EXPECT_EQ (records[j].referenceGated, 0.0);
    }

    // "Dynamic Deresonate" works on the bands.
    f.run (3);
    EXPECT_EQ (f.writers->lastRecords.size(), 49u);

    f.controller().usePinkNoiseReference();
    // Needs the reference chosen in the line before; as the learned input it takes the place of
    // the fine spectrum, and operation 2 falls back to the bands.
    ASSERT_TRUE (f.controller().setReferenceAsLearnedInput());
    f.run (2);
    EXPECT_EQ (f.writers->lastRecords.size(), 49u);
    // The flat level of the pink noise reference, now found in the learned field.
    EXPECT_EQ (f.writers->lastRecords[7].learnedGated, -16.317);
}

//==============================================================================
TEST (UsableFrequencyRange, IsTheNarrowerOfTheLearnedAndTheReferenceRanges)
{
    ScriptedInstance instance;
    auto writers = std::make_shared<RecordingWriters>();
    const auto frequencies = bandFrequencies();
    auto learned = levels (-20.0);

    // Five bands at the bottom and four at the top drop to -70 dB, which leaves bands 5 to 44 as
    // the usable range.
    for (const size_t band : { 0, 1, 2, 3, 4, 45, 46, 47, 48 })
        learned[band] = -70.0;

    instance.learn (learned);

    // Start values that no range can have, so the checks show that the call has written nothing.
    double low = -1.0, high = -1.0;
    instance.controller.getUsableFrequencyRange (&low, &high);
    EXPECT_EQ (low, -1.0); // no writers: nothing
    EXPECT_EQ (high, -1.0);

    instance.controller.setResultWriters (writers);
    instance.controller.getUsableFrequencyRange (&low, &high);
    EXPECT_EQ (low, frequencies[5]);
    EXPECT_EQ (high, frequencies[44]);
    // Without a reference only the learned curve is measured.
    EXPECT_EQ (writers->rangeCurves.size(), 1u);

    // A reference wider than the learned input leaves the learned range; a narrower one narrows it.
    instance.controller.usePinkNoiseReference();
    instance.controller.getUsableFrequencyRange (&low, &high);
    EXPECT_EQ (low, frequencies[5]);
    EXPECT_EQ (high, frequencies[44]);

    auto narrow = levels (-70.0);

    // Bands 10 to 30 lie inside the learned range of 5 to 44, so both ends have to move.
    for (size_t band = 10; band <= 30; ++band)
        narrow[band] = -10.0;

    instance.processor.setAnswer (DataId::analysisBandTable, toVar (bandTable (narrow)));
    instance.controller.stopLearning();               // the learned input takes the narrow table...
    instance.controller.useLearnedInputAsReference(); // ...and becomes the reference
    // Puts the wider table back for the second stop, so that the learned input and the reference
    // have different ranges again.
    instance.processor.setAnswer (DataId::analysisBandTable, toVar (bandTable (learned)));
    instance.controller.stopLearning();
    instance.controller.getUsableFrequencyRange (&low, &high);
    // The higher of the two lower ends and the lower of the two upper ends: 10 against 5, and 30
    // against 44.
    EXPECT_EQ (low, frequencies[10]);
    EXPECT_EQ (high, frequencies[30]);
}
