#pragma once

#include "params/model/RelaxedAtomic.h"
#include "params/settings/GlobalParamList.h"
#include "params/state/StateController.h"
#include "platform/CriticalSection.h"
#include "platform/MessageThreadSignal.h"
#include "processor/DataInterface.h"
#include "processor/HostEchoFilter.h"
#include "processor/HostGestures.h"
#include "processor/WheelGestureRun.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class HostExtensionApi;

// The maker's processor base. Every product processor derives from it; it holds what all of
// the maker's products share:
//  - the parameter state: a StateController that owns the product's ParamManager, and one
//    host adaptor per model parameter, registered with the framework in host order;
//  - the maker-wide preferences ("global.conf");
//  - the value exchange with editors, worker threads and other instances (DataInterface);
//  - host programs (the presets), the version, the instance name and the entry in the
//    process-wide InstanceRegistry;
//  - under REAPER, the host's extension API (HostExtensionApi) and a play head that controls
//    the host's transport through it.
//
// The product plugs in through processDoubleBlock and applyParameter (and may replace
// processFloatBlock); the data exchange answers through DataInterface::getData and
// performCommand.
//
// juce::VST3ClientExtensions is a base because the framework's VST3 wrapper finds the
// processor's host-context hook by casting the processor to it.
class KestruneAudioProcessor : public juce::AudioProcessor,
                               public DataInterface,
                               public juce::VSTCallbackHandler,
                               public juce::VST3ClientExtensions
{
public:
    class KestruneAudioProcessorParameter;
    class KestruneAudioPlayHead;

    static constexpr const char* productName = "KZV Vesk ZQ";
    static constexpr const char* settingsFileName = "KZV Vesk ZQ.conf";
    static constexpr const char* preferencesFileName = "global.conf";
    static constexpr const char* version = "2.1.6";

    // Takes over the manager (its parameters set and its slots initialised). entries go to
    // the DataInterface base; hostOrder is empty (host sees model order) or holds, for every
    // host position, the model index the host sees there.
    KestruneAudioProcessor (std::unique_ptr<ParamManager> manager, const std::vector<Entry>& entries,
                            const BusesProperties& buses, const std::vector<int>& hostOrder);
    ~KestruneAudioProcessor() override;

    //==============================================================================
    // juce::AudioProcessor

    const juce::String getName() const override;

    // Refreshes the instance name from the host, records the rate (flagging the rate-dependent
    // parameters when it changed), whether an editor is open and the offline-quality setting,
    // sizes the single-precision conversion buffer and restarts the frame count; a restored
    // state that waited for the next block needs nothing more (the product prepares its engine
    // afresh with every setting); the processor is prepared until releaseResources. Takes the
    // registry lock: never call it holding the callback lock. A rate outside the engine's range
    // (servedRates) is not recorded: the prepared rate stays the last one served, and
    // isRateServed() is false until a host prepares at a served rate. Any block size is served:
    // the conversion buffer holds at most maximumConversionBlockSize frames and converts longer
    // blocks in parts.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;

    // Unprepared again; a latency change deferred while the audio ran and not yet reported is
    // reported now (the audio has stopped), so the host reads the engine's latency until the
    // next prepareToPlay.
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    // The adaptor of the parameter styled hostBypass; null when there is none.
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // Programs are the preset slots: 25 factory presets and 60 user slots.
    int getNumPrograms() override;
    int getCurrentProgram() override;

    // Selects a factory slot, or a user slot that holds a preset (anything else is ignored,
    // and the host is told the program that stays), and hands the changes to the engine at
    // once when the callback lock is free; otherwise the next block does. Never waits for the
    // audio thread. The limits the program's values set hold at once.
    void setCurrentProgram (int index) override;

    // "N/A" for an empty user slot.
    const juce::String getProgramName (int index) override;

    // The host renames a program (of the wrappers, only VST2 offers it). The slot takes the
    // name as the preset-name rule makes it, cut to its length: a host expects a rename to
    // take, and reads the name back to show it. A name the rule leaves empty changes nothing.
    void changeProgramName (int index, const juce::String& newName) override;

    // The state block a host saves with its session (KestruneAudioProcessorState.cpp): every
    // stored parameter's exact value and the session element. Both first refresh the instance
    // name from the host's track or take (getHostTrackName): never call them holding the
    // callback lock.
    void getStateInformation (juce::MemoryBlock& destData) override;

    // Resets the preset store to its stored copies (slot 0 current, A selected, A = B = slot
    // 0) and gives the parameters the ranges of the version that saved the block
    // (applySavedVersionRanges); selects the program the block was saved at when the process
    // still has it (a factory program, or a user preset of the same name in the same slot),
    // then applies the block's values, each read as its parameter reads a text and clamped to
    // its range; a parameter the block lacks or cannot give keeps the program's value. A block
    // that is not this product's (damaged, truncated, foreign) leaves slot 0 current and every
    // parameter at its value.
    // The whole is one replacement of the values (StateController::getReplacementCount), and
    // the limits that follow values move with it (followLimits), so the host reads at once
    // what it keeps reading. The restored values reach the engine whole, and settled, before the
    // call returns: it waits for a block under way (applyChangesNow). The host learns them from
    // the restore itself, so none is sent to it as a change and host notices asked for before
    // are dropped; the program is told to it from the message thread (performDeferredWork). The
    // product adds its part (stateRestored) before that.
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Host hooks. The framework's VST3 wrapper hands over the host context, the VST2 wrapper
    // the host callback, once, right after the processor is created.

    // Both look for the host's extension API (see HostExtensionApi); the VST2 one only in a
    // host detected as REAPER. The first handle obtained is kept for the processor's lifetime,
    // and later calls change nothing. The VST2 callback already carries the plug-in's effect
    // record.
    virtual void setVST3HostContext (Steinberg::FUnknown* hostContext);
    virtual void setVST2HostCallback (std::function<VstHostCallbackType> hostCallback);

    void setIHostApplication (Steinberg::FUnknown* hostContext) override;
    void handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& hostCallback) override;

    // REAPER's vendor calls, by the model index given as value (VST2 has no host order):
    //  8: 0xbeef when the parameter is stepped, else 0;
    //  27: ptr holds a value text; it is replaced by the parameter's normalised value for that
    //      text as "%f" (locale-independent), or by an empty text when the text means nothing
    //      to the parameter; 0xbeef either way (0 for a null ptr).
    // Any other call: 0.
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr,
                                                           float opt) override;

    static constexpr juce::pointer_sized_int vendorCallHandled = 0xbeef;

    // The framework's play head becomes this processor's KestruneAudioPlayHead, forwarding to
    // the given one (which may be null). The wrapper is made once, with the processor, and
    // only retargeted here: a host may call this on its audio thread, and a reader on another
    // thread may still hold the wrapper.
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;

    // The handle to the host's extension API; null when the host offers none.
    const HostExtensionApi* getHostExtensionApi() const noexcept { return hostExtensionApi.load(); }

    // While the name is the system's own: takes the name of the host's take or track hosting
    // the instance, as the product name followed by that name in double quotes, made unique.
    // The name is then the instance's own, and a later rename in the host leaves it alone.
    // prepareToPlay calls it first. Takes the registry lock: never call it holding the
    // callback lock.
    void getHostTrackName();

    // Whether the host's audio engine runs: the host's word where its extension API says so,
    // otherwise whether the processor is prepared. Takes no lock; any thread.
    bool isAudioEngineRunning() const noexcept;

    // Whether the engine in use has run its learn capture: another instance's learn controller
    // asks before it takes this instance's band table as its reference (under the registry
    // lock, which the product may hold while it takes the callback lock). False here.
    virtual bool hasLearnCaptureRun() const;

    //==============================================================================
    // The product's part of the block path.

    // The single-precision adapter: the input channels (zeros for those the host buffer lacks)
    // are widened into a buffer allocated by prepareToPlay, processDoubleBlock runs on it and
    // the output channels are narrowed back. A block longer than the prepared size runs in
    // chunks of that size. Allocates nothing; a layout with more channels than were prepared
    // leaves the host's buffer as it is. The conversions flush denormals to zero both ways.
    virtual void processFloatBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    // Whether the adapter's widened copy of this block would hold the host's channels and
    // nothing else: the buffer has every channel of the layout, each output channel is also an
    // input, and the block fits the prepared size in one chunk. A product that reads and writes
    // the host's samples directly (widening as it loads, narrowing as it stores, denormals
    // flushed) then computes what the adapter would.
    bool isConvertibleInPlace (const juce::AudioBuffer<float>& buffer) const noexcept;

    // Does nothing here: the buffer keeps what the host put in it. The product processes
    // double blocks in sub-blocks of at most subBlockSize frames, calling
    // propagateParameterChanges first and afterSubBlock after each.
    virtual void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed);

    // Hands the model parameter's value to the engine. Called only with the callback lock
    // held, after the parameter's dspPending flag was cleared, so a change made meanwhile is
    // applied again later.
    virtual void applyParameter (int modelIndex) = 0;

    // Ends the glides towards the settings the engine was given (its smoothed gains) at once; the
    // signal's state stays. Called with the callback lock held, once every parameter of a
    // restored state was applied. Does nothing here.
    virtual void settleSmoothing();

    static constexpr int subBlockSize = 32;

    //==============================================================================
    // Parameter changes. A change raises the parameter's dspPending flag; the thread holding the
    // callback lock clears it and hands the value to the engine (applyParameter).

    // The scan at the start of every block: the pending parameters of the priority list, then
    // the other pending ones in index order, in up to three passes (an application may flag a
    // parameter the pass has left behind). While the audio engine runs, at most one parameter
    // per subBlockSize frames of the host's block size is applied (all of them when that is 0):
    // a burst such as a preset recall spreads over several blocks. The caller holds the
    // callback lock. With a remote channel attached the engine lives elsewhere, and nothing
    // happens. Flushes denormals while it runs. Returns at once while the parameters' pending
    // generation is the one read before the last scan that went through them all: nothing was
    // flagged since.
    // The first scan after a host restored a whole state (a state block, or a program the host
    // selected) applies every pending parameter whatever the cap, and then the product's engine
    // ends its glides (settleSmoothing): the next block sounds as the restored settings do from
    // its first sample, as a freshly prepared instance would. Single changes, automation and the
    // editor's own changes keep their smoothing.
    void propagateParameterChanges();

    // Applies the pending parameters styled appliedEveryBlock. The caller holds the callback lock.
    void applyPriorityParameters();

    // The audio thread's step after every sub-block: the priority list, then one parameter in
    // rotation (the one at frameCounter / subBlockSize), so every pending parameter reaches the
    // engine within (parameter count x subBlockSize) frames; then serves a reader of the data
    // exchange that waits for it. Never waits and allocates nothing of its own. Leaves the
    // parameters alone while nothing was flagged since the last complete scan.
    void afterSubBlock (int frames);

    // Every pending parameter at once, waiting for the callback lock: preparation.
    void applyAllPendingParameters();

    // The scan of propagateParameterChanges from a thread outside the block path: at once when
    // the callback lock is free, otherwise left to the next block (which applies everything a
    // block may not: a quality change waits for the message thread then). Never waits. The
    // path of every change made between blocks: the editor's, a program's, a host's value.
    void applyChangesUnlessProcessing();

    // The same scan, waiting for a block under way to end (one block at most): a change that
    // must be whole in the engine before the call that made it returns. Never on the audio
    // thread, nor holding a lock that a block takes.
    void applyChangesNow();

    // The editor's path for a change of many parameters: applies them when the callback lock
    // is free (otherwise the next block does) and asks the host to refresh its display, the
    // current program with it. The message thread.
    void refreshHostDisplay();

    // Tells the host of every parameter whose hostPending flag is set (presets, A/B, undo and
    // other changes of many parameters). Waits for the callback lock to apply the priority
    // list first. On the message thread the values are one user action: a gesture per value,
    // within the action under way (ScopedHostGesture); on another thread (a smart operation's
    // result) they are sent as they are.
    void notifyHostOfChangedParameters();

    // The path of every editor control: the value with undo history, applied at once when the
    // callback lock is free (otherwise by the next block), and told to the host inside a gesture:
    // the one of the user action under way (ScopedHostGesture), a drag's, or one of its own.
    // The message thread.
    void setParameterFromEditor (int modelIndex, float normalised);

    // Whether applying the model parameter prepares the engine anew (which allocates, and which
    // the audio thread leaves to the message thread while it runs in real time). A host's value
    // of such a parameter is applied by the thread that set it, unless a block runs or the
    // thread runs in real time. False here.
    virtual bool applicationPreparesEngine (int modelIndex) const;

    // The product's part of a change of a value made outside the engine's path (by the host,
    // a restore, a program, the editor): parameters whose limits follow the value (a product's
    // band Q follows its band's type) take their new limits at once, so the host reads right
    // away the value that holds; a value a limit moves is told to the host (requestHostNotice).
    // -1 stands for every parameter. Any thread, the audio thread included: takes no lock and
    // allocates nothing. Does nothing here.
    virtual void followLimits (int modelIndex);

    // Asks for the host to be told the parameter's value from the message thread
    // (performDeferredWork): a change the product made itself, on any thread, that no host or
    // editor reported. Only the message thread may tell a VST3 host, and a host told by another
    // thread while it restores a session may take the old value over the restored one. Takes no
    // lock and allocates nothing. A restore drops the requests made before it.
    void requestHostNotice (int modelIndex) noexcept;

    // Drops every request not yet sent.
    void dropHostNotices() noexcept;

    // The host reads every value afresh (a restore, the plug-in opened): the notices asked for
    // before and the host-pending flags are dropped, and the values are what the host knows.
    void hostReadsEveryValue() noexcept;

    // Frames processed since prepareToPlay, restarted at 0 beyond 1000000000.
    int getFrameCounter() const noexcept { return frameCounter; }

    //==============================================================================
    // Latency

    // The product's way to report a changed latency outside prepareToPlay. AAX is told at once;
    // elsewhere, while the audio engine runs, the change waits as a notice for the message
    // thread (the editor's frame tick, or performDeferredWork when no editor is open), so the
    // host is never asked to re-read the latency from the audio thread. Otherwise it is
    // reported at once.
    void setLatencyDeferred (int samples);

    // Whether a deferred latency change awaits reporting; clears the notice when clear is true.
    bool takeLatencyChangeNotice (bool clear) noexcept;

    // Reports the latency last requested, when the host has another; true when it did. The
    // message thread's path for a deferred change, once it took the notice; any thread but the
    // audio thread.
    bool reportRequestedLatency();

    // Sets the latency the host reads (JUCE's setLatencySamples), from prepareToPlay or the
    // message thread. JUCE keeps it in a plain field that its Linux wrappers let the host's
    // thread and the plug-in's own message thread reach at once, so this processor reads its
    // own record of it instead; the two change together under latencyReportLock.
    void setHostLatency (int samples);

    // The latency the host reads: what setHostLatency last gave it.
    int getHostLatency() const noexcept { return hostLatency.load(); }

    // The latency last passed to setLatencyDeferred.
    int getRequestedLatency() const noexcept { return requestedLatency.load(); }

    // Whether an editor was open when prepareToPlay last ran; the editor's frame tick takes it.
    bool takeEditorOpenAtPrepare() noexcept { return editorOpenAtPrepare.exchange (false); }

    //==============================================================================
    // Work the audio thread leaves to the message thread. The message thread runs it when asked
    // (requestDeferredWork), and sleeps otherwise; it reports a deferred latency change when no
    // editor takes it (an open editor's frames report it themselves, with a message, while they
    // run: setEditorTakesLatencyNotices), notes whether an editor is
    // open, which the audio thread reads without the framework's editor lock, tells the host the
    // values asked for with requestHostNotice, serialised with restores, and tells it the
    // current program when that is not the one it last set, restored or was told of (an
    // editor's preset, undo, a preset stored or deleted, another instance's presets). Products
    // add their own, before calling it.
    virtual void performDeferredWork();

    // Asks the message thread to run performDeferredWork once more. Any thread, the audio thread
    // included: takes no lock and allocates nothing. Every change that leaves it work asks: a
    // host notice, a deferred latency, a replacement of the values (a restore, a program, undo),
    // a preparation, an editor opened or closed, and the product's own.
    void requestDeferredWork() noexcept { deferredWork.raise(); }

    // Whether an editor was open at the last look from the message thread.
    bool isEditorOpen() const noexcept { return editorOpen.load(); }

    // Whether the open editor's frames take the deferred latency changes (it reports them itself,
    // with a message to the user): so unless the editor says that its frames stand still, as they
    // do while it cannot be seen; performDeferredWork then reports them as with no editor open.
    // Message thread.
    void setEditorTakesLatencyNotices (bool takes);

    // Bracket a drag of the model parameter, so that the host records one automation gesture.
    // Counted with the gestures of user actions: the host hears one begin and one end however
    // many hold the parameter's gesture. The message thread.
    void beginHostGesture (int modelIndex);
    void endHostGesture (int modelIndex);

    // One user action of an editor (a click, a menu choice, a wheel step, a handle dragged from
    // press to release): while one lives, every parameter the editor changes is one gesture to
    // the host, begun before its first change and ended when the outermost scope ends; the
    // values the action's changes moved through their limits are told within it as it ends.
    // Scopes nest. The message thread, holding none of the processor's locks; the processor
    // outlives every scope.
    class ScopedHostGesture
    {
    public:
        explicit ScopedHostGesture (KestruneAudioProcessor& processor);
        ~ScopedHostGesture();

        ScopedHostGesture (const ScopedHostGesture&) = delete;
        ScopedHostGesture& operator= (const ScopedHostGesture&) = delete;

    private:
        KestruneAudioProcessor& owner;
    };

    // One step of the mouse wheel on a control of the editor (its address), at nowMs of
    // platform::millisecondCounter: the changes the editor makes while one lives join those of
    // the steps on the control before it, and the host hears one gesture per parameter until
    // the run ends (WheelGestureRun): a pause without a step (expireWheelRun), a step on another
    // control, the pointer leaving the control or the editor closing (endWheelRun), another
    // gesture. Otherwise as ScopedHostGesture, inside which a step is part of the action.
    class ScopedWheelStep
    {
    public:
        ScopedWheelStep (KestruneAudioProcessor& processor, const void* control, std::uint32_t nowMs);
        ~ScopedWheelStep();

        ScopedWheelStep (const ScopedWheelStep&) = delete;
        ScopedWheelStep& operator= (const ScopedWheelStep&) = delete;

    private:
        KestruneAudioProcessor& owner;
    };

    // Ends the wheel's run once its pause has passed at nowMs; the milliseconds of the pause
    // left, 0 when no run is open. The message thread.
    std::uint32_t expireWheelRun (std::uint32_t nowMs) { return wheelRun.expire (nowMs); }

    // Ends the wheel's run, or only the control's when one is given. The message thread.
    void endWheelRun (const void* control = nullptr);

    //==============================================================================
    // What the editors of this instance keep beyond their own lives: work an editor started
    // that runs on when it is hidden or closed (an export or import of the local data), and
    // what came of it, for the editors that come after. Editors alone make and use it, on the
    // message thread; it goes first when the processor goes, and must not wait for any thread
    // then (the host's thread deletes the processor).
    class EditorKeepsake
    {
    public:
        virtual ~EditorKeepsake() = default;
    };

    EditorKeepsake* getEditorKeepsake() const noexcept { return editorKeepsake.get(); }
    void setEditorKeepsake (std::unique_ptr<EditorKeepsake> keepsake) { editorKeepsake = std::move (keepsake); }

    //==============================================================================
    // Instance name (unique among the registered instances; see InstanceRegistry)

    // With makeUnique: the name (the product name when empty) followed by " (n)" with the
    // lowest n from 1 to 999 that no other instance uses. Without: the name as it is when no
    // other instance uses it; a name in use that ends in a space and a number becomes the part
    // before that space made unique; any other name in use is refused.
    void setInstanceName (const juce::String& name, bool makeUnique);
    juce::String getInstanceName() const;

    // The name was made by the system rather than chosen by the user.
    bool isInstanceNameAutomatic() const;

    //==============================================================================
    // Accessors

    StateController& getStateController() noexcept { return stateController; }
    const StateController& getStateController() const noexcept { return stateController; }
    GlobalParamList& getPreferences() noexcept { return preferences; }
    const juce::String& getVersionString() const noexcept { return versionString; }
    double getPreparedSampleRate() const noexcept { return preparedSampleRate.load(); }

    // The host's last prepareToPlay gave a rate the engine is built for (true before any).
    bool isRateServed() const noexcept { return rateServed.load(); }
    bool isAlwaysHighestQuality() const noexcept { return alwaysHighestQuality.load(); }

    // The settings overlay's switch: the flag, and the setting ("rendering",
    // "always_highest_quality") as "yes" or "no". Message thread.
    void setAlwaysHighestQuality (bool on);
    bool isPrepared() const noexcept { return prepared.load(); }

    // The adaptor at a host position; null outside 0 to the parameter count - 1.
    KestruneAudioProcessorParameter* getParameterAdaptor (int hostPosition) const noexcept;

    // Model indexes of the parameters styled appliedEveryBlock, ascending.
    const std::vector<int>& getPriorityParameters() const noexcept { return priorityParameters; }

    // A version text as a number: its dot-separated parts a.b.c... as a + b/1000 + c/1000000 ...
    // (a part that is no number counts 0; text in double quotes is not split). "2.1.6" gives
    // 2.001006; an empty text 0.
    static double parseVersionNumber (const juce::String& text);

    // The two AAX compatibility settings of section "on_load", as the latest processor
    // constructed in this deliverable read them; false until one does.
    static bool isAaxSteppedForceOldBehavior() noexcept;
    static bool isAaxUseLegacyPluginId() noexcept;

