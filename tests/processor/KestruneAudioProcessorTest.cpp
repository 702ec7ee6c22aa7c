/*
 * Exercises the processor as a host sees it: settings read at construction, parameter order,
 * programs, gestures, and the hand-over of parameter changes to the engine. A change raises a
 * pending flag for its parameter; either the selecting call applies it at once, if the callback
 * lock is free, or the next block does, and takeApplied returns the indices in the order they were
 * applied. Settings tests write the file before they build a processor, because live instances
 * share one document that is dropped with the last of them. The compatibility flags outlive even
 * that, so their expected values depend on what ran before.
 */
#include "tests/processor/ProcessorTestSupport.h"

#include "platform/DataFolder.h"
#include "processor/ProductParameterIndex.h"
#include "product/HostParameterOrder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

using processorTest::settingInFile;
using processorTest::writeSettingsFile;

namespace
{
// Drains the flags that construction and the factory presets raise, so a test sees only what
// it changes itself.
void applyEverythingPending (TestProcessor& processor)
{
    // The block must come first: applying the flagged parameters is what fills the record that
    // takeApplied then empties. The other way round, updates from construction would turn up in
    // the test's own results.
    processor.runBlock();
    processor.takeApplied();
}

// Keeps each gesture as a host position and a flag that is true for the start. One recorder
// listens to all adaptors of a processor, so a gesture sent to the wrong one shows by its
// position.
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int hostPosition, bool starting) override
    {
        gestures.emplace_back (hostPosition, starting);
    }

    std::vector<std::pair<int, bool>> gestures;
};
} // namespace

TEST (KestruneAudioProcessor, ParsesVersionNumbersPartByPart)
{
    struct Case
    {
        const char* text;
        double number;
    };
    // Each part weighs a thousandth of the one before: "2.1.6" is 2 + 1/1000 + 6/1000000 =
    // 2.001006. So "10.20" is 10 + 20/1000 = 10.02, not the decimal 10.2. A part that cannot be
    // read still holds its place, which leaves the 5 of "1.x.5" in the millionths.
    const Case cases[] = {
        { "2.1.6", 2.001006 }, { "1.3.0", 1.003 },         { "2", 2.0 },
        { "", 0.0 },           { "1.x.5", 1.000005 }, // a part that is no number counts 0
        { "10.20", 10.02 },    { "1.2.3.4", 1.002003004 },
    };

    // The tolerance absorbs floating-point rounding yet lies far below the smallest weight in the
    // table, the 1e-9 of a fourth part, so a lost part cannot slip through.
    for (const auto& c : cases)
        EXPECT_NEAR (KestruneAudioProcessor::parseVersionNumber (c.text), c.number, 1e-12) << c.text;

    // Versions can be compared as plain numbers, here 1.002009 against 1.003, as long as each part
    // stays below 1000; a larger one would spill into the part before it.
    EXPECT_LT (KestruneAudioProcessor::parseVersionNumber ("1.2.9"),
               KestruneAudioProcessor::parseVersionNumber ("1.3.0"));
}

TEST (KestruneAudioProcessor, DescribesItselfToTheHost)
{
    TestProcessor processor;

    EXPECT_EQ (processor.getName(), "KZV Vesk ZQ");
    EXPECT_EQ (processor.getVersionString(), "2.1.6");
    EXPECT_TRUE (processor.supportsDoublePrecisionProcessing());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.createEditor(), nullptr);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    // A rate is reported even before the first preparation, so callers that need to know whether
    // it came from the host must ask isPrepared.
    EXPECT_EQ (processor.getPreparedSampleRate(), 44100.0);
    EXPECT_FALSE (processor.isPrepared());
}

