#pragma once

#include "dsp/analysis/SpectrumAnalyser.h"
#include "dsp/bank/BandBank.h"
#include "dsp/core/DelayLine.h"
#include "dsp/core/Modes.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/engine/OutputStage.h"
#include "dsp/engine/ResponseCurve.h"
#include "dsp/filters/FrequencyGrid.h"
#include "dsp/filters/SlopeFilter.h"
#include "dsp/oversampling/HalfbandOversampler.h"

#include <atomic>
#include <vector>

// The complete dynamic equaliser for one signal. Per block of at most 32 frames at the host rate
// it feeds the analyser, runs the band bank at one, two, four or eight times that rate, brings
// the bank's change back to the base rate, adds it to the dry input delayed by the same amount
// and hands both to the output stage. Used as StereoEqEngine (left and right in one frame) and
// MonoEqEngine; EngineFront owns one of each and configures them alike.
//
// Latency: the oversampling chain's delay, plus the bank's lookahead (rounded up to a whole
// number of base-rate frames) while a band looks ahead or the fixed-latency option is on.
//
// Memory is allocated by construction and prepare() only; every call on the audio thread
// (processBlock and the setters between blocks) runs without the heap.
template <typename Frame>
class EqEngine
{
public:
    using Block = SampleBlock<Frame>;
    using Bank = BandBank<Frame>;

    static constexpr bool isStereo = sizeof (Frame) == sizeof (StereoFrame);

    // How a bank lookahead of L frames at F times the base rate is made a multiple of F.
    struct LookaheadRounding
    {
        int roundingDelay;    // extra frames after the bank (0: none)
        int lookaheadSamples; // L plus the rounding
    };

    static LookaheadRounding roundLookahead (int bankLookahead, int factor) noexcept;

    // A complete engine, prepared at 44100 Hz.
    EqEngine();

    //==============================================================================
    // Rate, quality and latency.

    // Selects the chain of the stored quality mode at the rate and sizes every delay; keeps filter
    // histories and delay contents. Follow it with reset() when the rate or quality changed.
    void prepare (double sampleRate);

    // Selects the chain of quality mode `mode` at the current rate and prepares the bank (with
    // the stored quality mode) at the oversampled rate.
    void setQualityMode (QualityMode mode);

    // The quality mode prepare() uses next.
    void storeQualityMode (QualityMode mode) noexcept { qualityMode = mode; }
    QualityMode getQualityMode() const noexcept { return qualityMode; }

    int getOversamplingFactor() const noexcept { return oversampler.getFactor(); }
    int getOversamplingLatency() const noexcept { return oversampler.getLatency(); }

    // The oversampling latency of the highest quality at the prepared rate: the latency the
    // engine front reports whatever the quality.
    int getFixedLatencySamples() const noexcept { return fixedLatencySamples; }

    // The bank's lookahead at the oversampled rate, rounded up to a multiple of the factor.
    int getLookaheadSamples() const noexcept { return lookaheadSamples; }
    int getRoundingDelay() const noexcept { return roundingDelayActive ? roundingDelay.getLength() : 0; }

    // A band looks ahead or the fixed-latency option is on: the audio waits for the detectors.
    bool isLookaheadInForce() const noexcept;

    // The lookahead in base-rate frames while it is in force, else 0.
    int getLookaheadLatency() const noexcept;

    // What this engine delays its input by: oversampling plus the lookahead in force.
    int getProcessingLatency() const noexcept { return getOversamplingLatency() + getLookaheadLatency(); }

    double getSampleRate() const noexcept { return sampleRate; }
    double getBankRate() const noexcept { return sampleRate * getOversamplingFactor(); }

    // Clears all processing state; every setting, the curves and the learn capture stay.
    void reset();

    // Ends the gains' glides towards their settings at once, as a reset does, so that the next
    // block sounds as the settings stand, and a bypass in force keeps the gains the settings give
    // now (as when it is switched on), whatever order they came in; the signal's state (filter
    // memories, delays, detectors) stays, and so does the bypass crossfade, which a reset starts
    // afresh too.
    void settleSmoothing() noexcept;

    //==============================================================================
    // Settings (between blocks).

    // Band 0..5 or the wide band: the bank's band mode, with the detectors' lookahead.
    void setBandMode (int band, const BandMode& mode) noexcept;

    // The fixed-latency option: the audio waits for the detectors even without lookahead.
    void setFixedLatency (bool on) noexcept;

    // Switching on freezes the output gain and the loudness-match gain of the bypassed signal.
    void setBypass (bool on) noexcept;

    void setDelta (bool on) noexcept;
    bool isDeltaOn() const noexcept { return delta; }
    void setSolo (bool on) noexcept { solo = on; }
    bool isSoloOn() const noexcept { return solo; }

    void setOutputGain (double gain) noexcept { outputStage.outputGain = gain; }
    double getOutputGain() const noexcept { return outputStage.outputGain; }

    // The side-chain tilt ("Int SC") of the analyser feed and the band detectors.
    void setSlopeOn (bool on) noexcept;

    void setLearnCapture (bool on) noexcept;
    bool isLearnCaptureOn() const noexcept { return learnCapture; }
    bool hasLearnCaptureRun() const noexcept { return learnCaptureRan.load (std::memory_order_relaxed); }

    // The summed analyser frames divided by their count (zeros before the first). Allocates.
    std::vector<float> getLearnCapture() const;
    void clearLearnCapture() noexcept;

