/*
 * Blends each band's two fixed designs into the coefficients for its current gain, and evaluates
 * the frequency response of the whole band section. A gain is turned into a weight w by a fitted
 * polynomial, and the result is w times design A plus 1 - w times design B. refreshBlend() and
 * blendBlock() keep the last blend per band together with the gain it was made for, and both rely
 * on that gain to tell when a lane needs blending again. A change of design, kind or Q therefore
 * has to invalidate the stored gain. The response functions gather one section per band, decide
 * once whether the cuts cascade, then evaluate every grid point from the same sections.
 */
#include "dsp/bank/BandFilterSet.h"

#include "dsp/bank/BlendRowsAvx2.h"
#include "dsp/bank/BlendRowsAvx512.h"
#include "dsp/bank/BlendWeights.h"
#include "dsp/core/CpuFeatures.h"

#include "dsp/filters/FrequencyResponse.h"

#include <algorithm>
#include <cmath>

namespace
{
// The bell's weight for r = max (gain, 1 / gain), for one gain or a frame of them (the same
// arithmetic lane by lane).
template <typename Value>
Value bellBlendWeight (Value r) noexcept
{
    const auto& k = blendFits::bell;
    const Value limit = broadcastFrame<Value> (blendFits::bellLimit);
    // Beyond the limit the weight stays at its value there, so the polynomial is not evaluated
    // outside the range it is given.
    const Value c = limit < r ? limit : r;
    return k[0] + c * (k[1] + c * (k[2] + c * (k[3] + c * (k[4] + c * k[5]))));
}

// The shelf's weight for r, with the coefficients from blendFits::shelfRows().
template <typename Value>
Value shelfBlendWeight (Value r, const std::array<double, 6>& rows) noexcept
{
    const Value limit = broadcastFrame<Value> (blendFits::shelfLimit);
    const Value e = limit < r ? limit : r;
    // Sums the polynomial by rising powers: with e = 2 the six rows are multiplied by 1, 2, 4, 8,
    // 16 and 32.
    Value weight = broadcastFrame<Value> (0.0), power = broadcastFrame<Value> (1.0);

    for (const double row : rows)
    {
        weight += row * power;
        power *= e;
    }

    return weight;
}
} // namespace

double designBlendWeight (double gain, BlendKind blendKind, double q) noexcept
{
    // A cut and the boost that mirrors it share one weight: gains 0.5 and 2 both give r = 2. A
    // gain of +0 gives infinity, which the limits in the weight functions bring back into range.
    const double r = gain >= 1.0 ? gain : 1.0 / gain;

    if (blendKind == BlendKind::bell)
        return bellBlendWeight (r);

    if (blendKind == BlendKind::shelf)
        return shelfBlendWeight (r, blendFits::shelfRows (q));

    // Weight 1 leaves design B a share of 0, so such a band runs design A as it stands.
    return 1.0;
}

template <typename Frame>
void BandFilterSet<Frame>::setBandActive (int band, bool active) noexcept
{
    // Only the step from inactive to active clears the state. Calling this again on an active band
    // must not interrupt its ringing, so the old flag is read before it is overwritten.
    if (active && ! bandActive[(size_t) band])
        designsA[(size_t) band].reset();

    bandActive[(size_t) band] = active;
}

template <typename Frame>
bool BandFilterSet<Frame>::isAtWideGain (double gain, double wideGain) noexcept
{
    // The tolerance is relative: at a wide gain of 2 it is 2e-12, and at a wide gain of 0 only a
    // gain of exactly 0 matches.
    return std::abs (gain - wideGain) <= wideGainTolerance * std::abs (wideGain);
}

template <typename Frame>
void BandFilterSet<Frame>::snapSilentBand (int band) noexcept
{
    auto& filter = designsA[(size_t) band];
    const Frame limit = broadcastFrame<Frame> (silentStateLimit);
    // Both comparisons are false for a value that is not a number, so such a state is never taken
    // as small.
    const auto small = [&limit] (Frame v) { return allLanes (v < limit && v > -limit); };

    // reset() works on the whole section, so every lane of all four values has to be small first;
    // one lane still ringing keeps the band's state.
    if (small (filter.x1) && small (filter.x2) && small (filter.y1) && small (filter.y2))
        filter.reset();
}

