#pragma once

#include "dsp/bank/BandDynamics.h"
#include "dsp/bank/BandFilterSet.h"
#include "dsp/bank/BandSettings.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/filters/AutoGainGrid.h"
#include "dsp/filters/CutFilters.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/filters/FrequencyGrid.h"

#include <array>
#include <utility>
#include <vector>

// The equaliser proper: six parametric bands (low shelf, bell or high shelf), the wide band (a
// broadband gain, index wideBand), the high-pass and low-pass cut filters, the band dynamics, the EQ
// auto-gain and the dry mix, run at the bank's rate (the base rate times the oversampling
// factor). Frequencies are normalised to that rate (0.5 is its Nyquist frequency); gains and
// thresholds are linear.
//
// The bank is built at construction and sized at prepare for every setting a parameter can ask
// for: the setters and block processing never allocate. The caller serialises every call.
template <typename Frame>
class BandBank
{
public:
    using Block = SampleBlock<Frame>;
    using GainTable = BandGainTable<Frame>;
    using Dynamics = BandDynamics<Frame>;
    using Coefficients = BiquadSection<MonoFrame>;

    // The highest normalised frequency any band-shaped section is designed at.
    static constexpr double maximumBandFrequency = 0.25;

    BandBank();

    // bankRate in hertz; cutRateRatio is the factor by which the high-pass runs at a lower rate
    // than the bank (the oversampling factor in "Eco", where it runs before upsampling, else 1).
    // Filter states are kept; the caller resets after a rate or quality change.
    void prepare (double bankRate, QualityMode qualityMode, double cutRateRatio);

    // Clears all running state; every smoother settles on its target.
    void reset() noexcept;

    // Every gain smoother (the bands', the wide band's and the output's) settles on its target at
    // once; the filters and the detectors keep their state.
    void settleSmoothers() noexcept;

    // Band shape, side-chain filter and threshold of band 0..5, frequencies normalised to the bank
    // rate. skipSidechain leaves the side chain alone (the solver's private bank does not need it).
    void setBandParameters (int band, const BandSettings& settings, bool skipSidechain = false) noexcept;

    // Band 0..5 or the wide band, which takes only its dynamics (any but "Off" is on) and lookahead.
    void setBandMode (int band, const BandMode& mode) noexcept;

    // A band turning active starts from zero filter state.
    void setBandActive (int band, bool active) noexcept;

    // Frequency normalised to the bank rate, slope in dB/oct (those of CutSlope; the filters take
    // any multiple of 6 up to 120).
    void setHighPass (double frequency, bool active, int slope) noexcept;
    void setLowPass (double frequency, bool active, int slope) noexcept;

    void setWideBand (double gain, double threshold) noexcept;

    // The band and cut-filter designs follow at their next setter call.
    void setFilterMode (FilterMode mode) noexcept;

    // Turning the EQ auto-gain on recomputes its factor at once.
    void setAutoGainOn (bool on) noexcept;

    void setDelta (bool on) noexcept { deltaOn = on; }
    void setSoloActive (bool on) noexcept;
    void setSelectedBands (const bool* selected) noexcept;
    void setDryMix (double mix) noexcept { dryMix = mix; }
    void setStereoLink (bool on) noexcept { stereoLink = on; }

    // Attack, release, ratio, direction, side-chain slope and fixed latency.
    Dynamics& getDynamics() noexcept { return dynamics; }
    const Dynamics& getDynamics() const noexcept { return dynamics; }

    // The EQ auto-gain factor: 1 / weighted level of the bank's magnitude response. Kept as it is
    // while the auto-gain is off.
    void updateAutoGain() noexcept;

    // The high-pass on a base-rate block, in "Eco" only.
    void processCutPreFilter (Block& block) noexcept;

    // One block at the bank rate, in place. sidechain is what the detectors hear and may be the
    // block itself (then they hear it after the cut filters).
    void processBlock (Block& block, const Block& sidechain) noexcept;

    // processBlock() for up to BandDynamics::maximumBlocks consecutive blocks of a dynamic bank
    // (hasDynamicBands()), whose detectors then run over all of them at once: filterCuts() on
    // the blocks' frames, then runDynamicsAhead() with the blocks' side chains in one array
    // (each block's own, after filterCuts(), where it is its side chain), then
    // processAhead() on each block in turn. The results are those of processBlock().
    //
    // The cut filters run each frame the same however the frames are split into calls, so the
    // blocks' frames may go through filterCuts() in one array.
    void filterCuts (Frame* frames, int count) noexcept;
    void runDynamicsAhead (const Frame* sidechain, int n, int count) noexcept;
    void processAhead (Block& block, int index) noexcept;

    // Whether the next block would pass through processBlock() unchanged (to within about 1e-15
    // of its level): no dynamics, no audio delay, no cut filter, delta, solo or dry mix, wide
    // gain and output gain at 1, every active band (in "Musical", or none in "Surgical") at the
    // wide gain with silent state, and the difference stages silent. Then skipQuietBlock()
    // stands for the block: it steps the smoothers as processBlock() would and leaves every
    // filter silent.
    bool isQuiet() const noexcept;
    void skipQuietBlock() noexcept;

    // The band kernels. gains[0..5] are the bands', gains[6] the wide band's.
    void runMusicalStatic (Block& block, const double* gains) noexcept;
    void runSurgicalStatic (Block& block, const double* gains) noexcept;
    // atOrAboveLanes, when given, holds for each band the lanes (bits 0 and 1) in which its gains
    // are at or above the wide gain on every frame, found while the table was made.
    void runMusicalDynamic (Block& block, const GainTable& gains, const int* atOrAboveLanes = nullptr) noexcept;
    void runSurgicalDynamic (Block& block, const GainTable& gains) noexcept;

