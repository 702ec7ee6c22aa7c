#include "processor/KestruneAudioProcessor.h"

#include "params/settings/LeftoverFiles.h"
#include "platform/DataFolder.h"
#include "platform/NumberText.h"
#include "processor/HostExtensionApi.h"
#include "processor/HostProgramName.h"
#include "processor/InstanceRegistry.h"
#include "processor/KestruneAudioPlayHead.h"
#include "processor/KestruneAudioProcessorParameter.h"

#include <algorithm>
#include <utility>

namespace
{
// Process-wide (per deliverable) AAX compatibility settings; the latest constructor sets them.
std::atomic<bool> aaxSteppedForceOldBehavior { false };
std::atomic<bool> aaxUseLegacyPluginId { false };

constexpr int maxInstanceNumber = 999;

// The first instance only tries the data folder's lock to clear leftovers: a host creating an
// instance waits for no other writer, and the next start clears them instead.
constexpr int leftoverClearingWaitMilliseconds = 0;

// Vendor calls of the VST2 host (handleVstManufacturerSpecific).
constexpr juce::int32 vendorCallIsStepped = 8;
constexpr juce::int32 vendorCallTextToValue = 27;

// The bytes a value text of vendor call 27 may take, terminator included.
constexpr size_t vendorTextBufferSize = 256;
} // namespace

KestruneAudioProcessor::KestruneAudioProcessor (std::unique_ptr<ParamManager> manager,
                                                const std::vector<Entry>& entries, const BusesProperties& buses,
                                                const std::vector<int>& hostOrder)
    : juce::AudioProcessor (buses),
      DataInterface (getCallbackLock(), entries),
      stateController (std::move (manager), settingsFileName),
      hostNotices (std::make_unique<std::atomic<bool>[]> ((size_t) stateController.getNumParameters())),
      hostKnownValues (std::make_unique<RelaxedAtomic<float>[]> ((size_t) stateController.getNumParameters())),
      hostEchoes (stateController.getNumParameters()),
      hostGestures (stateController.getNumParameters(),
                    [this] (int modelIndex, bool begins) { notifyHostGesture (modelIndex, begins); })
{
    for (int index = 0; index < stateController.getNumParameters(); ++index)
        hostNotices[(size_t) index].store (false);

    hostReadsEveryValue();

    if (! hostOrder.empty())
    {
        jassert ((int) hostOrder.size() == stateController.getNumParameters());
        stateController.setHostOrder (hostOrder);
    }

    const int numParameters = stateController.getNumParameters();
    const auto& parameters = stateController.getManager();

    for (int position = 0; position < numParameters; ++position)
    {
        const int modelIndex = stateController.getParameterAtHostPosition (position);
        auto* adaptor = new KestruneAudioProcessorParameter (*this, modelIndex);
        addParameter (adaptor);
        parameterAdaptors.push_back (adaptor);

        if ((parameters.getParameter (modelIndex).getStyle() & ParameterStyle::hostBypass) != 0)
            bypassAdaptor = adaptor;
    }

    for (int index = 0; index < numParameters; ++index)
        if ((parameters.getParameter (index).getStyle() & ParameterStyle::appliedEveryBlock) != 0)
            priorityParameters.push_back (index);

    // Before the first instance of the deliverable reads the data folder: the temporary files
    // of writes that a killed or crashed host interrupted go. Each later instance finds them
    // gone (no writer of a living instance leaves one), so once is enough until all are closed.
    if (InstanceRegistry::getNumInstances() == 0)
        removeLeftoverTemporaryFiles (platform::makerDataFolder(), { settingsFileName, preferencesFileName },
                                      leftoverClearingWaitMilliseconds);

    preferences.initialiseRulers();
    preferences.setFileName (preferencesFileName);

    readRenderingSetting();
    setInstanceName ({}, true);
    readAaxCompatibilitySettings();
    playHeadWrapper = std::make_unique<KestruneAudioPlayHead> (*this);
    prepareConversionBuffer (defaultConversionBlockSize);

    const platform::ScopedLock registryLock (InstanceRegistry::getLock());

    // Another instance built at the same time on another thread may have taken the same name
    // before either was registered.
    if (instanceNameIsAutomatic && InstanceRegistry::isNameUsedByAnother (instanceName, *this))
        setInstanceName ({}, true);

    InstanceRegistry::add (*this);
    registered = true;

    // A preset, A or B, an undo step, a snapshot: the limits that follow values are those of
    // the values that now stand, before anyone reads them; the host is told the program that
    // now stands.
    stateController.setReplacementListener ([this] {
        followLimits (-1);
        requestDeferredWork();
    });
}

