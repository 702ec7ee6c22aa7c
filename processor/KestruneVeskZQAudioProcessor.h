#pragma once

#include "dsp/EngineFront.h"
#include "processor/KestruneAudioProcessor.h"
#include "processor/ProductParameterIndex.h"

#include <array>
#include <vector>

// The product: the one processor class every deliverable instantiates, one object per plug-in
// instance. It declares the buses ("Input", "Output" and a "Sidechain" input), builds the 139
// parameters with the factory presets (ProductParameters), owns the signal processing
// (EngineFront with its stereo and mono engines) and decides which channel layouts a host
// may use: mono or stereo in to the same out, with a side chain that is off, mono, or, with
// stereo, stereo.
//
// The engine is not yet in the audio path: blocks take the base's path, which leaves the
// host's buffer as it is, and no parameter reaches the engine.
class KestruneVeskZQAudioProcessor : public KestruneAudioProcessor
{
public:
    // Builds the parameters before the base (which takes them over), then the engine front.
    // The display rulers of the band, filter and output controls come from the settings
    // section "snap", where missing ones are written with their defaults; both engines end
    // up prepared at the base's current rate.
    KestruneVeskZQAudioProcessor();

    // Leaves the instance registry first, so that no other instance reaches this one while its
    // members go.
    ~KestruneVeskZQAudioProcessor() override;

    //==============================================================================
    // juce::AudioProcessor

    // No editor yet: the host shows its generic parameter view.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // The product's legacy AAX plug-in IDs: 'jcaa' (native) or 'jyaa' (AudioSuite) plus the
    // index of the first of the channel-count pairs 4 to 2, 2 to 2 and 1 to 1 that the main
    // layouts match, or minus 1 when none does. The AAX description offers them alongside the
    // framework's own IDs when the setting "AAX_useLegacyPluginID" is on.
    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;

    // Only input buses 0 (main) and 1 (side chain) are examined.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // KestruneAudioProcessor

    // Applies nothing yet: the engine keeps its construction settings.
    void applyParameter (int modelIndex) override;

    //==============================================================================
    // The product

    // The band between the cut filters, as the engine receives it: the high-pass frequency at
    // most 10000 Hz, the low-pass frequency at least 20 Hz, exchanged when both filters are on
    // and the low-pass lies below the high-pass. Reading a frequency marks it applied.
    void getCutFilterRange (double& low, double& high);

    EngineFront& getEngineFront() noexcept { return engineFront; }
    const EngineFront& getEngineFront() const noexcept { return engineFront; }

    bool isMonoInput() const noexcept { return monoInput; }
    bool isSidechainEnabled() const noexcept { return sidechainEnabled; }
    bool isHostBypassed() const noexcept { return hostBypassed; }
    int getAppliedAnalyzerMode() const noexcept { return appliedAnalyzerMode; }

protected:
    // A session saved by a version older than 1.3.0 knew the band gains as -12 to +12 dB:
    // their range becomes that, each keeping its plain value (read clamped to it).
    //
    // An AAX instance also checks how the host will recall the session's automation: it posts
    // a notice when "AAX_stepped_force_old_behavior" differs from the value the restored
    // session recorded, and records the current one. For a session older than 1.3.0 while the
    // parameters register as stepped, it posts the legacy-session notice instead and lets the
    // host see quality, channel mode, analyser mode and side-chain mode over their choices of
    // then (host scales).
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

    // The product editor reads it through a pointer; nothing sets it.
    bool editorPersistentFlag = false;

    EngineFront engineFront;

    // The block path's view of the buses and of the host's bypass entry points.
    bool monoInput = false;
    bool sidechainEnabled = true;
    bool hostBypassed = false;

    // "analyzerModeParam" as last applied: 3 is "Analyzer: Off".
    int appliedAnalyzerMode = 3;

    // Per band, what the last application of its filter saw, so that relinking the side chain
    // can copy a Q or frequency that moved while it was linked.
    std::array<int, ProductParam::numBands> lastSideChainLink {};
    std::array<double, ProductParam::numBands> lastBandQ {};
    std::array<double, ProductParam::numBands> lastBandFrequency {};
    std::array<bool, ProductParam::numBands> qChangedWhileLinked {};
    std::array<bool, ProductParam::numBands> frequencyChangedWhileLinked {};

    // A message for the user, taken once by the data exchange.
    juce::String noticeText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestruneVeskZQAudioProcessor)
};
