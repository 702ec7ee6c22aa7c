#include "dsp/engine/EqEngine.h"

#include "dsp/core/BlockSanitiser.h"

#include <algorithm>

namespace
{
constexpr QualityMode highestQuality = QualityMode::insaneMinus;

// The analyser's corner of the side-chain tilt, in hertz at the base rate.
constexpr double analyserSlopeCorner = 200.0;

bool pushToAnalyser (SpectrumAnalyser& analyser, const StereoBlock& block) noexcept
{
    return analyser.pushStereoBlock (block);
}

bool pushToAnalyser (SpectrumAnalyser& analyser, const MonoBlock& block) noexcept
{
    return analyser.pushMonoBlock (block);
}
} // namespace

template <typename Frame>
typename EqEngine<Frame>::LookaheadRounding EqEngine<Frame>::roundLookahead (int bankLookahead, int factor) noexcept
{
    const int remainder = factor < 2 ? 0 : bankLookahead % factor;

    if (remainder == 0)
        return { 0, bankLookahead };

    return { factor - remainder, bankLookahead + factor - remainder };
}

template <typename Frame>
EqEngine<Frame>::EqEngine()
{
    // Learn accumulation runs only while learn capture is on.
    analyser.setAccumulate (false);

    // Ready to process at the initial rate, so that nothing reads unprepared state.
    prepare (sampleRate);
    reset();
}

//==============================================================================
template <typename Frame>
void EqEngine<Frame>::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // The reported latency is that of the highest quality, whatever quality runs.
    setQualityMode (highestQuality);
    fixedLatencySamples = getOversamplingLatency();

    if (qualityMode != QualityMode::insane && qualityMode != highestQuality)
        setQualityMode (qualityMode);

    // The dry delay changes with the lookahead state on the audio thread: room for both states.
    dryDelay.reserve (getOversamplingLatency() + lookaheadSamples / getOversamplingFactor());
    dryDelay.setLength (0.0, 0.0, dryDelayLength(), Frame {});

    analyser.prepare (sampleRate);
    const auto& display = analyser.getDisplayAxis().frequencies;
    analyserGrid.build (display.data(), (int) display.size(), getBankRate());
    analyserSlope.design (analyserSlopeCorner / sampleRate);

    outputStage.prepare (sampleRate);
    markCurvesChanged (true);

    learnCaptureBuffer.resize ((size_t) (isStereo ? 2 : 1) * (size_t) analyser.getFftSize());
    response.reserve (
        std::max ({ response.capacity(), display.size(), curves[0].frequencies.size(), curves[1].frequencies.size() }));
}

template <typename Frame>
void EqEngine<Frame>::setQualityMode (QualityMode mode)
{
    oversampler.select (chooseOversamplingChain (mode, sampleRate));
    const int factor = getOversamplingFactor();
    bank.prepare (factor * sampleRate, qualityMode, qualityMode == QualityMode::eco ? (double) factor : 1.0);

    const auto rounding = roundLookahead (bank.getLookaheadLength(), factor);
    roundingDelayActive = rounding.roundingDelay != 0;

    if (roundingDelayActive)
        roundingDelay.setLength (0.0, 0.0, rounding.roundingDelay, Frame {});

    lookaheadSamples = rounding.lookaheadSamples;
    lookaheadInputDelay.setLength (0.0, 0.0, lookaheadSamples, Frame {});

    // The chain selected may hold anything until a reset clears it.
    decimatorSilence = 0;
}

template <typename Frame>
bool EqEngine<Frame>::isLookaheadInForce() const noexcept
{
    const auto& dynamics = bank.getDynamics();
    return dynamics.hasAnyLookahead() || dynamics.isFixedLatencyOn();
}

template <typename Frame>
int EqEngine<Frame>::getLookaheadLatency() const noexcept
{
    return isLookaheadInForce() ? lookaheadSamples / getOversamplingFactor() : 0;
}

