/*
 * Turns the side chain into gains per band and frame, and keeps the settings, normalisations and
 * meters that belong to them. processBlocks gathers the filters in use into one pass, runs all
 * detectors together over the result, and leaves finishBlock to hand out levels and gains block by
 * block. The stages share buffers: runLevels holds a band's filtered side chain first and its
 * detected levels afterwards, so their order is fixed. Normalisations and the any-lookahead flag
 * are cached, and have to be refreshed after a change to the filters or modes they are derived
 * from.
 */
#include "dsp/bank/BandDynamics.h"

#include "dsp/bank/SidechainPass.h"
#include "dsp/core/FrameLanes.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/filters/FrequencyResponse.h"

#include <algorithm>
#include <utility>

namespace
{
// +3 dB of side-chain emphasis ahead of every detector.
const double sidechainEmphasis = decibelsToGain (3.0);

// The index pack serves only as a counter: each index is discarded and make is called once for it,
// so seven slots receive seven separate meters.
template <size_t... index>
std::array<LevelMeter, sizeof...(index)> makeMeters (LevelMeter (*make)(), std::index_sequence<index...>)
{
    return { ((void) index, make())... };
}

MonoFrame laneMeanFrame (MonoFrame frame) noexcept
{
    return frame;
}
// Both lanes receive the same mean: gains of 0.5 and 1.0 both become 0.75. The mono overload has
// nothing to average.
StereoFrame laneMeanFrame (StereoFrame frame) noexcept
{
    return broadcastFrame<StereoFrame> (frameLaneMean (frame));
}

} // namespace

// Covers each row's full capacity, not just the frames in use, so the value holds for a block of
// any length.
template <typename Frame>
void BandGainTable<Frame>::fill (double value) noexcept
{
    const Frame v = broadcastFrame<Frame> (value);

    for (auto& row : rows)
        std::fill (std::begin (row.frames), std::end (row.frames), v);
}

template <typename Frame>
BandDynamics<Frame>::BandDynamics()
    : levelMeters (makeMeters (&LevelMeter::detectorLevelMeter, std::make_index_sequence<bandSlotCount>())),
      gainMeters (makeMeters (&LevelMeter::gainChangeMeter, std::make_index_sequence<bandSlotCount>()))
{
    // Thresholds and their reciprocals start as a matching pair, and a normalisation of 1 leaves
    // the side chain's scale to the emphasis alone until one is measured.
    inverseThresholds.fill (1.0);
    thresholds.fill (1.0);
    normalisations.fill (1.0);

    // Responses can be measured before the first prepare.
    gridPoints.build (normalisationGrid.getFrequencies().data(), AutoGainGrid::size, detectorRate);
}

// The time is passed with the rate of the last prepare, or 44100 before the first. Since the wide
// band's value also goes to the shared detectors, a band that switches between split and shared
// finds its detector already set.
template <typename Frame>
void BandDynamics<Frame>::setAttack (int band, double milliseconds) noexcept
{
    ownDetectors[(size_t) band].setAttack (milliseconds, detectorRate);

    if (band == wideBand)
        for (auto& d : sharedDetectors)
            d.setAttack (milliseconds, detectorRate);
}

template <typename Frame>
void BandDynamics<Frame>::setRelease (int band, double milliseconds, ReleaseType releaseType) noexcept
{
    ownDetectors[(size_t) band].setRelease (milliseconds, detectorRate, releaseType);

    if (band == wideBand)
        for (auto& d : sharedDetectors)
            d.setRelease (milliseconds, detectorRate, releaseType);
}

// A ratio set for bands 0 to 5 reaches only their own detectors; the shared ones take theirs from
// the wide band alone.
template <typename Frame>
void BandDynamics<Frame>::setRatio (int band, double ratio, bool infinite) noexcept
{
    ownDetectors[(size_t) band].setRatio (ratio, infinite);

    if (band == wideBand)
        for (auto& d : sharedDetectors)
            d.setRatio (ratio, infinite);
}

template <typename Frame>
void BandDynamics<Frame>::setDirection (int band, Direction direction) noexcept
{
    ownDetectors[(size_t) band].setDirection (direction);

    if (band == wideBand)
        for (auto& d : sharedDetectors)
            d.setDirection (direction);
}

template <typename Frame>
void BandDynamics<Frame>::setLookahead (int band, bool on) noexcept
{
    ownDetectors[(size_t) band].setLookahead (on);

    if (band == wideBand)
        for (auto& d : sharedDetectors)
            d.setLookahead (on);

    // The detectors' lookahead has just changed, and the cached flag decides whether the audio and
    // the other side chains are delayed to match.
    updateAnyLookahead();
}

