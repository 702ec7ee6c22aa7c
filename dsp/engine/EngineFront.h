#pragma once

#include "dsp/core/DelayLine.h"
#include "dsp/core/Modes.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/engine/EqEngine.h"

#include <atomic>
#include <vector>

// The one signal-processing object the processor owns: a stereo and a mono equaliser engine,
// always configured alike, and three alignment delays. Per block it applies the channel mode:
// the stereo engine on both channels, or the mono engine on one derived signal (left, right, mid
// or side) with the other signal delayed by the full latency, then recombined. Every setting goes
// to both engines, so switching the channel mode never finds an engine unconfigured; every query
// reads the engine in use. The latency it reports does not depend on the quality mode: the
// engines' own delay is padded up to the latency of the highest quality.
//
// Call order (the processor's callback lock serialises everything): construct, prepare(), then
// one processBlock() (or processMono()) per sub-block of at most 32 frames; setters and getters
// between sub-blocks. After setQualityMode() the caller prepares again and resets; after
// setBandMode() and setFixedLatency() it reads getLatencySamples() again. Processing and the
// setters allocate nothing; prepare(), the curve frequencies and getLearnCapture() do.
class EngineFront
{
public:
    // Channel mode "Stereo"; both engines prepared at 44100 Hz and the delays aligned to them.
    EngineFront();

    //==============================================================================
    // Lifecycle and processing.

    // Prepares both engines at the rate, then the alignment delays.
    void prepare (double sampleRate);

    // Clears both engines' processing state and the alignment delays' contents (lengths stay).
    void reset();

    // Both engines end their gains' glides at once (EqEngine::settleSmoothing).
    void settleSmoothing() noexcept;

    // One block in place, with the side-chain block of the same frames. A channel mode beyond the
    // list leaves the block as it is. A block with a sample that is not finite or of magnitude
    // 100000 or more is processed as silence. While the side chain is not external nothing reads
    // the side-chain block, which may then be the block itself.
    void processBlock (StereoBlock& block, StereoBlock& sidechainBlock, bool hostBypass, AnalyserMode analyserSource,
                       ChannelMode channelMode);

    // processBlock() for blocks the caller has already found sane (every sample of both finite
    // and below 100000 in magnitude, the side chain over the block's count), as the processor's
    // loading finds them.
    void processSaneBlock (StereoBlock& block, StereoBlock& sidechainBlock, bool hostBypass,
                           AnalyserMode analyserSource, ChannelMode channelMode);

    // The path of a mono main bus: the mono engine, then its pad. The side-chain block may be the
    // block itself, as for processBlock().
    void processMono (MonoBlock& block, MonoBlock& sidechainBlock, bool hostBypass, AnalyserMode analyserSource);

    // processMono() for blocks the caller has already found sane, as for processSaneBlock().
    void processSaneMono (MonoBlock& block, MonoBlock& sidechainBlock, bool hostBypass, AnalyserMode analyserSource);

    // The latency to report, in base-rate samples: the highest quality's oversampling latency
    // plus the lookahead while a band looks ahead or the fixed-latency option is on.
    int getLatencySamples() const noexcept;

    // Sets the unprocessed channel's delay to the latency and pads both engines' output up to it.
    void updateAlignmentDelays();

    //==============================================================================
    // Setters: they take effect with the next block.

    // Also links the stereo bank's detectors exactly in "Stereo".
    void setChannelMode (ChannelMode mode) noexcept;
    ChannelMode getChannelMode() const noexcept { return channelMode.load (std::memory_order_relaxed); }

    // "Ext SC" detects on the side-chain input. Only "Int SC" tilts what the detectors and the
    // analyser's side-chain view hear. A value beyond the list counts as "Int SC (Flat)".
    void setSidechainMode (SidechainMode mode) noexcept;
    bool isExternalSidechain() const noexcept { return externalSidechain; }

    // Stored only; prepare and reset follow (the processor does both).
    void setQualityMode (QualityMode mode) noexcept;

    void setBypass (bool on) noexcept;
    void setDelta (bool on) noexcept;

    // Linear output gain; dry mix 0..1.
    void setOutputGainAndDryMix (double outputGain, double dryMix) noexcept;

    void setAutoGain (bool on) noexcept;

    // The caller then re-applies the band gains and cut-filter slopes so that their designs
    // follow the mode.
    void setFilterMode (FilterMode mode) noexcept;

    void setFixedLatency (bool on) noexcept;

    // A value beyond the list changes nothing.
    void setAnalyserSpeed (AnalyserSpeed speed) noexcept;

    void setSelectedBands (const bool selected[bandCount]) noexcept;
    void setSolo (bool on) noexcept;

    // Solo is active while the solo request stands and a band is selected.
    void updateSolo() noexcept;

