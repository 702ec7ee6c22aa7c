/*
 * Puts a stereo and a mono engine behind one interface and keeps their output lined up with the
 * reported latency. Each block goes to one engine: stereo and dualMono use the stereo engine,
 * while the other modes split the block, run one half through the mono engine and rebuild both
 * channels. The processing calls record their choice in monoEngineInUse, and queries go through
 * withEngineInUse. Most settings go to both engines, so that a change of channel mode finds the
 * other one already set up. Calls that can change the latency must be followed by
 * updateAlignmentDelays().
 */
#include "dsp/engine/EngineFront.h"

#include "dsp/core/BlockSanitiser.h"
#include "dsp/core/LevelMaths.h"

#include <algorithm>

//==============================================================================
EngineFront::EngineFront()
{
    // Gives the delays lengths that match the engines' initial latency even before prepare() is
    // called.
    updateAlignmentDelays();
}

void EngineFront::prepare (double sampleRate)
{
    // The engines come first because the latency figures read below are taken from them.
    forBothEngines ([sampleRate] (auto& engine) { engine.prepare (sampleRate); });

    // The unprocessed channel follows the latency as the lookahead comes and goes on the audio
    // thread: room for the longest.
    const int longestLatency = withEngineInUse ([] (const auto& engine) {
        // Lookahead is counted in oversampled samples, so it is divided by the factor: 192 samples
        // at factor 4 are 48 samples of the block.
        return engine.getFixedLatencySamples() + engine.getLookaheadSamples() / engine.getOversamplingFactor();
    });
    unprocessedDelay.reserve (longestLatency);

    // Follows the reserve, so that the length set here finds the room already made.
    updateAlignmentDelays();
}

void EngineFront::reset()
{
    // The three delays hold audio of their own; resetting the engines alone would let old samples
    // come out afterwards.
    forBothEngines ([] (auto& engine) { engine.reset(); });
    unprocessedDelay.clear();
    stereoPadDelay.clear();
    monoPadDelay.clear();
}

void EngineFront::settleSmoothing() noexcept
{
    forBothEngines ([] (auto& engine) { engine.settleSmoothing(); });
}

int EngineFront::getLatencySamples() const noexcept
{
    return withEngineInUse (
        [] (const auto& engine) { return engine.getFixedLatencySamples() + engine.getLookaheadLatency(); });
}

// Lines up the two paths of a block. With a reported latency of 64 and a processing latency of 16,
// the pad is 48: the engine's output comes out 16 + 48 = 64 samples late, and the channel that
// skips the engine is delayed by the full 64. Both halves must match, or the rebuilt left and
// right would comb.
void EngineFront::updateAlignmentDelays()
{
    const int latency = getLatencySamples();
    // The floor at zero keeps the pad a valid length should the engine's own delay exceed the
    // reported latency.
    const int pad =
        std::max (0, latency - withEngineInUse ([] (const auto& engine) { return engine.getProcessingLatency(); }));

    unprocessedDelay.setLength (0.0, 0.0, latency, 0.0);
    stereoPadDelay.setLength (0.0, 0.0, pad, StereoFrame {});
    monoPadDelay.setLength (0.0, 0.0, pad, 0.0);
}

//==============================================================================
void EngineFront::processBlock (StereoBlock& block, StereoBlock& sidechainBlock, bool hostBypass,
                                AnalyserMode analyserSource, ChannelMode mode)
{
    // The test relies on mono being the first enumerator and diffWithSumSidechain the last. A mode
    // outside that range leaves both blocks as they came.
    if (mode < ChannelMode::mono || mode > ChannelMode::diffWithSumSidechain)
        return;

    // Has to come before processing, since processSaneBlock() does not look at the sample values
    // itself.
    silenceBlocksIfNotSane (block, sidechainBlock);
    processSaneBlock (block, sidechainBlock, hostBypass, analyserSource, mode);
}

