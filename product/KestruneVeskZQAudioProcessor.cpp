/*
 * Sets an instance up and takes it down, and answers the host's questions about buses, editor and
 * AAX IDs. Construction hands the base its parameters, buses and host order, then fills in the
 * rulers, prepares the engine and starts the deferred work last; destruction stops that work
 * first. The editor comes from a factory shared by all instances. The cut-filter functions at the
 * end read two parameters for the engine and clear their pending flags on the way.
 */
#include "product/KestruneVeskZQAudioProcessor.h"

#include "platform/DisplayConnection.h"
#include "product/HostParameterOrder.h"
#include "product/ProductParameters.h"
#include "smartops/writers/SolverResultWriters.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <utility>

namespace
{
using namespace ProductParam;

constexpr const char* frequencyRuler = "10,15,20,25,30,40,50,60,70,80,90,100,120,140,160,200,240,280,320,360,400,"
                                       "500,750,1.2k,1.8k,2.8k,4.4k,7k,10k,16k,25k,40k";
constexpr const char* attackRuler = "0.1,0.5,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,10.0,12.0,15.0,18.0,20.0,25.0,30.0,35.0,"
                                    "40.0,50.0,60.0,80.0,100.0,150.0,180.0,200.0,250.0,500.0";
constexpr const char* releaseRuler = "10.0,12.0,15.0,18.0,20.0,25.0,30.0,35.0,40.0,50.0,60.0,80.0,100.0,150.0,180.0,"
                                     "200.0,250.0,300.0,400.0,500.0,600.0,800.0,1000.0,1500.0,2000.0,3000.0";

// In bandRulers the index is an offset within a band, to be combined with a band number; in
// otherRulers it is a complete model index.
struct RulerDefault
{
    int index;
    const char* ruler;
};

constexpr RulerDefault bandRulers[] = {
    { bandGain, ":::0.5" },     { bandFreq, frequencyRuler },   { bandDynThreshold, ":::1.0" },
    { bandDynRatio, ":::0.1" }, { bandDynAttack, attackRuler }, { bandDynRelease, releaseRuler },
};

constexpr RulerDefault otherRulers[] = {
    { wideGain, ":::0.5" },         { wideDynThreshold, ":::1.0" },   { wideDynRatio, ":::0.1" },
    { wideDynAttack, attackRuler }, { wideDynRelease, releaseRuler }, { hpFreq, frequencyRuler },
    { lpFreq, frequencyRuler },     { masterGain, ":::1.0" },         { masterDryMix, ":::5.0" },
};

// The main channel counts of the legacy AAX plug-in IDs, by their offset from the base ID.
struct LegacyAaxChannelCounts
{
    int inputs, outputs;
};

// The order is part of the IDs, because an entry's position is added to the base ID: inserting or
// moving a row would change the IDs of existing layouts.
constexpr LegacyAaxChannelCounts legacyAaxChannelCounts[] = { { 4, 2 }, { 2, 2 }, { 1, 1 } };

constexpr juce::int32 legacyAaxNativeBaseId = 0x6a636161;     // 'jcaa'
constexpr juce::int32 legacyAaxAudioSuiteBaseId = 0x6a796161; // 'jyaa'

// Stands in for the high-pass frequency above this, and for the low-pass frequency below the
// lower one, so the two edges never sit at the ends of the audible band.
constexpr double highestHighPass = 10000.0;
constexpr double lowestLowPass = 20.0;
} // namespace

KestruneVeskZQAudioProcessor::KestruneVeskZQAudioProcessor()
    : KestruneAudioProcessor (ProductParameters::createParameters(), {}, makeBusesProperties(), hostOrderForWrapper())
{
    linkBaseline.fill (noBaseline);
    applyRulerDefaults();
    engineFront.prepare (getPreparedSampleRate());
    learnController.setResultWriters (std::make_shared<smartops::SolverResultWriters>());

    // The host reads the "Default" preset's values within their limits from the start.
    followLimits (-1);
    hostReadsEveryValue();
    // Comes last, so that the deferred work finds the rulers, engine and limits already set up.
    startDeferredWork();
}

KestruneVeskZQAudioProcessor::~KestruneVeskZQAudioProcessor()
{
    // Stopped while this class is still whole: once its destructor has finished, a virtual call
    // such as performDeferredWork would no longer reach the override here.
    stopDeferredWork();
    leaveInstanceRegistry();
    learnController.shutDown();
}

bool KestruneVeskZQAudioProcessor::hasLearnCaptureRun() const
{
    // The engine in use follows the channel mode, which the audio thread applies.
    const platform::ScopedLock processing (getCallbackLock());
    return engineFront.hasLearnCaptureRun();
}

// Static, because the constructor calls it to make an argument for the base, before there is an
// object to call it on.
std::vector<int> KestruneVeskZQAudioProcessor::hostOrderForWrapper()
{
    // The wrappers announce their type before they create the processor.
    if (juce::PluginHostType::getPluginLoadedAs() == wrapperType_AAX)
        return getLegacyParameterOrder();

    return {};
}

