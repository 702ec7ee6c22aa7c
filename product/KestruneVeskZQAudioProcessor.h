#pragma once

#include "dsp/engine/EngineFront.h"
#include "processor/KestruneAudioProcessor.h"
#include "processor/ProductParameterIndex.h"
#include "smartops/KestruneTemplateLearnController.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The product: the one processor class every deliverable instantiates, one object per plug-in
// instance. It declares the buses ("Input", "Output" and a "Sidechain" input), builds the 139
// parameters with the factory presets (ProductParameters), owns the signal processing
// (EngineFront with its stereo and mono engines) and decides which channel layouts a host
// may use: mono or stereo in to the same out, with a side chain that is off, mono, or, with
// stereo, stereo.
//
// Audio runs in double precision through the engine front in sub-blocks of at most 32 frames;
// parameter changes reach it through applyParameter, between sub-blocks. Readers fetch meters,
// curves and analyser data through the value exchange (getData, performCommand).
class KestruneVeskZQAudioProcessor : public KestruneAudioProcessor
{
public:
    // Builds the parameters before the base (which takes them over), then the engine front.
    // The display rulers of the band, filter and output controls come from the settings
    // section "snap", where missing ones are written with their defaults; both engines end
    // up prepared at the base's current rate.
    KestruneVeskZQAudioProcessor();

    // Leaves the instance registry first, so that no other instance reaches this one while its
    // members go; then shuts the learn controller down (its thread ends and it leaves the live
    // controllers) before the engine front goes.
    ~KestruneVeskZQAudioProcessor() override;

    //==============================================================================
    // juce::AudioProcessor

    // After the base: prepares the engine front at the rate in the quality mode of
    // "qualityParam" (raised for offline rendering when the settings ask for the highest
    // quality), notes the main input and side-chain layouts, applies every parameter again
    // (the engine designs its settings for the rate it was prepared at), reports the latency
    // and clears the engine's processing state. At a rate outside the engine's range the
    // engine keeps the rate it had, the blocks pass through unprocessed and the latency is 0,
    // until a host prepares at a served rate.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;

    // The latency in seconds: no sound outlasts the delay. Always finite: the rate it divides
    // by is one the engine serves.
    double getTailLengthSeconds() const override;

    // The product editor, made by the factory the plug-in's creation function installs: the
    // editor is built on this processor, so this library cannot name it. Without a factory
    // there is no editor, and hosts show their generic parameter view; without a display
    // (platform::hasDisplayConnection) neither, and hosts are told the editor cannot open.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    using EditorFactory = juce::AudioProcessorEditor* (*) (KestruneVeskZQAudioProcessor&, bool* panelOpenFlag);

    // Installs the editor factory for every instance; any thread.
    static void setEditorFactory (EditorFactory factory) noexcept;

    // The product's legacy AAX plug-in IDs: 'jcaa' (native) or 'jyaa' (AudioSuite) plus the
    // index of the first of the channel-count pairs 4 to 2, 2 to 2 and 1 to 1 that the main
    // layouts match, or minus 1 when none does. The AAX description offers them alongside the
    // framework's own IDs when the setting "AAX_useLegacyPluginID" is on.
    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;

    // Only input buses 0 (main) and 1 (side chain) are examined.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The base's restore. While the audio engine is stopped, the restored settings that make
    // the latency then reach the engine at once, and the latency is reported: a host may read
    // it before it activates the plug-in (the framework's VST3 host does), and the activation
    // then leaves it as it is. The other settings wait for the preparation, as while audio runs.
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // KestruneAudioProcessor