void EngineFront::processSaneBlock (StereoBlock& block, StereoBlock& sidechainBlock, bool hostBypass,
                                    AnalyserMode analyserSource, ChannelMode mode)
{
    // A bad mode must not get further: the two switches in routeThroughMonoEngine() have different
    // defaults, so it would be split as a difference but rebuilt as a right channel.
    if (mode < ChannelMode::mono || mode > ChannelMode::diffWithSumSidechain)
        return;

    block.count = block.usedFrames();
    // One index walks both blocks, so the side chain takes the block's frame count, whatever its
    // own was.
    sidechainBlock.count = block.count;
    const int n = block.count;

    if (mode == ChannelMode::stereo || mode == ChannelMode::dualMono)
    {
        // Relaxed order makes the flag itself atomic but orders no other data, so a reader on
        // another thread learns the choice of engine and nothing more.
        monoEngineInUse.store (false, std::memory_order_relaxed);
        stereoEngine.processSaneBlock (block, sidechainBlock, hostBypass, analyserSource, externalSidechain);
        // Runs in place and adds what the engine's own delay lacks to reach the reported latency.
        stereoPadDelay.process (block.frames, block.frames, n);
        return;
    }

    routeThroughMonoEngine (block, sidechainBlock, hostBypass, analyserSource, mode);
}

// Splits each frame into a half to process and a half to keep, runs the first through the mono
// engine, delays the second by the full latency and joins them again. The first switch decides
// what the halves are, and the last one must undo exactly that choice, so a new mode needs a case
// in both.
void EngineFront::routeThroughMonoEngine (StereoBlock& block, StereoBlock& sidechainBlock, bool hostBypass,
                                          AnalyserMode analyserSource, ChannelMode mode)
{
    const int n = block.count;
    MonoBlock processed, other, sidechain;
    processed.count = other.count = sidechain.count = n;

    // The side chain is the processed signal itself unless it comes from elsewhere; the crossed
    // modes always detect on the other half of the mid/side pair (or on the external one).
    const bool crossed = mode == ChannelMode::sumWithDiffSidechain || mode == ChannelMode::diffWithSumSidechain;
    // When this is false the engine gets processed as its own side chain, and the sidechain block
    // filled below is not passed on.
    const bool separateSidechain = externalSidechain || crossed;

    for (int i = 0; i < n; ++i)
    {
        const double left = block[i][0], right = block[i][1];
        // Halving here lets the rebuild be a plain sum and difference: left 0.8 and right 0.2 give
        // mid 0.5 and side 0.3, and 0.5 + 0.3 and 0.5 - 0.3 return 0.8 and 0.2.
        const double mid = (left + right) * 0.5, side = (left - right) * 0.5;
        const double scLeft = sidechainBlock[i][0], scRight = sidechainBlock[i][1];
        // Same halving as for the block, so that the detector sees an external signal on the same
        // scale as an internal one.
        const double scMid = (scLeft + scRight) * 0.5, scSide = (scLeft - scRight) * 0.5;

        switch (mode)
        {
            case ChannelMode::mono:
                // Mono takes the left channel of the block and of the side chain; the right ones
                // have no effect.
                processed[i] = left;
                sidechain[i] = scLeft;
                break;
            case ChannelMode::sum:
                processed[i] = mid;
                other[i] = side;
                sidechain[i] = scMid;
                break;
            case ChannelMode::diff:
                processed[i] = side;
                other[i] = mid;
                sidechain[i] = scSide;
                break;
            case ChannelMode::left:
                processed[i] = left;
                other[i] = right;
                sidechain[i] = scLeft;
                break;
            case ChannelMode::right:
                processed[i] = right;
                other[i] = left;
                sidechain[i] = scRight;
                break;
            case ChannelMode::sumWithDiffSidechain:
                processed[i] = mid;
                other[i] = side;
                // The detector gets the side half either way: that of the external signal when
                // there is one, otherwise that of the block itself.
                sidechain[i] = externalSidechain ? scSide : side;
                break;
            case ChannelMode::diffWithSumSidechain:
            default:
                processed[i] = side;
                other[i] = mid;
                sidechain[i] = externalSidechain ? scMid : mid;
                break;
        }
    }

    monoEngineInUse.store (true, std::memory_order_relaxed);
    // Sums and differences of sane samples halved stay below the limit.
    monoEngine.processSaneBlock (processed, separateSidechain ? sidechain : processed, hostBypass, analyserSource,
                                 separateSidechain);
    monoPadDelay.process (processed.frames, processed.frames, n);

    // The kept half never passes through the engine, so it needs the whole latency, where
    // processed needs just the pad. Mono sends one signal to both outputs and has no second half
    // to align.
    if (mode != ChannelMode::mono)
        unprocessedDelay.process (other.frames, other.frames, n);

    // Listening to the difference or a solo band: both outputs carry the processed signal alone.
    if (monoEngine.isDeltaOn() || monoEngine.isSoloOn())
    {
        // The difference modes rebuild as o + p and o - p, so silencing other would give p and -p.
        // Moving the signal into other and silencing processed gives p on both sides.
        if (mode == ChannelMode::diff || mode == ChannelMode::diffWithSumSidechain)
        {
            other = processed;
            processed.scale (0.0);
        }
        else
        {
            // With other at zero the sum modes give p + 0 and p - 0, the same signal twice. This
            // comes after the delay, which has therefore still been fed the real signal.
            other.scale (0.0);
        }
    }

    for (int i = 0; i < n; ++i)
    {
        const double p = processed[i], o = other[i];

        switch (mode)
        {
            case ChannelMode::mono:
                block[i] = StereoFrame { p, p };
                break;
            case ChannelMode::sum:
            case ChannelMode::sumWithDiffSidechain:
                block[i] = StereoFrame { p + o, p - o };
                break;
            case ChannelMode::diff:
            case ChannelMode::diffWithSumSidechain:
                // Here p is the side and o the mid, so the right output is o - p; the sum modes
                // have them the other way round.
                block[i] = StereoFrame { o + p, o - p };
                break;
            case ChannelMode::left:
                block[i] = StereoFrame { p, o };
                break;
            case ChannelMode::right:
            default:
                block[i] = StereoFrame { o, p };
                break;
        }
    }
}