template <typename Frame>
bool BandFilterSet<Frame>::isBandSilent (int band) const noexcept
{
    const auto& s = designsA[(size_t) band];
    const Frame zero {};
    // Compares by value, so a state of -0 also counts as silent.
    return allLanes (s.x1 == zero) && allLanes (s.x2 == zero) && allLanes (s.y1 == zero) && allLanes (s.y2 == zero);
}

template <typename Frame>
typename BandFilterSet<Frame>::Coefficients BandFilterSet<Frame>::blendFor (int band, double gain) const noexcept
{
    const auto& a = designsA[(size_t) band];
    const auto& b = designsB[(size_t) band];
    // A weight of 0.75 gives three quarters of design A and one quarter of design B, coefficient
    // by coefficient.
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

        // A gain that is not a number never equals the stored one, so its lane is blended again on
        // each call.
        if (frameLane (forGain, lane) == g)
            continue;

        any = true;
        setFrameLane (forGain, lane, g);
        setFrameLane (changed, lane, 1.0);
        // Lane 0's weight is reused for an equal gain, which saves a second polynomial. It is
        // there to reuse only if lane 0 changed in this same call; otherwise its entry is still 0.
        setFrameLane (weights, lane,
                      lane > 0 && frameLane (changed, 0) != 0.0 && frameLane (gain, 0) == g
                          ? frameLane (weights, 0)
                          : designBlendWeight (g, blendKind[(size_t) band], bandQ[(size_t) band]));
    }

    if (! any)
        return;

    const auto& a = designsA[(size_t) band];
    const auto& b = designsB[(size_t) band];
    // Unchanged lanes still have weight 0 here, so their blend is plain design B and must not
    // reach the stored section.
    const Frame w = weights, v = 1.0 - weights;
    auto& s = blendedSections[(size_t) band];
    const LaneSection blended { w * a.b0 + v * b.b0, w * a.b1 + v * b.b1, w * a.b2 + v * b.b2, w * a.A1 + v * b.A1,
                                w * a.A2 + v * b.A2 };

    // With every lane changed the whole section can be replaced at once; otherwise the changed
    // lanes are copied one by one.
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

