/*
 * Pins down how flagged parameter changes travel from the state controller to the engine and to
 * the host. The tests set DSP flags, run a scan, a block or an editor call, and compare the
 * indices returned by takeApplied with a list worked out beforehand. Flags are used up by the scan
 * at the start of a block, by the rotation after each sub-block, or directly by the calling thread
 * when the callback lock is free. Flags are shared state, so leftovers from construction and
 * preparation are cleared wherever they would blur a result.
 */
#include "tests/processor/ProcessorTestSupport.h"

#include "processor/ProductParameterIndex.h"
#include "product/HostParameterOrder.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

using namespace ProductParam;

namespace
{
// Comes to 139, since the rotation test requires this count times the sub-block size of 32 to be
// 4448. A new parameter therefore breaks that check and shifts the worked numbers in these tests.
constexpr int parameterCount = numParameters;

// The test processor with the base's protected state in reach, and a hook that runs inside
// applyParameter.
class PropagationProbe : public TestProcessor
{
public:
    using TestProcessor::TestProcessor;

    // Runs on whichever thread applies the parameter. When a test has its own audio thread, the
    // hook runs there and must touch only state that is safe to share.
    void applyParameter (int modelIndex) override
    {
        // The base goes first, so a hook that flags further parameters does so after the current
        // application is done.
        TestProcessor::applyParameter (modelIndex);

        // Most tests set no hook, and calling an empty std::function throws.
        if (onApply)
            onApply (modelIndex);
    }

    // Puts the counter just short of its restart, which would otherwise take a billion processed
    // frames to reach.
    void setFrameCounter (int frames) { frameCounter = frames; }

    // The scan at the start of a block, as the audio thread runs it.
    void scan()
    {
        // Stands in for the lock a JUCE plug-in wrapper holds around processBlock, as this call
        // does not pass through such a wrapper.
        const platform::ScopedLock processing (getCallbackLock());
        // No sub-block follows, so the rotation adds nothing and whatever is applied came from the
        // scan alone.
        propagateParameterChanges();
    }

    std::function<void (int)> onApply;
};

// A host's start of processing: block size, then preparation.
void startAudio (KestruneAudioProcessor& processor, int blockSize)
{
    // JUCE's base class stores rate and block size through this call; prepareToPlay merely
    // receives them as arguments. Both are needed for the processor to see a consistent block
    // size.
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
}

// Applies what construction and preparation left pending, and forgets it.
void drain (PropagationProbe& processor)
{
    // Has to happen before a remote channel is set: with a channel attached this call applies
    // nothing and the leftovers would stay flagged.
    processor.applyAllPendingParameters();
    processor.takeApplied();
}

void flagEverything (KestruneAudioProcessor& processor)
{
    // Sets the DSP flag alone, so no host notices become due as a side effect.
    processor.getStateController().setChangeFlagsOnAll (ParameterChange::dspPending);
}

std::vector<int> pendingParameters (KestruneAudioProcessor& processor)
{
    // Reads the flags without clearing them and lists them in ascending order, so a test can
    // compare the result directly and ask again later.
    std::vector<int> pending;

    for (int index = 0; index < parameterCount; ++index)
        if (processor.getStateController().isDspUpdatePending (index))
            pending.push_back (index);

    return pending;
}

// The engine lives elsewhere.
struct SilentChannel : RemoteChannel
{
    // Reports success on sending and nothing to receive, so the mere presence of a channel is what
    // changes the processor's behaviour.
    bool send (int, const juce::var&) override { return true; }
    bool receive (int&, juce::var&) override { return false; }
};

// Records what the host is told.
struct HostRecorder : juce::AudioProcessorParameter::Listener, juce::AudioProcessorListener
{
    void parameterValueChanged (int hostPosition, float value) override { values.emplace_back (hostPosition, value); }
    void parameterGestureChanged (int, bool) override {}

    // JUCE reports one parameter change both to the parameter's listeners and to the processor's.
    // Only the former is recorded; otherwise each change would appear twice in values.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        ++displayUpdates;
        latencyChanges += details.latencyChanged ? 1 : 0;
    }

    void attach (juce::AudioProcessor& processor)
    {
        // Two registrations are needed: display updates arrive through the processor, value
        // changes through each parameter.
        processor.addListener (this);

        for (auto* adaptor : processor.getParameters())
            adaptor->addListener (this);
    }