// Takes a block that is mono already, so no channel mode, split or rebuild is involved: the engine
// and the pad delay work on it directly.
void EngineFront::processMono (MonoBlock& block, MonoBlock& sidechainBlock, bool hostBypass,
                               AnalyserMode analyserSource)
{
    silenceBlocksIfNotSane (block, sidechainBlock);
    processSaneMono (block, sidechainBlock, hostBypass, analyserSource);
}

void EngineFront::processSaneMono (MonoBlock& block, MonoBlock& sidechainBlock, bool hostBypass,
                                   AnalyserMode analyserSource)
{
    monoEngineInUse.store (true, std::memory_order_relaxed);
    monoEngine.processSaneBlock (block, sidechainBlock, hostBypass, analyserSource, externalSidechain);
    monoPadDelay.process (block.frames, block.frames, block.count);
}

//==============================================================================
void EngineFront::setChannelMode (ChannelMode mode) noexcept
{
    channelMode.store (mode, std::memory_order_relaxed);
    // stereo and dualMono both run on the stereo engine, and this link is what tells them apart.
    // The mono engine has no second channel to link.
    stereoEngine.getBank().setStereoLink (mode == ChannelMode::stereo);
}

void EngineFront::setSidechainMode (SidechainMode mode) noexcept
{
    externalSidechain = mode == SidechainMode::external;
    // Not simply the opposite of externalSidechain: a mode that is neither external nor internal
    // turns both off.
    const bool slopeOn = mode == SidechainMode::internal;
    forBothEngines ([slopeOn] (auto& engine) { engine.setSlopeOn (slopeOn); });
}

void EngineFront::setQualityMode (QualityMode mode) noexcept
{
    forBothEngines ([mode] (auto& engine) { engine.storeQualityMode (mode); });
}

void EngineFront::setBypass (bool on) noexcept
{
    forBothEngines ([on] (auto& engine) { engine.setBypass (on); });
}

