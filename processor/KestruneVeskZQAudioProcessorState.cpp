#include "processor/KestruneVeskZQAudioProcessor.h"

#include "platform/ScopedFlushDenormals.h"
#include "processor/aax/AaxAutomationRecall.h"

namespace
{
constexpr auto firstVersionWithWideGains = "1.3.0";
constexpr double legacyMaxGain = 12.0;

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

void KestruneVeskZQAudioProcessor::stateRestored (const juce::String& savedVersion)
{
    using namespace ProductParam;

    const bool isAax = wrapperType == wrapperType_AAX;
    const bool steppedForceOldBehavior = isAaxSteppedForceOldBehavior();

    if (isAax)
        postRestoreNotice (checkAaxSteppedAutomationRecall (sessionElement, steppedForceOldBehavior));

    if (parseVersionNumber (savedVersion) >= parseVersionNumber (firstVersionWithWideGains))
        return;

    for (int band = 0; band < bandCount; ++band)
        stateController.setRangeKeepingValue (bandIndex (band, bandGain), -legacyMaxGain, legacyMaxGain, 0.0);

    stateController.setRangeKeepingValue (wideGain, -legacyMaxGain, legacyMaxGain, 0.0);

    if (isAax && ! steppedForceOldBehavior)
    {
        postRestoreNotice (aaxLegacySessionNotice);

        for (const auto& range : legacyHostRanges)
        {
            const auto& parameter = stateController.getManager().getParameter (range.index);
            stateController.setHostScale (range.index, parameter.convertToNormalised (range.lastChoice));
        }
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