    // Must be called before the recorder goes out of scope. The tests declare it after the
    // processor, so it is destroyed first and the processor would be left with dangling listeners.
    void detach (juce::AudioProcessor& processor)
    {
        processor.removeListener (this);

        for (auto* adaptor : processor.getParameters())
            adaptor->removeListener (this);
    }

    std::vector<std::pair<int, float>> values;
    int displayUpdates = 0;
    int latencyChanges = 0;
};
} // namespace

TEST (ParameterPropagation, WhileAudioRunsTheScanAppliesThePriorityListAndOneParameterPer32FramesOfTheBlock)
{
    PropagationProbe processor;
    startAudio (processor, 512);
    processor.runBlock();
    // Forgets what the first block applied, so the list compared below begins with the recall.
    processor.takeApplied();

    // A preset recall flags everything.
    flagEverything (processor);
    processor.scan();

    const auto& priority = processor.getPriorityParameters();
    // Stops the test here if the list changes length, because the arithmetic below is built on 13.
    ASSERT_EQ (priority.size(), 13u);

    std::vector<int> expected (priority.begin(), priority.end());

    // After the priority list come the lowest remaining indices in ascending order, until 13 + 512
    // / 32 = 29 entries are reached. Priority members are skipped because they were applied
    // already.
    for (int index = 0; (int) expected.size() < 13 + 512 / 32; ++index)
        if (std::find (priority.begin(), priority.end(), index) == priority.end())
            expected.push_back (index);

    EXPECT_EQ (processor.takeApplied(), expected);
    // 139 - 29 leaves 110 parameters still flagged.
    EXPECT_EQ ((int) pendingParameters (processor).size(), parameterCount - 13 - 16);

    // The rest follows at later block starts (16 each) and through the rotation.
    int blocks = 0;

    for (; blocks < 10 && ! pendingParameters (processor).empty(); ++blocks)
        processor.runBlock();

    EXPECT_TRUE (pendingParameters (processor).empty());
    // In one block the scan takes at most 16 and the 16 sub-blocks' rotation at most 16 more. 110
    // at 32 per block needs at least 4 blocks.
    EXPECT_GE (blocks, 4);
    // If the rotation only ever met parameters already applied, the scan's 16 per block would
    // still finish: (110 + 15) / 16 gives 7 blocks.
    EXPECT_LE (blocks, (parameterCount - 13 - 16 + 15) / 16);
}

TEST (ParameterPropagation, WithoutACapTheScanAppliesEverythingFlagged)
{
    struct Case
    {
        const char* what;
        int blockSize;
        bool prepared;
    };
    // The cap is the block size divided by 32 in whole numbers. 16 / 32 gives 0, which lifts the
    // cap instead of blocking the scan; 512 would give 16, but a processor that is not prepared
    // ignores it.
    const Case cases[] = {
        { "block of 16 frames: a cap of 0 means none", 16, true },
        { "not prepared, no host API: audio is not running", 512, false },
    };

    for (const auto& c : cases)
    {
        PropagationProbe processor;
        processor.setRateAndBufferSizeDetails (48000.0, c.blockSize);

        if (c.prepared)
            processor.prepareToPlay (48000.0, c.blockSize);

        // Leftovers would not change the count of flags, but their applications would be added to
        // the list and spoil the size check.
        drain (processor);
        flagEverything (processor);
        processor.scan();

        EXPECT_EQ (processor.takeApplied().size(), (size_t) parameterCount) << c.what;
        EXPECT_TRUE (pendingParameters (processor).empty()) << c.what;
    }
}