void EngineFront::setDelta (bool on) noexcept
{
    forBothEngines ([on] (auto& engine) { engine.setDelta (on); });
}

void EngineFront::setOutputGainAndDryMix (double outputGain, double dryMix) noexcept
{
    forBothEngines ([=] (auto& engine) {
        engine.setOutputGain (outputGain);
        engine.getBank().setDryMix (dryMix);
        engine.invalidateCurve (1);
    });
}

void EngineFront::setAutoGain (bool on) noexcept
{
    forBothEngines ([on] (auto& engine) {
        engine.getBank().setAutoGainOn (on);
        engine.invalidateCurve (1);
    });
}

void EngineFront::setFilterMode (FilterMode mode) noexcept
{
    forBothEngines ([mode] (auto& engine) {
        auto& bank = engine.getBank();

        // Acts only on a real change: a musical bank asked for musical compares false with false
        // and is left alone, which spares the auto gain update. The update follows the switch
        // because it must see the new mode.
        if (bank.isSurgical() != (mode == FilterMode::surgical))
        {
            bank.setFilterMode (mode);
            bank.updateAutoGain();
        }
    });
}

void EngineFront::setFixedLatency (bool on) noexcept
{
    forBothEngines ([on] (auto& engine) { engine.setFixedLatency (on); });
    // Must follow the engine calls, since the new latency is read back from the engines.
    updateAlignmentDelays();
}

void EngineFront::setAnalyserSpeed (AnalyserSpeed speed) noexcept
{
    if (speed < AnalyserSpeed::fast || speed > AnalyserSpeed::original)
        return;

    // fast and original share the value 0.409 and differ in instantRise alone; normal has its own
    // smoothing and keeps the instant rise.
    const double smoothing = speed == AnalyserSpeed::normal ? 0.9424777960769379 : 0.409;
    const bool instantRise = speed != AnalyserSpeed::original;
    forBothEngines ([=] (auto& engine) { engine.getAnalyser().setSpeed (smoothing, instantRise); });
}

void EngineFront::setSelectedBands (const bool selected[bandCount]) noexcept
{
    // A copy is kept because setSolo() brings no selection with it, and updateSolo() then needs
    // the last one. The array must hold bandCount entries.
    std::copy (selected, selected + bandCount, bandSelected);

    forBothEngines ([selected] (auto& engine) {
        engine.getBank().setSelectedBands (selected);

        if (engine.isSoloOn())
            engine.invalidateCurve (2);
    });

    // A new selection can switch solo by itself: with bandSolo set, going from no selected band to
    // one turns it on, and back to none turns it off.
    updateSolo();
}

void EngineFront::setSolo (bool on) noexcept
{
    bandSolo = on;
    updateSolo();
}

void EngineFront::updateSolo() noexcept
{
    // bandSolo is the wish and active the outcome: solo with no band selected counts as off.
    const bool active = bandSolo && std::any_of (bandSelected, bandSelected + bandCount, [] (bool on) { return on; });

    forBothEngines ([active] (auto& engine) {
        auto& bank = engine.getBank();
        bank.setSoloActive (active);
        engine.setSolo (active);

        // Runs after the bank has been told that solo is over. While solo is active the auto gain
        // is left as it was, and getAutoGainDb() reports 0.
        if (! active)
            bank.updateAutoGain();

        engine.invalidateCurve (2);
    });
}

void EngineFront::setBandMode (int band, const BandMode& mode) noexcept
{
    forBothEngines ([&] (auto& engine) { engine.setBandMode (band, mode); });
    // A band's mode can alter the latency, so the delays are set again once both engines have it.
    updateAlignmentDelays();
}

void EngineFront::setBandParameters (int band, const BandSettings& settings) noexcept
{
    forBothEngines ([&] (auto& engine) {
        const double factor = engine.getOversamplingFactor();
        // Each engine scales a fresh copy by its own factor: at factor 4 a frequency of 0.1
        // becomes 0.025. Dividing settings itself would scale the second engine's values twice.
        auto atBankRate = settings;
        atBankRate.frequency /= factor;
        atBankRate.sidechainFrequency /= factor;
        engine.getBank().setBandParameters (band, atBankRate);
        engine.markCurvesChanged (true);
    });
}