// The weights for the whole block first, then the blends. As in refreshBlend(), a lane re-blends
// only on the frames whose gain differs from the gain its blend was made for. A frame that keeps
// the previous frame's blend holds the blend of the very same value, except for a zero gain
// (+0 and -0 compare equal) or at the block's start, where the stored blend may predate a
// redesign: without those, every frame simply takes its fresh blend.
template <typename Frame>
void BandFilterSet<Frame>::blendBlock (int band, const Frame* gains, int n, BlendRows& out) noexcept
{
    // The local weights and the rows of out hold blockCapacity frames, so a longer block is cut to
    // that. An empty block returns before gains[0] or gains[n - 1] is read and leaves the stored
    // blend alone.
    n = std::min (n, blockCapacity);

    if (n <= 0)
        return;

    const auto kind = blendKind[(size_t) band];
    const Frame one = broadcastFrame<Frame> (1.0), zero {};
    auto& forGain = blendedForGain[(size_t) band];
    // Gathers, over all lanes, whether a frame might have to keep an older blend. If none does,
    // each frame can be computed from its own gain alone.
    auto anyKept = gains[0] == forGain;

    for (int k = 0; k < n; ++k)
        anyKept = anyKept | (gains[k] == zero);

    const auto& a = designsA[(size_t) band];
    const auto& b = designsB[(size_t) band];

    if (! anyLane (anyKept) && kzv::dsp::cpuHasAvx2Fma())
    {
        // The two designs and the output rows are matched by index, so all three lists must keep
        // the order b0, b1, b2, A1, A2.
        const double aRow[] = { a.b0, a.b1, a.b2, a.A1, a.A2 }, bRow[] = { b.b0, b.b1, b.b2, b.A1, b.A2 };
        double* const rows[] = { (double*) out.b0, (double*) out.b1, (double*) out.b2, (double*) out.A1,
                                 (double*) out.A2 };
        const auto blend = kzv::dsp::cpuHasAvx512() ? blendRowsAvx512::blend : blendRowsAvx2::blend;
        // The lanes are handed over as one flat run of doubles: 8 stereo frames become 16 gains,
        // and each output row is filled in the same layout.
        blend ((const double*) gains, n * lanes, kind, blendFits::shelfRows (bandQ[(size_t) band]), aRow, bRow, rows);
        // The last frame becomes the stored blend, so a next block or refreshBlend() at the same
        // gain finds it ready.
        forGain = gains[n - 1];
        blendedSections[(size_t) band] = { out.b0[n - 1], out.b1[n - 1], out.b2[n - 1], out.A1[n - 1], out.A2[n - 1] };
        return;
    }

    Frame weights[blockCapacity];

    if (kind == BlendKind::bell)
    {
        for (int k = 0; k < n; ++k)
        {
            const Frame g = gains[k];
            // The choice is made lane by lane, so one lane may be boosted while the other is cut.
            weights[k] = bellBlendWeight (g >= one ? g : one / g);
        }
    }
    else if (kind == BlendKind::shelf)
    {
        // The rows depend on Q and not on the gain, so one set serves the whole block.
        const auto rows = blendFits::shelfRows (bandQ[(size_t) band]);

        for (int k = 0; k < n; ++k)
        {
            const Frame g = gains[k];
            weights[k] = shelfBlendWeight (g >= one ? g : one / g, rows);
        }
    }
    else
    {
        for (int k = 0; k < n; ++k)
            weights[k] = one;
    }

    // Held in locals: the stores to out could otherwise alias the designs.
    const Frame ab0 = broadcastFrame<Frame> (a.b0), ab1 = broadcastFrame<Frame> (a.b1),
                ab2 = broadcastFrame<Frame> (a.b2), aA1 = broadcastFrame<Frame> (a.A1),
                aA2 = broadcastFrame<Frame> (a.A2);
    const Frame bb0 = broadcastFrame<Frame> (b.b0), bb1 = broadcastFrame<Frame> (b.b1),
                bb2 = broadcastFrame<Frame> (b.b2), bA1 = broadcastFrame<Frame> (b.A1),
                bA2 = broadcastFrame<Frame> (b.A2);

    // No frame looks at the one before it here, unlike in the loop further down, which carries s
    // and forGain along.
    if (! anyLane (anyKept))
    {
        for (int k = 0; k < n; ++k)
        {
            const Frame w = weights[k], v = 1.0 - w;
            out.b0[k] = w * ab0 + v * bb0;
            out.b1[k] = w * ab1 + v * bb1;
            out.b2[k] = w * ab2 + v * bb2;
            out.A1[k] = w * aA1 + v * bA1;
            out.A2[k] = w * aA2 + v * bA2;
        }

        forGain = gains[n - 1];
        blendedSections[(size_t) band] = { out.b0[n - 1], out.b1[n - 1], out.b2[n - 1], out.A1[n - 1], out.A2[n - 1] };
        return;
    }

    // A working copy that carries the blend from frame to frame, starting from the one stored by
    // the previous call.
    auto s = blendedSections[(size_t) band];

    for (int k = 0; k < n; ++k)
    {
        const Frame g = gains[k], w = weights[k], v = 1.0 - w;
        // Taken before forGain is updated, because all five coefficients must follow the same
        // decision. With a stored gain of 2 and gains 2, 3, 3, the first frame keeps the stored
        // blend, the second takes a fresh one and the third keeps that.
        const auto kept = g == forGain;
        forGain = kept ? forGain : g;
        s.b0 = kept ? s.b0 : w * ab0 + v * bb0;
        s.b1 = kept ? s.b1 : w * ab1 + v * bb1;
        s.b2 = kept ? s.b2 : w * ab2 + v * bb2;
        s.A1 = kept ? s.A1 : w * aA1 + v * bA1;
        s.A2 = kept ? s.A2 : w * aA2 + v * bA2;
        // Written for kept frames too, so out is complete for each of the n frames.
        out.b0[k] = s.b0;
        out.b1[k] = s.b1;
        out.b2[k] = s.b2;
        out.A1[k] = s.A1;
        out.A2[k] = s.A2;
    }

    // forGain is a reference and is already up to date; s is a copy and has to be written back to
    // match it.
    blendedSections[(size_t) band] = s;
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
    // Once all lanes were blended for this gain they hold the same coefficients, so lane 0 can
    // stand for the band.
    if (allLanesEqual (blendedForGain[(size_t) band], gain))
        return blendedSection (band, 0);

    return blendFor (band, gain);
}