protected:
    StateController stateController;
    GlobalParamList preferences;
    std::atomic<double> preparedSampleRate { 44100.0 };
    std::atomic<int> preparedBlockSize { 0 };
    std::atomic<bool> rateServed { true };
    KestruneAudioProcessorParameter* bypassAdaptor = nullptr;
    std::vector<KestruneAudioProcessorParameter*> parameterAdaptors; // owned by the framework
    std::atomic<bool> prepared { false };
    std::atomic<bool> editorOpenAtPrepare { false };
    const juce::String versionString { version };
    int frameCounter = 0; // the audio thread's

    // The pending generation read before the last scan that went through every parameter
    // (none yet: a value no count reaches). Guarded by the callback lock.
    std::uint64_t scannedGeneration = ~std::uint64_t {};
    std::vector<int> priorityParameters;
    std::atomic<int> requestedLatency { 0 };
    std::atomic<int> hostLatency { 0 }; // what setHostLatency last gave the host

    // Held while a latency is reported to the host: the host's thread (a preparation) and the
    // message thread (a deferred change) may report at once. The audio thread takes it only
    // under AAX, which reports at once and never defers, so no other report meets it there.
    platform::CriticalSection latencyReportLock;
    std::atomic<bool> latencyChangePending { false };
    std::atomic<bool> alwaysHighestQuality { false };

    // The session's part of the state block: saved with it, and replaced by the block's own
    // at a restore of a block that has one. Guarded by stateBlockLock.
    juce::XmlElement sessionElement { "param" };

    // Reports the latency a preparation arrived at, directly: it is the one requested, and a
    // notice raised on the way is settled with it. The host's thread, never the audio thread.
    void reportPreparedLatency (int samples);

    // Applies every pending parameter, the priority list first, in one pass without a cap. The
    // caller holds the callback lock: a product calls it when its engine was prepared afresh
    // and needs every setting again.
    void applyEveryPendingParameter();

    // The message thread's runs of performDeferredWork: a product starts them last thing in its
    // constructor (the base's prepareToPlay does, when it has not) and stops them first thing in
    // its destructor, so that no run reaches its members while they are built or destroyed; the
    // requests made before the start are run then. Without a message manager (a command-line
    // host) nothing runs it: the product's deferred work then waits for whoever calls
    // performDeferredWork.
    void startDeferredWork();
    void stopDeferredWork();

    // The ranges of the version that saved a restored block, set before its values are applied
    // (each value is read within its range): the product gives a range back its full extent for
    // a block of a version that knew it so, whatever an older session restored before narrowed
    // it. Called under the state controller's lock and stateBlockLock, for every restore, with
    // savedVersion as stateRestored has it. Does nothing here.
    virtual void applySavedVersionRanges (const juce::String& savedVersion);

    // The product's part of a restore, run by setStateInformation once the values and their
    // limits are in place, under stateBlockLock and no other lock, whatever the block held.
    // savedVersion is the version that wrote the block, or versionString when the block names
    // none or was not this product's. The session element then holds the restored session's,
    // so a check of a compatibility setting recorded in it belongs here. Does nothing here.
    virtual void stateRestored (const juce::String& savedVersion);

    // Held by every save and restore of the state block: work that must not straddle a restore
    // holds it too.
    platform::CriticalSection& getStateBlockLock() noexcept { return stateBlockLock; }

    // Takes the instance out of the InstanceRegistry, once (the destructor calls it too); the
    // last instance of the deliverable also lets go of the process-wide settings document. A
    // product calls it first thing in its destructor, so that no other instance reaches it
    // while the product's members are destroyed.
    void leaveInstanceRegistry();

    // The host is REAPER: its executable's file name says so (the framework's own host
    // detection does not look for it on Linux). Only the VST2 hook asks.
    virtual bool isHostReaper() const;