void EngineFront::setBandDynamics (int band, const DynamicsSettings& settings) noexcept
{
    // The times are in milliseconds, so they are passed on without the division by the
    // oversampling factor that frequencies need.
    forBothEngines ([&] (auto& engine) {
        auto& dynamics = engine.getBank().getDynamics();
        dynamics.setAttack (band, settings.attackMs);
        dynamics.setRelease (band, settings.releaseMs, settings.releaseType);
        dynamics.setRatio (band, settings.ratio, settings.ratioInfinite);
        dynamics.setDirection (band, settings.direction);
    });
}

void EngineFront::setHighPass (double frequency, bool active, int slope) noexcept
{
    forBothEngines ([=] (auto& engine) {
        // The division sits inside the lambda because the factor belongs to the engine at hand.
        engine.getBank().setHighPass (frequency / engine.getOversamplingFactor(), active, slope);
        engine.markCurvesChanged (false);
    });
}

void EngineFront::setLowPass (double frequency, bool active, int slope) noexcept
{
    forBothEngines ([=] (auto& engine) {
        engine.getBank().setLowPass (frequency / engine.getOversamplingFactor(), active, slope);
        engine.markCurvesChanged (false);
    });
}

void EngineFront::setWideBand (double gain, double threshold) noexcept
{
    forBothEngines ([=] (auto& engine) {
        engine.getBank().setWideBand (gain, threshold);
        engine.markCurvesChanged (true);
    });
}

void EngineFront::setCurveFrequencies (int index, const double* frequencies, int count)
{
    // The lambda copies the pointer, not the values, so the array must stay readable until both
    // engines have been called.
    forBothEngines ([=] (auto& engine) { engine.setCurveFrequencies (index, frequencies, count); });
}

void EngineFront::setLearnCapture (bool on) noexcept
{
    withEngineInUse ([on] (auto& engine) { engine.setLearnCapture (on); });
}

//==============================================================================
QualityMode EngineFront::getQualityMode() const noexcept
{
    return withEngineInUse ([] (const auto& engine) { return engine.getQualityMode(); });
}

FilterMode EngineFront::getFilterMode() const noexcept
{
    return withEngineInUse (
        [] (const auto& engine) { return engine.getBank().isSurgical() ? FilterMode::surgical : FilterMode::musical; });
}

bool EngineFront::hasDynamicBands() const noexcept
{
    return withEngineInUse ([] (const auto& engine) { return engine.getBank().hasDynamicBands(); });
}

double EngineFront::getBandDetectorLevel (int band) const noexcept
{
    // Meters are read from the engine in use, as the other one is given no audio.
    return withEngineInUse (
        [band] (const auto& engine) { return engine.getBank().getDynamics().getLevelMeterValue (band); });
}

double EngineFront::getBandGainChange (int band) const noexcept
{
    return withEngineInUse (
        [band] (const auto& engine) { return engine.getBank().getDynamics().getGainMeterValue (band); });
}

double EngineFront::getAutoGainDb() const noexcept
{
    return withEngineInUse ([] (const auto& engine) {
        const auto& bank = engine.getBank();
        // The factor is reported only while it counts: with auto gain off, delta on or solo active
        // the answer is 0 dB, a factor of 1.
        const bool applies = bank.isAutoGainOn() && ! bank.isDeltaOn() && ! bank.isSoloActive();
        return applies ? gainToDecibels (bank.getAutoGainFactor()) : 0.0;
    });
}

double EngineFront::getLoudnessMatchDb() const noexcept
{
    return withEngineInUse ([] (const auto& engine) { return gainToDecibels (engine.getLoudnessMatchGain()); });
}

int EngineFront::getCurveSize (int index) const noexcept
{
    return withEngineInUse ([index] (const auto& engine) { return engine.getCurveSize (index); });
}

