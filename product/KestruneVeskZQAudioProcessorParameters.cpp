#include "product/KestruneVeskZQAudioProcessor.h"

#include "platform/ScopedFlushDenormals.h"

#include <algorithm>
#include <iterator>
#include <utility>

// applyParameter: each model parameter, with the parameters the engine takes together with it,
// converted to engine units (linear gains, frequencies over the sample rate, times in ms) and
// handed to the engine front, which sets both engines. Reading a parameter for the engine
// clears its dspPending flag (takeIntValue, takeBoolValue, takeProcessValue), so the propagation
// does not apply a group again for each of its members in the same pass.

namespace
{
using namespace ProductParam;

// A band's Q range, its double-click value and its ruler follow the band type.
struct QRange
{
    double low, high, limitDefault;
    const char* ruler;
};

constexpr QRange bellQ { 0.1, 12.0, 1.0, ":0.1:12.0:0.1" };
constexpr QRange shelfQ { 0.3, 1.6, 0.7071067811865476, "0.3,0.35,0.4,0.5,0.6,0.7,0.8,1.0,1.3,1.6" };

// A band's Q as the engine takes it together with the type: the stored value within the type's
// range, rounded. The Q's limits say the same once the type is applied, but a host's thread may
// store a new type after they moved and before the filter reads the type; a shelf designed with
// a bell's Q is unstable in "Surgical" mode, so the Q never depends on when the limits moved.
double bandQForType (const Parameter& q, BandType type)
{
    const auto& range = type == BandType::bell ? bellQ : shelfQ;
    return q.roundValue (std::clamp (q.getStoredValue(), range.low, range.high));
}
} // namespace

void KestruneVeskZQAudioProcessor::applyParameter (int index)
{
    if (index < 0 || index >= numParameters)
        return;

    if (index < hpSelected)
    {
        applyBandParameter (index / paramsPerBand, index % paramsPerBand);
        return;
    }

    switch (index)
    {
        case hpActive:
        case hpFreq:
        case hpType:
        case lpActive:
        case lpFreq:
        case lpType:
            applyCutFilters();
            break;

        case wideGain:
        case wideDynThreshold:
            engineFront.setWideBand (takeProcessValue (wideGain), takeProcessValue (wideDynThreshold));
            break;

        case wideDynActive:
        case wideDynLookahead:
            setWideBandMode();
            reportEngineLatency();
            break;

        case wideDynRatio:
        case wideDynAttack:
        case wideDynDirection:
        case wideDynReleaseType:
        case wideDynRelease:
            applyDynamics (wideBand, wideDynDirection, wideDynReleaseType, wideDynRelease, wideDynAttack, wideDynRatio);
            break;

        case masterBypass:
            engineFront.setBypass (stateController.takeBoolValue (masterBypass));
            break;

        case masterDelta:
            engineFront.setDelta (stateController.takeBoolValue (masterDelta));
            break;

        case masterDryMix:
        case masterGain:
            engineFront.setOutputGainAndDryMix (takeProcessValue (masterGain), takeProcessValue (masterDryMix) / 100.0);
            break;

        case eqAutoGain:
            engineFront.setAutoGain (stateController.takeBoolValue (eqAutoGain));
            break;

        case quality:
        {
            const auto mode = effectiveQualityMode (takeMode<QualityMode> (quality));

            // Preparing the engine allocates: the audio thread leaves it to the message thread
            // and keeps the running quality until then. Offline, nothing waits for real time, and
            // a render never depends on when the message thread runs: the block takes it.
            if (insideBlock && ! isNonRealtime() && mode != engineFront.getQualityMode())
            {
                qualityChangePending = true;
                requestDeferredWork();
            }
            else
                switchQualityMode (mode);

            break;
        }

        case channels:
            engineFront.setChannelMode (takeMode<ChannelMode> (channels));
            break;

        case analyserMode:
            applyAnalyserMode();
            break;

        case sidechainMode:
            engineFront.setSidechainMode (takeMode<SidechainMode> (sidechainMode));
            break;

        case filterMode:
            applyFilterMode();
            break;

        case fixedLatency:
            engineFront.setFixedLatency (stateController.getBoolValue (fixedLatency));
            reportEngineLatency();
            break;

        case analyserSpeed:
            engineFront.setAnalyserSpeed (getMode<AnalyserSpeed> (analyserSpeed));
            break;

        // The cut filters' selections and the display ranges serve the editor only.
        case hpSelected:
        case lpSelected:
        case displayEqRange:
        case displayFftRange:
        default:
            break;
    }
}

