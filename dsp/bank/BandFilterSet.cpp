#include "dsp/bank/BandFilterSet.h"

#include "dsp/filters/FrequencyResponse.h"

#include <algorithm>

double designBlendWeight (double gain, BlendKind blendKind, double q) noexcept
{
    const double r = gain >= 1.0 ? gain : 1.0 / gain;

    if (blendKind == BlendKind::bell)
    {
        const double c = std::min (r, 9.0);
        return 1.916435448
               + c * (-1.242257667 + c * (0.363591163 + c * (-0.061323262 + c * (0.005247255 + c * -0.0001776630385))));
    }

    if (blendKind == BlendKind::shelf)
    {
        // Coefficients of the quintic in e, each cubic in Q.
        static constexpr double table[6][4] = {
            { 2.7467064, -1.331619639, 2.065401007, -0.458810799 },
            { -2.567105098, 1.971546069, -3.762017869, 0.78273531 },
            { 1.299677401, -1.260665915, 2.661780046, -0.511600195 },
            { -0.398343137, 0.430476603, -0.940504488, 0.166555945 },
            { 0.06517162, -0.075963772, 0.166310241, -0.027329201 },
            { -0.004359424, 0.005384571, -0.011710981, 0.001807132 },
        };

        const double e = std::min (r, 4.0);
        double weight = 0.0, power = 1.0;

        for (const auto& row : table)
        {
            weight += (row[0] + q * (row[1] + q * (row[2] + q * row[3]))) * power;
            power *= e;
        }

        return weight;
    }

    return 1.0;
}

template <typename Frame>
void BandFilterSet<Frame>::setBandActive (int band, bool active) noexcept
{
    if (active && ! bandActive[(size_t) band])
        designsA[(size_t) band].reset();

    bandActive[(size_t) band] = active;
}

template <typename Frame>
bool BandFilterSet<Frame>::isBandSilent (int band) const noexcept
{
    const auto& s = designsA[(size_t) band];
    const Frame zero {};
    return allLanes (s.x1 == zero) && allLanes (s.x2 == zero) && allLanes (s.y1 == zero) && allLanes (s.y2 == zero);
}

template <typename Frame>
typename BandFilterSet<Frame>::Coefficients BandFilterSet<Frame>::blendFor (int band, double gain) const noexcept
{
    const auto& a = designsA[(size_t) band];
    const auto& b = designsB[(size_t) band];
    const double w = designBlendWeight (gain, blendKind[(size_t) band], bandQ[(size_t) band]);
    const double v = 1.0 - w;

    Coefficients s;
    s.b0 = w * a.b0 + v * b.b0;
    s.b1 = w * a.b1 + v * b.b1;
    s.b2 = w * a.b2 + v * b.b2;
    s.A1 = w * a.A1 + v * b.A1;
    s.A2 = w * a.A2 + v * b.A2;
    return s;
}

// The lanes whose gain changed take their weights one by one and their blends together, each
// lane's arithmetic being that of blendFor(); the others keep theirs.
template <typename Frame>
void BandFilterSet<Frame>::refreshBlend (int band, Frame gain) noexcept
{
    auto& forGain = blendedForGain[(size_t) band];
    Frame weights {}, changed {};
    bool any = false;

    for (int lane = 0; lane < lanes; ++lane)
    {
        const double g = frameLane (gain, lane);

        if (frameLane (forGain, lane) == g)
            continue;

        any = true;
        setFrameLane (forGain, lane, g);
        setFrameLane (changed, lane, 1.0);
        setFrameLane (weights, lane,
                      lane > 0 && frameLane (changed, 0) != 0.0 && frameLane (gain, 0) == g
                          ? frameLane (weights, 0)
                          : designBlendWeight (g, blendKind[(size_t) band], bandQ[(size_t) band]));
    }

    if (! any)
        return;

    const auto& a = designsA[(size_t) band];
    const auto& b = designsB[(size_t) band];
    const Frame w = weights, v = 1.0 - weights;
    auto& s = blendedSections[(size_t) band];
    const LaneSection blended { w * a.b0 + v * b.b0, w * a.b1 + v * b.b1, w * a.b2 + v * b.b2, w * a.A1 + v * b.A1,
                                w * a.A2 + v * b.A2 };

    if (allLanes (changed != Frame {}))
    {
        s = blended;
        return;
    }

    for (int lane = 0; lane < lanes; ++lane)
    {
        if (frameLane (changed, lane) == 0.0)
            continue;

        setFrameLane (s.b0, lane, frameLane (blended.b0, lane));
        setFrameLane (s.b1, lane, frameLane (blended.b1, lane));
        setFrameLane (s.b2, lane, frameLane (blended.b2, lane));
        setFrameLane (s.A1, lane, frameLane (blended.A1, lane));
        setFrameLane (s.A2, lane, frameLane (blended.A2, lane));
    }
}

