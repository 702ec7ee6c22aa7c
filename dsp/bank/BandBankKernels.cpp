#include "dsp/bank/BandBank.h"
#include "dsp/bank/BankRowsAvx2.h"
#include "dsp/bank/MusicalBoostsAvx2.h"
#include "dsp/bank/MusicalLoopAvx2.h"
#include "dsp/bank/StaticBandsAvx2.h"
#include "dsp/bank/SurgicalFramesAvx2.h"
#include "dsp/core/CpuFeatures.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>
#include <utility>

// The kernels build the whole equaliser from the bands' difference sections F_b: the wide band
// scales the input by a, every band whose gain g is above a adds F_b ((g - a) x) in parallel,
// and every band below a acts as the inverse of a boost by sitting in a delay-free feedback
// loop, y = acc - sum of F_b (c_b y) with c_b = a / g - 1, solved exactly per frame:
// y = (acc - H) / (1 + C), H the cut bands' histories and C the sum of c_b b0_b; each cut band is
// then fed c_b y. For one band with a = 1 this is 1 / (1 + (1 / g - 1) F_b), the exact inverse
// of the boost by 1 / g.
//
// Several deep cuts can make that loop unstable (the dips beside their shapes add up), and the
// output would then grow without bound. Such cut bands run one after another instead, each the
// inverse of its own boost: y_b = y_(b-1) / (1 + c_b F_b) in band order, which stays stable. The
// test runs before each block (isCutLoopStable); a stable loop keeps the feedback form, so only
// settings that would have blown up sound different. The bank responses make the same choice.

namespace
{
// A band filter's coefficients and state held in locals for one pass over a block, with the
// factor its input is scaled by (a parallel band's gain above the wide gain, or a cut band's
// feedback coefficient c); store() writes the state back. The coefficients are kept as frames,
// so that the stereo recursions need no broadcast per use.
template <typename Frame>
struct RunningBand
{
    Frame factor, b0, b1, b2, A1, A2;
    Frame x1, x2, y1, y2;
    BiquadState<Frame>* state;

    template <typename SourceFrame>
    void load (BiquadState<Frame>& filter, const BiquadSection<SourceFrame>& source, double inputFactor) noexcept
    {
        factor = broadcastFrame<Frame> (inputFactor);
        b0 = broadcastFrame<Frame> (source.b0);
        b1 = broadcastFrame<Frame> (source.b1);
        b2 = broadcastFrame<Frame> (source.b2);
        A1 = broadcastFrame<Frame> (source.A1);
        A2 = broadcastFrame<Frame> (source.A2);
        x1 = filter.x1;
        x2 = filter.x2;
        y1 = filter.y1;
        y2 = filter.y2;
        state = &filter;
    }

    void store() const noexcept
    {
        state->x1 = x1;
        state->x2 = x2;
        state->y1 = y1;
        state->y2 = y2;
    }

    Frame history() const noexcept { return b1 * x1 + b2 * x2 + A2 * y2 + A1 * y1; }

    void feed (Frame u, Frame h) noexcept
    {
        x2 = x1;
        x1 = u;
        y2 = y1;
        y1 = b0 * u + h;
    }