TEST (ParameterPropagation, ParametersFlaggedBehindTheScanGetUpToThreePasses)
{
    // Left unprepared on purpose: without a cap, only the limit on passes can end the scan.
    PropagationProbe processor;
    drain (processor);

    // Each application flags a lower index, which the running pass has already passed.
    const std::map<int, int> flagsLower = { { 100, 60 }, { 60, 40 }, { 40, 20 } };
    // Pass one applies 100 and flags 60, pass two applies 60 and flags 40, pass three applies 40
    // and flags 20. A fourth pass is not made, which bounds the time a scan can take when
    // applications keep flagging others.
    processor.onApply = [&] (int index) {
        if (const auto found = flagsLower.find (index); found != flagsLower.end())
            processor.getStateController().markDspUpdatePending (found->second);
    };

    processor.getStateController().markDspUpdatePending (100);
    processor.scan();

    EXPECT_EQ (processor.takeApplied(), (std::vector<int> { 100, 60, 40 }));
    EXPECT_EQ (pendingParameters (processor), std::vector<int> { 20 }) << "waits for the next scan";

    // 20 flags nothing further, so this scan ends the chain.
    processor.scan();
    EXPECT_EQ (processor.takeApplied(), std::vector<int> { 20 });
}

TEST (ParameterPropagation, NothingFlaggedSinceACompleteScanSkipsTheNextAndAnyNewFlagEndsTheSkipping)
{
    PropagationProbe processor;
    startAudio (processor, 512);
    processor.runBlock();
    processor.takeApplied();

    // A scan cut short by the cap leaves the rest for the next blocks: they keep scanning.
    flagEverything (processor);
    processor.scan();
    EXPECT_EQ (processor.takeApplied().size(), 13u + 16u);

    // Scans alone, without sub-blocks, so the rotation cannot help: exactly 16 per call, which
    // takes the 110 left over down to 46.
    for (int block = 0; block < 4; ++block)
        processor.scan();

    EXPECT_EQ (processor.takeApplied().size(), 4u * 16u);

    // 46 at 16 or more per block are done within 3 blocks; the others give the processor a
    // complete scan that finds nothing, after which skipping may begin.
    for (int block = 0; block < 10; ++block)
        processor.runBlock();

    ASSERT_TRUE (pendingParameters (processor).empty());
    processor.takeApplied();

    // Nothing new: neither the scan nor the steps after each sub-block apply anything.
    processor.runBlock();
    EXPECT_TRUE (processor.takeApplied().empty());

    // One flag, from the host's side or the editor's, reaches the engine with the next block.
    const int index = bandIndex (3, bandGain);
    // Set while scans are being skipped. If marking a parameter did not also end the skipping, the
    // change would wait for the rotation or be missed by this block.
    processor.getStateController().markDspUpdatePending (index);
    processor.runBlock();
    EXPECT_EQ (processor.takeApplied(), std::vector<int> { index });

    processor.runBlock();
    EXPECT_TRUE (processor.takeApplied().empty());
}

TEST (ParameterPropagation, AChangeMadeOnAnotherThreadDuringTheScansIsNeverLost)
{
    // The host's thread flags a parameter while the audio thread runs block after block; each
    // flag must be applied, whether it comes before, during or after a scan.
    PropagationProbe processor;
    // Two sub-blocks per block keep the scans frequent, so flags land at many different moments
    // relative to them.
    startAudio (processor, 64);
    drain (processor);

    const int index = bandIndex (2, bandFreq);
    // Written by the hook on the audio thread and read by the test thread, hence atomic.
    std::atomic<int> applications { 0 };
    std::atomic<bool> done { false };
    processor.onApply = [&] (int applied) {
        if (applied == index)
            applications.fetch_add (1);
    };

    std::thread audio ([&] {
        while (! done.load())
            processor.runBlock (64);
    });

    constexpr int changes = 5000;
    bool lost = false;

    for (int i = 1; i <= changes && ! lost; ++i)
    {
        // A flag holds no count: two marks before one application would give a single application.
        // Waiting for number i before marking again is what makes the totals comparable.
        processor.getStateController().markDspUpdatePending (index);
        // The limit turns a lost change into a failed check instead of an endless wait.
        lost = ! waitUntil ([&] { return applications.load() >= i; }, 5000);
    }

    // Reached after a loss as well, and no ASSERT stands between starting and joining: leaving the
    // scope with a joinable std::thread would end the program.
    done.store (true);
    audio.join();

    EXPECT_FALSE (lost) << "a change was lost after " << applications.load() << " applications";
    // Equality also rules out a flag being applied twice, for instance by the scan and again by
    // the rotation.
    EXPECT_EQ (applications.load(), changes);
    EXPECT_TRUE (pendingParameters (processor).empty());
}