template <typename Frame>
void EqEngine<Frame>::reset()
{
    bank.reset();
    dryDelay.clear();
    analyser.reset();
    analyserSlope.reset();
    oversampler.reset();
    outputStage.reset();
    roundingDelay.clear();
    lookaheadInputDelay.clear();
    decimatorSilence = HalfbandOversampler<Frame>::decimatorMemory;
}

template <typename Frame>
void EqEngine<Frame>::settleSmoothing() noexcept
{
    bank.settleSmoothers();

    if (bypass)
        outputStage.freezeBypassGains();
}

//==============================================================================
template <typename Frame>
void EqEngine<Frame>::setBandMode (int band, const BandMode& mode) noexcept
{
    const bool wasInForce = isLookaheadInForce();
    bank.setBandMode (band, mode);
    markCurvesChanged (true);
    followLookaheadState (wasInForce);
}

template <typename Frame>
void EqEngine<Frame>::setFixedLatency (bool on) noexcept
{
    const bool wasInForce = isLookaheadInForce();
    bank.getDynamics().setFixedLatency (on);
    followLookaheadState (wasInForce);
}

template <typename Frame>
void EqEngine<Frame>::followLookaheadState (bool wasInForce) noexcept
{
    const bool inForce = isLookaheadInForce();

    if (inForce == wasInForce)
        return;

    dryDelay.setLength (0.0, 0.0, dryDelayLength(), Frame {});

    // The rounding delay stood still while the lookahead was out of force: start it clean.
    if (inForce && roundingDelayActive)
        roundingDelay.clear();
}

template <typename Frame>
void EqEngine<Frame>::setBypass (bool on) noexcept
{
    if (on && ! bypass)
        outputStage.freezeBypassGains();

    bypass = on;
}

template <typename Frame>
void EqEngine<Frame>::setDelta (bool on) noexcept
{
    delta = on;
    bank.setDelta (on);
}

template <typename Frame>
void EqEngine<Frame>::setSlopeOn (bool on) noexcept
{
    slopeOn = on;
    bank.getDynamics().setSlopeOn (on);
}

template <typename Frame>
void EqEngine<Frame>::setLearnCapture (bool on) noexcept
{
    learnCapture = on;
    analyser.setAccumulate (on);
}

template <typename Frame>
std::vector<float> EqEngine<Frame>::getLearnCapture() const
{
    std::vector<float> capture (learnCaptureBuffer.size(), 0.0f);

    if (learnFrameCount > 0)
    {
        const float scale = 1.0f / (float) learnFrameCount;

        for (size_t i = 0; i < capture.size(); ++i)
            capture[i] = learnCaptureBuffer[i] * scale;
    }

    return capture;
}

template <typename Frame>
void EqEngine<Frame>::clearLearnCapture() noexcept
{
    std::fill (learnCaptureBuffer.begin(), learnCaptureBuffer.end(), 0.0f);
    learnFrameCount = 0;
}

//==============================================================================
template <typename Frame>
void EqEngine<Frame>::processBlock (Block& block, Block& sidechainBlock, bool hostBypass, AnalyserMode analyserSource,
                                    bool externalSidechain) noexcept
{
    silenceBlocksIfNotSane (block, sidechainBlock);
    processSaneBlock (block, sidechainBlock, hostBypass, analyserSource, externalSidechain);
}