template <typename Frame>
void BandDynamics<Frame>::prepare (double rate)
{
    detectorRate = rate;

    for (int j = 0; j < bandSlotCount; ++j)
    {
        ownDetectors[(size_t) j].prepare (rate);

        // There are only six shared detectors, one fewer than the slots, as the wide band always
        // uses its own.
        if (j < bandCount)
            sharedDetectors[(size_t) j].prepare (rate);

        levelMeters[(size_t) j].prepare (rate);
        gainMeters[(size_t) j].prepare (rate);
    }

    // The design takes its frequency as a fraction of the rate: 200 at a rate of 48000 becomes
    // about 0.00417.
    slopeFilter.design (200.0 / rate);
    gridPoints.build (normalisationGrid.getFrequencies().data(), AutoGainGrid::size, rate);
    // Must follow the loop above, because the window length is read from the wide band's detector
    // after it has been prepared.
    audioDelay.setLength (0.0, rate, ownDetectors[wideBand].getWindowLength(), Frame {});
}

template <typename Frame>
void BandDynamics<Frame>::reset() noexcept
{
    slopeFilter.reset();

    for (int j = 0; j < bandSlotCount; ++j)
    {
        if (j < bandCount)
        {
            sidechainFilters[(size_t) j].reset();
            complementFilters[(size_t) j].reset();
            sharedDetectors[(size_t) j].reset();
        }

        ownDetectors[(size_t) j].reset();
    }

    resetMeters();
    audioDelay.clear();
}

// The filter is stored twice, for the running side chain and for the response set, and the two
// copies must stay equal. The normalisations are not measured again here: this band's depends on
// the filter, and the wide band's on the complement while the band is sticky or dynamic.
template <typename Frame>
void BandDynamics<Frame>::setSidechainFilters (int band, const Coefficients& filter,
                                               const Coefficients& complement) noexcept
{
    sidechainFilters[(size_t) band].copyCoefficientsFrom (filter);
    sidechainBands.designsA[(size_t) band].copyCoefficientsFrom (filter);
    complementFilters[(size_t) band].copyCoefficientsFrom (complement);
}

// The detectors are handed the reciprocal, so a threshold of 0.5 is stored with 2.0. The threshold
// must not be zero.
template <typename Frame>
void BandDynamics<Frame>::setThreshold (int band, double threshold) noexcept
{
    thresholds[(size_t) band] = threshold;
    inverseThresholds[(size_t) band] = 1.0 / threshold;
}

template <typename Frame>
void BandDynamics<Frame>::setBandMode (int band, Mode mode) noexcept
{
    bandModes[(size_t) band] = mode;
    // The comparison relies on the order of the enum: sticky, split and shared count as active,
    // inactive and off do not.
    sidechainBands.setBandActive (band, mode > Mode::off);
}

template <typename Frame>
bool BandDynamics<Frame>::hasDetector (int band) const noexcept
{
    if (band == wideBand)
        return wideDynamicsOn;

    const Mode mode = bandModes[(size_t) band];
    return mode == Mode::split || mode == Mode::shared;
}

// The wide band's product starts at 1, so with no band sticky or dynamic its response is flat. The
// bands counted here must be the ones processBlocks puts into the chain, or the wide band's
// normalisation would not fit what it hears.
template <typename Frame>
Complex BandDynamics<Frame>::detectorFilterResponseAt (int band, Complex z) const noexcept
{
    if (band < bandCount)
        return responseAtPhasor (sidechainFilters[(size_t) band], z);

    Complex product { 1.0, 0.0 };

    for (int b = 0; b < bandCount; ++b)
        if (bandModes[(size_t) b] > Mode::off)
            product *= responseAtPhasor (complementFilters[(size_t) b], z);

    return product;
}

template <typename Frame>
void BandDynamics<Frame>::detectorFilterResponse (int band, const FrequencyGrid& grid, std::vector<Complex>& out) const
{
    out.resize ((size_t) grid.size());

    for (int k = 0; k < grid.size(); ++k)
        out[(size_t) k] = detectorFilterResponseAt (band, grid[k]);
}

// Only the filters are measured; the tilt and the emphasis do not enter the level.
template <typename Frame>
double BandDynamics<Frame>::measureSidechain (int band) const noexcept
{
    std::array<double, AutoGainGrid::size> magnitudes {};

    for (int k = 0; k < gridPoints.size(); ++k)
        magnitudes[(size_t) k] = std::abs (detectorFilterResponseAt (band, gridPoints[k]));

    return normalisationGrid.level (magnitudes.data(), gridPoints.size());
}