    Frame processSample (Frame u) noexcept
    {
        const Frame y = b0 * u + b1 * x1 + b2 * x2 + A2 * y2 + A1 * y1;
        x2 = x1;
        x1 = u;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The colour and difference stages run in "Precise" and "Insane" only.
bool runsDifferenceStages (QualityMode qualityMode) noexcept
{
    return isFullQuality (qualityMode);
}

// Passes the difference the bands made through the stage: input + stage (block - input).
template <typename Frame, typename Stage>
void applyDifferenceStage (SampleBlock<Frame>& block, const Frame* input, Stage& stage) noexcept
{
    const int n = block.usedFrames();

    for (int i = 0; i < n; ++i)
        block[i] -= input[i];

    stage.process (block.frames, n);

    for (int i = 0; i < n; ++i)
        block[i] += input[i];
}

template <typename Frame, typename Stage>
void applyDifferenceStage (SampleBlock<Frame>& block, const SampleBlock<Frame>& input, Stage& stage) noexcept
{
    applyDifferenceStage (block, input.frames, stage);
}

// The sum of count terms as a balanced tree, so that its latency grows with the logarithm of
// the count.
template <int count, typename Frame>
Frame treeSum (const Frame* terms) noexcept
{
    if constexpr (count == 1)
        return terms[0];
    else
        return treeSum<count / 2> (terms) + treeSum<count - count / 2> (terms + count / 2);
}

// Adds the parallel shares of one or two bands to acc, frame by frame. The bands are copied
// into locals for the pass, so that their states stay in registers and the two recursions run
// side by side.
template <typename Frame>
void addParallelShares (const Frame* x, Frame* acc, int n, RunningBand<Frame>& first) noexcept
{
    auto p = first;

    for (int k = 0; k < n; ++k)
        acc[k] += p.processSample (p.factor * x[k]);

    first = p;
}

template <typename Frame>
void addParallelShares (const Frame* x, Frame* acc, int n, RunningBand<Frame>& first,
                        RunningBand<Frame>& second) noexcept
{
    auto p = first, q = second;

    for (int k = 0; k < n; ++k)
    {
        const Frame shareP = p.processSample (p.factor * x[k]);
        const Frame shareQ = q.processSample (q.factor * x[k]);
        acc[k] += shareP;
        acc[k] += shareQ;
    }

    first = p;
    second = q;
}

// The feedback solve of count cut bands from acc into out (which may be acc): y = (acc - H) / (1 + C),
// H the cut bands' histories and C the sum of their factors c times b0; each cut band is then fed
// c y. The count is a constant, so that the loops over the bands unroll and their states stay in
// registers.
//
// A band's next history splits into a part proportional to y and one fixed before y is known:
// with the band fed u = c y it is K1 y + A1 h + s2, K1 = c (b1 + A1 b0), h the band's history
// and s2 = b2 u' + A2 y' what its last input u' and output y' leave (s2 moves on as K2 y + A2 h,
// K2 = c (b2 + A2 b0)). The band is run in those two states, h and s2, both scaled by
// 1 / (1 + C), so that y_k = (acc_k / (1 + C) - K y_(k-1)) - R_(k-1), K the sum of the bands' K1
// (scaled) and R the sum of their fixed parts A1 h + s2, which are ready a frame ahead: the solve's
// path from frame to frame is one multiply and two subtractions. The states go back into the
// direct form (inputs and outputs) at the end of the block.
template <int count, typename Frame>
void solveCuts (const Frame* acc, Frame* out, int n, const StaticBand<Frame>* cuts, double onePlusC) noexcept
{
    if (n <= 0)
        return;

    const double scale = 1.0 / onePlusC;
    Frame initial[count], s1[count], s2[count];
    double K1[count], K2[count], slope = 0.0;

    for (int j = 0; j < count; ++j)
    {
        const auto& c = cuts[j];
        const auto& state = *c.state;
        initial[j] = c.b1 * state.x1 + c.b2 * state.x2 + c.A2 * state.y2 + c.A1 * state.y1;
        s1[j] = scale * initial[j];
        s2[j] = scale * (c.b2 * state.x1 + c.A2 * state.y1);
        K1[j] = scale * (c.factor * (c.b1 + c.A1 * c.b0));
        K2[j] = scale * (c.factor * (c.b2 + c.A2 * c.b0));
        slope += K1[j];
    }

    Frame rest = treeSum<count> (s1), previous {};

    // The scaled histories of the last two frames, from which the direct-form states are made.
    Frame histories[2][count];

    for (int k = 0; k < n; ++k)
    {
        if (k >= n - 2)
            for (int j = 0; j < count; ++j)
                histories[n - k - 1][j] = s1[j];

        const Frame y = (scale * acc[k] - slope * previous) - rest;
        Frame rests[count];

        for (int j = 0; j < count; ++j)
        {
            const auto& c = cuts[j];
            rests[j] = c.A1 * s1[j] + s2[j];
            s2[j] = K2[j] * y + c.A2 * s1[j];
            s1[j] = K1[j] * y + rests[j];
        }

        rest = treeSum<count> (rests);
        previous = y;
        out[k] = y;
    }

    // histories[0] is frame n - 1's, histories[1] frame n - 2's (when n > 1); the first frame's
    // is taken unscaled, so that a block of one frame feeds the bands exactly as the direct form.
    for (int j = 0; j < count; ++j)
    {
        const auto& c = cuts[j];
        auto& state = *c.state;

        if (n > 1)
        {
            state.x2 = c.factor * out[n - 2];
            state.y2 = c.b0 * state.x2 + (n == 2 ? initial[j] : onePlusC * histories[1][j]);
        }
        else
        {
            state.x2 = state.x1;
            state.y2 = state.y1;
        }

        state.x1 = c.factor * out[n - 1];
        state.y1 = c.b0 * state.x1 + (n == 1 ? initial[j] : onePlusC * histories[0][j]);
    }
}

template <typename Frame>
void solveCuts (const Frame* acc, Frame* out, int n, const StaticBand<Frame>* cuts, int count, double onePlusC) noexcept
{
    switch (count)
    {
        case 1:
            solveCuts<1> (acc, out, n, cuts, onePlusC);
            break;
        case 2:
            solveCuts<2> (acc, out, n, cuts, onePlusC);
            break;
        case 3:
            solveCuts<3> (acc, out, n, cuts, onePlusC);
            break;
        case 4:
            solveCuts<4> (acc, out, n, cuts, onePlusC);
            break;
        case 5:
            solveCuts<5> (acc, out, n, cuts, onePlusC);
            break;
        case 6:
            solveCuts<6> (acc, out, n, cuts, onePlusC);
            break;
        default:
            std::copy_n (acc, n, out);
            break;
    }
}

// The cut bands one after another, in band order: each divides the running output by its own
// 1 + c F, y = (y - h) / (1 + c b0), and is fed c y.
template <int count, typename Frame>
void cascadeCuts (Frame* acc, int n, RunningBand<Frame>* cutBands) noexcept
{
    std::array<RunningBand<Frame>, (size_t) count> cuts;
    std::copy_n (cutBands, count, cuts.begin());

    Frame scales[count];

    for (int j = 0; j < count; ++j)
        scales[j] = 1.0 / (1.0 + cuts[(size_t) j].factor * cuts[(size_t) j].b0);

    for (int k = 0; k < n; ++k)
    {
        Frame y = acc[k];

        for (int j = 0; j < count; ++j)
        {
            auto& c = cuts[(size_t) j];
            const Frame h = c.history();
            y = (y - h) * scales[j];
            c.feed (c.factor * y, h);
        }

        acc[k] = y;
    }

    std::copy_n (cuts.begin(), count, cutBands);
}

template <typename Frame>
void cascadeCuts (Frame* acc, int n, RunningBand<Frame>* cuts, int count) noexcept
{
    switch (count)
    {
        case 1:
            cascadeCuts<1> (acc, n, cuts);
            break;
        case 2:
            cascadeCuts<2> (acc, n, cuts);
            break;
        case 3:
            cascadeCuts<3> (acc, n, cuts);
            break;
        case 4:
            cascadeCuts<4> (acc, n, cuts);
            break;
        case 5:
            cascadeCuts<5> (acc, n, cuts);
            break;
        case 6:
            cascadeCuts<6> (acc, n, cuts);
            break;
        default:
            break;
    }
}

// The feedback solve of runMusicalDynamic over count mixed bands, frame by frame: a band boosts
// in the lanes of its boost mask (its share (g - a) x adds b0 u + h to acc) and is in the feedback
// loop in the others (c = a / g - 1, given per frame in factors); y = (acc - H) / (1 + C), then
// every band is fed. acc holds the wide band's and the all-boost bands' output and receives y. As
// in solveCuts, the count is a constant and the bands are copied into locals, so that their states
// stay in registers. 1 + C depends on the gains alone, so its reciprocal is taken ahead of the
// recursion, whose critical path then holds a multiplication instead of a division.
//
// In the lanes of cascadeLanes the looped bands run one after another instead (cascadeCuts);
// withCascade false skips that work where no lane needs it.
template <int count, bool withCascade, typename Frame>
void solveMixed (Frame* acc, const Frame* x, const Frame* a, int n, RunningBand<Frame>* mixedBands,
                 const Frame* const* gains, const Frame* const* factors, const LaneMask<Frame>* boostLanes,
                 LaneMask<Frame> cascadeLanes) noexcept
{
    std::array<RunningBand<Frame>, (size_t) count> bands;
    std::copy_n (mixedBands, count, bands.begin());
    const Frame zero {};

    // A band that boosts in no lane, the usual mixed band, needs no parallel share: every select
    // below would take its feedback side.
    bool boostsNowhere[count];

    for (int j = 0; j < count; ++j)
        boostsNowhere[j] = ! anyLane (boostLanes[j]);

    Frame inverseDenominators[SampleBlock<Frame>::capacity];

    for (int k = 0; k < n; ++k)
    {
        Frame C {};

        for (int j = 0; j < count; ++j)
            C += boostLanes[j] ? zero : factors[j][k] * bands[(size_t) j].b0;

        inverseDenominators[k] = 1.0 / (1.0 + C);
    }

    for (int k = 0; k < n; ++k)
    {
        Frame y = acc[k], H {};
        Frame histories[count], shares[count] {};

        for (int j = 0; j < count; ++j)
        {
            const auto& band = bands[(size_t) j];
            histories[j] = band.history();

            if (boostsNowhere[j])
            {
                H += histories[j];
                continue;
            }

            const auto boost = boostLanes[j];
            shares[j] = (gains[j][k] - a[k]) * x[k];
            y += boost ? band.b0 * shares[j] + histories[j] : zero;
            H += boost ? zero : histories[j];
        }

        Frame out = (y - H) * inverseDenominators[k];

        if constexpr (withCascade)
        {
            Frame chained = y, fedChained[count];

            for (int j = 0; j < count; ++j)
            {
                const Frame stage = (chained - histories[j]) / (1.0 + factors[j][k] * bands[(size_t) j].b0);
                chained = boostsNowhere[j] ? stage : (boostLanes[j] ? chained : stage);
                fedChained[j] = factors[j][k] * chained;
            }

            out = cascadeLanes ? chained : out;

            for (int j = 0; j < count; ++j)
            {
                const Frame fedBack = cascadeLanes ? fedChained[j] : factors[j][k] * out;
                bands[(size_t) j].feed (boostsNowhere[j] ? fedBack : (boostLanes[j] ? shares[j] : fedBack),
                                        histories[j]);
            }
        }
        else
        {
            for (int j = 0; j < count; ++j)
            {
                const Frame fedBack = factors[j][k] * out;
                bands[(size_t) j].feed (boostsNowhere[j] ? fedBack : (boostLanes[j] ? shares[j] : fedBack),
                                        histories[j]);
            }
        }

        acc[k] = out;
    }

    std::copy_n (bands.begin(), count, mixedBands);
}

template <bool withCascade, typename Frame>
void solveMixed (Frame* acc, const Frame* x, const Frame* a, int n, RunningBand<Frame>* bands, int count,
                 const Frame* const* gains, const Frame* const* factors, const LaneMask<Frame>* boostLanes,
                 LaneMask<Frame> cascadeLanes) noexcept
{
    switch (count)
    {
        case 1:
            solveMixed<1, withCascade> (acc, x, a, n, bands, gains, factors, boostLanes, cascadeLanes);
            break;
        case 2:
            solveMixed<2, withCascade> (acc, x, a, n, bands, gains, factors, boostLanes, cascadeLanes);
            break;
        case 3:
            solveMixed<3, withCascade> (acc, x, a, n, bands, gains, factors, boostLanes, cascadeLanes);
            break;
        case 4:
            solveMixed<4, withCascade> (acc, x, a, n, bands, gains, factors, boostLanes, cascadeLanes);
            break;
        case 5:
            solveMixed<5, withCascade> (acc, x, a, n, bands, gains, factors, boostLanes, cascadeLanes);
            break;
        case 6:
            solveMixed<6, withCascade> (acc, x, a, n, bands, gains, factors, boostLanes, cascadeLanes);
            break;
        default:
            break;
    }
}

// solveMixed where every band is in the loop in every lane and no lane cascades (the usual case),
// with the recursion split as in solveCuts: each band runs in two states, its history h and the
// part s2 its last input and output leave, so that y_k = (acc_k / (1 + C_k) - S_k y_(k-1)) - R_(k-1)
// / (1 + C_k), S_k the sum of the bands' K1 = c (b1 + A1 b0) of frame k - 1 over 1 + C_k and R
// the sum of the bands' A1 h + s2, which are ready a frame ahead. The factors move from frame to
// frame, so the states stay unscaled and the rows of K1, K2 = c (b2 + A2 b0), S and acc / (1 + C)
// are made for the whole block ahead of the recursion, whose path from frame to frame is then one
// multiply and two subtractions. Frame 0 is solved as in solveMixed; the states go back into the
// direct form at the end of the block.
template <int count, typename Frame>
void solveLooped (Frame* acc, int n, RunningBand<Frame>* loopedBands, const Frame* const* factors) noexcept
{
    if (n <= 0)
        return;

    constexpr int capacity = SampleBlock<Frame>::capacity;
    std::array<RunningBand<Frame>, (size_t) count> bands;
    std::copy_n (loopedBands, count, bands.begin());

    Frame K1[count][capacity], K2[count][capacity];
    Frame inverses[capacity], slopes[capacity], scaled[capacity];

    for (int k = 0; k < n; ++k)
    {
        Frame C {}, slope {};

        for (int j = 0; j < count; ++j)
        {
            const auto& band = bands[(size_t) j];
            const Frame c = factors[j][k];
            C += c * band.b0;
            K1[j][k] = c * (band.b1 + band.A1 * band.b0);
            K2[j][k] = c * (band.b2 + band.A2 * band.b0);
        }

        inverses[k] = 1.0 / (1.0 + C);
        scaled[k] = acc[k] * inverses[k];

        if (k > 0)
        {
            for (int j = 0; j < count; ++j)
                slope += K1[j][k - 1];

            slopes[k] = inverses[k] * slope;
        }
    }

    Frame h[count], s2[count], rests[count], H {};

    for (int j = 0; j < count; ++j)
    {
        const auto& band = bands[(size_t) j];
        h[j] = band.history();
        s2[j] = band.b2 * band.x1 + band.A2 * band.y1;
        H += h[j];
    }

    Frame previous = (acc[0] - H) * inverses[0];
    acc[0] = previous;

    // The histories of the last two frames, from which the direct-form states are made.
    Frame histories[2][count];

    for (int j = 0; j < count; ++j)
    {
        rests[j] = bands[(size_t) j].A1 * h[j] + s2[j];
        histories[n > 1 ? 1 : 0][j] = h[j];
    }

    Frame rest = treeSum<count> (rests);

    for (int k = 1; k < n; ++k)
    {
        const Frame y = (scaled[k] - slopes[k] * previous) - inverses[k] * rest;

        for (int j = 0; j < count; ++j)
        {
            const auto& band = bands[(size_t) j];
            s2[j] = K2[j][k - 1] * previous + band.A2 * h[j];
            h[j] = K1[j][k - 1] * previous + rests[j];
            rests[j] = band.A1 * h[j] + s2[j];
        }

        if (k >= n - 2)
            for (int j = 0; j < count; ++j)
                histories[n - 1 - k][j] = h[j];

        rest = treeSum<count> (rests);
        previous = y;
        acc[k] = y;
    }

    for (int j = 0; j < count; ++j)
    {
        auto& band = bands[(size_t) j];

        if (n > 1)
        {
            band.x2 = factors[j][n - 2] * acc[n - 2];
            band.y2 = band.b0 * band.x2 + histories[1][j];
        }
        else
        {
            band.x2 = band.x1;
            band.y2 = band.y1;
        }

        band.x1 = factors[j][n - 1] * acc[n - 1];
        band.y1 = band.b0 * band.x1 + histories[0][j];
    }

    std::copy_n (bands.begin(), count, loopedBands);
}

template <typename Frame>
void solveLooped (Frame* acc, int n, RunningBand<Frame>* bands, int count, const Frame* const* factors) noexcept
{
    switch (count)
    {
        case 1:
            solveLooped<1> (acc, n, bands, factors);
            break;
        case 2:
            solveLooped<2> (acc, n, bands, factors);
            break;
        case 3:
            solveLooped<3> (acc, n, bands, factors);
            break;
        case 4:
            solveLooped<4> (acc, n, bands, factors);
            break;
        case 5:
            solveLooped<5> (acc, n, bands, factors);
            break;
        case 6:
            solveLooped<6> (acc, n, bands, factors);
            break;
        default:
            break;
    }
}

// The range of c = a / g - 1 over the frames of one lane where a band is in the loop, and the
// gain of its deepest cut. A frame where the band stays out of the loop counts as c = 0, as the
// band then adds nothing to it. A gain that is not a number gives a range that no loop passes.
struct FactorRange
{
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    double deepestGain = 1.0;
    bool outsideSometimes = false;
    bool notANumber = false;

    bool isLooped() const noexcept { return notANumber || lowest <= highest; }

    template <typename SourceFrame>
    void addTo (CutLoopBand* loop, int& count, const BiquadSection<SourceFrame>& section) const noexcept
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double low = notANumber ? nan : (outsideSometimes ? std::min (lowest, 0.0) : lowest);
        const double high = notANumber ? nan : (outsideSometimes ? std::max (highest, 0.0) : highest);
        loop[count++] = { section.b0, section.b1, section.b2, section.A1, section.A2, low, high };
    }
};

// FactorRange of every lane at once, for a band in the loop on every frame, from the factors c
// of a block computed ahead. Each lane makes exactly the choices of FactorRange, so that lane (l)
// has the range its frames would give one by one; the gain of the deepest cut is not tracked, as
// the "Musical" loop takes the band's own design.
template <typename Frame>
struct FactorRanges
{
    Frame lowest = broadcastFrame<Frame> (std::numeric_limits<double>::infinity());
    Frame highest = broadcastFrame<Frame> (-std::numeric_limits<double>::infinity());
    LaneMask<Frame> notANumber {};