template <typename Frame>
void EqEngine<Frame>::processSaneBlock (Block& block, Block& sidechainBlock, bool hostBypass,
                                        AnalyserMode analyserSource, bool externalSidechain) noexcept
{
    const int n = block.usedFrames();
    block.count = n;
    sidechainBlock.count = n;

    feedAnalyser (block, sidechainBlock, analyserSource, externalSidechain);

    if (outputStage.isFullyBypassed (bypass || hostBypass))
    {
        dryDelay.process (block.frames, block.frames, n);
        block.scale (outputStage.bypassedGain());
        return;
    }

    if (qualityMode == QualityMode::eco)
        bank.processCutPreFilter (block);

    // Without oversampling and delay, a quiet bank leaves the block as its own dry signal.
    if (getOversamplingFactor() == 1 && dryDelay.getLength() == 0 && bank.isQuiet())
    {
        bank.skipQuietBlock();
        outputStage.processUnchanged (block, bypass || hostBypass, delta || solo, saturatesOutput());
        return;
    }

    dryBlock.count = n;
    dryDelay.process (block.frames, dryBlock.frames, n);

    if (getOversamplingFactor() == 1)
    {
        processBankWithLookahead (block, externalSidechain ? sidechainBlock : block);
    }
    else
    {
        processOversampled (block, sidechainBlock, externalSidechain);
        block.add (dryBlock);
    }

    applyOutputStage (dryBlock, block, hostBypass);
}

template <typename Frame>
void EqEngine<Frame>::feedAnalyser (const Block& block, const Block& sidechainBlock, AnalyserMode analyserSource,
                                    bool externalSidechain) noexcept
{
    const int n = block.count;

    if (learnCapture)
    {
        pushToAnalyser (analyser, block);
        analyser.advance (n);
        learnCaptureRan.store (true, std::memory_order_relaxed);

        if (analyser.takeFrameCompleted())
            captureLearnFrame();

        return;
    }

    const bool tilted = slopeOn
                        && (analyserSource == AnalyserMode::sidechain
                            || (analyserSource == AnalyserMode::input && bank.hasDynamicBands()));

    if (analyserSource == AnalyserMode::input || analyserSource == AnalyserMode::output
        || analyserSource == AnalyserMode::sidechain)
    {
        Block feed = analyserSource == AnalyserMode::sidechain && externalSidechain ? sidechainBlock : block;

        if (tilted)
            analyserSlope.process (feed);

        pushToAnalyser (analyser, feed);
        analyser.advance (n);
    }
}

template <typename Frame>
void EqEngine<Frame>::captureLearnFrame() noexcept
{
    const size_t frameSize = (size_t) analyser.getFftSize();

    for (int channel = 0; channel < (isStereo ? 2 : 1); ++channel)
    {
        const float* frame = analyser.getNewestFrame (channel);
        const size_t offset = (size_t) channel * frameSize;

        if (frame == nullptr || offset + frameSize > learnCaptureBuffer.size())
            return;

        for (size_t k = 0; k < frameSize; ++k)
            learnCaptureBuffer[offset + k] += frame[k];
    }

    ++learnFrameCount;
}

template <typename Frame>
bool EqEngine<Frame>::processBankWithLookahead (Block& block, const Block& sidechain) noexcept
{
    // A quiet bank would hand the block back unchanged: skipping it changes nothing.
    if (bank.isQuiet())
    {
        bank.skipQuietBlock();
        return false;
    }

    bank.processBlock (block, sidechain);

    if (roundingDelayActive && isLookaheadInForce())
        roundingDelay.process (block.frames, block.frames, block.count);

    return true;
}

template <typename Frame>
void EqEngine<Frame>::processOversampled (Block& block, const Block& sidechainBlock, bool externalSidechain) noexcept
{
    const int n = block.count;
    const int factor = getOversamplingFactor();

    // A linear, time-invariant bank needs no interpolation before it: the decimator filters the
    // images away. The "Precise" and "Insane" qualities interpolate anyway.
    const bool zeroStuffed = factor < 8 && ! bank.hasDynamicBands() && ! isFullQuality (qualityMode);

    oversampler.upsample (block.frames, upsampled, n, zeroStuffed);

    if (externalSidechain)
        oversampler.upsampleSidechain (sidechainBlock.frames, upsampledSidechain, n);

    // The bank runs in chunks of the base block length; what leaves the chunk is the bank's
    // change to the (equally delayed) upsampled input, which is all that is decimated.
    const bool changed = bank.hasDynamicBands() ? processChunksAhead (factor, n, externalSidechain)
                                                : processChunks (factor, n, externalSidechain);

    // Zeros into decimators whose state is all zeros give zeros and leave it so.
    if (! changed && decimatorSilence >= HalfbandOversampler<Frame>::decimatorMemory)
    {
        std::fill_n (block.frames, n, Frame {});
        return;
    }

    decimatorSilence = changed ? 0 : std::min (decimatorSilence + n, HalfbandOversampler<Frame>::decimatorMemory);
    oversampler.decimate (upsampled, block.frames, n);
}

