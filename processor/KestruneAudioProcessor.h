#pragma once

#include "params/GlobalParamList.h"
#include "params/StateController.h"
#include "platform/CriticalSection.h"
#include "processor/DataInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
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
    KestruneAudioProcessor (std::unique_ptr<ParamManager> manager,
                            const std::vector<Entry>& entries,
                            const BusesProperties& buses,
                            const std::vector<int>& hostOrder);
    ~KestruneAudioProcessor() override;

    //==============================================================================
    // juce::AudioProcessor

    const juce::String getName() const override;

    // Records the rate (flagging the rate-dependent parameters when it changed) and restarts
    // the frame count; the processor is prepared until releaseResources.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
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

    // Selects a factory slot, or a user slot that holds a preset (anything else is ignored),
    // and hands the changes to the engine at once when the callback lock is free; otherwise
    // the next block does. Never waits for the audio thread.
    void setCurrentProgram (int index) override;

    // "N/A" for an empty user slot.
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // The state block a host saves with its session (KestruneAudioProcessorState.cpp): every
    // stored parameter's exact value and the session element. Both first refresh the instance
    // name from the host's track or take (getHostTrackName): never call them holding the
    // callback lock.
    void getStateInformation (juce::MemoryBlock& destData) override;

    // Resets the preset store to its stored copies (slot 0 current, A selected, A = B = slot
    // 0), then applies the block's values, each read as its parameter reads a text and clamped
    // to its range; a parameter the block lacks or cannot give keeps slot 0's value. A block
    // that is not this product's (damaged, truncated, foreign) leaves every parameter there.
    // The restored values reach the engine through their dspPending flags. Ends with
    // stateRestored.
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
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;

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

    //==============================================================================
    // The product's part of the block path.

    // Both do nothing here: the buffer keeps what the host put in it. The product processes
    // double blocks in sub-blocks of at most subBlockSize frames, calling afterSubBlock after
    // each.
    virtual void processFloatBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    virtual void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed);

    // Hands the model parameter's value to the engine. Called only with the callback lock
    // held, after the parameter's dspPending flag was cleared, so a change made meanwhile is
    // applied again later.
    virtual void applyParameter (int modelIndex) = 0;

    static constexpr int subBlockSize = 32;

    //==============================================================================
    // Parameter changes

    // Applies every pending parameter, the priority list first. The caller holds the callback
    // lock. With a remote channel attached the engine lives elsewhere, and nothing happens.
    void propagateParameterChanges();

    // Applies the pending parameters styled appliedEveryBlock. The caller holds the callback lock.
    void applyPriorityParameters();

    // The audio thread's step after every sub-block: serves a reader of the data exchange that
    // waits for it. Never waits and allocates nothing of its own.
    void afterSubBlock (int frames);

    // Bracket a drag of the model parameter, so that the host records one automation gesture.
    void beginHostGesture (int modelIndex);
    void endHostGesture (int modelIndex);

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
    bool isAlwaysHighestQuality() const noexcept { return alwaysHighestQuality.load(); }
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
    KestruneAudioProcessorParameter* bypassAdaptor = nullptr;
    std::vector<KestruneAudioProcessorParameter*> parameterAdaptors; // owned by the framework
    std::atomic<bool> prepared { false };
    std::atomic<bool> editorOpenAtPrepare { false };
    const juce::String versionString { version };
    int frameCounter = 0;                                   // the audio thread's
    std::vector<int> priorityParameters;
    std::atomic<int> requestedLatency { 0 };
    std::atomic<bool> latencyChangePending { false };
    std::atomic<bool> alwaysHighestQuality { false };

    // The session's part of the state block: saved with it, and replaced by the block's own
    // at a restore of a block that has one. Guarded by stateBlockLock.
    juce::XmlElement sessionElement { "param" };

    // The product's part of a restore, run last by setStateInformation, under stateBlockLock
    // and no other lock, whatever the block held. savedVersion is the version that wrote the
    // block, or versionString when the block names none or was not this product's. The
    // session element then holds the restored session's, so a check of a compatibility setting
    // recorded in it belongs here. Does nothing here.
    virtual void stateRestored (const juce::String& savedVersion);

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

    void applyIfPending (int modelIndex);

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestruneAudioProcessor)
};
