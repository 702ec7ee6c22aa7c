#pragma once

#include "processor/HostExtensionApi.h"
#include "processor/KestruneAudioProcessor.h"

#include <atomic>

// The play head a processor shows the framework: the host's play head, plus transport control
// through the host's extension API when the processor holds a handle to it.
//
// Moving the edit cursor has no place in juce::AudioPlayHead, so setEditPosition is this
// class's own; callers reach it by casting the processor's play head.
//
// Every operation takes no lock and allocates nothing; any thread may call it.
class KestruneAudioProcessor::KestruneAudioPlayHead : public juce::AudioPlayHead
{
public:
    explicit KestruneAudioPlayHead (const KestruneAudioProcessor& owner);

    // The play head the host set last; null when it set none.
    void setHostPlayHead (juce::AudioPlayHead* newHostPlayHead) noexcept { hostPlayHead = newHostPlayHead; }
    juce::AudioPlayHead* getHostPlayHead() const noexcept { return hostPlayHead.load(); }

    // The host play head's position; nothing without one.
    juce::Optional<PositionInfo> getPosition() const override;

    // True exactly when the processor holds a handle to the host's extension API.
    bool canControlTransport() override;

    // Start (OnPlayButton) or stop (OnStopButton); only when the host offers both.
    void transportPlay (bool shouldStartPlaying) override;

    // Start (CSurf_OnRecord) or stop (CSurf_OnStop) recording; only when the host offers both.
    void transportRecord (bool shouldStartRecording) override;

    // To the project start (CSurf_GoStart).
    void transportRewind() override;

    // Moves the host's edit cursor there (SetEditCurPos), moving the view and the playback
    // with it.
    void setEditPosition (double seconds);

private:
    // The host's table, or null when the processor holds no handle (and the table may be
    // empty or still being filled).
    const HostExtensionApi::Functions* hostFunctions() const noexcept;

    const KestruneAudioProcessor& owner;
    std::atomic<juce::AudioPlayHead*> hostPlayHead { nullptr };

    JUCE_DECLARE_NON_COPYABLE (KestruneAudioPlayHead)
};