template <typename Frame>
typename BandFilterSet<Frame>::Coefficients BandFilterSet<Frame>::blendedSection (int band, int lane) const noexcept
{
    const auto& s = blendedSections[(size_t) band];
    Coefficients c;
    c.b0 = frameLane (s.b0, lane);
    c.b1 = frameLane (s.b1, lane);
    c.b2 = frameLane (s.b2, lane);
    c.A1 = frameLane (s.A1, lane);
    c.A2 = frameLane (s.A2, lane);
    return c;
}

template <typename Frame>
typename BandFilterSet<Frame>::Coefficients BandFilterSet<Frame>::getBlendedSection (int band,
                                                                                     double gain) const noexcept
{
    if (allLanesEqual (blendedForGain[(size_t) band], gain))
        return blendedSection (band, 0);

    return blendFor (band, gain);
}

template <typename Frame>
void BandFilterSet<Frame>::clearState() noexcept
{
    for (auto& s : designsA)
        s.reset();

    colourStage.reset();
    differenceHighPass.reset();
}

template <typename Frame>
typename BandFilterSet<Frame>::BandSections BandFilterSet<Frame>::musicalSections() const noexcept
{
    BandSections sections;

    for (int b = 0; b < bandCount; ++b)
        sections[(size_t) b].copyCoefficientsFrom (designsA[(size_t) b]);

    return sections;
}

template <typename Frame>
typename BandFilterSet<Frame>::BandSections BandFilterSet<Frame>::surgicalSections (const double* gains) const noexcept
{
    BandSections sections;

    for (int b = 0; b < bandCount; ++b)
        sections[(size_t) b] = getBlendedSection (b, gains[b]);

    return sections;
}

template <typename Frame>
bool BandFilterSet<Frame>::cutsRunInCascade (const BandSections& sections, const double* gains) const noexcept
{
    const double c = gains[bandCount];
    CutLoopBand loop[bandCount];
    int count = 0;

    for (int b = 0; b < bandCount; ++b)
    {
        if (! bandActive[(size_t) b] || ! (gains[b] < c))
            continue;

        const auto& s = sections[(size_t) b];
        const double factor = c / gains[b] - 1.0;
        loop[count++] = { s.b0, s.b1, s.b2, s.A1, s.A2, factor, factor };
    }

    return count > 1 && ! isCutLoopStable (loop, count);
}

template <typename Frame>
Complex BandFilterSet<Frame>::bandSumAt (const BandSections& sections, const double* gains, bool selectedOnly,
                                         bool cascade, Complex z) const noexcept
{
    if (soloActive || selectedOnly)
    {
        Complex sum { 0.0, 0.0 };

        for (int b = 0; b < bandCount; ++b)
            if (bandActive[(size_t) b] && bandSelected[(size_t) b])
                sum += gains[b] * responseAtPhasor (sections[(size_t) b], z);

        return sum;
    }

    const double c = gains[bandCount];
    Complex numerator { c, 0.0 };
    Complex denominator { 1.0, 0.0 };

    for (int b = 0; b < bandCount; ++b)
    {
        if (! bandActive[(size_t) b])
            continue;

        const double g = gains[b];

        if (g > c)
            numerator += (g - c) * responseAtPhasor (sections[(size_t) b], z);
        else if (g < c && cascade)
            denominator *= 1.0 + (c / g - 1.0) * responseAtPhasor (sections[(size_t) b], z);
        else if (g < c)
            denominator += (c / g - 1.0) * responseAtPhasor (sections[(size_t) b], z);
    }

    return divideComplex (numerator, denominator);
}

template <typename Frame>
void BandFilterSet<Frame>::computeBandSum (const FrequencyGrid& grid, const double* gains, std::vector<Complex>& out,
                                           bool selectedOnly) const
{
    const auto sections = musicalSections();
    const bool cascade = cutsRunInCascade (sections, gains);
    out.resize ((size_t) grid.size());

    for (int k = 0; k < grid.size(); ++k)
        out[(size_t) k] = bandSumAt (sections, gains, selectedOnly, cascade, grid[k]);
}

template <typename Frame>
void BandFilterSet<Frame>::computeSurgicalBandSum (const FrequencyGrid& grid, const double* gains,
                                                   std::vector<Complex>& out) const
{
    const auto sections = surgicalSections (gains);
    const bool cascade = cutsRunInCascade (sections, gains);
    out.resize ((size_t) grid.size());

    for (int k = 0; k < grid.size(); ++k)
        out[(size_t) k] = bandSumAt (sections, gains, false, cascade, grid[k]);
}

template struct BandFilterSet<MonoFrame>;
template struct BandFilterSet<StereoFrame>;
