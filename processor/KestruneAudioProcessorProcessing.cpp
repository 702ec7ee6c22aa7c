#include "processor/KestruneAudioProcessor.h"

#include "dsp/engine/ServedRates.h"
#include "platform/ScopedFlushDenormals.h"
#include "processor/KestruneAudioProcessorParameter.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace
{
// A preset recall may flag parameters that the applications flag again; the scan goes back for
// them at most this often.
constexpr int maxScanPasses = 3;

// The frame counter of the rotation restarts beyond this.
constexpr int frameCounterLimit = 1000000000;
} // namespace

//==============================================================================
void KestruneAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    getHostTrackName();
    prepared = false;

    // The engine keeps the last rate it was built for; the blocks pass through meanwhile.
    rateServed = servedRates::contains (sampleRate);

    if (rateServed)
    {
        preparedSampleRate = sampleRate;
        stateController.setSampleRate (sampleRate);
    }

    preparedBlockSize = std::max (0, maximumBlockSize);

    const bool editorExists = getActiveEditor() != nullptr;
    editorOpenAtPrepare = editorExists;
    editorOpen = editorExists;

    // Another instance may have changed the settings file since it was read.
    stateController.reloadSettingsIfChanged();
    juce::String setting;
    alwaysHighestQuality =
        stateController.getSetting ("rendering", "always_highest_quality", setting) && setting == "yes";

    prepareConversionBuffer (maximumBlockSize);
    frameCounter = 0;

    // A restored state waiting for the next block is in hand: the preparation gives the engine
    // every setting anew and starts it afresh.
    restoredStatePending = false;
    prepared = true;
    startDeferredWork();

    // The settings read again may have brought another instance's presets; whether an editor
    // is open is noted.
    requestDeferredWork();
}

void KestruneAudioProcessor::releaseResources()
{
    prepared = false;

    // The audio has stopped: a change still waiting for the message thread is reported now, so
    // that a host reading the latency before it activates the plug-in again reads the engine's.
    if (latencyChangePending.exchange (false))
        reportRequestedLatency();
}

void KestruneAudioProcessor::startDeferredWork()
{
    deferredWork.listen();
}

void KestruneAudioProcessor::stopDeferredWork()
{
    deferredWork.stopListening();
}

void KestruneAudioProcessor::prepareConversionBuffer (int maximumBlockSize)
{
    const int channels = std::max (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const int frames =
        maximumBlockSize > 0 ? std::min (maximumBlockSize, maximumConversionBlockSize) : defaultConversionBlockSize;
    conversionBuffer.setSize (channels, frames);
}

//==============================================================================
void KestruneAudioProcessor::processFloatBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    const int channels = std::max (inputs, outputs);
    const int capacity = conversionBuffer.getNumSamples();

    if (channels > conversionBuffer.getNumChannels() || capacity <= 0)
        return;

    const int hostChannels = buffer.getNumChannels();
    const int total = buffer.getNumSamples();
    int start = 0;

    // A result far below single precision's smallest normal number (the faint start and end of
    // a filter's response) would narrow to a denormal: the conversions flush it to zero, as the
    // double path flushes its own.
    const platform::ScopedFlushDenormals flushDenormals;

    // A block of no frames still runs once: pending changes are applied at its start.
    do
    {
        const int n = std::min (capacity, total - start);

        // Refers to the prepared channels: no allocation for any layout the product accepts.
        juce::AudioBuffer<double> chunk (conversionBuffer.getArrayOfWritePointers(), channels, n);

        for (int channel = 0; channel < channels; ++channel)
        {
            auto* out = chunk.getWritePointer (channel);

            if (channel < inputs && channel < hostChannels)
                std::copy_n (buffer.getReadPointer (channel, start), n, out);
            else
                std::fill_n (out, n, 0.0);
        }

        processDoubleBlock (chunk, midi, bypassed);

        for (int channel = 0; channel < std::min (outputs, hostChannels); ++channel)
        {
            const auto* in = chunk.getReadPointer (channel);
            auto* out = buffer.getWritePointer (channel, start);

            for (int i = 0; i < n; ++i)
                out[i] = (float) in[i];
        }

        start += n;
    } while (start < total);
}

bool KestruneAudioProcessor::isConvertibleInPlace (const juce::AudioBuffer<float>& buffer) const noexcept
{
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    const int channels = std::max (inputs, outputs);
    const int capacity = conversionBuffer.getNumSamples();

    return channels <= conversionBuffer.getNumChannels() && outputs <= inputs && channels <= buffer.getNumChannels()
           && capacity > 0 && buffer.getNumSamples() <= capacity;
}