template <typename Frame>
void BandDynamics<Frame>::updateNormalisation (int band) noexcept
{
    // A filter that measures 0.25 gets a factor of 4, which brings filters of different widths to
    // a common level. The wide band's value changes with any band's complement, or when a band
    // enters or leaves the sticky and dynamic modes.
    normalisations[(size_t) band] = 1.0 / measureSidechain (band);
}

template <typename Frame>
void BandDynamics<Frame>::updateAnyLookahead() noexcept
{
    // A detector counts only while it is in use, so lookahead set on an idle one adds no delay.
    // This also makes the flag depend on the modes, which setBandMode and setWideDynamics change
    // without calling this.
    bool any = wideDynamicsOn && ownDetectors[wideBand].hasLookahead();

    for (int b = 0; b < bandCount; ++b)
    {
        if (bandModes[(size_t) b] == Mode::split)
            any = any || ownDetectors[(size_t) b].hasLookahead();
        else if (bandModes[(size_t) b] == Mode::shared)
            any = any || sharedDetectors[(size_t) b].hasLookahead();
    }

    anyLookahead = any;
}

// Sticky bands alone do not make the bank dynamic, since they only shape what the wide band hears.
template <typename Frame>
bool BandDynamics<Frame>::isDynamic() const noexcept
{
    for (int b = 0; b < bandSlotCount; ++b)
        if (hasDetector (b))
            return true;

    return false;
}

template <typename Frame>
void BandDynamics<Frame>::resetMeters() noexcept
{
    for (auto& m : levelMeters)
        m.reset();

    for (auto& m : gainMeters)
        m.resetGainMeter();
}

template <typename Frame>
void BandDynamics<Frame>::process (const Block& sidechain, BandGainTable<Frame>& gains, bool stereoLink) noexcept
{
    processBlocks (sidechain.frames, sidechain.usedFrames(), 1, &gains, stereoLink);
}

// Each band's side chain is prepared first (filters, emphasis, delays, and the wide band's
// complements in band order); then all detectors in use run side by side, over every block at
// once; then, block by block, their levels and gains go to the meters and the tables band by
// band.
template <typename Frame>
void BandDynamics<Frame>::processBlocks (const Frame* sidechain, int n, int count, BandGainTable<Frame>* tables,
                                         bool stereoLink) noexcept
{
    const int frames = n * count;
    const bool wideOn = wideDynamicsOn;

    // The bands hear the tilted side chain, the wide band the untilted one through the chain of
    // complements.
    SidechainPass<Frame> pass;
    pass.frames = frames;
    pass.bandInput = sidechain;

    if (slopeOn)
    {
        // The tilt runs on a local copy of its state, which stays in registers: run on the member,
        // every frame would store and reload the state, since the frames could alias it.
        std::copy_n (sidechain, frames, runTilted);
        SlopeFilter<Frame> tilt = slopeFilter;
        tilt.process (runTilted, frames);
        slopeFilter = tilt;
        pass.bandInput = runTilted;
    }

    // Per slot: the detector's side chain, which then receives its levels, and its gains (a
    // single block's straight into its table).
    typename Detector::Run runs[bandSlotCount];
    int runCount = 0;
    Frame* gainRows[bandSlotCount];

    // A single block's detectors write straight into the table; several blocks share one long row
    // that finishBlock cuts up.
    for (int b = 0; b < bandSlotCount; ++b)
        gainRows[b] = count == 1 ? tables[0][b] : runGains[b];

    // The normalisation is folded together with the emphasis of about 1.413, so a normalisation of
    // 2 scales the side chain by about 2.83.
    const auto scaleOf = [this] (int b) { return sidechainEmphasis * normalisations[(size_t) b]; };

    // The side-chain filters and the complements, in band order.
    for (int b = 0; b < bandCount; ++b)
    {
        const Mode mode = bandModes[(size_t) b];

        if (! hasDetector (b))
        {
            // A sticky band has no detector and so gets no tap, but its region is still taken out
            // of the wide band's input.
            if (mode == Mode::sticky && wideOn)
                pass.chain[pass.chainCount++] = &complementFilters[(size_t) b];

            continue;
        }

        pass.taps[pass.tapCount++] = { &sidechainFilters[(size_t) b], runLevels[b], scaleOf (b) };

        if (wideOn)
            pass.chain[pass.chainCount++] = &complementFilters[(size_t) b];
    }

    if (wideOn)
    {
        pass.wideInput = sidechain;
        pass.wideOutput = runWide;
        pass.wideScale = scaleOf (wideBand);
    }

    runSidechainPass (pass);

    for (int b = 0; b < bandCount; ++b)
    {
        if (! hasDetector (b))
            continue;

        Frame* filtered = runLevels[b];
        auto& detector = bandModes[(size_t) b] == Mode::split ? ownDetectors[(size_t) b] : sharedDetectors[(size_t) b];

        // Detectors that do not look ahead hear the side chain late, by the same reasoning that
        // delays the audio; otherwise their gains would arrive before the sound they belong to.
        // Those with lookahead keep the undelayed input.
        if ((anyLookahead || fixedLatency) && ! detector.hasLookahead())
            detector.delaySidechain (filtered, frames);

        // The filtered side chain and the levels share one buffer, so after processRuns the
        // filtered signal is gone. Runs are packed without gaps, so a run's index is not its band
        // number.
        runs[runCount++] = { &detector, filtered, inverseThresholds[(size_t) b], false, filtered, gainRows[b] };
    }

    if (wideOn)
    {
        // The fixed-latency option alone does not delay the wide band's side chain.
        auto& detector = ownDetectors[wideBand];

        if (anyLookahead && ! detector.hasLookahead())
            detector.delaySidechain (runWide, frames);

        const double inverseThreshold = inverseThresholds[wideBand];
        runs[runCount++] = { &detector, runWide, inverseThreshold, true, runLevels[wideBand], gainRows[wideBand] };
    }

    Detector::processRuns (runs, runCount, frames, workspace);

    // Blocks lie end to end in the long rows: with 32 frames each, block 2 starts at frame 64.
    for (int k = 0; k < count; ++k)
        finishBlock (gainRows, k * n, n, tables[k], stereoLink);
}