void KestruneVeskZQAudioProcessor::applyBandParameter (int band, int offset)
{
    switch (offset)
    {
        case bandSelected:
            applyBandSelection();
            break;

        case bandActive:
        case bandDynLookahead:
        case bandDynActive:
        case bandDynSplit:
            applyBandMode (band);
            break;

        case bandType:
            applyBandType (band);
            applyBandFilter (band);
            break;

        case bandGain:
        case bandQ:
        case bandFreq:
        case bandSCQ:
        case bandSCFreq:
        case bandSCType:
        case bandDynThreshold:
            applyBandFilter (band);
            break;

        case bandDynDirection:
        case bandDynRatio:
        case bandDynAttack:
        case bandDynReleaseType:
        case bandDynRelease:
        default:
            applyDynamics (band, bandIndex (band, bandDynDirection), bandIndex (band, bandDynReleaseType),
                           bandIndex (band, bandDynRelease), bandIndex (band, bandDynAttack),
                           bandIndex (band, bandDynRatio));
            break;
    }
}

void KestruneVeskZQAudioProcessor::applyBandSelection()
{
    bool selected[bandCount] {};

    for (int band = 0; band < bandCount; ++band)
        selected[band] = stateController.takeBoolValue (bandIndex (band, bandSelected));

    engineFront.setSelectedBands (selected);
}

void KestruneVeskZQAudioProcessor::applyBandMode (int band)
{
    setBandMode (band);
    reportEngineLatency();
}

void KestruneVeskZQAudioProcessor::setBandMode (int band)
{
    const bool lookahead = stateController.takeBoolValue (bandIndex (band, bandDynLookahead));
    const bool split = stateController.takeBoolValue (bandIndex (band, bandDynSplit));
    const auto dynamics = takeMode<DynamicsMode> (bandIndex (band, bandDynActive));
    const bool active = stateController.takeBoolValue (bandIndex (band, bandActive));

    engineFront.setBandMode (band, { active, dynamics, split, lookahead });
}

void KestruneVeskZQAudioProcessor::setWideBandMode()
{
    // The wide band's "Off|On" switch sets its dynamics off or on.
    const auto dynamics = takeMode<DynamicsMode> (wideDynActive);
    engineFront.setBandMode (wideBand, { true, dynamics, true, stateController.takeBoolValue (wideDynLookahead) });
}

void KestruneVeskZQAudioProcessor::applyLatencySettings()
{
    for (int band = 0; band < bandCount; ++band)
        setBandMode (band);

    setWideBandMode();
    engineFront.setFixedLatency (stateController.getBoolValue (fixedLatency));
    reportEngineLatency();
}

void KestruneVeskZQAudioProcessor::followLimits (int index)
{
    const bool every = index < 0;

    for (int band = 0; band < bandCount; ++band)
        if (every || index == bandIndex (band, bandType))
            followBandType (band);

    if (every || index == quality)
        followQuality();
}

void KestruneVeskZQAudioProcessor::followBandType (int band)
{
    const int typeIndex = bandIndex (band, bandType);

    for (auto type = getMode<BandType> (typeIndex);;)
    {
        const auto& range = type == BandType::bell ? bellQ : shelfQ;

        // The limits clamp what the engine receives and the host reads; the stored Q stays, so
        // a shelf's 1.6 is a bell's 4.0 again once the type returns.
        setLimitsTellingHost (bandIndex (band, bandQ), range.low, range.high, range.limitDefault);

        const auto now = getMode<BandType> (typeIndex);

        if ((now == BandType::bell) == (type == BandType::bell))
            return;

        type = now;
    }
}