void KestruneAudioProcessor::processDoubleBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&, bool) {}

//==============================================================================
bool KestruneAudioProcessor::takePending (int modelIndex)
{
    // A plain read first: most parameters are not pending, and the audio thread asks for many
    // of them every sub-block. Cleared before the value is read, so that a change arriving
    // meanwhile stays pending.
    return stateController.isDspUpdatePending (modelIndex)
           && stateController.consumeChangeFlags (modelIndex, ParameterChange::dspPending);
}

void KestruneAudioProcessor::applyIfPending (int modelIndex)
{
    if (takePending (modelIndex))
        applyParameter (modelIndex);
}

void KestruneAudioProcessor::applyPriorityParameters()
{
    for (const int index : priorityParameters)
        applyIfPending (index);
}

void KestruneAudioProcessor::propagateParameterChanges()
{
    if (hasRemoteChannel())
        return;

    // Taken before the generation is read: the restore's flags were all raised before it asked.
    const bool restored = restoredStatePending.exchange (false, std::memory_order_acquire);

    // Read before the scan: a flag raised after this read moves the generation on again, so
    // the next block scans even if this scan misses it.
    const std::uint64_t generation = stateController.getPendingGeneration();

    if (generation == scannedGeneration && ! restored)
        return;

    // The engine state that the applications compute carries no denormals either.
    const platform::ScopedFlushDenormals flushDenormals;

    applyPriorityParameters();

    const int count = stateController.getNumParameters();
    // The processor's own copy of the block size: the wrappers set JUCE's on the host's thread
    // without a lock, while this may run on the message thread.
    int cap = preparedBlockSize / subBlockSize;

    if (cap == 0 || ! isAudioEngineRunning())
        cap = count;

    // A restored state reaches the engine whole, with what its applications flag again.
    if (restored)
        cap = count * maxScanPasses;

    // Every flag raised before the generation was read has been taken unless the cap stopped the
    // scan, which leaves some for later blocks. What an application flagged anew came after it.
    if (applyPendingParameters (cap))
        scannedGeneration = generation;

    if (restored)
        settleSmoothing();
}

bool KestruneAudioProcessor::applyPendingParameters (int cap)
{
    const int count = stateController.getNumParameters();
    int applied = 0;

    for (int pass = 0; pass < maxScanPasses; ++pass)
    {
        const int appliedBefore = applied;

        for (int index = 0; index < count; ++index)
        {
            if (! takePending (index))
                continue;

            applyParameter (index);

            if (++applied >= cap)
                return false;
        }

        if (applied == appliedBefore)
            break;
    }

    return true;
}

void KestruneAudioProcessor::settleSmoothing() {}

void KestruneAudioProcessor::afterSubBlock (int frames)
{
    // Nothing flagged since the last complete scan: no parameter can be pending.
    const bool anyPending = stateController.getPendingGeneration() != scannedGeneration;

    if (anyPending)
        applyPriorityParameters();

    frameCounter += frames;

    if (frameCounter > frameCounterLimit)
        frameCounter = 0;

    if (const int count = stateController.getNumParameters(); anyPending && count > 0)
        applyIfPending ((frameCounter / subBlockSize) % count);

    serveWaitingReader();
}

void KestruneAudioProcessor::applyAllPendingParameters()
{
    if (hasRemoteChannel())
        return;

    const platform::ScopedLock processing (getCallbackLock());
    const platform::ScopedFlushDenormals flushDenormals;
    applyEveryPendingParameter();
}

void KestruneAudioProcessor::applyEveryPendingParameter()
{
    applyPriorityParameters();

    for (int index = 0; index < stateController.getNumParameters(); ++index)
        applyIfPending (index);
}

void KestruneAudioProcessor::applyChangesUnlessProcessing()
{
    const platform::ScopedTryLock processing (getCallbackLock());

    if (processing.isLocked())
        propagateParameterChanges();
}

void KestruneAudioProcessor::applyChangesNow()
{
    const platform::ScopedLock processing (getCallbackLock());
    propagateParameterChanges();
}

void KestruneAudioProcessor::refreshHostDisplay()
{
    applyChangesUnlessProcessing();

    // The framework's default details include a program change: the host reads the program.
    hostProgram = getCurrentProgram();
    updateHostDisplay();
}