// The chunks one at a time; whether any changed its input (a quiet bank skips its chunk).
template <typename Frame>
bool EqEngine<Frame>::processChunks (int factor, int n, bool externalSidechain) noexcept
{
    const bool inForce = isLookaheadInForce();
    Block chunk, sidechainChunk;
    chunk.count = sidechainChunk.count = n;
    bool changed = false;

    for (int c = 0; c < factor; ++c)
    {
        Frame* input = upsampled + c * n;
        std::copy_n (input, n, chunk.frames);
        bool ran;

        if (externalSidechain)
        {
            std::copy_n (upsampledSidechain + c * n, n, sidechainChunk.frames);
            ran = processBankWithLookahead (chunk, sidechainChunk);
        }
        else
        {
            ran = processBankWithLookahead (chunk, chunk);
        }

        if (inForce)
            lookaheadInputDelay.process (input, input, n);

        // A quiet bank changes nothing: x - x is +0 in every lane.
        if (! ran)
        {
            std::fill_n (input, n, Frame {});
            continue;
        }

        changed = true;

        for (int i = 0; i < n; ++i)
            input[i] = chunk[i] - input[i];
    }

    return changed;
}

// The chunks of a dynamic bank, whose detectors run over all of them at once; a dynamic bank is
// never quiet, so every chunk runs. The cut filters go first, over all chunks in one pass, since
// a chunk that is its own side chain is heard after them.
template <typename Frame>
bool EqEngine<Frame>::processChunksAhead (int factor, int n, bool externalSidechain) noexcept
{
    Block chunks[HalfbandOversampler<Frame>::maximumFactor];
    Frame filtered[maximumOversampledBlock];
    std::copy_n (upsampled, factor * n, filtered);
    bank.filterCuts (filtered, factor * n);

    for (int c = 0; c < factor; ++c)
    {
        chunks[c].count = n;
        std::copy_n (filtered + c * n, n, chunks[c].frames);
    }

    bank.runDynamicsAhead (externalSidechain ? upsampledSidechain : filtered, n, factor);
    const bool inForce = isLookaheadInForce();

    // The input's delay runs each frame the same however the frames are split, so it takes every
    // chunk in one call.
    if (inForce)
        lookaheadInputDelay.process (upsampled, upsampled, factor * n);

    for (int c = 0; c < factor; ++c)
    {
        Block& chunk = chunks[c];
        Frame* input = upsampled + c * n;
        bank.processAhead (chunk, c);

        if (roundingDelayActive && inForce)
            roundingDelay.process (chunk.frames, chunk.frames, n);

        for (int i = 0; i < n; ++i)
            input[i] = chunk[i] - input[i];
    }

    return true;
}

template <typename Frame>
void EqEngine<Frame>::applyOutputStage (const Block& dry, Block& block, bool hostBypass) noexcept
{
    outputStage.process (dry, block, bypass || hostBypass, delta || solo, saturatesOutput());
}

template <typename Frame>
bool EqEngine<Frame>::saturatesOutput() const noexcept
{
    // Saturation belongs to the "Musical" sound of the "Precise" and "Insane" qualities.
    return isFullQuality (qualityMode) && ! bank.isSurgical();
}

template class EqEngine<MonoFrame>;
template class EqEngine<StereoFrame>;