juce::AudioProcessor::BusesProperties KestruneVeskZQAudioProcessor::makeBusesProperties()
{
    // The side chain is declared after the main input and so becomes input bus 1, the index
    // isBusesLayoutSupported reads.
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::mono(), true);
}

void KestruneVeskZQAudioProcessor::applyRulerDefaults()
{
    // Each band gets the same six rulers, with bandIndex turning the offset into that band's model
    // index.
    for (int band = 0; band < bandCount; ++band)
        for (const auto& ruler : bandRulers)
            stateController.applyRulerSetting (bandIndex (band, ruler.index), ruler.ruler);

    for (const auto& ruler : otherRulers)
        stateController.applyRulerSetting (ruler.index, ruler.ruler);

    // Stored once, after the defaults for both tables have been applied.
    stateController.storeRulerSettings();
}

//==============================================================================
namespace
{
// Shared by all instances, and atomic because it may be installed from one thread while another
// asks for an editor.
std::atomic<KestruneVeskZQAudioProcessor::EditorFactory> editorFactory { nullptr };
}

void KestruneVeskZQAudioProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory = factory;
}

// The panel-open flag lives here so that the next editor opens the panel again.
juce::AudioProcessorEditor* KestruneVeskZQAudioProcessor::createEditor()
{
    // Read once, so that the pointer tested is also the one called, even if another factory is
    // installed in between.
    const auto factory = editorFactory.load();
    return factory != nullptr && platform::hasDisplayConnection() ? factory (*this, &editorPersistentFlag) : nullptr;
}

bool KestruneVeskZQAudioProcessor::hasEditor() const
{
    return editorFactory.load() != nullptr && platform::hasDisplayConnection();
}

juce::int32 KestruneVeskZQAudioProcessor::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                                          const juce::AudioChannelSet& mainOutputLayout,
                                                                          bool idForAudioSuite) const
{
    const auto* const first = std::begin (legacyAaxChannelCounts);
    const auto* const last = std::end (legacyAaxChannelCounts);
    // Only channel counts are compared, not speaker arrangements. Stereo to stereo matches entry
    // 1, giving the native ID 0x6a636162; mono to stereo matches nothing and gives 0x6a636160.
    const auto* const match = std::find_if (first, last, [&] (const auto& counts) {
        return counts.inputs == mainInputLayout.size() && counts.outputs == mainOutputLayout.size();
    });

    // A layout that no entry matches gets the ID just below the base.
    const int offset = match != last ? (int) (match - first) : -1;

    return (idForAudioSuite ? legacyAaxAudioSuiteBaseId : legacyAaxNativeBaseId) + offset;
}

bool KestruneVeskZQAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    const auto mainIn = layouts.getMainInputChannelSet();
    const auto mainOut = layouts.getMainOutputChannelSet();
    const bool mainOnly = layouts.inputBuses.size() == 1;
    // The size is checked before bus 1 is read. The default channel set used otherwise is a
    // disabled one.
    const auto sidechain = layouts.inputBuses.size() > 1 ? layouts.getChannelSet (true, 1) : juce::AudioChannelSet();

    // A mono main path accepts no stereo side chain; only the stereo path below does.
    if (mainIn == mono && mainOut == mono)
        return mainOnly || sidechain.isDisabled() || sidechain == mono;

    if (mainIn == stereo && mainOut == stereo)
        return mainOnly || sidechain.isDisabled() || sidechain == mono || sidechain == stereo;

    // Whatever is left is refused, including mono to stereo and disabled main buses.
    return false;
}

//==============================================================================
void KestruneVeskZQAudioProcessor::getCutFilterRange (double& low, double& high)
{
    getCutFilterRange (low, high, stateController.getBoolValue (hpActive), stateController.getBoolValue (lpActive));
}

void KestruneVeskZQAudioProcessor::getCutFilterRange (double& low, double& high, bool highPassOn, bool lowPassOn)
{
    // Both frequencies are taken even when their filters are off, so both pending flags are
    // cleared. A high-pass at 12000 Hz becomes 10000, a low-pass at 15 Hz becomes 20.
    low = std::min (takeProcessValue (hpFreq), highestHighPass);
    high = std::max (takeProcessValue (lpFreq), lowestLowPass);

    // With both filters on, a high-pass at 5000 Hz and a low-pass at 1000 Hz give the range 1000
    // to 5000. With only one on they stay as they are, so low may then exceed high.
    if (highPassOn && lowPassOn && high < low)
        std::swap (low, high);
}

double KestruneVeskZQAudioProcessor::takeProcessValue (int index)
{
    // The flag is cleared before the value is read: a change arriving in between sets it again and
    // is applied later. In the other order that change's flag would be wiped and the new value
    // missed.
    stateController.consumeChangeFlags (index, ParameterChange::dspPending);
    return stateController.getManager().getParameter (index).getProcessValue();
}
