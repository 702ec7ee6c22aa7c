#pragma once

#include "dsp/bank/BandFilterSet.h"
#include "dsp/core/DelayLine.h"
#include "dsp/core/Modes.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/dynamics/BandDetector.h"
#include "dsp/dynamics/LevelMeter.h"
#include "dsp/filters/AutoGainGrid.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FrequencyGrid.h"
#include "dsp/filters/SlopeFilter.h"

#include <array>
#include <vector>

// One gain per frame for the six bands and the wide band (index 6) over one block, per lane in
// the stereo form; 1 means no change. The rows are blocks, so that the detectors write their
// gains straight into them.
template <typename Frame>
struct BandGainTable
{
    static constexpr int slots = bandSlotCount;
    static constexpr int frames = SampleBlock<Frame>::capacity;

    SampleBlock<Frame> rows[slots];

    Frame* operator[] (int slot) noexcept { return rows[slot].frames; }
    const Frame* operator[] (int slot) const noexcept { return rows[slot].frames; }

    void fill (double value) noexcept;
};

// The side-chain half of a band bank: one detector per band (the six parametric bands and the
// wide band, band 6), the band-shaped side-chain filters and their complements, thresholds,
// level normalisations and the meters. Once per block it turns the side chain into one gain per
// band, frame and lane.
//
// The six bands listen to the (optionally tilted) side chain through their own band-shaped
// filter. The wide band listens to the untilted side chain with the regions of all sticky and
// dynamic bands taken out by their complements, so a region a band handles itself is not also
// counted by the wide band.
//
// The wide band's dynamics are on or off; each of bands 0..5 is in one of the modes of Mode.
template <typename Frame>
class BandDynamics
{
public:
    using Block = SampleBlock<Frame>;
    using Detector = BandDetector<Frame>;
    using Coefficients = BiquadSection<MonoFrame>;

    // How band 0..5 takes part in the dynamics. Numbered in that order: from sticky on, the band's
    // side-chain filter is in use.
    enum class Mode
    {
        inactive, // gain 1
        off,      // active, dynamics "Off": gain 1, or the wide band's gains while its dynamics are on
        sticky,   // gain 1; its complement filters the wide band's side chain
        split,    // "On" with "Split": its own detector
        shared    // "On" without "Split": shared detector b, which carries the wide band's attack,
                  // release, ratio, direction and lookahead (with the band's own filter,
                  // normalisation and threshold)
    };

    BandDynamics();

    // Detector settings of band 0..6; those of the wide band also go to the six shared detectors.
    void setAttack (int band, double milliseconds) noexcept;
    void setRelease (int band, double milliseconds, ReleaseType releaseType) noexcept;
    void setRatio (int band, double ratio, bool infinite) noexcept;
    void setDirection (int band, Direction direction) noexcept;
    void setLookahead (int band, bool on) noexcept; // also refreshes the any-lookahead flag

    // The side-chain tilt of the six bands ("Int SC"); on by default.
    void setSlopeOn (bool on) noexcept { slopeOn = on; }

    // The fixed-latency option: the audio and the bands' side chains are delayed by the
    // detector window even when no detector looks ahead. On by default.
    void setFixedLatency (bool on) noexcept { fixedLatency = on; }

    bool hasAnyLookahead() const noexcept { return anyLookahead; }
    bool isFixedLatencyOn() const noexcept { return fixedLatency; }

    // Prepares the detectors and meters, the slope filter and the evaluation grid at the
    // detector rate, and sizes the audio delay to the wide band's detector window (keeping its
    // content).
    void prepare (double rate);

    // Clears every filter, detector and the audio delay; meters back to -200 dB and 0 dB.
    void reset() noexcept;

    // Band b's side-chain filter and its complement (coefficients only; states carry on).
    void setSidechainFilters (int band, const Coefficients& filter, const Coefficients& complement) noexcept;

    // Threshold of band 0..6, linear.
    void setThreshold (int band, double threshold) noexcept;

    void setBandMode (int band, Mode mode) noexcept;
    void setWideDynamics (bool on) noexcept { wideDynamicsOn = on; }

    // The weighted level over the normalisation grid of band k's side-chain magnitude, or for
    // the wide band of the product of the complements of every band whose side-chain filter is
    // in use.
    double measureSidechain (int band) const noexcept;

    // Normalisation of band k = 1 / measureSidechain (k).
    void updateNormalisation (int band) noexcept;

    // OR of the lookahead of every detector in use.
    void updateAnyLookahead() noexcept;

    // Any band with a detector (split or shared), or the wide band's dynamics on.
    bool isDynamic() const noexcept;

    // Every level meter to -200 dB, every gain meter to 0 dB.
    void resetMeters() noexcept;

    // Writes the gains of all seven slots for the side chain's frame count. With stereo link,
    // the two lanes of every detector-driven gain are replaced by their mean.
    void process (const Block& sidechain, BandGainTable<Frame>& gains, bool stereoLink) noexcept;