KestruneAudioProcessor::~KestruneAudioProcessor()
{
    editorKeepsake.reset();
    stopDeferredWork();
    leaveInstanceRegistry();

    delete hostExtensionApi.exchange (nullptr);

    juce::AudioProcessor::setPlayHead (nullptr);
    playHeadWrapper.reset();
}

void KestruneAudioProcessor::leaveInstanceRegistry()
{
    const platform::ScopedLock registryLock (InstanceRegistry::getLock());

    if (! std::exchange (registered, false))
        return;

    // The last instance of the deliverable lets go of the process-wide typefaces and settings
    // document; the next one to come makes them afresh.
    if (InstanceRegistry::remove (*this))
    {
        InstanceRegistry::releaseAfterLastInstance();
        stateController.getProcessSettings().releaseSettingsDocument();
    }
}

void KestruneAudioProcessor::readRenderingSetting()
{
    juce::String text;

    if (! stateController.getSetting ("rendering", "always_highest_quality", text))
    {
        stateController.setSettingIfMissing ("rendering", "always_highest_quality", "no");
        alwaysHighestQuality = false;
        return;
    }

    if (text.isEmpty())
    {
        stateController.setSetting ("rendering", "always_highest_quality", "no");
        alwaysHighestQuality = false;
        return;
    }

    alwaysHighestQuality = text == "yes";
}

void KestruneAudioProcessor::setAlwaysHighestQuality (bool on)
{
    alwaysHighestQuality = on;
    stateController.setSetting ("rendering", "always_highest_quality", on ? "yes" : "no");
}

void KestruneAudioProcessor::readAaxCompatibilitySettings()
{
    const auto read = [this] (const char* key, std::atomic<bool>& flag) {
        juce::String text;

        if (stateController.getSetting ("on_load", key, text))
            flag = text.getIntValue() != 0;
        else
            stateController.setSettingIfMissing ("on_load", key, "0");
    };

    read ("AAX_stepped_force_old_behavior", aaxSteppedForceOldBehavior);
    read ("AAX_useLegacyPluginID", aaxUseLegacyPluginId);
}

bool KestruneAudioProcessor::isAaxSteppedForceOldBehavior() noexcept
{
    return aaxSteppedForceOldBehavior.load();
}

bool KestruneAudioProcessor::isAaxUseLegacyPluginId() noexcept
{
    return aaxUseLegacyPluginId.load();
}

//==============================================================================
const juce::String KestruneAudioProcessor::getName() const
{
    return productName;
}

void KestruneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processFloatBlock (buffer, midi, false);
}

void KestruneAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processDoubleBlock (buffer, midi, false);
}

void KestruneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processFloatBlock (buffer, midi, true);
}

void KestruneAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processDoubleBlock (buffer, midi, true);
}

bool KestruneAudioProcessor::supportsDoublePrecisionProcessing() const
{
    return true;
}

double KestruneAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool KestruneAudioProcessor::acceptsMidi() const
{
    return false;
}

bool KestruneAudioProcessor::producesMidi() const
{
    return false;
}

bool KestruneAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorParameter* KestruneAudioProcessor::getBypassParameter() const
{
    return bypassAdaptor;
}

juce::AudioProcessorEditor* KestruneAudioProcessor::createEditor()
{
    return nullptr;
}

bool KestruneAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
int KestruneAudioProcessor::getNumPrograms()
{
    return ParamManager::presetSlotCount;
}

int KestruneAudioProcessor::getCurrentProgram()
{
    return stateController.getManager().getCurrentPreset();
}