void KestruneAudioProcessor::notifyHostOfChangedParameters()
{
    {
        const platform::ScopedLock processing (getCallbackLock());
        applyPriorityParameters();
    }

    // The editor's changes are one user action; a smart operation's result, told from its own
    // thread, is sent as it is.
    const bool fromEditor = juce::MessageManager::existsAndIsCurrentThread();
    std::optional<ScopedHostGesture> action;

    if (fromEditor)
        action.emplace (*this);

    for (int index = 0; index < stateController.getNumParameters(); ++index)
    {
        if (! stateController.consumeChangeFlags (index, ParameterChange::hostPending))
            continue;

        if (fromEditor)
            sendEditorValueToHost (index);
        else
            sendValueToHost (index);
    }
}

void KestruneAudioProcessor::setParameterFromEditor (int modelIndex, float normalised)
{
    // Within the action under way, or an action of its own. The product writes through here too
    // (a side chain's copy of its band's values), under its own locks: this scope tells the
    // host nothing but the gestures.
    const HostGestures::ScopedAction action (hostGestures);
    const float before = stateController.getNormalisedValue (modelIndex);

    stateController.setNormalisedWithUndo (modelIndex, normalised);
    followLimits (modelIndex);

    applyChangesUnlessProcessing();

    // A write that leaves the value as it was and as the host knows it (the display writes
    // back every handle's on/off state with its first gesture) is no change: the host hears of
    // no gesture of a parameter the user did not touch.
    const float now = stateController.getNormalisedValue (modelIndex);

    if (now != before || ! juce::isPositiveAndBelow (modelIndex, stateController.getNumParameters())
        || now != hostKnownValues[(size_t) modelIndex])
        sendEditorValueToHost (modelIndex);

    stateController.consumeChangeFlags (modelIndex, ParameterChange::hostPending);
}

void KestruneAudioProcessor::sendEditorValueToHost (int modelIndex)
{
    hostGestures.change (modelIndex, [this, modelIndex] { sendValueToHost (modelIndex); });
}

void KestruneAudioProcessor::sendValueToHost (int modelIndex)
{
    // The epoch is read first: a value read after a restore began counts as of the session
    // replaced, never the other way round.
    const auto epoch = hostEchoes.epoch();
    const float normalised = stateController.getNormalisedValue (modelIndex);
    hostKnows (modelIndex, normalised);

    if (auto* adaptor = getParameterAdaptor (stateController.getHostPosition (modelIndex)))
    {
        const float hostValue = stateController.toHostValue (modelIndex, normalised);

        // Recorded before it is sent: a host may hand it back from within.
        hostEchoes.sent (modelIndex, hostValue, epoch);
        adaptor->sendValueChangedMessageToListeners (hostValue);
    }
}

void KestruneAudioProcessor::refuseStaleHostEcho (int modelIndex, float hostValue) noexcept
{
    // The host shows the value it handed back: it is told the one that holds.
    hostKnows (modelIndex, juce::jlimit (0.0f, 1.0f, stateController.fromHostValue (modelIndex, hostValue)));
    requestHostNotice (modelIndex);
}

void KestruneAudioProcessor::followLimits (int) {}

bool KestruneAudioProcessor::applicationPreparesEngine (int) const
{
    return false;
}

void KestruneAudioProcessor::requestHostNotice (int modelIndex) noexcept
{
    if (! juce::isPositiveAndBelow (modelIndex, stateController.getNumParameters()))
        return;

    hostNotices[(size_t) modelIndex].store (true, std::memory_order_relaxed);
    anyHostNotice.store (true, std::memory_order_release);
    requestDeferredWork();
}

void KestruneAudioProcessor::dropHostNotices() noexcept
{
    anyHostNotice.store (false, std::memory_order_relaxed);

    for (int index = 0; index < stateController.getNumParameters(); ++index)
        hostNotices[(size_t) index].store (false, std::memory_order_relaxed);
}

void KestruneAudioProcessor::hostReadsEveryValue() noexcept
{
    dropHostNotices();

    for (int index = 0; index < stateController.getNumParameters(); ++index)
    {
        stateController.consumeChangeFlags (index, ParameterChange::hostPending);
        hostKnows (index, stateController.getNormalisedValue (index));
    }
}

void KestruneAudioProcessor::hostKnows (int modelIndex, float normalised) noexcept
{
    if (juce::isPositiveAndBelow (modelIndex, stateController.getNumParameters()))
        hostKnownValues[(size_t) modelIndex] = normalised;
}