void KestruneVeskZQAudioProcessor::setLimitsTellingHost (int index, double low, double high, double limitDefault)
{
    const float before = stateController.getNormalisedValue (index);
    stateController.setParameterLimits (index, low, high, limitDefault);

    if (stateController.getNormalisedValue (index) != before)
        requestHostNotice (index);
}

void KestruneVeskZQAudioProcessor::applyBandType (int band)
{
    const auto& range = getMode<BandType> (bandIndex (band, bandType)) == BandType::bell ? bellQ : shelfQ;
    const int qIndex = bandIndex (band, bandQ);

    // Mostly in place already, set by whoever changed the type (followLimits), but not by
    // every path (the editor's presets and undo steps).
    followBandType (band);

    // The ruler comes from the settings file: the audio thread leaves that to the message thread.
    if (insideBlock)
    {
        stateController.requestRulerSetting (qIndex, range.ruler);
        requestDeferredWork();
    }
    else
        stateController.applyRulerSetting (qIndex, range.ruler);
}

void KestruneVeskZQAudioProcessor::applyBandFilter (int band)
{
    const auto at = [band] (int offset) { return bandIndex (band, offset); };
    const size_t b = (size_t) band;

    const auto replacement = stateController.getReplacementCount();
    const double frequency = takeProcessValue (at (bandFreq));
    const double q = stateController.getManager().getParameter (at (bandQ)).getProcessValue();
    const auto link = getMode<SidechainLink> (at (bandSCType));

    // Values read while a replacement was under way, or across one, may come from two states.
    const bool settled = (replacement & 1) == 0 && stateController.isReplacementCountStill (replacement);

    if (! settled || replacement != linkBaseline[b])
    {
        // A state replaced as a whole (a restore, a preset, A/B, undo), or the first look: its
        // link, Q and frequency are where the bookkeeping starts, nobody's relink or move.
        linkBaseline[b] = settled ? replacement : noBaseline;
        lastSidechainLink[b] = link;
        lastBandQ[b] = q;
        lastBandFrequency[b] = frequency;
        qChangedWhileLinked[b] = false;
        frequencyChangedWhileLinked[b] = false;
    }
    else
    {
        // While linked, the side-chain filter follows the band; remember what moved meanwhile,
        // so that a relink after an unlinked spell hands it to the side-chain parameters.
        if (link == SidechainLink::linked)
        {
            qChangedWhileLinked[b] = qChangedWhileLinked[b] || q != lastBandQ[b];
            frequencyChangedWhileLinked[b] = frequencyChangedWhileLinked[b] || frequency != lastBandFrequency[b];
        }

        lastBandQ[b] = q;
        lastBandFrequency[b] = frequency;

        // The link is recorded before the copy: the copy applies the side-chain parameter at
        // once, which brings this group back here, and a relink seen again there would copy
        // again, as often as another thread moved the band meanwhile.
        const bool relinked =
            std::exchange (lastSidechainLink[b], link) == SidechainLink::unlinked && link == SidechainLink::linked;

        if (relinked)
            copyToSidechainAtRelink (band, replacement);
    }

    const double sidechainFrequency = takeProcessValue (at (bandSCFreq));
    const double threshold = takeProcessValue (at (bandDynThreshold));
    const auto sidechainLink = takeMode<SidechainLink> (at (bandSCType));
    const double sidechainQ = takeProcessValue (at (bandSCQ));
    const double gain = takeProcessValue (at (bandGain));
    const auto type = getMode<BandType> (at (bandType));
    stateController.consumeChangeFlags (at (bandQ), ParameterChange::dspPending);
    const double bandQValue = bandQForType (stateController.getManager().getParameter (at (bandQ)), type);
    const double rate = getPreparedSampleRate();

    engineFront.setBandParameters (band, { frequency / rate, bandQValue, type, gain, sidechainFrequency / rate,
                                           sidechainQ, sidechainLink, threshold });
}