TEST (KestruneAudioProcessor, FreshSettingsFileGainsTheRenderingAndCompatibilityDefaults)
{
    // The file has to go before the processor is built, since it is the constructor that fills in
    // the defaults checked below.
    processorTest::settingsFile().deleteFile();

    // Missing keys leave the process-wide flags as they were: false in a fresh process.
    const bool steppedBefore = KestruneAudioProcessor::isAaxSteppedForceOldBehavior();
    const bool legacyBefore = KestruneAudioProcessor::isAaxUseLegacyPluginId();

    TestProcessor processor;

    EXPECT_EQ (settingInFile ("rendering", "always_highest_quality"), "no");
    EXPECT_EQ (settingInFile ("on_load", "AAX_stepped_force_old_behavior"), "0");
    EXPECT_EQ (settingInFile ("on_load", "AAX_useLegacyPluginID"), "0");
    EXPECT_FALSE (processor.isAlwaysHighestQuality());
    // The "0" just written is not read back into the flags, so they are compared with their values
    // from before construction rather than with false. That keeps the test independent of which
    // tests ran earlier in the process.
    EXPECT_EQ (KestruneAudioProcessor::isAaxSteppedForceOldBehavior(), steppedBefore);
    EXPECT_EQ (KestruneAudioProcessor::isAaxUseLegacyPluginId(), legacyBefore);
}

TEST (KestruneAudioProcessor, RendersInTheHighestQualityOnlyForExactlyYes)
{
    struct Case
    {
        const char* text;
        bool expected;
        const char* inFileAfterwards;
    };
    // The match is exact, including case. Other text counts as no but stays in the file as it was
    // written; the empty value is the one that gets replaced.
    const Case cases[] = {
        { "yes", true, "yes" }, { "YES", false, "YES" }, { "Yes", false, "Yes" },
        { "no", false, "no" },  { "1", false, "1" },     { "", false, "no" }, // empty counts as missing and is written
    };

    for (const auto& c : cases)
    {
        // Each processor is the only one, so its destruction drops the settings document and
        // the next one reads the file anew.
        writeSettingsFile ("rendering", { { "always_highest_quality", c.text } });
        TestProcessor processor;
        EXPECT_EQ (processor.isAlwaysHighestQuality(), c.expected) << c.text;
        EXPECT_EQ (settingInFile ("rendering", "always_highest_quality"), c.inFileAfterwards) << c.text;
    }
}

TEST (KestruneAudioProcessor, CompatibilitySettingsAreReadAsLeadingIntegersAndKeptWhenMissing)
{
    struct Case
    {
        const char* text; // nullptr: the key is missing
        // For a missing key this is the flag left by the row before, so rows cannot be reordered
        // or removed without rechecking their neighbours.
        bool expected;
        const char* inFileAfterwards;
    };

    // The flags are process-wide: a missing key leaves whatever the previous processor read.
    const Case cases[] = {
        { "1", true, "1" }, { nullptr, true, "0" }, { "abc", false, "abc" },          { nullptr, false, "0" },
        { "2", true, "2" }, { "0", false, "0" },    { "7 apples", true, "7 apples" }, { "-1", true, "-1" },
    };

    // Each key walks the whole table on its own flag. "1" sets it, and the missing key after that
    // leaves it true although "0" goes into the file. "abc" has no leading digits, reads as 0 and
    // clears it, while "7 apples" reads as 7 and "-1" as -1, both non-zero and therefore true.
    for (const char* key : { "AAX_stepped_force_old_behavior", "AAX_useLegacyPluginID" })
    {
        // Both getters are static and share one type, so a plain function pointer can stand for
        // either, and flag() needs no processor.
        const auto flag = juce::String (key) == "AAX_useLegacyPluginID"
                              ? &KestruneAudioProcessor::isAaxUseLegacyPluginId
                              : &KestruneAudioProcessor::isAaxSteppedForceOldBehavior;

        for (const auto& c : cases)
        {
            // Holds at most the key under test, so the other setting counts as missing throughout
            // the pass.
            std::map<juce::String, juce::String> attributes;

            if (c.text != nullptr)
                attributes[key] = c.text;

            writeSettingsFile ("on_load", attributes);
            TestProcessor processor;
            EXPECT_EQ (flag(), c.expected) << key << " " << (c.text != nullptr ? c.text : "missing");
            EXPECT_EQ (settingInFile ("on_load", key), c.inFileAfterwards) << key;
        }
    }
}