template <typename Frame>
void BandFilterSet<Frame>::clearState() noexcept
{
    // Designs B have no running state to clear, and the stored blends stay valid because no
    // coefficient changes.
    for (auto& s : designsA)
        s.reset();

    colourStage.reset();
    differenceHighPass.reset();
}

template <typename Frame>
typename BandFilterSet<Frame>::BandSections BandFilterSet<Frame>::musicalSections() const noexcept
{
    BandSections sections;

    // Takes the coefficients only; the running state in designs A belongs to the audio path.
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
        // Written as a negated comparison so that a gain that is not a number is left out as well.
        if (! bandActive[(size_t) b] || ! (gains[b] < c))
            continue;

        const auto& s = sections[(size_t) b];
        // How strongly the cut feeds back: with c = 1, a gain of 0.5 gives 1 and a gain of 0.25
        // gives 3.
        const double factor = c / gains[b] - 1.0;
        loop[count++] = { s.b0, s.b1, s.b2, s.A1, s.A2, factor, factor };
    }

    // A single cut gives the same denominator, 1 + factor x H, in either arrangement, so the
    // stability test is needed only from two cuts on.
    return count > 1 && ! isCutLoopStable (loop, count);
}

template <typename Frame>
Complex BandFilterSet<Frame>::bandSumAt (const BandSections& sections, const double* gains, bool selectedOnly,
                                         bool cascade, Complex z) const noexcept
{
    // The wide gain, the cut loop and the cascade flag play no part in this branch.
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

        // Where H = 1 and c = 1, one boost of 2 gives 2 / 1 = 2, and one cut of 0.5 gives 1 / 2 =
        // 0.5. Two such cuts give 1 / 3 summed but 1 / 4 in cascade. A band exactly at c adds
        // nothing.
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
    // Depends on the sections and gains but not on the frequency, so it is settled once for the
    // whole grid.
    const bool cascade = cutsRunInCascade (sections, gains);
    out.resize ((size_t) grid.size());

    for (int k = 0; k < grid.size(); ++k)
        out[(size_t) k] = bandSumAt (sections, gains, selectedOnly, cascade, grid[k]);
}

template <typename Frame>
void BandFilterSet<Frame>::computeSurgicalBandSum (const FrequencyGrid& grid, const double* gains,
                                                   std::vector<Complex>& out) const
{
    // Each gain is used twice: here to choose the band's blend, and in bandSumAt() to set how much
    // of that band is heard.
    const auto sections = surgicalSections (gains);
    const bool cascade = cutsRunInCascade (sections, gains);
    out.resize ((size_t) grid.size());

    for (int k = 0; k < grid.size(); ++k)
        out[(size_t) k] = bandSumAt (sections, gains, false, cascade, grid[k]);
}

// The member templates are defined in this source file and the header declares these two
// instantiations extern, so a further frame type needs a line in both places or it will not link.
template struct BandFilterSet<MonoFrame>;
template struct BandFilterSet<StereoFrame>;