void KestruneVeskZQAudioProcessor::copyToSidechainAtRelink (int band, std::uint32_t replacement)
{
    const size_t b = (size_t) band;

    if (std::exchange (qChangedWhileLinked[b], false))
        copyToSidechain (band, copyQ, replacement);

    if (std::exchange (frequencyChangedWhileLinked[b], false))
        copyToSidechain (band, copyFrequency, replacement);
}

void KestruneVeskZQAudioProcessor::copyToSidechain (int band, int copy, std::uint32_t replacement)
{
    // The copy records an undo step and tells the host, which only the message thread may do:
    // the audio thread, and a host's thread applying parameters, leave it to the message
    // thread, and the engine receives the copied value with the next block after it. Without
    // any message thread (a command-line host) the thread at hand makes it. A relink met while
    // a copy is being made waits too: the copy applies the band again, and copying from within
    // would nest as deep as another thread keeps unlinking and relinking meanwhile.
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();

    const bool onMessageThread = messages == nullptr || messages->isThisTheMessageThread();

    if (! insideBlock && sidechainCopiesInProgress == 0 && onMessageThread)
    {
        performSidechainCopy (band, copy, replacement);
        return;
    }

    auto& pending = pendingSidechainCopies[(size_t) band];
    auto asked = pending.load();
    std::uint64_t wanted = 0;

    do
    {
        // Copies asked under an older count lapsed with the replacement that moved it.
        const auto stillAsked = (asked >> 32) == replacement ? (asked & 0xffffffffu) : 0u;
        wanted = ((std::uint64_t) replacement << 32) | stillAsked | (std::uint64_t) copy;
    } while (! pending.compare_exchange_weak (asked, wanted));

    requestDeferredWork();
}

void KestruneVeskZQAudioProcessor::performSidechainCopy (int band, int copy, std::uint32_t replacement)
{
    const bool isQ = copy == copyQ;
    const int from = bandIndex (band, isQ ? bandQ : bandFreq);
    const int to = bandIndex (band, isQ ? bandSCQ : bandSCFreq);

    // Held throughout, so that no replacement comes between the look at the count and the copy.
    const platform::ScopedLock valuesLock (stateController.getLock());

    // The state the relink was seen in has been replaced (restored, a preset loaded, A/B,
    // undone): what stands now is no relink of the user's.
    if (stateController.getReplacementCount() != replacement)
        return;

    ++sidechainCopiesInProgress;
    setParameterFromEditor (to, stateController.getNormalisedValue (from));
    --sidechainCopiesInProgress;
}

void KestruneVeskZQAudioProcessor::performPendingSidechainCopies()
{
    for (int band = 0; band < bandCount; ++band)
    {
        const auto asked = pendingSidechainCopies[(size_t) band].exchange (0);
        const auto replacement = (std::uint32_t) (asked >> 32);

        for (const int copy : { copyQ, copyFrequency })
            if ((asked & (std::uint64_t) copy) != 0)
                performSidechainCopy (band, copy, replacement);
    }
}

void KestruneVeskZQAudioProcessor::applyDynamics (int engineBand, int direction, int releaseType, int release,
                                                  int attack, int ratio)
{
    const auto directionValue = takeMode<Direction> (direction);
    const auto releaseTypeValue = takeMode<ReleaseType> (releaseType);
    const double releaseMs = takeProcessValue (release);
    const double attackMs = takeProcessValue (attack);
    const bool infinite = stateController.getManager().getParameter (ratio).isValueAtMaximum();
    const double ratioValue = takeProcessValue (ratio);

    engineFront.setBandDynamics (engineBand,
                                 { ratioValue, infinite, attackMs, releaseMs, releaseTypeValue, directionValue });
}