TEST (ParameterPropagation, TheRotationReachesEveryParameterWithin4448Frames)
{
    // With a remote channel the scan applies nothing: only the priority list and the rotation
    // after each sub-block run.
    PropagationProbe processor;
    SilentChannel channel;
    startAudio (processor, 512);
    processor.setRemoteChannel (&channel);

    flagEverything (processor);
    const int framesForAll = parameterCount * KestruneAudioProcessor::subBlockSize;
    ASSERT_EQ (framesForAll, 4448);

    // 4416 frames are 138 sub-blocks. The counter is advanced before the turn is worked out, so
    // the first sub-block serves parameter 1 and the 138th parameter 138, leaving 0 for the 139th.
    processor.runBlock (framesForAll - KestruneAudioProcessor::subBlockSize);
    EXPECT_EQ (pendingParameters (processor), std::vector<int> { 0 })
        << "the last one comes round with the next sub-block";

    const auto applied = processor.takeApplied();
    const auto& priority = processor.getPriorityParameters();
    EXPECT_TRUE (std::equal (priority.begin(), priority.end(), applied.begin())) << "the priority list first";

    processor.runBlock (KestruneAudioProcessor::subBlockSize);
    EXPECT_TRUE (pendingParameters (processor).empty());
    EXPECT_EQ (processor.getFrameCounter(), framesForAll);

    // The channel is declared after the processor and destroyed before it, so it has to be
    // detached while it still exists.
    processor.setRemoteChannel (nullptr);
}

TEST (ParameterPropagation, TheFrameCounterRestartsBeyondOneBillionAndTheRotationWithIt)
{
    PropagationProbe processor;
    SilentChannel channel;
    startAudio (processor, 512);
    drain (processor);
    processor.setRemoteChannel (&channel);

    // One sub-block takes the counter to 1000000016, beyond the limit, so it becomes 0 and the
    // turn falls to parameter 0. The next one gives 32 and parameter 1.
    processor.setFrameCounter (1000000000 - 16);
    processor.getStateController().markDspUpdatePending (0);
    processor.getStateController().markDspUpdatePending (1);

    processor.runBlock (32);
    EXPECT_EQ (processor.getFrameCounter(), 0);
    EXPECT_EQ (processor.takeApplied(), std::vector<int> { 0 });

    processor.runBlock (32);
    EXPECT_EQ (processor.getFrameCounter(), 32);
    EXPECT_EQ (processor.takeApplied(), std::vector<int> { 1 });

    processor.setRemoteChannel (nullptr);
}

TEST (ParameterPropagation, AZeroFrameBlockStillAppliesPendingChanges)
{
    PropagationProbe processor;
    startAudio (processor, 512);
    drain (processor);

    // No sub-block ends in an empty block, so neither the rotation nor the counter moves; the scan
    // at its start has to do the work.
    processor.getStateController().markDspUpdatePending (42);
    processor.runBlock (0);

    EXPECT_EQ (processor.takeApplied(), std::vector<int> { 42 });
    EXPECT_EQ (processor.getFrameCounter(), 0);
}

TEST (ParameterPropagation, EditorChangesReachTheEngineAtOnceOrWithTheNextBlockAndTheHostAlways)
{
    PropagationProbe processor;
    HostRecorder host;
    host.attach (processor);
    startAudio (processor, 512);
    drain (processor);
    auto& state = processor.getStateController();

    processor.setParameterFromEditor (bandIndex (1, bandGain), 0.75f);
    EXPECT_EQ (processor.takeApplied(), std::vector<int> { bandIndex (1, bandGain) });
    // Without a legacy order the host position equals the model index, so the same number is
    // expected here.
    EXPECT_EQ (host.values, (std::vector<std::pair<int, float>> { { bandIndex (1, bandGain), 0.75f } }));
    // Telling the host uses up its flag, so a later notifyHostOfChangedParameters does not repeat
    // the notice.
    EXPECT_FALSE (
        state.getManager().getParameter (bandIndex (1, bandGain)).hasChangeFlags (ParameterChange::hostPending));
    EXPECT_TRUE (state.canUndo());

    host.values.clear();

    {
        // With the lock taken the engine cannot be reached from here, so the change has to stay
        // flagged until the next block.
        const processorTest::CallbackLockHolder audioThread (processor.getCallbackLock());
        const auto start = std::chrono::steady_clock::now();
        processor.setParameterFromEditor (bandIndex (1, bandQ), 0.25f);
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (1)) << "never waits";
        EXPECT_TRUE (processor.takeApplied().empty());
        EXPECT_EQ (host.values.size(), 1u) << "the host is told at once";
    }

    processor.runBlock();
    const auto applied = processor.takeApplied();
    EXPECT_NE (std::find (applied.begin(), applied.end(), bandIndex (1, bandQ)), applied.end());
    host.detach (processor);
}