    Bank& getBank() noexcept { return bank; }
    const Bank& getBank() const noexcept { return bank; }
    SpectrumAnalyser& getAnalyser() noexcept { return analyser; }
    const SpectrumAnalyser& getAnalyser() const noexcept { return analyser; }

    double getLoudnessMatchGain() const noexcept { return outputStage.loudnessMatcher.getGain(); }
    int getCrossfadeCounter() const noexcept { return outputStage.crossfadeCounter; }

    //==============================================================================
    // Processing.

    // One block of at most 32 frames in place. The side chain is taken with the block's frame
    // count; it is what the detectors hear when externalSidechain is set and what the analyser
    // sees from AnalyserMode::sidechain. The analyser hears nothing in the other modes but input
    // and output. A block with a sample that is not finite or of magnitude 100000 or more is
    // processed as silence (both blocks are checked on their own).
    // The two may be one block (the side chain is then the input as it comes).
    void processBlock (Block& block, Block& sidechainBlock, bool hostBypass, AnalyserMode analyserSource,
                       bool externalSidechain) noexcept;

    // processBlock() for blocks the caller has already found sane (the engine front checks its
    // blocks before deriving the mono engine's): every sample finite and below 100000.
    void processSaneBlock (Block& block, Block& sidechainBlock, bool hostBypass, AnalyserMode analyserSource,
                           bool externalSidechain) noexcept;

    //==============================================================================
    // Display curves (between blocks). Index 0 or 1; other indexes have no curve.

    void setCurveFrequencies (int index, const double* frequencies, int count);
    int getCurveSize (int index) const noexcept;

    // One dB value per frequency of the curve: the bank's response, with the current dynamic gain
    // changes when withDynamics; curve 1 also carries the EQ auto-gain and the output gain.
    void computeCurve (int index, double* out, bool withDynamics);

    // One dB value per frequency of curve 0: every dynamic band's threshold drawn over
    // frequency with the shape of its side-chain filter.
    void computeLiveCurve (double* out);

    // The analyser's 400 display levels in dB, plus the selected bands' summed response in dB.
    void computeAnalyserCurve (double* out);

    // Marks curve index changed (above 1: both).
    void invalidateCurve (int index) noexcept;
    bool takeCurveDirty (int index) noexcept;
    void requestLiveCurve() noexcept { curves[0].liveRequested = true; }
    bool takeLiveCurveRequest() noexcept;

    // Both curves changed, and the threshold curve too when thresholdsToo.
    void markCurvesChanged (bool thresholdsToo) noexcept;

private:
    static constexpr int maximumBlock = HalfbandOversampler<Frame>::maximumBlock;
    static constexpr int maximumOversampledBlock = HalfbandOversampler<Frame>::maximumFactor * maximumBlock;

    void feedAnalyser (const Block& block, const Block& sidechainBlock, AnalyserMode analyserSource,
                       bool externalSidechain) noexcept;
    void captureLearnFrame() noexcept;
    // Returns false when the bank was quiet and the block passed unchanged without running it.
    bool processBankWithLookahead (Block& block, const Block& sidechain) noexcept;
    void processOversampled (Block& block, const Block& sidechainBlock, bool externalSidechain) noexcept;
    bool processChunks (int factor, int n, bool externalSidechain) noexcept;
    bool processChunksAhead (int factor, int n, bool externalSidechain) noexcept;
    void applyOutputStage (const Block& dry, Block& block, bool hostBypass) noexcept;
    bool saturatesOutput() const noexcept;

    // Resizes the dry delay after the lookahead came into or out of force.
    void followLookaheadState (bool wasInForce) noexcept;
    int dryDelayLength() const noexcept { return getProcessingLatency(); }

    static bool isCurveIndex (int index) noexcept { return index == 0 || index == 1; }

    bool bypass = false;
    QualityMode qualityMode = QualityMode::precise;
    bool slopeOn = true;
    double sampleRate = 44100.0;
    bool delta = false;
    bool solo = false;
    bool learnCapture = false;
    std::atomic<bool> learnCaptureRan { false }; // read by other instances' learn controllers

    ResponseCurve curves[2];
    Bank bank;
    DelayLine<Frame> dryDelay;
    SpectrumAnalyser analyser;
    SlopeFilter<Frame> analyserSlope;
    FrequencyGrid analyserGrid;
    std::vector<float> learnCaptureBuffer;
    int learnFrameCount = 0;
    OutputStage<Frame> outputStage;
    HalfbandOversampler<Frame> oversampler;
    int fixedLatencySamples = 0;
    int lookaheadSamples = 0;
    bool roundingDelayActive = false;
    DelayLine<Frame> roundingDelay;
    DelayLine<Frame> lookaheadInputDelay;

    // Base-rate frames since the decimators last received anything but zeros (capped): from
    // HalfbandOversampler::decimatorMemory on, their state is all zeros.
    int decimatorSilence = 0;

    // Scratch of the curve evaluations, sized when the frequencies are set.
    std::vector<Complex> response;

    // The delayed dry signal of one block: a member, so that taking it copies only the frames in
    // use, not a new block's every frame.
    Block dryBlock;

    // The oversampled main signal and side chain of one block.
    alignas (16) Frame upsampled[maximumOversampledBlock];
    alignas (16) Frame upsampledSidechain[maximumOversampledBlock];
};

using StereoEqEngine = EqEngine<StereoFrame>;
using MonoEqEngine = EqEngine<MonoFrame>;

extern template class EqEngine<MonoFrame>;
extern template class EqEngine<StereoFrame>;