    void add (Frame c) noexcept
    {
        notANumber = eitherLane (notANumber, c != c);
        lowest = c < lowest ? c : lowest;
        highest = c > highest ? c : highest;
    }

    FactorRange lane (int l) const noexcept
    {
        FactorRange range;
        range.lowest = frameLane (lowest, l);
        range.highest = frameLane (highest, l);
        range.notANumber = laneIsSet (notANumber, l);
        return range;
    }
};

// FactorRange of every lane at once for a band in the loop on the frames where it cuts (its gain
// below the wide gain, or either of them NaN), from the block's gains: each lane makes exactly
// the choices FactorRange makes frame by frame, the deepest cut's gain included, and one
// division serves every lane (lanes outside the loop divide too, and their quotients go unused).
template <typename Frame>
struct CutRanges
{
    Frame lowest = broadcastFrame<Frame> (std::numeric_limits<double>::infinity());
    Frame highest = broadcastFrame<Frame> (-std::numeric_limits<double>::infinity());
    Frame deepestGain = broadcastFrame<Frame> (1.0);
    Frame outside {};    // 1 in a lane with a frame outside the loop
    Frame notANumber {}; // 1 in a lane with a quotient that is not a number

    // The frames of a block in order, each frame's factor c into factors.
    void addBlock (const Frame* wide, const Frame* g, int n, Frame* factors) noexcept
    {
        if constexpr (std::is_same_v<Frame, StereoFrame>)
        {
            if (kzv::dsp::cpuHasAvx2Fma())
            {
                bankRowsAvx2::CutRange range { lowest, highest, deepestGain, outside, notANumber };
                bankRowsAvx2::cutRange (wide, g, n, range, factors);
                lowest = range.lowest;
                highest = range.highest;
                deepestGain = range.deepestGain;
                outside = range.outside;
                notANumber = range.notANumber;
                return;
            }
        }

        for (int k = 0; k < n; ++k)
            factors[k] = add (wide[k], g[k]);
    }