TEST (KestruneAudioProcessor, LastInstanceGoneReleasesTheSettingsDocument)
{
    auto first = std::make_unique<TestProcessor>();
    EXPECT_FALSE (first->isAlwaysHighestQuality());

    // Another process changes the file. Instances read the document this process holds.
    writeSettingsFile ("rendering", { { "always_highest_quality", "yes" } });
    auto second = std::make_unique<TestProcessor>();
    EXPECT_FALSE (second->isAlwaysHighestQuality());

    // The instance that loaded the document goes first, on purpose: what keeps the document is
    // that some instance lives, not which one read the file.
    first.reset();
    auto third = std::make_unique<TestProcessor>();
    EXPECT_FALSE (third->isAlwaysHighestQuality()) << "one instance still lives: the document stays";

    // Both must be gone before the next one is built; with either alive, the new processor would
    // still see the old "no".
    second.reset();
    third.reset();

    TestProcessor fresh;
    EXPECT_TRUE (fresh.isAlwaysHighestQuality()) << "the last instance released it: read anew";
}

TEST (KestruneAudioProcessor, WritesAndSharesTheMakerWidePreferences)
{
    const juce::File file (makeAppDataPath ("global.conf"));
    file.deleteFile();

    // Drawn ids run from 0 to 99999999, so -1 cannot be mistaken for one.
    int firstId = -1;

    {
        // The inner scope destroys this processor before the next is built, so the id must outlive
        // the instance that drew it.
        TestProcessor processor;
        ASSERT_TRUE (file.existsAsFile());

        auto& preferences = processor.getPreferences();
        EXPECT_EQ (preferences.getFileName(), "global.conf");
        EXPECT_EQ (preferences.getParameter (GlobalParamList::sliderMode).getText(), "velocity");
        EXPECT_EQ (preferences.getParameter (GlobalParamList::mouseSensitivity).getIntValue(), 100);
        EXPECT_EQ (preferences.getParameter (GlobalParamList::useOpenGL).getText(), "no");
        firstId = preferences.getParameter (GlobalParamList::randomId).getIntValue();
        EXPECT_GE (firstId, 0);
        EXPECT_LT (firstId, 100000000);
    }

    // The id drawn by the first instance is the one every later instance reads.
    TestProcessor later;
    EXPECT_EQ (later.getPreferences().getParameter (GlobalParamList::randomId).getIntValue(), firstId);
}

// A host killed while it wrote left a temporary file; the first instance of the next start
// clears it before it reads the folder, and nothing else.
TEST (KestruneAudioProcessor, TheFirstInstanceClearsWhatInterruptedWritesLeft)
{
    const auto folder = platform::makerDataFolder();
    folder.createDirectory();
    // Two naming patterns count as leftovers: a leading dot with ".tmp-" and hex digits after the
    // full file name, and "_temp" with hex digits before the extension. "notes.txt" fits neither,
    // so it shows that the clearing goes by name and does not empty the folder.
    const auto leftover = folder.getChildFile (".KZV Vesk ZQ.conf.tmp-0badc0de");
    const auto older = folder.getChildFile ("global_temp1f2e3d4c.conf");
    const auto kept = folder.getChildFile ("notes.txt");

    for (const auto& file : { leftover, older, kept })
        ASSERT_TRUE (file.replaceWithText ("x"));

    auto first = std::make_unique<TestProcessor>();
    EXPECT_FALSE (leftover.exists());
    EXPECT_FALSE (older.exists());
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_TRUE (processorTest::settingsFile().existsAsFile());

    // While an instance lives, a later one leaves the folder to the writers.
    ASSERT_TRUE (leftover.replaceWithText ("x"));
    // A file of this very name was cleared above, so its survival here shows that the clearing
    // depends on being the first instance and not on the name alone.
    auto second = std::make_unique<TestProcessor>();
    EXPECT_TRUE (leftover.existsAsFile());
}