TEST (ParameterPropagation, TheHostIsToldAtTheHostPositionOfTheLegacyOrder)
{
    const auto order = getLegacyParameterOrder();
    PropagationProbe processor (order);
    HostRecorder host;
    host.attach (processor);
    auto& state = processor.getStateController();

    processor.setParameterFromEditor (masterBypass, 1.0f);
    ASSERT_EQ (host.values.size(), 1u);
    EXPECT_EQ (host.values[0].first, state.getHostPosition (masterBypass));
    // The order maps host position to model index and getHostPosition is its inverse, so going
    // there and back must return the same parameter.
    EXPECT_EQ (order[(size_t) host.values[0].first], masterBypass);

    // A change of many parameters: only those still owing the host a notice are sent.
    host.values.clear();

    // Clears notices still due from construction, so that 9 and 11 are the only ones left to send.
    for (int index = 0; index < parameterCount; ++index)
        state.consumeChangeFlags (index, ParameterChange::hostPending);

    state.getManager().getParameter (9).setNormalisedValue (1.0f, true, ParameterChange::allPending);
    state.getManager().getParameter (11).setNormalisedValue (0.5f, true, ParameterChange::allPending);
    processor.notifyHostOfChangedParameters();

    // A set, because the sequence of the two notices is not part of what is checked.
    const std::set<std::pair<int, float>> told (host.values.begin(), host.values.end());
    EXPECT_EQ (told, (std::set<std::pair<int, float>> { { state.getHostPosition (9), 1.0f },
                                                        { state.getHostPosition (11), 0.5f } }));

    host.values.clear();
    processor.notifyHostOfChangedParameters();
    EXPECT_TRUE (host.values.empty()) << "each notice is sent once";
    host.detach (processor);
}

TEST (ParameterPropagation, RefreshingTheHostDisplayAppliesWhatIsPendingWhenTheLockIsFree)
{
    PropagationProbe processor;
    HostRecorder host;
    host.attach (processor);
    drain (processor);

    processor.getStateController().markDspUpdatePending (7);

    {
        const processorTest::CallbackLockHolder audioThread (processor.getCallbackLock());
        processor.refreshHostDisplay();
        EXPECT_TRUE (processor.takeApplied().empty());
    }

    // The display update went out although the lock was taken; only the pending parameter was held
    // back.
    EXPECT_EQ (host.displayUpdates, 1);

    processor.refreshHostDisplay();
    EXPECT_EQ (processor.takeApplied(), std::vector<int> { 7 });
    EXPECT_EQ (host.displayUpdates, 2);
    host.detach (processor);
}

TEST (ParameterPropagation, WithARemoteChannelOnlyThePriorityListAndTheRotationApply)
{
    PropagationProbe processor;
    SilentChannel channel;
    HostRecorder host;
    host.attach (processor);
    startAudio (processor, 512);
    drain (processor);
    processor.setRemoteChannel (&channel);

    processor.setParameterFromEditor (20, 0.6f);
    EXPECT_TRUE (processor.takeApplied().empty());
    EXPECT_EQ (host.values.size(), 1u) << "the host is still told";

    // Applying directly is switched off too, so 20 keeps its flag for the last check.
    processor.applyAllPendingParameters();
    EXPECT_TRUE (processor.takeApplied().empty());

    processor.getStateController().markDspUpdatePending (bandIndex (0, bandType));
    processor.runBlock (32);
    EXPECT_EQ (processor.takeApplied(), std::vector<int> { bandIndex (0, bandType) });
    // The counter stands at 32, which is parameter 1's turn; 20 comes up when it reaches 20 * 32 =
    // 640.
    EXPECT_TRUE (processor.getStateController().isDspUpdatePending (20)) << "not its turn in the rotation";

    processor.setRemoteChannel (nullptr);
    host.detach (processor);
}