    // Band 0..5, or the wide band (then active and split are true).
    void setBandMode (int band, const BandMode& mode) noexcept;

    // Band 0..5; frequencies normalised to the base rate.
    void setBandParameters (int band, const BandSettings& settings) noexcept;

    // Band 0..5 or the wide band.
    void setBandDynamics (int band, const DynamicsSettings& settings) noexcept;

    // Frequency normalised to the base rate; slope in dB/oct.
    void setHighPass (double frequency, bool active, int slope) noexcept;
    void setLowPass (double frequency, bool active, int slope) noexcept;

    void setWideBand (double gain, double threshold) noexcept;

    // The frequencies (Hz) of display curve 0 or 1, in both engines.
    void setCurveFrequencies (int index, const double* frequencies, int count);

    // The engine in use only.
    void setLearnCapture (bool on) noexcept;

    //==============================================================================
    // Queries and actions on the engine in use.

    QualityMode getQualityMode() const noexcept;
    FilterMode getFilterMode() const noexcept;
    bool hasDynamicBands() const noexcept;

    // Meters of band 0..5 or the wide band in dB.
    double getBandDetectorLevel (int band) const noexcept;
    double getBandGainChange (int band) const noexcept;

    // The EQ auto-gain factor in dB while it applies (auto gain on, neither delta nor solo).
    double getAutoGainDb() const noexcept;
    double getLoudnessMatchDb() const noexcept;

    int getCurveSize (int index) const noexcept;
    void computeCurve (int index, double* out, bool withDynamics);
    void computeLiveCurve (double* out);
    void computeAnalyserCurve (double* out);
    void invalidateCurve (int index) noexcept;
    bool takeCurveDirty (int index) noexcept;
    void requestLiveCurve() noexcept;
    bool takeLiveCurveRequest() noexcept;

    // 400 display frequencies and levels; either may be null.
    void getAnalyserSpectrum (double* frequencies, double* levels) const noexcept;

    // The 49 analysis-band frequencies, then (when averages is given) the average band spectrum.
    void getAnalyserBandFrequencies (double* frequencies, double* averages) const noexcept;

    void getBandLevelPercentiles (double* out) const noexcept;
    void getBandGatedLevels (double* out) const noexcept;
    void resetAnalyser() noexcept;
    void resetAnalyserAccumulation() noexcept;

    bool isLearnCaptureOn() const noexcept;
    bool hasLearnCaptureRun() const noexcept;

    // The summed analyser frames of the learn capture over their count; allocates.
    std::vector<float> getLearnCapture() const;

    // Both engines.
    void clearLearnCapture() noexcept;

    //==============================================================================
    // The engines, for the processor's mono-bus path and for inspection.

    StereoEqEngine& getStereoEngine() noexcept { return stereoEngine; }
    MonoEqEngine& getMonoEngine() noexcept { return monoEngine; }
    const StereoEqEngine& getStereoEngine() const noexcept { return stereoEngine; }
    const MonoEqEngine& getMonoEngine() const noexcept { return monoEngine; }

    // Any thread: the data queries ask it while the audio thread processes.
    bool isMonoEngineInUse() const noexcept
    {
        return getChannelMode() == ChannelMode::mono || monoEngineInUse.load (std::memory_order_relaxed);
    }

    int getUnprocessedDelay() const noexcept { return unprocessedDelay.getLength(); }
    int getStereoPad() const noexcept { return stereoPadDelay.getLength(); }
    int getMonoPad() const noexcept { return monoPadDelay.getLength(); }

private:
    // Runs a setter on both engines.
    template <typename Action>
    void forBothEngines (Action&& action)
    {
        action (stereoEngine);
        action (monoEngine);
    }

    // The engine in use as the common interface of the queries.
    template <typename Action>
    auto withEngineInUse (Action&& action) const
    {
        return isMonoEngineInUse() ? action (monoEngine) : action (stereoEngine);
    }

    template <typename Action>
    auto withEngineInUse (Action&& action)
    {
        return isMonoEngineInUse() ? action (monoEngine) : action (stereoEngine);
    }

    void routeThroughMonoEngine (StereoBlock& block, StereoBlock& sidechainBlock, bool hostBypass,
                                 AnalyserMode analyserSource, ChannelMode mode);

    // Read by the data queries on other threads, which pick the engine in use by them.
    std::atomic<ChannelMode> channelMode { ChannelMode::stereo };
    bool externalSidechain = false;
    std::atomic<bool> monoEngineInUse { false }; // the audio thread's
    bool bandSolo = false;
    bool bandSelected[bandCount] {};

    StereoEqEngine stereoEngine;
    MonoEqEngine monoEngine;
    MonoDelayLine unprocessedDelay;
    StereoDelayLine stereoPadDelay;
    MonoDelayLine monoPadDelay;
};