TEST (KestruneAudioProcessor, WithoutAHostOrderAdaptorsFollowModelOrder)
{
    TestProcessor processor;
    const auto& adaptors = processor.getParameters();
    ASSERT_EQ (adaptors.size(), 139);

    for (int position = 0; position < 139; ++position)
    {
        auto* adaptor = processor.getParameterAdaptor (position);
        ASSERT_NE (adaptor, nullptr);
        EXPECT_EQ (adaptors[position], adaptor);
        EXPECT_EQ (adaptor->getModelIndex(), position);
        EXPECT_EQ (adaptor->getParameterIndex(), position);
    }

    // Valid positions run from 0 to 138. One step outside at either end gives null, so callers may
    // pass an unchecked position but must test the result.
    EXPECT_EQ (processor.getParameterAdaptor (-1), nullptr);
    EXPECT_EQ (processor.getParameterAdaptor (139), nullptr);

    // The framework returns its own base type, and the cast is what gives access to the model
    // index.
    auto* bypass =
        dynamic_cast<KestruneAudioProcessor::KestruneAudioProcessorParameter*> (processor.getBypassParameter());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getModelIndex(), ProductParam::masterBypass);
    EXPECT_EQ (bypass->getName (100), "Master bypass");
}

TEST (KestruneAudioProcessor, WithTheLegacyHostOrderEachPositionServesItsModelIndex)
{
    // The list is indexed by host position and holds model indices: entry 111 is 125, the master
    // bypass, which without a list would sit at position 125.
    const auto order = getLegacyParameterOrder();
    TestProcessor processor (order);
    ASSERT_EQ (processor.getParameters().size(), 139);

    for (int position = 0; position < 139; ++position)
    {
        auto* adaptor = processor.getParameterAdaptor (position);
        ASSERT_NE (adaptor, nullptr);
        EXPECT_EQ (adaptor->getModelIndex(), order[(size_t) position]) << position;
        EXPECT_EQ (adaptor->getParameterIndex(), position);
    }

    // The bypass moves to host position 111 and is still the host's bypass.
    auto* bypass =
        dynamic_cast<KestruneAudioProcessor::KestruneAudioProcessorParameter*> (processor.getBypassParameter());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getModelIndex(), ProductParam::masterBypass);
    EXPECT_EQ (bypass->getParameterIndex(), 111);
    EXPECT_EQ (processor.getParameterAdaptor (111), bypass);
}

TEST (KestruneAudioProcessor, PriorityListHoldsTheBandTypesSideChainTypesAndQuality)
{
    TestProcessor processor;
    // Six bands lie 18 indices apart and give a pair each: 5 and 8, 23 and 26, and so on up to 95
    // and 98. The last entry, 130, is the quality. The sequence counts as well as the content,
    // because pending parameters are applied in this order.
    const std::vector<int> expected = { 5, 8, 23, 26, 41, 44, 59, 62, 77, 80, 95, 98, 130 };
    EXPECT_EQ (processor.getPriorityParameters(), expected);
}

TEST (KestruneAudioProcessor, ProgramsAreThePresetSlots)
{
    TestProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 85);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (30), "N/A"); // an empty user slot
    // Slots run from 0 to 84, so 85 is one past the end; it gets the same answer as an empty slot
    // rather than an error.
    EXPECT_EQ (processor.getProgramName (85), "N/A");

    processor.changeProgramName (3, "Renamed");
    EXPECT_EQ (processor.getProgramName (3), "Renamed");
}

TEST (KestruneAudioProcessor, SelectingAProgramAppliesItsChangesAtOnceWhenTheLockIsFree)
{
    TestProcessor processor;
    applyEverythingPending (processor);
    auto& state = processor.getStateController();

    // The old values are kept because neither the applied list nor the flags tell whether a value
    // really changed.
    std::vector<double> before;

    for (int i = 0; i < 139; ++i)
        before.push_back (state.getValue (i));

    processor.setCurrentProgram (1);
    EXPECT_EQ (processor.getCurrentProgram(), 1);

    const auto applied = processor.takeApplied();
    const std::set<int> appliedSet (applied.begin(), applied.end());
    // The set drops duplicates, so equal sizes mean that no index was applied twice.
    EXPECT_EQ (appliedSet.size(), applied.size()) << "each parameter is applied once";

    int changed = 0;

    for (int i = 0; i < 139; ++i)
    {
        // No block has run since the selection, so a cleared flag shows that setCurrentProgram did
        // the applying itself.
        EXPECT_FALSE (state.isDspUpdatePending (i)) << i;

        // The check goes one way: a changed value must have been applied, but an applied parameter
        // need not have changed.
        if (state.getValue (i) != before[(size_t) i])
        {
            ++changed;
            EXPECT_EQ (appliedSet.count (i), 1u) << "changed parameter " << i << " reached the engine";
        }
    }

    // Keeps the loop from passing without checking anything, as it would if program 1 held the
    // same values as the default.
    EXPECT_GT (changed, 10);
    EXPECT_TRUE (state.canUndo());
}