void KestruneAudioProcessor::setCurrentProgram (int index)
{
    // What the host now takes for the program: when the slot cannot be selected, it is told
    // the one that stays.
    hostProgram = index;
    hostEchoes.restoring();
    const bool selected = stateController.selectPresetIfValid (index);

    // The limits the program's values set are part of them: the host learns them as it learns
    // the program's values, not as changes of their own. A program that cannot be selected is
    // told to the host from the message thread: the one that stays.
    followLimits (-1);
    dropHostNotices();
    requestDeferredWork();

    // A program the host selects replaces every value, as a restored state does.
    if (selected)
        restoredWhole();

    applyChangesUnlessProcessing();
}

const juce::String KestruneAudioProcessor::getProgramName (int index)
{
    return stateController.getPresetName (index);
}

void KestruneAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    stateController.renamePreset (index, wrapperType == wrapperType_VST ? HostProgramName::fromVst2Wrapper (newName)
                                                                        : newName);
}

//==============================================================================
void KestruneAudioProcessor::setVST3HostContext (Steinberg::FUnknown* hostContext)
{
    if (hostExtensionApi.load() != nullptr)
        return;

    if (auto handle = HostExtensionApi::connect (hostContext))
        hostExtensionApi = handle.release();
}

void KestruneAudioProcessor::setVST2HostCallback (std::function<VstHostCallbackType> hostCallback)
{
    if (hostExtensionApi.load() != nullptr || ! isHostReaper())
        return;

    if (auto handle = HostExtensionApi::connect (std::move (hostCallback)))
        hostExtensionApi = handle.release();
}

bool KestruneAudioProcessor::isHostReaper() const
{
    return HostExtensionApi::isReaperExecutable (juce::File::getSpecialLocation (juce::File::hostApplicationPath));
}

void KestruneAudioProcessor::setIHostApplication (Steinberg::FUnknown* hostContext)
{
    setVST3HostContext (hostContext);
}

void KestruneAudioProcessor::handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& hostCallback)
{
    setVST2HostCallback (std::move (hostCallback));
}

juce::pointer_sized_int KestruneAudioProcessor::handleVstManufacturerSpecific (juce::int32 index,
                                                                               juce::pointer_sized_int value, void* ptr,
                                                                               float)
{
    // An index beyond int reaches the "invalid" placeholder, as any other index out of range.
    const int modelIndex =
        juce::isPositiveAndBelow (value, (juce::pointer_sized_int) stateController.getNumParameters()) ? (int) value
                                                                                                       : -1;

    if (index == vendorCallIsStepped)
        return stateController.getManager().getParameter (modelIndex).getNumSteps() > 0 ? vendorCallHandled : 0;

    if (index != vendorCallTextToValue || ptr == nullptr)
        return 0;

    // The host's buffer holds at least vendorTextBufferSize bytes: read and write no more.
    auto* buffer = static_cast<char*> (ptr);
    const auto length = std::find (buffer, buffer + vendorTextBufferSize - 1, '\0') - buffer;
    float normalised = 0.0f;

    if (juce::CharPointer_UTF8::isValidString (buffer, (int) length)
        && stateController.textToNormalised (modelIndex, juce::String::fromUTF8 (buffer, (int) length), normalised))
    {
        platform::formatFixed (normalised, 6).copyToUTF8 (buffer, vendorTextBufferSize);
    }
    else
    {
        buffer[0] = 0;
    }

    return vendorCallHandled;
}

void KestruneAudioProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    playHeadWrapper->setHostPlayHead (newPlayHead);
    juce::AudioProcessor::setPlayHead (playHeadWrapper.get());
}

void KestruneAudioProcessor::getHostTrackName()
{
    const auto* api = hostExtensionApi.load();

    if (api == nullptr || ! isInstanceNameAutomatic())
        return;

    const auto hostName = api->getTakeOrTrackName();

    if (hostName.isEmpty())
        return;

    const platform::ScopedLock registryLock (InstanceRegistry::getLock());

    // The user may have named the instance while the host was asked.
    if (instanceNameIsAutomatic)
        setInstanceName (juce::String (productName) + " \"" + hostName + "\"", true);
}