    // Processes the main input (mono or stereo, with the side chain or itself as detector) in
    // sub-blocks of at most subBlockSize frames, in place. A sub-block holding a sample that is
    // not finite or of magnitude 100000 or more is processed as silence. Denormals are flushed
    // for the block. Any other layout leaves the buffer as it is.
    void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed) override;

    // The same path on the host's single-precision samples, widened as the sub-blocks load and
    // narrowed as they store, where that computes what the base's adapter would
    // (isConvertibleInPlace); the adapter otherwise.
    void processFloatBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) override;

    // Hands one model parameter, with the parameters the engine takes together with it, to the
    // engine front; 0 to 138, anything else is ignored. See KestruneVeskZQAudioProcessorParameters.cpp.
    void applyParameter (int modelIndex) override;

    // The quality: a new one prepares the engine.
    bool applicationPreparesEngine (int modelIndex) const override;

    // Both engines end their gains' glides at once (EngineFront::settleSmoothing).
    void settleSmoothing() override;

    // Also does what the audio thread left to the message thread: a quality change (it prepares
    // the engine, which allocates), the display rulers of the band Q, and the side-chain copies
    // of a relink (they record undo history and tell the host); then the base's work.
    void performDeferredWork() override;

    // A band's type sets its Q's limits, the quality the attacks' (0.01 ms in the "Insane"
    // modes, 0.1 ms otherwise, as the engine will run it); the engine's application sets the
    // same again.
    void followLimits (int modelIndex) override;

    //==============================================================================
    // DataInterface: the values of DataId and the commands of CommandId.

    // A void value means nothing new: ids outside 0 to DataId::count - 1, a curve that has not
    // changed, dynamics values while no band is dynamic, no notice.
    juce::var getData (int id) override;

    // Ids outside 0 to CommandId::count - 1 are ignored.
    void performCommand (int id, const juce::var& value) override;

    //==============================================================================
    // The product

    // The band between the cut filters, as the engine receives it: the high-pass frequency at
    // most 10000 Hz, the low-pass frequency at least 20 Hz, exchanged when both filters are on
    // and the low-pass lies below the high-pass. Reading a frequency marks it applied.
    void getCutFilterRange (double& low, double& high);

    // Under the callback lock: the engine in use ran its learn capture.
    bool hasLearnCaptureRun() const override;

    // The smart operations' worker of this instance.
    KestruneTemplateLearnController& getLearnController() noexcept { return learnController; }

    // Whether the smart-operations panel is open: editors write it (message thread only) and it
    // outlives them, so a new editor opens as the last one was left.
    bool* getSmartOpsOpenFlag() noexcept { return &editorPersistentFlag; }

    // The product editor's size as the user last set it, in the integer attributes "width"
    // and "height" (absent ones read as 0), kept while editors come and go; never part of the
    // saved state. Message thread only.
    juce::XmlElement& getEditorState() noexcept { return editorState; }

    // When the mode differs from the engine's, the engine front is prepared afresh in it, every
    // parameter is flagged for the engine, the latency is reported (or deferred) and the attack
    // limits move (0.01 ms in the "Insane" modes, 0.1 ms otherwise; an attack they move is told
    // to the host). Returns whether the mode changed; the caller then applies the settings and
    // clears the engine, which starts on them.
    bool setQualityMode (QualityMode mode);

    // A change of the main input between mono and stereo flags every parameter for the engine.
    void setMonoInput (bool mono);

    // A message for the user, taken once by the value exchange (DataId::noticeText).
    void postNotice (const juce::String& text) { noticeText = text; }

    EngineFront& getEngineFront() noexcept { return engineFront; }
    const EngineFront& getEngineFront() const noexcept { return engineFront; }

    bool isMonoInput() const noexcept { return monoInput; }
    bool isSidechainEnabled() const noexcept { return sidechainEnabled; }
    bool isHostBypassed() const noexcept { return hostBypassed; }
    AnalyserMode getAppliedAnalyserMode() const noexcept { return appliedAnalyserMode; }

protected:
    // A session saved by a version older than 1.3.0 knew the band gains as -12 to +12 dB: their
    // range becomes that before its values are read, and any other session's is the full -18 to
    // +18 dB again, whatever a session restored before had.
    void applySavedVersionRanges (const juce::String& savedVersion) override;

    // (The side-chain copies a relink asked for before the restore lapse with it: see
    // applyBandFilter.)
    //
    // An AAX instance also checks how the host will recall the session's automation: it posts
    // a notice when "AAX_stepped_force_old_behavior" differs from the value the restored
    // session recorded, and records the current one. For a session older than 1.3.0 while the
    // parameters register as stepped, it posts the legacy-session notice instead and lets the
    // host see quality, channel mode, analyser mode and side-chain mode over their choices of
    // then (host scales); any other restore removes such scales.
    void stateRestored (const juce::String& savedVersion) override;