    Frame add (Frame wide, Frame g) noexcept
    {
        const Frame one = broadcastFrame<Frame> (1.0);
        const Frame c = wide / g - 1.0;

        // The quotients of the frames in the loop (where g >= wide fails), and outside it NaN
        // for the range, which no comparison takes, and 0 for the test for NaN.
        const LaneMask<Frame> boosts = g >= wide;
        const Frame cutC = boosts ? broadcastFrame<Frame> (std::numeric_limits<double>::quiet_NaN()) : c;
        const Frame cutOrZero = boosts ? Frame {} : c;
        outside = boosts ? one : outside;
        notANumber = cutOrZero == cutOrZero ? notANumber : one;
        lowest = cutC < lowest ? cutC : lowest;
        deepestGain = cutC > highest ? g : deepestGain;
        highest = cutC > highest ? cutC : highest;
        return c;
    }

    FactorRange lane (int l) const noexcept
    {
        FactorRange range;
        range.lowest = frameLane (lowest, l);
        range.highest = frameLane (highest, l);
        range.deepestGain = frameLane (deepestGain, l);
        range.outsideSometimes = frameLane (outside, l) != 0.0;
        range.notANumber = frameLane (notANumber, l) != 0.0;
        return range;
    }
};

// Per lane, the bands in the loop over a block; the lanes whose loop fails the test.
template <typename Frame>
struct BlockLoops
{
    static constexpr int lanes = frameLaneCount<Frame>;