    // The longest run of blocks processBlocks() takes.
    static constexpr int maximumBlocks = Detector::runCapacity / (Block::capacity - 1);

    // process() for count consecutive blocks of n frames each (count at most maximumBlocks, n at
    // most a block's), whose side chain lies in one array: tables[k] receives block k's gains, and
    // the meters step once per block, with the results of count calls of process(). The side
    // chain and the detectors run over all the frames at once.
    void processBlocks (const Frame* sidechain, int n, int count, BandGainTable<Frame>* tables,
                        bool stereoLink) noexcept;

    // Delays audio by the detector window, so that it keeps its alignment with the latency the
    // engine reports.
    void delayAudio (Block& block) noexcept;
    int getLookaheadLength() const noexcept { return audioDelay.getLength(); }

    // The side-chain filter response of band 0..5, or the wide band's product of complements.
    Complex detectorFilterResponseAt (int band, Complex z) const noexcept;
    void detectorFilterResponse (int band, const FrequencyGrid& grid, std::vector<Complex>& out) const;

    Detector& getOwnDetector (int band) noexcept { return ownDetectors[(size_t) band]; }
    Detector& getSharedDetector (int band) noexcept { return sharedDetectors[(size_t) band]; }
    const Detector& getOwnDetector (int band) const noexcept { return ownDetectors[(size_t) band]; }
    const Detector& getSharedDetector (int band) const noexcept { return sharedDetectors[(size_t) band]; }

    // Designs A of this set are the side-chain filters; a band is active from Mode::sticky on.
    BandFilterSet<Frame>& getSidechainBands() noexcept { return sidechainBands; }
    const BandFilterSet<Frame>& getSidechainBands() const noexcept { return sidechainBands; }

    Mode getBandMode (int band) const noexcept { return bandModes[(size_t) band]; }
    bool isWideDynamicsOn() const noexcept { return wideDynamicsOn; }

    // Band 0..5 runs a detector (its own or the shared one); the wide band while its dynamics are on.
    bool hasDetector (int band) const noexcept;
    double getThreshold (int band) const noexcept { return thresholds[(size_t) band]; }
    double getNormalisation (int band) const noexcept { return normalisations[(size_t) band]; }
    double getDetectorRate() const noexcept { return detectorRate; }
    const BiquadSection<Frame>& getSidechainFilter (int band) const noexcept { return sidechainFilters[(size_t) band]; }
    const BiquadSection<Frame>& getComplementFilter (int band) const noexcept
    {
        return complementFilters[(size_t) band];
    }

    // Meter readings in dB.
    double getLevelMeterValue (int band) const noexcept { return levelMeters[(size_t) band].getValue(); }
    double getGainMeterValue (int band) const noexcept { return gainMeters[(size_t) band].getValue(); }

private:
    std::array<BiquadSection<Frame>, bandCount> sidechainFilters;
    std::array<BiquadSection<Frame>, bandCount> complementFilters;
    BandFilterSet<Frame> sidechainBands;
    std::array<Mode, bandCount> bandModes {};
    bool wideDynamicsOn = false;
    std::array<double, bandSlotCount> inverseThresholds;
    std::array<double, bandSlotCount> thresholds;
    std::array<Detector, bandSlotCount> ownDetectors;
    std::array<Detector, bandCount> sharedDetectors;
    double detectorRate = 44100.0;
    SlopeFilter<Frame> slopeFilter;
    bool slopeOn = true;
    AutoGainGrid normalisationGrid { 10.0, 40000.0, false };
    FrequencyGrid gridPoints;
    std::array<double, bandSlotCount> normalisations;
    std::array<LevelMeter, bandSlotCount> levelMeters;
    std::array<LevelMeter, bandSlotCount> gainMeters;
    bool anyLookahead = false;
    DelayLine<Frame> audioDelay;
    bool fixedLatency = true;

    // One block's meters, table rows and links, from frames first to first + n of the run, whose
    // gains are in gainRows.
    void finishBlock (const Frame* const* gainRows, int first, int n, BandGainTable<Frame>& gains,
                      bool stereoLink) noexcept;

    // processBlocks()'s per-slot filtered side chains, which then receive the levels, its tilted
    // side chain, the wide band's, the detectors' gains and their working signals; kept here
    // (they are large) so that no call clears them first. Each holds only what the call that
    // writes it leaves.
    Frame runLevels[bandSlotCount][Detector::runStride];
    Frame runGains[bandSlotCount][Detector::runStride];
    Frame runTilted[Detector::runStride];
    Frame runWide[Detector::runStride];
    typename Detector::Workspace workspace;
};

extern template struct BandGainTable<MonoFrame>;
extern template struct BandGainTable<StereoFrame>;
extern template class BandDynamics<MonoFrame>;
extern template class BandDynamics<StereoFrame>;