private:
    // Settings of the product settings file; a missing one is written with its default.
    void readRenderingSetting();
    void readAaxCompatibilitySettings();

    // Before the first prepareToPlay the conversion buffer holds this many frames; it never
    // holds more than the largest: a host's block size is a hint, not a size to allocate.
    static constexpr int defaultConversionBlockSize = 512;
    static constexpr int maximumConversionBlockSize = 65536;

    // Sizes the conversion buffer for the current layout's channels and the block size.
    void prepareConversionBuffer (int maximumBlockSize);

    bool takePending (int modelIndex);
    void applyIfPending (int modelIndex);

    // The scan's passes over the pending parameters, at most cap applications; true when it went
    // through them all.
    bool applyPendingParameters (int cap);

    // The host restored a whole state: the next scan applies it whole and settles the engine.
    void restoredWhole() noexcept { restoredStatePending.store (true, std::memory_order_release); }

    // Reports the latest request to the host and settles any notice raised on the way.
    void reportLatencyNow();

    // Sends the parameter's current value to the host at its host position.
    void sendValueToHost (int modelIndex);

    // The same for a change the editor made, inside its gesture (hostGestures). The message
    // thread.
    void sendEditorValueToHost (int modelIndex);

    // Tells the host that the gesture of a model parameter begins or ends.
    void notifyHostGesture (int modelIndex, bool begins);

    // Tells the host the values of the requests made so far (the message thread, under
    // stateBlockLock), those it does not know already.
    void sendRequestedHostNotices();

    // The same as an editor's action ends, as changes of the action, each in its gesture: the
    // values its changes moved through their limits (a band's Q as its type changes). Only when
    // stateBlockLock is free; otherwise the deferred work tells them.
    void sendActionHostNotices();

    // The notices' loop, once the caller took anyHostNotice and holds stateBlockLock.
    void sendHostNoticesLocked (bool inAction);

    // Tells the host the current program when it is not hostProgram (the message thread, where
    // the VST3 wrapper hands a program change to the host's program parameter; it sends none
    // when that already holds the program). Skipped while a save or restore runs on another
    // thread: a save asks for another round as it ends; a restore tells the host its program
    // itself.
    void tellHostOfCurrentProgram();

    // A host value that hands back what was sent before the latest restore is not taken; the
    // host is told the value that holds. Any thread: takes no lock and allocates nothing.
    void refuseStaleHostEcho (int modelIndex, float hostValue) noexcept;

    // Records the model position the host knows for the parameter.
    void hostKnows (int modelIndex, float normalised) noexcept;

    // The state block's parts (KestruneAudioProcessorState.cpp). The caller holds
    // stateBlockLock.
    void writeState (juce::XmlElement& state);
    void restoreState (const juce::XmlElement* state);

    // Serialises saves and restores: hosts may ask for the state on any thread.
    platform::CriticalSection stateBlockLock;

    // Guarded by the registry lock.
    juce::String instanceName;
    bool instanceNameIsAutomatic = true;
    bool registered = false;

    std::atomic<HostExtensionApi*> hostExtensionApi { nullptr }; // owned; set once, by a host hook
    std::unique_ptr<KestruneAudioPlayHead> playHeadWrapper;

    // The single-precision adapter's double buffer, sized by prepareToPlay.
    juce::AudioBuffer<double> conversionBuffer;

    std::unique_ptr<EditorKeepsake> editorKeepsake;

    std::atomic<bool> editorOpen { false };
    bool editorTakesLatencyNotices = true; // message thread

    // Runs performDeferredWork on the message thread when requested.
    platform::MessageThreadSignal deferredWork { [this] { performDeferredWork(); } };

    // The message thread found a save or restore under way where it was to tell the host the
    // program: a save asks for the deferred work again as it ends, a restore drops the notice.
    std::atomic<bool> programNoticeSkipped { false };

    // The program the host last set (setCurrentProgram) or restored (setStateInformation), or
    // was told of (refreshHostDisplay, tellHostOfCurrentProgram).
    std::atomic<int> hostProgram { 0 };

    // Per model index, a host notice asked for (requestHostNotice); anyHostNotice is raised
    // after the flag, so the message thread looks at the flags only when there is one.
    std::unique_ptr<std::atomic<bool>[]> hostNotices;
    std::atomic<bool> anyHostNotice { false };

    // Per model index, the model position the host last knew: the one it set, the one it was
    // told, or the one it read at a restore. A notice that would tell it the same again is no
    // change, and is not sent.
    std::unique_ptr<RelaxedAtomic<float>[]> hostKnownValues;

    // The values sent to the host, by model index: one sent before a restore that the host hands
    // back after it is refused.
    HostEchoFilter hostEchoes;

    // The gestures around the editor's changes, and the wheel's runs among them. The message
    // thread.
    HostGestures hostGestures;
    WheelGestureRun wheelRun { hostGestures };

    // A restored state waits for the scan that applies it whole (restoredWhole).
    std::atomic<bool> restoredStatePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestruneAudioProcessor)
};