    CutLoopBand bands[lanes][maximumCutLoopBands];
    int counts[lanes] {};

    template <typename SourceFrame>
    void add (int lane, const FactorRange& range, const BiquadSection<SourceFrame>& section) noexcept
    {
        if (range.isLooped())
            range.addTo (bands[lane], counts[lane], section);
    }

    // Each lane's ranges are tested with some slack, so that while a lane's gains move only a
    // little from block to block its remembered answer serves. Two lanes that both hold a loop
    // are asked at once, so that loops of as many bands are tested side by side.
    LaneMask<Frame> unstableLanes (std::array<CutLoopCheck, lanes>& checks) const noexcept
    {
        constexpr double slack = 0.1;
        Frame flags {};

        if constexpr (lanes == 2)
        {
            if (counts[0] >= 2 && counts[1] >= 2)
            {
                const auto stable =
                    CutLoopCheck::areStable (checks, { bands[0], bands[1] }, { counts[0], counts[1] }, slack);

                for (int lane = 0; lane < lanes; ++lane)
                    setFrameLane (flags, lane, stable[(size_t) lane] ? 0.0 : 1.0);

                return flags != Frame {};
            }
        }

        for (int lane = 0; lane < lanes; ++lane)
        {
            const bool stable = counts[lane] < 2 || checks[(size_t) lane].isStable (bands[lane], counts[lane], slack);
            setFrameLane (flags, lane, stable ? 0.0 : 1.0);
        }

        return flags != Frame {};
    }
};

// A band for the static passes: the section's coefficients, its input factor and its state.
template <typename Frame, typename SourceFrame>
StaticBand<Frame> staticBandOf (BiquadState<Frame>& filter, const BiquadSection<SourceFrame>& source,
                                double factor) noexcept
{
    return { source.b0, source.b1, source.b2, source.A1, source.A2, factor, &filter };
}

template <typename Frame>
RunningBand<Frame> runningBandOf (const StaticBand<Frame>& band) noexcept
{
    BiquadSection<MonoFrame> source;
    source.b0 = band.b0;
    source.b1 = band.b1;
    source.b2 = band.b2;
    source.A1 = band.A1;
    source.A2 = band.A2;

    RunningBand<Frame> running;
    running.load (*band.state, source, band.factor);
    return running;
}

// For each of count bands in turn, y[k] += the band's filter run on its share (g[k] - a[k]) x[k].
template <typename Frame>
void addBoostingShares (const Frame* x, const Frame* a, Frame* y, int n, BiquadSection<Frame>* const* filters,
                        const Frame* const* gains, int count) noexcept
{
    if constexpr (std::is_same_v<Frame, StereoFrame>)
    {
        if (kzv::dsp::cpuHasAvx2Fma())
        {
            musicalBoostsAvx2::addShares (x, a, y, n, filters, gains, count);
            return;
        }
    }

    for (int j = 0; j < count; ++j)
    {
        const Frame* g = gains[j];
        Frame share[SampleBlock<Frame>::capacity];

        for (int k = 0; k < n; ++k)
            share[k] = (g[k] - a[k]) * x[k];

        filters[j]->processBlock (share, share, n);

        for (int k = 0; k < n; ++k)
            y[k] += share[k];
    }
}

// Whether the rows g and a are equal on every frame in every lane.
template <typename Frame>
bool equalThroughout (const Frame* g, const Frame* a, int n) noexcept
{
    LaneMask<Frame> unity = everyLane<Frame>();

    for (int k = 0; k < n; ++k)
        unity = bothLanes (unity, g[k] == a[k]);

    return allLanes (unity);
}

// A stereo lane mask from bits 0 (left) and 1 (right).
inline StereoMask stereoMaskOf (int bits) noexcept
{
    return StereoMask { (bits & 1) != 0 ? -1 : 0, (bits & 2) != 0 ? -1 : 0 };
}

template <typename Frame>
void copyFrames (const SampleBlock<Frame>& from, SampleBlock<Frame>& to, int count) noexcept
{
    std::copy (from.frames, from.frames + count, to.frames);
}
} // namespace

template <typename Frame>
template <typename Source>
void BandBank<Frame>::runSolo (Block& block, const GainTable* table, const double* gains,
                               const Source& coefficientsOf) noexcept
{
    // Only the selected bands are heard, each at its own gain; the wide gain does not apply.
    const int n = block.usedFrames();
    Block sum;
    sum.count = n;

    for (int b = 0; b < bandCount; ++b)
    {
        if (! bands.bandActive[(size_t) b] || ! bands.bandSelected[(size_t) b])
            continue;

        Block share = block.scaledCopy (table == nullptr ? gains[b] : 1.0);

        if (table != nullptr)
            for (int k = 0; k < n; ++k)
                share[k] *= (*table)[b][k];

        bands.designsA[(size_t) b].processBlock (coefficientsOf (b), share.frames, share.frames, n);
        sum.add (share);
    }

    copyFrames (sum, block, n);

    if (runsDifferenceStages (bands.qualityMode))
        bands.colourStage.process (block.frames, n);
}

template <typename Frame>
template <typename Source>
void BandBank<Frame>::runStatic (Block& block, const double* s, const Source& coefficientsOf) noexcept
{
    const int n = block.usedFrames();
    const double a = s[wideBand];

    StaticBand<Frame> parallel[bandCount], cuts[bandCount];
    CutLoopBand loop[bandCount];
    int parallelCount = 0, cutCount = 0;
    double C = 0.0;

    for (int b = 0; b < bandCount; ++b)
    {
        if (! bands.bandActive[(size_t) b])
            continue;

        auto& filter = bands.designsA[(size_t) b];
        const auto& source = coefficientsOf (b);

        if (BandFilterSet<Frame>::isAtWideGain (s[b], a))
        {
            // Not heard, but its state keeps decaying until it is silent (a silent state stays
            // silent).
            if (! bands.isBandSilent (b))
            {
                const Frame silence[Block::capacity] {};
                filter.advance (source, silence, n);
                bands.snapSilentBand (b);
            }
        }
        else if (s[b] > a)
        {
            parallel[parallelCount++] = staticBandOf (filter, source, s[b] - a);
        }
        else if (s[b] < a)
        {
            const double c = a / s[b] - 1.0;
            loop[cutCount] = { source.b0, source.b1, source.b2, source.A1, source.A2, c, c };
            cuts[cutCount++] = staticBandOf (filter, source, c);
            C += c * source.b0;
        }
    }

    const bool cascade = cutCount > 1 && ! bands.staticCutLoop.isStable (loop, cutCount);
    Frame* frames = block.frames;

    if constexpr (std::is_same_v<Frame, StereoFrame>)
    {
        if (! cascade && kzv::dsp::cpuHasAvx2Fma())
        {
            staticBandsAvx2::addParallelShares (frames, frames, n, a, parallel, parallelCount);
            staticBandsAvx2::solveCuts (frames, n, cuts, cutCount, 1.0 + C);
            return;
        }
    }

    // The parallel bands two at a time, then the cut bands; the sums keep the band order.
    Frame acc[Block::capacity];

    for (int k = 0; k < n; ++k)
        acc[k] = a * frames[k];

    for (int j = 0; j < parallelCount; j += 2)
    {
        auto first = runningBandOf (parallel[j]);

        if (j + 1 < parallelCount)
        {
            auto second = runningBandOf (parallel[j + 1]);
            addParallelShares (frames, acc, n, first, second);
            second.store();
        }
        else
        {
            addParallelShares (frames, acc, n, first);
        }

        first.store();
    }

    if (! cascade)
    {
        solveCuts (acc, frames, n, cuts, cutCount, 1.0 + C);
        return;
    }

    RunningBand<Frame> running[bandCount];

    for (int j = 0; j < cutCount; ++j)
        running[j] = runningBandOf (cuts[j]);

    cascadeCuts (acc, n, running, cutCount);

    for (int j = 0; j < cutCount; ++j)
        running[j].store();

    std::copy_n (acc, n, frames);
}

template <typename Frame>
void BandBank<Frame>::runMusicalStatic (Block& block, const double* gains) noexcept
{
    const auto designs = [this] (int b) -> const BiquadSection<Frame>& { return bands.designsA[(size_t) b]; };

    if (bands.soloActive)
    {
        runSolo (block, nullptr, gains, designs);
        return;
    }

    if (! runsDifferenceStages (bands.qualityMode))
    {
        runStatic (block, gains, designs);
        return;
    }

    const Block input = block;
    runStatic (block, gains, designs);
    applyDifferenceStage (block, input, bands.colourStage);
}

template <typename Frame>
void BandBank<Frame>::runSurgicalStatic (Block& block, const double* gains) noexcept
{
    for (int b = 0; b < bandCount; ++b)
        if (bands.bandActive[(size_t) b])
            bands.refreshBlend (b, broadcastFrame<Frame> (gains[b]));

    const auto blends = [this] (int b) { return bands.blendedSection (b, 0); };

    if (bands.soloActive)
    {
        runSolo (block, nullptr, gains, blends);
        return;
    }

    if (! runsDifferenceStages (bands.qualityMode))
    {
        runStatic (block, gains, blends);
        return;
    }

    const Block input = block;
    runStatic (block, gains, blends);
    applyDifferenceStage (block, input, bands.differenceHighPass);
}

template <typename Frame>
void BandBank<Frame>::runMusicalDynamic (Block& block, const GainTable& table, const int* atOrAboveLanes) noexcept
{
    const auto designs = [this] (int b) -> const BiquadSection<Frame>& { return bands.designsA[(size_t) b]; };

    if (bands.soloActive)
    {
        runSolo (block, &table, nullptr, designs);
        return;
    }

    // The output builds up in the block itself; the frames in use of the input are kept aside.
    const int n = block.usedFrames();
    const Frame* a = table[wideBand];
    Frame* y = block.frames;
    Frame x[Block::capacity];

    for (int k = 0; k < n; ++k)
    {
        x[k] = y[k];
        y[k] = a[k] * x[k];
    }

    // A band below the wide gain on any frame of a lane runs in the feedback form for the whole
    // block in that lane; the others add their parallel share block-wise.
    RunningBand<Frame> mixedBands[bandCount];
    BiquadSection<Frame>* mixedFilters[bandCount];
    const Frame* mixedGains[bandCount];
    const Frame* mixedFactors[bandCount];
    LaneMask<Frame> boostLanes[bandCount];
    int mixedCount = 0;

    // The bands at or above the wide gain throughout, which add their parallel shares.
    BiquadSection<Frame>* boostingFilters[bandCount];
    const Frame* boostingGains[bandCount];
    int boostingCount = 0;

    // The feedback coefficients c = a / g - 1 of the mixed bands, for the whole block at once.
    Frame factorRows[bandCount][Block::capacity];

    // The loop's stability is decided per lane for the whole block, over the range each mixed
    // band's feedback coefficient takes in it.
    BlockLoops<Frame> loops;

    bool vectorRows = false;

    if constexpr (std::is_same_v<Frame, StereoFrame>)
        vectorRows = kzv::dsp::cpuHasAvx2Fma();

    for (int b = 0; b < bandCount; ++b)
    {
        if (! bands.bandActive[(size_t) b])
            continue;

        const Frame* g = table[b];
        LaneMask<Frame> boost = everyLane<Frame>();

        if constexpr (std::is_same_v<Frame, StereoFrame>)
        {
            if (vectorRows)
                boost = stereoMaskOf (atOrAboveLanes != nullptr ? atOrAboveLanes[b]
                                                                : bankRowsAvx2::lanesAtOrAbove (g, a, n));
        }

        if (! vectorRows)
            for (int k = 0; k < n; ++k)
                boost = bothLanes (boost, g[k] >= a[k]);

        // At the wide gain throughout, a silent band would be fed zeros and add zeros. Such a band
        // is at or above the wide gain throughout, so only then are the gains compared for equality.
        if (allLanes (boost) && bands.isBandSilent (b) && equalThroughout (g, a, n))
            continue;

        if (allLanes (boost))
        {
            boostingFilters[boostingCount] = &bands.designsA[(size_t) b];
            boostingGains[boostingCount++] = g;
        }
        else
        {
            auto& filter = bands.designsA[(size_t) b];
            Frame* factors = factorRows[mixedCount];

            if (! vectorRows)
            {
                FactorRanges<Frame> ranges;

                for (int k = 0; k < n; ++k)
                {
                    factors[k] = a[k] / g[k] - 1.0;
                    ranges.add (factors[k]);
                }

                for (int lane = 0; lane < frameLaneCount<Frame>; ++lane)
                    if (! laneIsSet (boost, lane))
                        loops.add (lane, ranges.lane (lane), filter);
            }

            mixedFilters[mixedCount] = &filter;
            mixedBands[mixedCount].load (filter, filter, 0.0);
            mixedGains[mixedCount] = g;
            mixedFactors[mixedCount] = factors;
            boostLanes[mixedCount++] = boost;
        }
    }

    // The vector rows make every mixed band's factors at once, sharing one division per frame.
    if constexpr (std::is_same_v<Frame, StereoFrame>)
    {
        if (vectorRows && mixedCount > 0)
        {
            Frame* rows[bandCount];
            bankRowsAvx2::RowRange rowRanges[bandCount];

            for (int j = 0; j < mixedCount; ++j)
                rows[j] = factorRows[j];

            bankRowsAvx2::factors (a, mixedGains, mixedCount, n, rows, rowRanges);

            for (int j = 0; j < mixedCount; ++j)
            {
                FactorRanges<Frame> ranges;
                ranges.lowest = rowRanges[j].lowest;
                ranges.highest = rowRanges[j].highest;
                ranges.notANumber = stereoMaskOf (rowRanges[j].notANumberLanes);

                for (int lane = 0; lane < frameLaneCount<Frame>; ++lane)
                    if (! laneIsSet (boostLanes[j], lane))
                        loops.add (lane, ranges.lane (lane), *mixedFilters[j]);
            }
        }
    }

    const auto cascadeLanes = loops.unstableLanes (bands.dynamicCutLoops);
    bool boostsSomewhere = false;

    for (int j = 0; j < mixedCount; ++j)
        boostsSomewhere = boostsSomewhere || anyLane (boostLanes[j]);

    // The wider loop works on the filters themselves; the other forms on their copies.
    bool filtersWritten = false;

    if (! boostsSomewhere && ! anyLane (cascadeLanes))
    {
        if constexpr (std::is_same_v<Frame, StereoFrame>)
        {
            if (vectorRows)
            {
                musicalLoopAvx2::solve (x, a, y, n, boostingFilters, boostingGains, boostingCount, mixedFilters,
                                        mixedFactors, mixedCount);
                filtersWritten = true;
            }
        }

        if (! filtersWritten)
        {
            addBoostingShares (x, a, y, n, boostingFilters, boostingGains, boostingCount);
            solveLooped (y, n, mixedBands, mixedCount, mixedFactors);
        }
    }
    else
    {
        addBoostingShares (x, a, y, n, boostingFilters, boostingGains, boostingCount);

        if (anyLane (cascadeLanes))
            solveMixed<true> (y, x, a, n, mixedBands, mixedCount, mixedGains, mixedFactors, boostLanes, cascadeLanes);
        else
            solveMixed<false> (y, x, a, n, mixedBands, mixedCount, mixedGains, mixedFactors, boostLanes, cascadeLanes);
    }

    for (int j = 0; j < mixedCount && ! filtersWritten; ++j)
        mixedBands[j].store();

    if (runsDifferenceStages (bands.qualityMode))
        applyDifferenceStage (block, x, bands.colourStage);
}

template <typename Frame>
void BandBank<Frame>::runSurgicalDynamic (Block& block, const GainTable& table) noexcept
{
    const int n = block.usedFrames();
    const Block input = block;
    const bool solo = bands.soloActive;
    const Frame* a = table[wideBand];

    // The loop's stability is decided per lane for the whole block: a band joins the loop on the
    // frames where it cuts, with the blend of its deepest cut in the block (the blends of nearby
    // gains differ little) and the range its feedback coefficient takes. Solo has no loop. The
    // feedback factors a / g - 1 the ranges divide for are kept for the frames.
    BlockLoops<Frame> loops;
    Frame factorRows[bandCount][Block::capacity];

    for (int b = 0; b < bandCount && ! solo; ++b)
    {
        if (! bands.bandActive[(size_t) b])
            continue;

        CutRanges<Frame> ranges;
        ranges.addBlock (a, table[b], n, factorRows[b]);

        for (int lane = 0; lane < frameLaneCount<Frame>; ++lane)
        {
            const FactorRange range = ranges.lane (lane);

            if (range.isLooped())
                loops.add (lane, range, bands.getBlendedSection (b, range.deepestGain));
        }
    }

    const auto cascadeLanes = loops.unstableLanes (bands.dynamicCutLoops);

    // A silent band at the wide gain throughout adds zeros and is fed zeros, so it stays silent:
    // it is left out (but not under solo, where it is heard at its own gain).
    bool passive[bandCount] {};

    for (int b = 0; b < bandCount && ! solo; ++b)
    {
        if (! bands.bandActive[(size_t) b] || ! bands.isBandSilent (b))
            continue;

        LaneMask<Frame> unity = everyLane<Frame>();

        for (int k = 0; k < n; ++k)
            unity = bothLanes (unity, table[b][k] == a[k]);

        passive[b] = allLanes (unity);
    }

    SurgicalFrames<Frame> frames;
    frames.input = input.frames;
    frames.output = block.frames;
    frames.n = n;
    frames.wideGains = a;
    frames.solo = solo;
    frames.cascading = anyLane (cascadeLanes);
    frames.cascadeLanes = cascadeLanes;

    // The bands the frames run, and their blends for the whole block ahead of the recursion.
    typename BandFilterSet<Frame>::BlendRows blends[bandCount];

    for (int b = 0; b < bandCount; ++b)
    {
        if (! bands.bandActive[(size_t) b] || (solo && ! bands.bandSelected[(size_t) b]) || passive[b])
            continue;

        bands.blendBlock (b, table[b], n, blends[b]);

        // Solo found no ranges; its frames read factors they then leave unused.
        if (solo)
            for (int k = 0; k < n; ++k)
                factorRows[b][k] = a[k] / table[b][k] - 1.0;

        const int j = frames.count++;
        frames.filters[j] = &bands.designsA[(size_t) b];
        frames.gains[j] = table[b];
        frames.blends[j] = &blends[b];
        frames.factors[j] = factorRows[b];
    }

    if constexpr (std::is_same_v<Frame, StereoFrame>)
    {
        if (kzv::dsp::cpuHasAvx2Fma())
            surgicalFramesAvx2::run (frames);
        else
            runSurgicalFrames (frames);
    }
    else
    {
        runSurgicalFrames (frames);
    }

    if (! runsDifferenceStages (bands.qualityMode))
        return;

    if (solo)
        bands.colourStage.process (block.frames, n);
    else
        applyDifferenceStage (block, input, bands.differenceHighPass);
}

template <typename Frame>
typename BandBank<Frame>::Coefficients BandBank<Frame>::getBlendedSection (int band, double gain) const noexcept
{
    return bands.getBlendedSection (band, gain);
}

template void BandBank<MonoFrame>::runMusicalStatic (Block&, const double*) noexcept;
template void BandBank<StereoFrame>::runMusicalStatic (Block&, const double*) noexcept;
template void BandBank<MonoFrame>::runSurgicalStatic (Block&, const double*) noexcept;
template void BandBank<StereoFrame>::runSurgicalStatic (Block&, const double*) noexcept;
template void BandBank<MonoFrame>::runMusicalDynamic (Block&, const GainTable&, const int*) noexcept;
template void BandBank<StereoFrame>::runMusicalDynamic (Block&, const GainTable&, const int*) noexcept;
template void BandBank<MonoFrame>::runSurgicalDynamic (Block&, const GainTable&) noexcept;
template void BandBank<StereoFrame>::runSurgicalDynamic (Block&, const GainTable&) noexcept;
template BiquadSection<MonoFrame> BandBank<MonoFrame>::getBlendedSection (int, double) const noexcept;
template BiquadSection<MonoFrame> BandBank<StereoFrame>::getBlendedSection (int, double) const noexcept;
