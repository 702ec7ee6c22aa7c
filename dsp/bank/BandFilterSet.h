#pragma once

#include "dsp/bank/BlendWeights.h"
#include "dsp/bank/ColourStage.h"
#include "dsp/bank/CutLoopStability.h"
#include "dsp/core/FrameLanes.h"
#include "dsp/core/Modes.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/DifferenceHighPass.h"
#include "dsp/filters/FrequencyGrid.h"

#include <array>
#include <vector>

// The weight of the gain-1.01 design in a "Surgical" band blended for gain (1 - weight for the
// gain-4 design): polynomials in the gain, or its reciprocal below 1, fitted per blend kind
// (the shelves' also depending on Q); 1 for no blend. Beyond 12 dB the blend extrapolates.
double designBlendWeight (double gain, BlendKind blendKind, double q) noexcept;

// The band filters of a band bank's audio path: per band the designed sections, the running
// filter state, the "Surgical" blending and the selection flags, plus the colour and difference
// stages the kernels run. The band dynamics keep one more set whose designs A are the side-chain
// filters, from which the threshold curve is drawn.
//
// A band's design is its difference section D (a band of gain G sounds as 1 + (G - 1) D).
// "Musical": designs A hold the band's design, designs B pass through. "Surgical": designs A
// and B hold the designs at gains 1.01 and 4; the kernels run a blend of the two made for the
// band's current gain. In both modes designs A carry the running state of the band filter.
template <typename Frame>
struct BandFilterSet
{
    static constexpr int lanes = frameLaneCount<Frame>;
    static constexpr int blockCapacity = SampleBlock<Frame>::capacity;

    // A coefficient set whose state is not used.
    using Coefficients = BiquadSection<MonoFrame>;
    using BandSections = std::array<Coefficients, bandCount>;

    QualityMode qualityMode = QualityMode::eco;
    bool soloActive = false;
    std::array<bool, bandCount> bandSelected {};
    std::array<BiquadSection<Frame>, bandCount> designsA;
    std::array<bool, bandCount> bandActive {};
    std::array<Coefficients, bandCount> designsB;
    std::array<BlendKind, bandCount> blendKind {};
    std::array<double, bandCount> bandQ {};

    // One band's blended coefficients, lane by lane in the frame's lanes, as the per-frame kernels
    // read them (unity until the first blend).
    struct LaneSection
    {
        Frame b0 = broadcastFrame<Frame> (1.0);
        Frame b1 {}, b2 {}, A1 {}, A2 {};
    };

    // Per band and lane: the blended coefficients and the gain they were made for (0 after
    // every redesign, so that the next use blends again). The lanes of a stereo set carry
    // their own blend, so that unlinked dynamics make each lane sound exactly as a mono bank
    // at that lane's gain; with equal gains both lanes hold the same coefficients.
    std::array<LaneSection, bandCount> blendedSections {};
    std::array<Frame, bandCount> blendedForGain {};

    ColourStage<Frame> colourStage;
    DifferenceHighPass<Frame> differenceHighPass;

    // The kernels' last loop tests: the static kernels' one, kept while the cut bands and their
    // gains stay put, and the dynamic kernels' one per lane, kept while the lane's gains move
    // within a range found stable.
    CutLoopCheck staticCutLoop;
    std::array<CutLoopCheck, lanes> dynamicCutLoops;

    // Gains this close to the wide gain count as at it: the band's share would be below 1e-12
    // of the signal, far under what any listener or the engine's null check can tell.
    static constexpr double wideGainTolerance = 1.0e-12;

    // A band state fed only zeros is taken as silent once every value is below this (-300 dB):
    // its ringing, even at 24 dB of gain, stays below 1e-9 of any signal above -120 dBFS.
    static constexpr double silentStateLimit = 1.0e-15;

    static bool isAtWideGain (double gain, double wideGain) noexcept;

    // A band turning active starts from zero state.
    void setBandActive (int band, bool active) noexcept;

    // Zeroes the state of a band fed zeros (one at the wide gain, not heard) once every value is
    // below silentStateLimit, so that the band leaves the kernels.
    void snapSilentBand (int band) noexcept;

    // Whether the band's filter state is zero in every lane. Such a band fed only zeros stays
    // so, and outputs only zeros: where the kernels would feed it nothing but zeros and add its
    // output, they may leave it out.
    bool isBandSilent (int band) const noexcept;

    // The blend of designs A and B of the band for gain, computed on the spot.
    Coefficients blendFor (int band, double gain) const noexcept;

    // One lane of the band's blended coefficients.
    Coefficients blendedSection (int band, int lane) const noexcept;

    // Re-blends the lanes whose blended-for gain differs from the lane's gain.
    void refreshBlend (int band, Frame gain) noexcept;

    // A band's blended coefficients for each frame of a block.
    struct BlendRows
    {
        Frame b0[blockCapacity], b1[blockCapacity], b2[blockCapacity], A1[blockCapacity], A2[blockCapacity];
    };

    // The blended coefficients for each frame of a block of gains (at most blockCapacity), as
    // refreshBlend() leaves them after that frame, leaving the stored blend as refreshBlend()
    // does after the last frame.
    void blendBlock (int band, const Frame* gains, int n, BlendRows& out) noexcept;

    // The stored blend when every lane's blended-for gain equals gain, else a fresh one (nothing
    // is stored).
    Coefficients getBlendedSection (int band, double gain) const noexcept;

    // Clears the band filters' state and the colour and difference stages.
    void clearState() noexcept;

    // The band sections a response evaluation uses: the coefficients of designs A ("Musical"),
    // or the blends for the given gains ("Surgical").
    BandSections musicalSections() const noexcept;
    BandSections surgicalSections (const double* gains) const noexcept;

    // Whether the kernels run the bands below the wide gain (gains[6]) one after another, as
    // they do when two or more of them would make an unstable feedback loop.
    bool cutsRunInCascade (const BandSections& sections, const double* gains) const noexcept;

    // The band section at one evaluation point, gains[0..5] for the bands and gains[6] = c for
    // the wide band. With solo in force or selectedOnly: the sum of gain x response over the
    // active, selected bands (0 without any). Otherwise the structure of the kernels:
    // N / D with N = c + sum over bands above c of (g - c) H and D = 1 + sum over bands below
    // c of (c / g - 1) H, or the product of the (1 + (c / g - 1) H) when cascade is set (from
    // cutsRunInCascade); with no active band, c.
    Complex bandSumAt (const BandSections& sections, const double* gains, bool selectedOnly, bool cascade,
                       Complex z) const noexcept;

    // The Musical band section over a grid (out resized to the grid).
    void computeBandSum (const FrequencyGrid& grid, const double* gains, std::vector<Complex>& out,
                         bool selectedOnly) const;

    // The Surgical band section over a grid, one blend per band serving every point.
    void computeSurgicalBandSum (const FrequencyGrid& grid, const double* gains, std::vector<Complex>& out) const;
};

extern template struct BandFilterSet<MonoFrame>;
extern template struct BandFilterSet<StereoFrame>;