private:
    // The host order of the instance being created: the AAX deliverable presents the
    // parameters in getLegacyParameterOrder(), every other one in model order (empty).
    static std::vector<int> hostOrderForWrapper();

    static BusesProperties makeBusesProperties();

    // Each ruler from section "snap", else its default; then the defaults of the parameters
    // the section lacks are written there.
    void applyRulerDefaults();

    // Replaces any pending notice with a non-empty text; takes the callback lock.
    void postRestoreNotice (const juce::String& text);

    // Clears the parameter's dspPending flag, then reads its process value.
    double takeProcessValue (int index);

    // getCutFilterRange for the cut filters' switches as the caller read them.
    void getCutFilterRange (double& low, double& high, bool highPassOn, bool lowPassOn);

    // A choice parameter's value as the mode it chooses; taking it clears its dspPending flag.
    template <typename Mode>
    Mode takeMode (int index)
    {
        return static_cast<Mode> (stateController.takeIntValue (index));
    }

    template <typename Mode>
    Mode getMode (int index)
    {
        return static_cast<Mode> (stateController.getIntValue (index));
    }

    // The quality mode the engine runs for a "qualityParam" value: offline with the setting
    // "always_highest_quality", "Precise" becomes "Insane" and every other mode "Insane-".
    QualityMode effectiveQualityMode (QualityMode mode) const;

    // The block path (KestruneVeskZQAudioProcessorProcessing.cpp).
    template <typename Sample>
    void processHostBlock (juce::AudioBuffer<Sample>& buffer, bool bypassed);
    template <typename Sample>
    void runStereoLoop (const juce::AudioBuffer<Sample>& input, const juce::AudioBuffer<Sample>* sidechain,
                        juce::AudioBuffer<Sample>& output, bool bypassed, AnalyserMode analyserSource);
    template <typename Sample>
    void runMonoLoop (const juce::AudioBuffer<Sample>& input, const juce::AudioBuffer<Sample>& detector,
                      juce::AudioBuffer<Sample>& output, bool bypassed, AnalyserMode analyserSource);
    AnalyserMode currentAnalyserSource() const noexcept;

    // The parameter groups (KestruneVeskZQAudioProcessorParameters.cpp).
    void applyBandParameter (int band, int offset);
    void applyBandSelection();
    void applyBandMode (int band);
    void setBandMode (int band);
    void setWideBandMode();
    void applyBandType (int band);
    void applyBandFilter (int band);
    void copyToSidechainAtRelink (int band, std::uint32_t replacement);
    void copyToSidechain (int band, int copy, std::uint32_t replacement);
    void performSidechainCopy (int band, int copy, std::uint32_t replacement);
    void performPendingSidechainCopies();
    void applyDynamics (int engineBand, int direction, int releaseType, int release, int attack, int ratio);
    void applyCutFilters();
    void applyAnalyserMode();
    void applyFilterMode();
    void switchQualityMode (QualityMode mode);
    void reportEngineLatency();

    // The engine's latency, or 0 while the blocks pass through at a rate it does not serve.
    int servedLatency() const noexcept;

    // The band modes, the wide band's and the fixed latency, which make the latency, then the
    // latency reported once.
    void applyLatencySettings();

    // The limits of a band's Q by its type, of the attacks by the quality, as the parameter
    // stands: read again after the limits are set, and set again until it reads the same, so
    // that a thread that read the type or quality before another changed it never has the last
    // word (a restore against the message thread's switch of the engine's quality). Any thread;
    // no lock, no allocation. A value they move is told to the host.
    void followBandType (int band);
    void followQuality();
    void setAttackLimits (QualityMode mode);
    void setLimitsTellingHost (int index, double low, double high, double limitDefault);

    // What a relink copies from the band to its side-chain filter.
    enum SidechainCopy : int
    {
        copyQ = 1,
        copyFrequency = 2
    };

    // Made before the engine front and destroyed after it, but shut down before it goes.
    KestruneTemplateLearnController learnController { *this };

    // The smart-operations panel is open (getSmartOpsOpenFlag).
    bool editorPersistentFlag = false;
    juce::XmlElement editorState { "EditorState" };

    EngineFront engineFront;

    // The block path's view of the buses and of the host's bypass entry points.
    bool monoInput = false;
    bool sidechainEnabled = true;
    bool hostBypassed = false;

    // "analyzerModeParam" as last applied.
    AnalyserMode appliedAnalyserMode = AnalyserMode::off;

    // Per band, what the last application of its filter saw, so that relinking the side chain
    // can copy a Q or frequency that moved while it was linked. linkBaseline is the state
    // controller's replacement count the bookkeeping belongs to: after a replacement (a
    // restore, a preset, A/B, undo) it starts afresh from the values found, so only a change
    // made since then is a user's relink or move. Odd, as before any application, it matches
    // no finished replacement: the first application after construction only takes note.
    static constexpr std::uint32_t noBaseline = 1;
    std::array<std::uint32_t, bandCount> linkBaseline;
    std::array<SidechainLink, bandCount> lastSidechainLink {};
    std::array<double, bandCount> lastBandQ {};
    std::array<double, bandCount> lastBandFrequency {};
    std::array<bool, bandCount> qChangedWhileLinked {};
    std::array<bool, bandCount> frequencyChangedWhileLinked {};

    // The band-solo request of CommandId::setBandSolo, as the engine front was last given it.
    bool bandSolo = false;

    // Set while processDoubleBlock runs: work that would wait for a lock or allocate is left
    // to the message thread (performDeferredWork) then.
    bool insideBlock = false;

    // A quality change the audio thread left to the message thread.
    std::atomic<bool> qualityChangePending { false };

    // Per band, the SidechainCopy bits left to the message thread (low half) and the
    // replacement count they were asked under (high half): a copy asked before a replacement
    // lapses with it.
    std::array<std::atomic<std::uint64_t>, bandCount> pendingSidechainCopies {};

    // How many side-chain copies are being made now, on any thread.
    std::atomic<int> sidechainCopiesInProgress { 0 };

    // A message for the user, taken once by the data exchange.
    juce::String noticeText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestruneVeskZQAudioProcessor)
};