TEST (KestruneAudioProcessor, SelectingAProgramWhileTheAudioThreadHoldsTheLockLeavesItToTheNextBlock)
{
    TestProcessor processor;
    applyEverythingPending (processor);
    // Bands count from 0, so 2 is the third. This parameter differs between the two programs,
    // which guarantees a change to wait for.
    const int band3Frequency = ProductParam::bandIndex (2, ProductParam::bandFreq); // 340 Hz -> 500 Hz

    {
        // JUCE's callback lock is re-entrant: if this thread held it, setCurrentProgram could
        // still enter. The holder therefore has to own it from another thread.
        const processorTest::CallbackLockHolder audioThread (processor.getCallbackLock());

        const auto start = std::chrono::steady_clock::now();
        processor.setCurrentProgram (1);
        const auto elapsed = std::chrono::steady_clock::now() - start;

        EXPECT_LT (elapsed, std::chrono::seconds (1)) << "never waits for the audio thread";
        // The program number switches at once even though the lock is taken; what waits is the
        // engine's share, remembered by the pending flag.
        EXPECT_EQ (processor.getCurrentProgram(), 1);
        EXPECT_TRUE (processor.takeApplied().empty());
        EXPECT_TRUE (processor.getStateController().isDspUpdatePending (band3Frequency));
    }

    // The scope above has ended, so the lock is free again. The block finds the raised flag,
    // applies the parameter and clears the flag, with no second selection needed.
    processor.runBlock();
    const auto applied = processor.takeApplied();
    EXPECT_NE (std::find (applied.begin(), applied.end(), band3Frequency), applied.end());
    EXPECT_FALSE (processor.getStateController().isDspUpdatePending (band3Frequency));
}

TEST (KestruneAudioProcessor, ProgramsOutsideTheSelectableSlotsAreIgnored)
{
    TestProcessor processor;
    applyEverythingPending (processor);

    // 40, 25 and 84 are existing slots that still cannot be selected, so a check against the 85
    // slots alone would not do. The others lie outside the range on either side.
    for (const int index : { 40, 25, 84, -1, 85, 1000 })
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 0) << index;
    }

    EXPECT_TRUE (processor.takeApplied().empty());
    // A refused selection must not leave an undo step that would undo nothing.
    EXPECT_FALSE (processor.getStateController().canUndo());
}

TEST (KestruneAudioProcessor, PriorityParametersAreAppliedFirst)
{
    TestProcessor processor;
    applyEverythingPending (processor);
    auto& state = processor.getStateController();

    // The flags are raised out of order on purpose. Quality, 130, is marked before the band type,
    // 41, yet is applied after it, as in the priority list; the ordinary parameters 0 and 120
    // follow in ascending order.
    state.markDspUpdatePending (0);
    state.markDspUpdatePending (ProductParam::quality);
    state.markDspUpdatePending (ProductParam::bandIndex (2, ProductParam::bandType));
    state.markDspUpdatePending (120);

    processor.runBlock();
    const std::vector<int> expected = { ProductParam::bandIndex (2, ProductParam::bandType), ProductParam::quality, 0,
                                        120 };
    EXPECT_EQ (processor.takeApplied(), expected);
}