bool KestruneAudioProcessor::isAudioEngineRunning() const noexcept
{
    if (hostExtensionApi.load() != nullptr)
        if (auto* audioIsRunning = HostExtensionApi::functions().Audio_IsRunning)
            return audioIsRunning() != 0;

    return prepared.load();
}

bool KestruneAudioProcessor::hasLearnCaptureRun() const
{
    return false;
}

//==============================================================================
void KestruneAudioProcessor::beginHostGesture (int modelIndex)
{
    hostGestures.begin (modelIndex);
}

void KestruneAudioProcessor::endHostGesture (int modelIndex)
{
    hostGestures.end (modelIndex);
}

void KestruneAudioProcessor::notifyHostGesture (int modelIndex, bool begins)
{
    if (auto* adaptor = getParameterAdaptor (stateController.getHostPosition (modelIndex)))
    {
        if (begins)
            adaptor->beginChangeGesture();
        else
            adaptor->endChangeGesture();
    }
}

KestruneAudioProcessor::ScopedHostGesture::ScopedHostGesture (KestruneAudioProcessor& processor) : owner (processor)
{
    owner.hostGestures.openAction();
}

KestruneAudioProcessor::ScopedHostGesture::~ScopedHostGesture()
{
    if (owner.hostGestures.getActionDepth() == 1)
        owner.sendActionHostNotices();

    owner.hostGestures.closeAction();
}

KestruneAudioProcessor::ScopedWheelStep::ScopedWheelStep (KestruneAudioProcessor& processor, const void* control,
                                                          std::uint32_t nowMs)
    : owner (processor)
{
    owner.wheelRun.beginStep (control, nowMs);
}

KestruneAudioProcessor::ScopedWheelStep::~ScopedWheelStep()
{
    // The values the step moved through their limits are told within the step, with the run.
    if (owner.hostGestures.getActionDepth() == 1)
        owner.sendActionHostNotices();

    owner.wheelRun.finishStep();
}

void KestruneAudioProcessor::endWheelRun (const void* control)
{
    if (control == nullptr)
        wheelRun.end();
    else
        wheelRun.endOn (control);
}

KestruneAudioProcessor::KestruneAudioProcessorParameter*
KestruneAudioProcessor::getParameterAdaptor (int hostPosition) const noexcept
{
    return juce::isPositiveAndBelow (hostPosition, (int) parameterAdaptors.size())
               ? parameterAdaptors[(size_t) hostPosition]
               : nullptr;
}

//==============================================================================
void KestruneAudioProcessor::setInstanceName (const juce::String& name, bool makeUnique)
{
    const platform::ScopedLock lock (InstanceRegistry::getLock());

    if (makeUnique)
    {
        const auto base = name.isNotEmpty() ? name : juce::String (productName);

        for (int number = 1; number <= maxInstanceNumber; ++number)
        {
            const auto candidate = base + " (" + juce::String (number) + ")";

            if (! InstanceRegistry::isNameUsedByAnother (candidate, *this))
            {
                instanceName = candidate;
                instanceNameIsAutomatic = name.isEmpty();
                return;
            }
        }

        return;
    }

    if (! InstanceRegistry::isNameUsedByAnother (name, *this))
    {
        instanceName = name;
        instanceNameIsAutomatic = false;
        return;
    }

    // "Drums 2", when taken, becomes "Drums (n)".
    const int lastSpace = name.lastIndexOfChar (' ');

    if (lastSpace >= 0 && juce::CharacterFunctions::isDigit (name.getLastCharacter()))
        setInstanceName (name.substring (0, lastSpace), true);
}

juce::String KestruneAudioProcessor::getInstanceName() const
{
    const platform::ScopedLock lock (InstanceRegistry::getLock());
    return instanceName;
}

bool KestruneAudioProcessor::isInstanceNameAutomatic() const
{
    const platform::ScopedLock lock (InstanceRegistry::getLock());
    return instanceNameIsAutomatic;
}

//==============================================================================
double KestruneAudioProcessor::parseVersionNumber (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ".", "\"");

    double number = 0.0;
    double weight = 1.0;

    for (const auto& part : parts)
    {
        number += part.getDoubleValue() * weight;
        weight *= 0.001;
    }

    return number;
}