void KestruneVeskZQAudioProcessor::applyCutFilters()
{
    // Each switch is read once: the exchange of the two frequencies and the engine must agree
    // on it, or a low-pass a host's thread turns on meanwhile would sit below the high-pass.
    const bool highPassOn = stateController.takeBoolValue (hpActive);
    const bool lowPassOn = stateController.takeBoolValue (lpActive);

    double highPass = 0.0, lowPass = 0.0;
    getCutFilterRange (highPass, lowPass, highPassOn, lowPassOn);

    const double rate = getPreparedSampleRate();
    engineFront.setHighPass (highPass / rate, highPassOn, slopeDbPerOctave (takeMode<CutSlope> (hpType)));
    engineFront.setLowPass (lowPass / rate, lowPassOn, slopeDbPerOctave (takeMode<CutSlope> (lpType)));
}

void KestruneVeskZQAudioProcessor::applyAnalyserMode()
{
    const auto mode = takeMode<AnalyserMode> (analyserMode);
    const bool wasOff = appliedAnalyserMode == AnalyserMode::off || appliedAnalyserMode == AnalyserMode::hidden;
    const bool hears = mode >= AnalyserMode::input && mode <= AnalyserMode::sidechain;

    // An analyser that starts again begins from nothing rather than from stale levels.
    if (mode != appliedAnalyserMode && wasOff && hears)
        engineFront.resetAnalyser();

    appliedAnalyserMode = mode;
}

void KestruneVeskZQAudioProcessor::applyFilterMode()
{
    const auto mode =
        getMode<FilterMode> (filterMode) != FilterMode::musical ? FilterMode::surgical : FilterMode::musical;

    if (mode == engineFront.getFilterMode())
        return;

    engineFront.setFilterMode (mode);

    // Every band and both cut filters are designed again in the new mode.
    for (int band = 0; band < bandCount; ++band)
        stateController.markDspUpdatePending (bandIndex (band, bandGain));

    stateController.markDspUpdatePending (hpType);
    stateController.markDspUpdatePending (lpType);
}

bool KestruneVeskZQAudioProcessor::applicationPreparesEngine (int modelIndex) const
{
    return modelIndex == quality;
}

void KestruneVeskZQAudioProcessor::switchQualityMode (QualityMode mode)
{
    // A new quality prepares the engine afresh: every setting goes to it again at once, and only
    // then is the engine cleared, so that it starts on them as after a preparation. Cleared
    // before, it would glide from the settings it held towards those given with the quality (a
    // host sets its values one by one), and the loudness matcher's detectors, set apart by the
    // glide, would never again take the shortcut of the equal signals of a flat setting.
    if (! setQualityMode (mode))
        return;

    applyEveryPendingParameter();
    engineFront.reset();
}

void KestruneVeskZQAudioProcessor::reportEngineLatency()
{
    setLatencyDeferred (servedLatency());
}

int KestruneVeskZQAudioProcessor::servedLatency() const noexcept
{
    return isRateServed() ? engineFront.getLatencySamples() : 0;
}

void KestruneVeskZQAudioProcessor::settleSmoothing()
{
    engineFront.settleSmoothing();
}

//==============================================================================
void KestruneVeskZQAudioProcessor::performDeferredWork()
{
    stateController.applyPendingRulerSettings();

    // The quality the parameter asks for now: a later change may have overtaken the request.
    if (qualityChangePending.exchange (false))
    {
        const platform::ScopedLock processing (getCallbackLock());
        const platform::ScopedFlushDenormals flushDenormals;
        switchQualityMode (effectiveQualityMode (getMode<QualityMode> (quality)));
    }

    {
        // A copy and the host's notice of it come wholly before a restore or after it.
        const platform::ScopedLock blockLock (getStateBlockLock());
        performPendingSidechainCopies();
    }

    // The latency a quality change reports, and the values its limits moved, go to the host now.
    KestruneAudioProcessor::performDeferredWork();
}