    // The "Surgical" blend of band b for gain (the cached one when it was made for that gain).
    Coefficients getBlendedSection (int band, double gain) const noexcept;

    // Responses. Gains are seven linear gains (bands, then the wide band); out is resized to the
    // grid. Evaluation reads coefficients only.
    void computeBandSum (const FrequencyGrid& grid, const double* gains, std::vector<Complex>& out,
                         bool selectedOnly) const;
    void computeSurgicalBandSum (const FrequencyGrid& grid, const double* gains, std::vector<Complex>& out) const;

    // Band section in the current filter mode at the gain targets, times the cut filters (the
    // high-pass at the rate it runs at).
    void computeResponse (const FrequencyGrid& grid, std::vector<Complex>& out) const;

    // As computeResponse with every gain target multiplied by its factor.
    void computeResponseWithGains (const FrequencyGrid& grid, const double* factors, std::vector<Complex>& out) const;

    // computeResponse at one normalised frequency (not clamped).
    Complex responseAt (double x) const noexcept;

    // Per-band detector levels of a spectrum given as (frequency in Hz, linear amplitude)
    // points: out[i] for the bands and the wide band (0 for inactive bands and for the wide band
    // without dynamics). Returns the unfiltered level.
    double bandWeightedLevels (const std::vector<std::pair<double, double>>& points, double* out) const;

    // The side-chain filter response of band 0..5, or the wide band's product of complements.
    void detectorFilterResponse (int band, const FrequencyGrid& grid, std::vector<Complex>& out) const;

    // Any band with a detector, or the wide band's dynamics on.
    bool hasDynamicBands() const noexcept { return dynamics.isDynamic(); }

    // The detector window in frames at the bank rate: the audio delay while lookahead or the
    // fixed-latency option is in force.
    int getLookaheadLength() const noexcept { return dynamics.getLookaheadLength(); }

    double getAutoGainFactor() const noexcept { return autoGainFactor; }
    bool isAutoGainOn() const noexcept { return autoGainOn; }
    bool isDeltaOn() const noexcept { return deltaOn; }
    bool isSoloActive() const noexcept { return soloActive; }
    bool isSurgical() const noexcept { return surgical; }
    QualityMode getQualityMode() const noexcept { return qualityMode; }
    double getBankRate() const noexcept { return bankRate; }
    double getCutRateRatio() const noexcept { return cutRateRatio; }
    double getGainTarget (int slot) const noexcept { return gainTargets[(size_t) slot]; }
    std::array<double, bandSlotCount> getGainTargets() const noexcept { return gainTargets; }

    // The smoothed gains the kernels use (slot 0..6) and the smoothed output gain.
    double getSmoothedGain (int slot) const noexcept { return gainSmoothers[(size_t) slot].y1; }
    double getOutputGain() const noexcept { return outputSmoother.y1; }

    const BandFilterSet<Frame>& getBandFilterSet() const noexcept { return bands; }
    const HighPassCutFilter<Frame>& getHighPass() const noexcept { return highPass; }
    const LowPassCutFilter<Frame>& getLowPass() const noexcept { return lowPass; }

private:
    using Smoother = FirstOrderSection<MonoFrame>;

    template <typename Source>
    void runStatic (Block& block, const double* gains, const Source& coefficientsOf) noexcept;
    template <typename Source>
    void runSolo (Block& block, const GainTable* table, const double* gains, const Source& coefficientsOf) noexcept;

    Complex responseAtPhasor (const typename BandFilterSet<Frame>::BandSections& sections, const double* gains,
                              bool cascade, Complex z) const noexcept;
    void computeResponseForGains (const FrequencyGrid& grid, const double* gains, std::vector<Complex>& out) const;
    typename BandFilterSet<Frame>::BandSections sectionsFor (const double* gains) const noexcept;

    // The output smoother's target: the auto-gain factor unless delta, solo or auto-gain off.
    double outputTarget() const noexcept { return deltaOn || soloActive || ! autoGainOn ? 1.0 : autoGainFactor; }

    BandFilterSet<Frame> bands;
    Dynamics dynamics;
    bool surgical = false;
    HighPassCutFilter<Frame> highPass;
    LowPassCutFilter<Frame> lowPass;
    std::array<double, bandSlotCount> gainTargets;
    std::array<Smoother, bandSlotCount> gainSmoothers;
    AutoGainGrid autoGainGrid { 20.0, 20480.0, true };
    Smoother outputSmoother;
    double dryMix = 0.0;
    double bankRate = 44100.0;
    double autoGainFactor = 1.0;
    bool autoGainOn = true;
    QualityMode qualityMode = QualityMode::precise;
    double cutRateRatio = 1.0;
    bool deltaOn = false;
    bool soloActive = false;
    std::array<BandType, bandCount> previousBandTypes {};
    FrequencyGrid autoGainPoints;
    bool stereoLink = false;

    // What processBlock() runs after the cut filters and the dynamics, with their gains.
    void processWithGains (Block& block, GainTable& table) noexcept;

    // processBlock()'s gains and runDynamicsAhead()'s, kept here so that no block clears a table
    // first.
    GainTable gainTable;
    GainTable aheadTables[BandDynamics<Frame>::maximumBlocks];
};

using StereoBandBank = BandBank<StereoFrame>;
using MonoBandBank = BandBank<MonoFrame>;