void EngineFront::computeCurve (int index, double* out, bool withDynamics)
{
    withEngineInUse ([=] (auto& engine) { engine.computeCurve (index, out, withDynamics); });
}

void EngineFront::computeLiveCurve (double* out)
{
    withEngineInUse ([out] (auto& engine) { engine.computeLiveCurve (out); });
}

void EngineFront::computeAnalyserCurve (double* out)
{
    withEngineInUse ([out] (auto& engine) { engine.computeAnalyserCurve (out); });
}

void EngineFront::invalidateCurve (int index) noexcept
{
    // Reaches the engine in use alone, the one takeCurveDirty() asks, whereas the setters above
    // mark both.
    withEngineInUse ([index] (auto& engine) { engine.invalidateCurve (index); });
}

bool EngineFront::takeCurveDirty (int index) noexcept
{
    return withEngineInUse ([index] (auto& engine) { return engine.takeCurveDirty (index); });
}

void EngineFront::requestLiveCurve() noexcept
{
    withEngineInUse ([] (auto& engine) { engine.requestLiveCurve(); });
}

bool EngineFront::takeLiveCurveRequest() noexcept
{
    return withEngineInUse ([] (auto& engine) { return engine.takeLiveCurveRequest(); });
}

void EngineFront::getAnalyserSpectrum (double* frequencies, double* levels) const noexcept
{
    withEngineInUse ([=] (const auto& engine) { engine.getAnalyser().getSpectrum (frequencies, levels); });
}

void EngineFront::getAnalyserBandFrequencies (double* frequencies, double* averages) const noexcept
{
    withEngineInUse ([=] (const auto& engine) {
        const auto& analyser = engine.getAnalyser();
        const auto& bands = analyser.getBandAxis();
        // The band axis is used when it has entries and its size differs from the display axis: 30
        // bands against 200 display points give the bands, while none, or 200 against 200, give
        // the display axis.
        const auto& axis =
            bands.size() > 0 && bands.size() != analyser.getDisplayAxis().size() ? bands : analyser.getDisplayAxis();

        // Either output may be null to skip it. frequencies needs room for the whole axis chosen
        // above.
        if (frequencies != nullptr)
            std::copy (axis.frequencies.begin(), axis.frequencies.end(), frequencies);

        if (averages != nullptr)
            analyser.getAverageBandSpectrum (averages);
    });
}

void EngineFront::getBandLevelPercentiles (double* out) const noexcept
{
    // Shares getBandStatistics() with getBandGatedLevels(); the flag, true here and false there,
    // picks the statistic. A null out does nothing.
    if (out != nullptr)
        withEngineInUse ([out] (const auto& engine) { engine.getAnalyser().getBandStatistics (out, true); });
}

void EngineFront::getBandGatedLevels (double* out) const noexcept
{
    if (out != nullptr)
        withEngineInUse ([out] (const auto& engine) { engine.getAnalyser().getBandStatistics (out, false); });
}

void EngineFront::resetAnalyser() noexcept
{
    withEngineInUse ([] (auto& engine) { engine.getAnalyser().reset(); });
}

void EngineFront::resetAnalyserAccumulation() noexcept
{
    withEngineInUse ([] (auto& engine) { engine.getAnalyser().resetAccumulation(); });
}

bool EngineFront::isLearnCaptureOn() const noexcept
{
    return withEngineInUse ([] (const auto& engine) { return engine.isLearnCaptureOn(); });
}

bool EngineFront::hasLearnCaptureRun() const noexcept
{
    return withEngineInUse ([] (const auto& engine) { return engine.hasLearnCaptureRun(); });
}

std::vector<float> EngineFront::getLearnCapture() const
{
    // Returned by value, so the caller's vector is unaffected by a later clearLearnCapture().
    return withEngineInUse ([] (const auto& engine) { return engine.getLearnCapture(); });
}

void EngineFront::clearLearnCapture() noexcept
{
    // Clears both engines, although setLearnCapture() reaches one, because the engine in use may
    // have changed since the capture was made.
    forBothEngines ([] (auto& engine) { engine.clearLearnCapture(); });
}
