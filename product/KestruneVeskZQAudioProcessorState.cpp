#include "product/KestruneVeskZQAudioProcessor.h"

#include "platform/ScopedFlushDenormals.h"
#include "processor/aax/AaxAutomationRecall.h"

namespace
{
constexpr auto firstVersionWithWideGains = "1.3.0";
constexpr double legacyMaxGain = 12.0;
constexpr double maxGain = 18.0;

// The stepped parameters whose automation in a session older than 1.3.0 an AAX host recalls
// over the choices up to this one: the host's full span reaches only this far.
struct LegacyHostRange
{
    int index;
    double lastChoice;
};

constexpr LegacyHostRange legacyHostRanges[] = {
    { ProductParam::quality, static_cast<double> (QualityMode::insaneMinus) },
    { ProductParam::channels, static_cast<double> (ChannelMode::right) },
    { ProductParam::analyserMode, static_cast<double> (AnalyserMode::off) },
    { ProductParam::sidechainMode, static_cast<double> (SidechainMode::external) },
};

bool isBeforeWideGains (const juce::String& savedVersion)
{
    return KestruneAudioProcessor::parseVersionNumber (savedVersion)
           < KestruneAudioProcessor::parseVersionNumber (firstVersionWithWideGains);
}
} // namespace

void KestruneVeskZQAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    KestruneAudioProcessor::setStateInformation (data, sizeInBytes);

    if (isAudioEngineRunning() || hasRemoteChannel())
        return;

    // No audio thread holds the callback lock for long while the engine is stopped.
    const platform::ScopedLock processing (getCallbackLock());
    const platform::ScopedFlushDenormals flushDenormals;
    applyLatencySettings();
}

void KestruneVeskZQAudioProcessor::applySavedVersionRanges (const juce::String& savedVersion)
{
    using namespace ProductParam;

    // Set both ways: a session of this version restored after an older one has its gains to
    // 18 dB again.
    const double gainLimit = isBeforeWideGains (savedVersion) ? legacyMaxGain : maxGain;

    for (int band = 0; band < bandCount; ++band)
        stateController.setRangeKeepingValue (bandIndex (band, bandGain), -gainLimit, gainLimit, 0.0);

    stateController.setRangeKeepingValue (wideGain, -gainLimit, gainLimit, 0.0);
}

void KestruneVeskZQAudioProcessor::stateRestored (const juce::String& savedVersion)
{
    const bool isAax = wrapperType == wrapperType_AAX;
    const bool steppedForceOldBehavior = isAaxSteppedForceOldBehavior();

    if (isAax)
        postRestoreNotice (checkAaxSteppedAutomationRecall (sessionElement, steppedForceOldBehavior));

    const bool legacyHostScales = isAax && ! steppedForceOldBehavior && isBeforeWideGains (savedVersion);

    if (legacyHostScales)
        postRestoreNotice (aaxLegacySessionNotice);

    // The scales of an older session restored before go with it.
    for (const auto& range : legacyHostRanges)
    {
        const auto& parameter = stateController.getManager().getParameter (range.index);
        stateController.setHostScale (range.index,
                                      legacyHostScales ? parameter.convertToNormalised (range.lastChoice) : 0.0f);
    }
}

void KestruneVeskZQAudioProcessor::postRestoreNotice (const juce::String& text)
{
    if (text.isEmpty())
        return;

    // The value exchange takes the notice under the callback lock.
    const juce::ScopedLock processing (getCallbackLock());
    postNotice (text);
}