void KestruneAudioProcessor::sendRequestedHostNotices()
{
    if (! anyHostNotice.exchange (false, std::memory_order_acquire))
        return;

    // The value sent is the one at hand now, and a restore cannot come between reading it and
    // sending it: the host never hears of a value older than a session it loaded.
    const platform::ScopedLock blockLock (stateBlockLock);
    sendHostNoticesLocked (false);
}

void KestruneAudioProcessor::sendActionHostNotices()
{
    if (! anyHostNotice.load (std::memory_order_acquire))
        return;

    // Never waits: while a save or restore holds the lock, the deferred work tells them.
    const platform::ScopedTryLock blockLock (stateBlockLock);

    if (blockLock.isLocked() && anyHostNotice.exchange (false, std::memory_order_acquire))
        sendHostNoticesLocked (true);
}

void KestruneAudioProcessor::sendHostNoticesLocked (bool inAction)
{
    // A value that came back to what the host knows (a limit that moved and moved back) is no
    // change.
    for (int index = 0; index < stateController.getNumParameters(); ++index)
    {
        if (! hostNotices[(size_t) index].exchange (false, std::memory_order_relaxed))
            continue;

        stateController.consumeChangeFlags (index, ParameterChange::hostPending);

        if (stateController.getNormalisedValue (index) == hostKnownValues[(size_t) index])
            continue;

        if (inAction)
            sendEditorValueToHost (index);
        else
            sendValueToHost (index);
    }
}

void KestruneAudioProcessor::tellHostOfCurrentProgram()
{
    int program = 0;

    {
        const platform::ScopedTryLock blockLock (stateBlockLock);

        // The save or restore asks again as it ends.
        if (! blockLock.isLocked())
        {
            programNoticeSkipped = true;
            return;
        }

        const platform::ScopedLock valuesLock (stateController.getLock());
        program = stateController.getManager().getCurrentPreset();
    }

    if (hostProgram.exchange (program) != program)
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
}

//==============================================================================
void KestruneAudioProcessor::setLatencyDeferred (int samples)
{
    if (requestedLatency.exchange (samples) == samples)
        return;

    if (wrapperType != wrapperType_AAX && isAudioEngineRunning())
    {
        latencyChangePending = true;
        requestDeferredWork();
        return;
    }

    reportLatencyNow();
}

void KestruneAudioProcessor::reportLatencyNow()
{
    reportRequestedLatency();
    latencyChangePending = false;
}

void KestruneAudioProcessor::reportPreparedLatency (int samples)
{
    requestedLatency = samples;
    reportLatencyNow();
}

bool KestruneAudioProcessor::reportRequestedLatency()
{
    // The request is read under the lock its reports take. Another thread may request and report
    // a newer latency meanwhile (the host's thread preparing, the message thread reporting a
    // deferred change): whichever report comes last reads the latest request, so an older one
    // never reaches the host after it.
    const platform::ScopedLock reporting (latencyReportLock);
    const int latency = requestedLatency.load();

    if (hostLatency.load() == latency)
        return false;

    setHostLatency (latency);
    return true;
}

void KestruneAudioProcessor::setHostLatency (int samples)
{
    // The record and the framework's field change together: apart, a report on another thread
    // could fall between them, and the host would keep the older latency while the record holds
    // the newer one, which later reports take for what the host has.
    const platform::ScopedLock reporting (latencyReportLock);

    if (hostLatency.exchange (samples) != samples)
        setLatencySamples (samples);
}

void KestruneAudioProcessor::setEditorTakesLatencyNotices (bool takes)
{
    if (std::exchange (editorTakesLatencyNotices, takes) == takes || takes)
        return;

    // A change already waiting is reported now.
    requestDeferredWork();
}

bool KestruneAudioProcessor::takeLatencyChangeNotice (bool clear) noexcept
{
    return clear ? latencyChangePending.exchange (false) : latencyChangePending.load();
}

void KestruneAudioProcessor::performDeferredWork()
{
    const bool editorExists = getActiveEditor() != nullptr;
    editorOpen = editorExists;

    sendRequestedHostNotices();
    tellHostOfCurrentProgram();

    // An open editor reports a latency change itself, together with a message to the user, while
    // its frames run.
    if ((editorExists && editorTakesLatencyNotices) || ! takeLatencyChangeNotice (true))
        return;

    if (reportRequestedLatency())
        refreshHostDisplay();
}