template <typename Frame>
void BandDynamics<Frame>::finishBlock (const Frame* const* gainRows, int first, int n, BandGainTable<Frame>& gains,
                                       bool stereoLink) noexcept
{
    const Frame unity = broadcastFrame<Frame> (1.0);

    // The meters of every detector in use step side by side, on the unlinked gains; the others
    // glide back.
    typename LevelMeter::Work<Frame> meterWork[bandSlotCount];
    int meterCount = 0;

    for (int b = 0; b < bandSlotCount; ++b)
    {
        if (! hasDetector (b))
        {
            Frame* row = gains[b];
            // Inactive, off and sticky bands all begin at gain 1 here; the off ones are
            // overwritten below while the wide band's dynamics are on.
            std::fill (row, row + n, unity);
            levelMeters[(size_t) b].fallToFloor();
            gainMeters[(size_t) b].returnToUnity();
            continue;
        }

        const Frame* detected = gainRows[b] + first;
        gains.rows[b].count = n;

        // In a single-block call the detector has already written into this row, so source and
        // destination are the same and the copy is skipped.
        if (detected != gains[b])
            std::copy_n (detected, n, gains[b]);

        const Frame* levels = runLevels[b] + first;
        const bool rising = ownDetectors[(size_t) b].isRising();
        meterWork[meterCount++] = { &levelMeters[(size_t) b], levels, &gainMeters[(size_t) b], detected, n, rising };
    }

    // Has to come before the linking below, because in a single-block call the meters read the
    // table rows themselves and would otherwise see averaged gains.
    LevelMeter::updateSideBySide (meterWork, meterCount);

    // Bands whose own dynamics are off follow the wide band's unlinked gains, lane by lane.
    if (wideDynamicsOn)
    {
        const Frame* wideGains = gains[wideBand];

        for (int b = 0; b < bandCount; ++b)
        {
            // Sticky bands keep gain 1, in line with their region being left out of what the wide
            // band measures.
            if (bandModes[(size_t) b] != Mode::off)
                continue;

            std::copy (wideGains, wideGains + n, gains[b]);
            // The wide band's meter has already been stepped for this block, so the follower shows
            // the current value, replacing the glide started above.
            gainMeters[(size_t) b].setValue (gainMeters[wideBand].getValue());
        }
    }

    if (! stereoLink)
        return;

    // Runs after the wide band's gains have been copied out, so the bands that follow it keep
    // separate lanes.
    for (int b = 0; b < bandSlotCount; ++b)
    {
        if (! hasDetector (b))
            continue;

        Frame* row = gains[b];

        for (int i = 0; i < n; ++i)
            row[i] = laneMeanFrame (row[i]);
    }
}

// Works in place. It has to run for every block while the delay is in effect, even with no
// detector in use, or the delay line would miss audio.
template <typename Frame>
void BandDynamics<Frame>::delayAudio (Block& block) noexcept
{
    audioDelay.process (block.frames, block.frames, block.usedFrames());
}

// The header declares these as extern templates, so the definitions the rest of the program links
// to are produced here.
template struct BandGainTable<MonoFrame>;
template struct BandGainTable<StereoFrame>;
template class BandDynamics<MonoFrame>;
template class BandDynamics<StereoFrame>;
