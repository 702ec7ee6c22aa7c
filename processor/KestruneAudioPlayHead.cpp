/*
 * Passes position queries to the host's play head and transport calls to the host's extension
 * functions. Each transport call gets the table from hostFunctions, null without a handle, then
 * tests the entries it needs, so a call with anything missing does nothing.
 */
#include "processor/KestruneAudioPlayHead.h"

KestruneAudioProcessor::KestruneAudioPlayHead::KestruneAudioPlayHead (const KestruneAudioProcessor& ownerToUse)
    : owner (ownerToUse)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> KestruneAudioProcessor::KestruneAudioPlayHead::getPosition() const
{
    // Loaded once, so the pointer tested is the one called even if setHostPlayHead swaps it
    // meanwhile.
    if (auto* host = hostPlayHead.load())
        return host->getPosition();

    return {};
}

const HostExtensionApi::Functions* KestruneAudioProcessor::KestruneAudioPlayHead::hostFunctions() const noexcept
{
    return owner.getHostExtensionApi() != nullptr ? &HostExtensionApi::functions() : nullptr;
}

bool KestruneAudioProcessor::KestruneAudioPlayHead::canControlTransport()
{
    // True promises only the handle; single functions may still be null, hence the tests in each
    // call below.
    return owner.getHostExtensionApi() != nullptr;
}

void KestruneAudioProcessor::KestruneAudioPlayHead::transportPlay (bool shouldStartPlaying)
{
    const auto* host = hostFunctions();

    // Both are required even for a start, so that playback is not started through a host that
    // offers no stop.
    if (host == nullptr || host->OnPlayButton == nullptr || host->OnStopButton == nullptr)
        return;

    if (shouldStartPlaying)
        host->OnPlayButton();
    else
        host->OnStopButton();
}

void KestruneAudioProcessor::KestruneAudioPlayHead::transportRecord (bool shouldStartRecording)
{
    const auto* host = hostFunctions();

    if (host == nullptr || host->CSurf_OnRecord == nullptr || host->CSurf_OnStop == nullptr)
        return;

    if (shouldStartRecording)
        host->CSurf_OnRecord();
    else
        host->CSurf_OnStop();
}

void KestruneAudioProcessor::KestruneAudioPlayHead::transportRewind()
{
    if (const auto* host = hostFunctions(); host != nullptr && host->CSurf_GoStart != nullptr)
        host->CSurf_GoStart();
}

void KestruneAudioProcessor::KestruneAudioPlayHead::setEditPosition (double seconds)
{
    if (const auto* host = hostFunctions(); host != nullptr && host->SetEditCurPos != nullptr)
        host->SetEditCurPos (seconds, true, true);
}