TEST (KestruneAudioProcessor, GestureBracketsReachTheAdaptorAtTheHostPosition)
{
    struct Case
    {
        std::vector<int> order;
        int modelIndex;
        int hostPosition;
    };
    // Without an order, position and model index are equal. With the legacy one they differ, and 9
    // appears in both roles: model index 9 sits at position 120, while position 9 serves model
    // index 11. Mixing up the two directions would therefore fail.
    const Case cases[] = {
        { {}, 3, 3 },
        { {}, 125, 125 },
        { getLegacyParameterOrder(), 125, 111 },
        { getLegacyParameterOrder(), 9, 120 },
        { getLegacyParameterOrder(), 11, 9 },
    };

    for (const auto& c : cases)
    {
        TestProcessor processor (c.order);
        GestureRecorder recorder;

        for (auto* adaptor : processor.getParameters())
            adaptor->addListener (&recorder);

        processor.beginHostGesture (c.modelIndex);
        processor.endHostGesture (c.modelIndex);

        const std::vector<std::pair<int, bool>> expected = { { c.hostPosition, true }, { c.hostPosition, false } };
        EXPECT_EQ (recorder.gestures, expected) << c.modelIndex;

        // Emptied so that the next check sees nothing but the two calls outside the range, 139
        // being one past the last model index.
        recorder.gestures.clear();
        processor.beginHostGesture (139);
        processor.endHostGesture (-1);
        EXPECT_TRUE (recorder.gestures.empty());

        // The recorder is declared after the processor and so is destroyed before it; leaving it
        // registered would give the adaptors a dangling listener.
        for (auto* adaptor : processor.getParameters())
            adaptor->removeListener (&recorder);
    }
}

TEST (KestruneAudioProcessor, HostContextHooksAreReachedThroughTheFrameworkInterfaces)
{
    // Overrides both hooks to store what arrives, so the test can tell that a call made through
    // the framework's interface ended up here.
    struct HookedProcessor : TestProcessor
    {
        void setVST3HostContext (Steinberg::FUnknown* context) override { vst3Context = context; }
        void setVST2HostCallback (std::function<VstHostCallbackType> callback) override
        {
            vst2Callback = std::move (callback);
        }

        Steinberg::FUnknown* vst3Context = nullptr;
        std::function<VstHostCallbackType> vst2Callback;
    };

    HookedProcessor processor;
    juce::AudioProcessor& asFramework = processor;

    // The wrappers find the hooks by casting the processor, as they do here.
    auto* extensions = dynamic_cast<juce::VST3ClientExtensions*> (&asFramework);
    ASSERT_NE (extensions, nullptr);
    // The address serves purely as a value to compare. The override stores it and calls nothing
    // through it, so it need not point to a real host object.
    auto* context = reinterpret_cast<Steinberg::FUnknown*> (&processor);
    extensions->setIHostApplication (context);
    EXPECT_EQ (processor.vst3Context, context);

    auto* handler = dynamic_cast<juce::VSTCallbackHandler*> (&asFramework);
    ASSERT_NE (handler, nullptr);
    // Counted by the lambda, which returns the new count: getting 1 from the stored callback shows
    // that it is this lambda and that nothing called it earlier.
    int calls = 0;
    handler->handleVstHostCallbackAvailable ([&calls] (juce::int32, juce::int32, juce::pointer_sized_int, void*,
                                                       float) { return (juce::pointer_sized_int) ++calls; });
    ASSERT_TRUE (processor.vst2Callback != nullptr);
    EXPECT_EQ (processor.vst2Callback (0, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ (handler->handleVstManufacturerSpecific (8, ProductParam::quality, nullptr, 0.0f), 0xbeef);
}

TEST (KestruneAudioProcessor, PreparationRecordsTheRateAndFlagsRateDependentParameters)
{
    TestProcessor processor;
    // Construction leaves flags of its own raised. Without draining them, the gain could still be
    // pending below and the check for a selective update would mean nothing.
    applyEverythingPending (processor);

    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (processor.isPrepared());
    EXPECT_EQ (processor.getPreparedSampleRate(), 48000.0);
    // A new rate flags the frequency to be applied again but not the gain, so a preparation does
    // not simply mark all parameters.
    EXPECT_TRUE (processor.getStateController().isDspUpdatePending (ProductParam::bandFreq));
    EXPECT_FALSE (processor.getStateController().isDspUpdatePending (ProductParam::bandGain));

    processor.releaseResources();
    EXPECT_FALSE (processor.isPrepared());
}
