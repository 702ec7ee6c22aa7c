#include "dsp/dynamics/BandDetector.h"
#include "dsp/dynamics/DetectorLanes.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/FrameLanes.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
constexpr double pi = 3.141592653589793;

// Frequencies of the 1 ms and 20 ms time constants: a one-pole has 10^(-1/2) of a step left
// after t when fc = (ln (10) / 2) / (2 pi t).
constexpr double timeToFrequency = 1.151292546497023;
constexpr double followerFrequency = 183.23389971985694;
constexpr double slowFrequency = 9.161694985992847;
constexpr double besselFrequency = 7440.476190476191;

using detectorSteps::riseWidth;
using detectorSteps::smallestBoundedPower;
using detectorSteps::transientBound;

double millisecondsToFrequency (double milliseconds, double rate) noexcept
{
    return timeToFrequency / (2.0 * pi * milliseconds / 1000.0) / rate;
}

// One-pole low-pass without frequency pre-warping; passes its input at and above Nyquist.
FirstOrderSection<MonoFrame> smootherPole (double f) noexcept
{
    FirstOrderSection<MonoFrame> pole;

    // With c = 1 / (pi f): b0 = b1 = 1 / (1 + c), A1 = (c - 1) / (c + 1), here with one division.
    if (f < 0.5)
    {
        const double k = pi * f;
        const double scale = 1.0 / (1.0 + k);
        pole.b0 = pole.b1 = k * scale;
        pole.A1 = (1.0 - k) * scale;
    }

    return pole;
}

FirstOrderSection<MonoFrame> bilinearPole (double f) noexcept
{
    return f < 0.5 ? designLowPass1 (f) : FirstOrderSection<MonoFrame> {};
}

double holdFactorFor (double ratio, bool infinite) noexcept
{
    const double decibels = (! infinite && ratio >= 1.0) ? 3.0 + (std::min (ratio, 10.0) - 1.0) : 12.0;
    return decibelsToGain (decibels);
}

// The seventh-order smooth step: 0 to 1 on [0, 1] with three vanishing derivatives at both ends.
double smoothStep (double u) noexcept
{
    const double u2 = u * u;
    return u2 * u2 * (35.0 + u * (-84.0 + u * (70.0 - 20.0 * u)));
}

// 1 above width, the smooth step inside, 0 at and below 0 and for NaN (infinity counts as 1).
double step (double d, double width) noexcept
{
    if (d > width)
        return 1.0;

    if (d > 0.0)
        return smoothStep (d / width);

    return 0.0;
}

MonoFrame stepLanes (MonoFrame d, double width) noexcept
{
    return step (d, width);
}
StereoFrame stepLanes (StereoFrame d, double width) noexcept
{
    return StereoFrame { step (d[0], width), step (d[1], width) };
}

// True when every lane has 0 < denominator and numerator <= denominator.
bool quotientsAtMostOne (MonoFrame numerator, MonoFrame denominator) noexcept
{
    return numerator <= denominator && denominator > 0.0;
}

bool quotientsAtMostOne (StereoFrame numerator, StereoFrame denominator) noexcept
{
    return allLanes (numerator <= denominator) && allLanes (denominator > 0.0);
}

// stepLanes (numerator / denominator - offset, width) for an offset of at least 1, without the
// division when no lane needs it: a positive denominator at least as large as the numerator
// gives a quotient of at most 1 (division rounds monotonically), so a difference of at most 0
// and a step of exactly 0. Divisions are the slowest instructions of the detectors' recursions.
template <typename Frame>
inline Frame stepOfQuotient (Frame numerator, Frame denominator, double offset, double width) noexcept
{
    if (quotientsAtMostOne (numerator, denominator))
        return Frame {};

    return stepLanes (numerator / denominator - offset, width);
}

// The transient test's step is exactly 0 where this holds (see detectorSteps::transientBound).
bool belowTransientBound (MonoFrame power, MonoFrame slow) noexcept
{
    return slow > smallestBoundedPower && power <= slow * transientBound;
}

bool belowTransientBound (StereoFrame power, StereoFrame slow) noexcept
{
    return allLanes (slow > smallestBoundedPower) && allLanes (power <= slow * transientBound);
}

double laneMean (MonoFrame frame) noexcept
{
    return frame;
}
double laneMean (StereoFrame frame) noexcept
{
    return 0.5 * (frame[0] + frame[1]);
}

MonoFrame frameMin (MonoFrame a, MonoFrame b) noexcept
{
    return a < b ? a : b;
}
StereoFrame frameMin (StereoFrame a, StereoFrame b) noexcept
{
    return a < b ? a : b;
}

// sqrt (max (power, 0)), with std::max's choice (a NaN passes).
template <typename Frame>
Frame amplitude (Frame power) noexcept
{
    return frameSqrt (power < 0.0 ? Frame {} : power);
}

template <typename Curve, typename Frame>
void curveGains (const Curve& curve, const Frame* levels, int count, double inverseThreshold, Frame* gains) noexcept
{
    curve.gainBlock (levels, count, inverseThreshold, gains);
}

// The expansion holds of up to eight detectors, each level[i] = min (factor x[i], max (x[i],
// level[i - 1])); add() takes a detector's levels, where its held levels go, its factor and its
// state, which run() carries on.
template <typename Frame>
struct LevelHolds
{
    static constexpr int maximum = 8;

    const Frame* levels[maximum];
    Frame* held[maximum];
    double factors[maximum];
    Frame* states[maximum];
    int count = 0;

    void add (const Frame* levelFrames, Frame* heldFrames, double factor, Frame& state) noexcept
    {
        levels[count] = levelFrames;
        held[count] = heldFrames;
        factors[count] = factor;
        states[count] = &state;
        ++count;
    }

    template <int holds>
    void runEach (int frames) noexcept
    {
        const Frame* x[holds];
        Frame* out[holds];
        double factor[holds];
        Frame level[holds];

        for (int h = 0; h < holds; ++h)
        {
            x[h] = levels[h];
            out[h] = held[h];
            factor[h] = factors[h];
            level[h] = *states[h];
        }

        for (int i = 0; i < frames; ++i)
        {
            for (int h = 0; h < holds; ++h)
            {
                level[h] = frameMin (factor[h] * x[h][i], frameMax (x[h][i], level[h]));
                out[h][i] = level[h];
            }
        }

        for (int h = 0; h < holds; ++h)
            *states[h] = level[h];
    }

    // runEach() with count as a constant, tried from the largest down.
    template <int holds = maximum>
    void run (int frames) noexcept
    {
        if constexpr (holds > 0)
        {
            if (count == holds)
                runEach<holds> (frames);
            else
                run<holds - 1> (frames);
        }
    }
};
} // namespace

template <typename Frame>
BandDetector<Frame>::BandDetector() noexcept : holdFactor (holdFactorFor (1.1, false))
{
}

template <typename Frame>
void BandDetector<Frame>::prepare (double rate)
{
    besselSmoother.copyCoefficientsFrom (designBesselLowPass3 (besselFrequency / rate));
    follower.copyCoefficientsFrom (bilinearPole (followerFrequency / rate));
    fastReleaseFrequency = followerFrequency / rate;
    slowPole.copyCoefficientsFrom (bilinearPole (slowFrequency / rate));

    // Written so that a rate that is not a positive number gives an empty window.
    const double frames = std::ceil (rate * 0.0005);
    const int length = frames > 0.0 ? (int) frames : 0;
    window.setLength (0.0, 0.0, length, Frame {});
    windowSmoother.copyCoefficientsFrom (designBesselLowPass2 ((std::sqrt (3.0) * 0.2777777777777778) / length));
}

template <typename Frame>
void BandDetector<Frame>::setAttack (double milliseconds, double rate) noexcept
{
    attackFrequency = millisecondsToFrequency (milliseconds, rate);
    attackCoefficients = smootherPole (attackFrequency);
}

template <typename Frame>
void BandDetector<Frame>::setRelease (double milliseconds, double rate, ReleaseType type) noexcept
{
    releaseFrequency = millisecondsToFrequency (milliseconds, rate);
    releaseType = type;
}

template <typename Frame>
void BandDetector<Frame>::setRatio (double ratio, bool infinite) noexcept
{
    above.setRatio (ratio, infinite);
    flooredBelow.setRatio (1.0 / ratio, infinite, true);
    plainBelow.setRatio (1.0 / ratio, infinite, false);
    holdFactor = holdFactorFor (ratio, infinite);
}

template <typename Frame>
bool BandDetector<Frame>::isRising() const noexcept
{
    return direction == Direction::above ? above.inverseRatio > 1.0 : expandsBelow();
}

template <typename Frame>
void BandDetector<Frame>::delaySidechain (Frame* frames, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        frames[i] = window.push (frames[i], true);
}

template <typename Frame>
void BandDetector<Frame>::targetGains (const Frame* curveLevels, int count, double inverseThreshold, bool wide,
                                       Frame* targets) const noexcept
{
    if (direction == Direction::above)
        curveGains (above, curveLevels, count, inverseThreshold, targets);
    else if (! expandsBelow())
        curveGains (flooredBelow, curveLevels, count, inverseThreshold, targets);
    else
        curveGains (wide ? plainBelow : flooredBelow, curveLevels, count, inverseThreshold, targets);
}

// Expansion sees the recent peak while the level dips by less than the hold factor, so short
// gaps between transients do not close the gate. Each hold's recursion waits on its own previous
// frame, so the detectors' holds run side by side, their states in locals.
template <typename Frame>
void BandDetector<Frame>::targetGainsSideBySide (const Run* runs, const Scratch* scratch, int count,
                                                 int frames) noexcept
{
    LevelHolds<Frame> holds;

    for (int j = 0; j < count; ++j)
    {
        BandDetector& d = *runs[j].detector;

        if (d.holdsLevel())
            holds.add (runs[j].levels, scratch[j].held, d.holdFactor, d.heldLevel);
    }

    holds.run (frames);

    for (int j = 0; j < count; ++j)
    {
        const BandDetector& d = *runs[j].detector;
        d.targetGains (d.holdsLevel() ? scratch[j].held : runs[j].levels, frames, runs[j].inverseThreshold,
                       runs[j].wide, scratch[j].targets);
    }
}

template <typename Frame>
void BandDetector<Frame>::process (const Block& sidechain, double inverseThreshold, bool wide, Block& levels,
                                   Block& gains) noexcept
{
    const Work work { this, &sidechain, inverseThreshold, wide, &levels, &gains };
    processSideBySide (&work, 1);
}

template <typename Frame>
void BandDetector<Frame>::processSideBySide (const Work* work, int count) noexcept
{
    // Detectors go side by side in runs of equal frame counts.
    for (int first = 0; first < count;)
    {
        const int frames = work[first].sidechain->usedFrames();
        int end = first + 1;

        while (end < count && end - first < maximumSideBySide && work[end].sidechain->usedFrames() == frames)
            ++end;

        Run runs[maximumSideBySide];

        for (int j = first; j < end; ++j)
        {
            const Work& w = work[j];
            w.levels->count = w.gains->count = frames;
            runs[j - first] = { w.detector, w.sidechain->frames, w.inverseThreshold,
                                w.wide,     w.levels->frames,    w.gains->frames };
        }

        Frame signals[maximumSideBySide * signalsPerDetector * Block::capacity];
        runSideBySide (runs, end - first, frames, signals, Block::capacity);
        first = end;
    }
}

template <typename Frame>
void BandDetector<Frame>::processRuns (const Run* runs, int count, int frames, Workspace& workspace) noexcept
{
    for (int first = 0; first < count; first += maximumSideBySide)
        runSideBySide (runs + first, std::min (count - first, maximumSideBySide), frames, workspace.signals, runStride);
}

// The block-wise first stages: power, its smoothing (or the lookahead window), its slow copy; the
// smoothing filters only when filterBlock is set.
template <typename Frame>
void BandDetector<Frame>::smoothPower (const Frame* sidechain, int n, Scratch& scratch, bool filterBlock) noexcept
{
    Frame* power = scratch.power;
    scratch.rising = isRising();
    scratch.dynamicRelease = releaseType == ReleaseType::dynamicRelease;
    scratch.followerB0 = broadcastFrame<Frame> (follower.b0);
    scratch.followerB1 = broadcastFrame<Frame> (follower.b1);
    scratch.followerA1 = broadcastFrame<Frame> (follower.A1);

    if (n == 0)
        return;

    for (int i = 0; i < n; ++i)
        power[i] = sidechain[i] * sidechain[i];

    if (lookahead)
        window.pushWithMaxima (power, power, n);

    if (! filterBlock)
        return;

    if (lookahead)
        windowSmoother.processBlock (power, power, n);
    else
        besselSmoother.processBlock (power, power, n);

    if (scratch.dynamicRelease)
        slowPole.processBlock (power, scratch.slow, n);
}

// A detector alone has no other detector's recursions to overlap with its own, so its smoothing
// filters run in the peak follower's frame loop, on local copies of the states, where their
// chains overlap with the follower's. The arithmetic is that of the block-wise stages.
template <typename Frame>
template <typename Smoother>
void BandDetector<Frame>::smoothAndFollow (Smoother& smoother, Scratch& scratch, Frame* levels, int n) noexcept
{
    Smoother smoothing = smoother;
    FirstOrderSection<Frame> slow = slowPole;
    FirstOrderSection<Frame> peak = follower;
    Frame* power = scratch.power;

    if (scratch.dynamicRelease)
    {
        for (int i = 0; i < n; ++i)
        {
            const Frame smoothed = smoothing.processSample (power[i]);
            scratch.slow[i] = slow.processSample (smoothed);
            power[i] = followPeak (peak, scratch, smoothed);
            levels[i] = amplitude (power[i]);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            power[i] = followPeak (peak, scratch, smoothing.processSample (power[i]));
            levels[i] = amplitude (power[i]);
        }
    }

    smoother = smoothing;
    slowPole = slow;
    follower = peak;
}

// Peak follower on the given state (the member or a local copy): rises of more than 2.5 % per
// sample pass at once, falls decay with 1 ms.
template <typename Frame>
inline Frame BandDetector<Frame>::followPeak (FirstOrderSection<Frame>& state, const Scratch& scratch, Frame p) noexcept
{
    const Frame w = stepOfQuotient (p, state.y1, 1.0, riseWidth);
    const Frame filtered = scratch.followerB0 * p + scratch.followerB1 * state.x1 + scratch.followerA1 * state.y1;
    const Frame y = (1.0 - w) * filtered + w * p;
    state.x1 = p;
    state.y1 = y;
    return y;
}

// One frame of the gain smoother, whose cut-off glides between attack and release, on the given
// state (a local copy, which stays in registers while the gains are written).
template <typename Frame>
inline Frame BandDetector<Frame>::smoothGain (GainState& state, const Scratch& scratch, int i) const noexcept
{
    const Frame g = scratch.targets[i];

    double release = releaseFrequency;

    if (scratch.dynamicRelease && ! belowTransientBound (scratch.power[i], scratch.slow[i]))
    {
        // A transient standing more than 10 dB above its 20 ms average releases with 1 ms.
        const double v =
            laneMean (stepOfQuotient (scratch.power[i], scratch.slow[i], gainPlus10DbSquared, gainPlus10DbSquared));
        release = v * fastReleaseFrequency + (1.0 - v) * releaseFrequency;
    }

    const bool rising = scratch.rising;
    const double a = laneMean (rising ? stepOfQuotient (g, state.previousGain, 1.0, riseWidth)
                                      : stepOfQuotient (state.previousGain, g, 1.0, riseWidth));

    if (! rising && a == 1.0)
    {
        state.previousGain = state.smoother.processSample (attackCoefficients, g);
        return state.previousGain;
    }

    const double f = a * attackFrequency + (1.0 - a) * release;

    if (f != state.frequency)
    {
        state.smoother.copyCoefficientsFrom (smootherPole (f));
        state.frequency = f;
    }

    state.previousGain = state.smoother.processSample (g);
    return state.previousGain;
}

template <typename Frame>
typename BandDetector<Frame>::GainState BandDetector<Frame>::gainState() const noexcept
{
    return { gainSmoother, gainSmootherFrequency, previousGain };
}

template <typename Frame>
void BandDetector<Frame>::setGainState (const GainState& state) noexcept
{
    gainSmoother = state.smoother;
    gainSmootherFrequency = state.frequency;
    previousGain = state.previousGain;
}

// The stages run detector by detector where they work on whole blocks, and frame by frame across
// the detectors where a recursion carries from frame to frame (the peak follower and the gain
// smoother): one detector's recursion is a chain of dependent divisions and multiplications,
// and the detectors' chains are independent, so running them side by side lets them overlap.
template <typename Frame>
void BandDetector<Frame>::runSideBySide (const Run* runs, int count, int frames, Frame* signals, int capacity) noexcept
{
    Scratch scratch[maximumSideBySide];

    const bool inLanes = count > 1 && lanesAvailable();

    for (int j = 0; j < count; ++j)
    {
        Frame* own = signals + j * signalsPerDetector * capacity;
        scratch[j].power = own;
        scratch[j].slow = own + capacity;
        scratch[j].held = own + 2 * capacity;
        scratch[j].targets = own + 3 * capacity;
        runs[j].detector->smoothPower (runs[j].sidechain, frames, scratch[j], count > 1 && ! inLanes);
    }

    if (inLanes)
    {
        runInLanes (runs, scratch, count, frames);
        return;
    }

    if (count == 1)
    {
        BandDetector& detector = *runs[0].detector;

        if (detector.lookahead)
            detector.smoothAndFollow (detector.windowSmoother, scratch[0], runs[0].levels, frames);
        else
            detector.smoothAndFollow (detector.besselSmoother, scratch[0], runs[0].levels, frames);
    }
    else
    {
        for (int i = 0; i < frames; ++i)
        {
            for (int j = 0; j < count; ++j)
            {
                BandDetector& detector = *runs[j].detector;
                const Frame y = detector.followPeak (detector.follower, scratch[j], scratch[j].power[i]);
                scratch[j].power[i] = y;
                runs[j].levels[i] = amplitude (y);
            }
        }
    }

    targetGainsSideBySide (runs, scratch, count, frames);

    // The smoothers' states in locals: the gains written may alias the detectors' members.
    if (count == 1)
    {
        BandDetector& detector = *runs[0].detector;
        Frame* gains = runs[0].gains;
        GainState state = detector.gainState();

        for (int i = 0; i < frames; ++i)
            gains[i] = detector.smoothGain (state, scratch[0], i);

        detector.setGainState (state);
        return;
    }

    GainState states[maximumSideBySide];

    for (int j = 0; j < count; ++j)
        states[j] = runs[j].detector->gainState();

    for (int i = 0; i < frames; ++i)
        for (int j = 0; j < count; ++j)
            runs[j].gains[i] = runs[j].detector->smoothGain (states[j], scratch[j], i);

    for (int j = 0; j < count; ++j)
        runs[j].detector->setGainState (states[j]);
}

template <typename Frame>
bool BandDetector<Frame>::lanesAvailable() noexcept
{
    if constexpr (std::is_same_v<Frame, StereoFrame>)
        return kzv::dsp::cpuHasAvx2Fma();
    else
        return false;
}

// Stereo detectors run their recursions in pairs, as the halves of 256-bit registers, with fused
// multiply-adds where the processor has them, after the block-wise stages without the smoothing
// filters.
template <typename Frame>
void BandDetector<Frame>::runInLanes (const Run* runs, Scratch* scratch, int count, int frames) noexcept
{
    if constexpr (std::is_same_v<Frame, StereoFrame>)
    {
        DetectorLanes lanes[maximumSideBySide];

        for (int j = 0; j < count; ++j)
        {
            const BandDetector& d = *runs[j].detector;
            Scratch& s = scratch[j];
            DetectorLanes& l = lanes[j];

            // Element by element: a copy through a local array would store it in pieces and
            // load it whole, which stalls the loads.
            double* c = l.smoothing;
            StereoFrame* state = l.smoothingState;

            if (d.lookahead)
            {
                const auto& f = d.windowSmoother;
                c[0] = f.b0;
                c[1] = f.b1;
                c[2] = f.b2;
                c[3] = 0.0;
                c[4] = f.A1;
                c[5] = f.A2;
                c[6] = 0.0;
                state[0] = f.x1;
                state[1] = f.x2;
                state[2] = StereoFrame {};
                state[3] = f.y1;
                state[4] = f.y2;
                state[5] = StereoFrame {};
            }
            else
            {
                const auto& f = d.besselSmoother;
                c[0] = f.b0;
                c[1] = f.b1;
                c[2] = f.b2;
                c[3] = f.b3;
                c[4] = f.A1;
                c[5] = f.A2;
                c[6] = f.A3;
                state[0] = f.x1;
                state[1] = f.x2;
                state[2] = f.x3;
                state[3] = f.y1;
                state[4] = f.y2;
                state[5] = f.y3;
            }

            l.slowPole[0] = d.slowPole.b0;
            l.slowPole[1] = d.slowPole.b1;
            l.slowPole[2] = d.slowPole.A1;
            l.slowState[0] = d.slowPole.x1;
            l.slowState[1] = d.slowPole.y1;
            l.power = s.power;
            l.levels = runs[j].levels;
            l.followerB0 = d.follower.b0;
            l.followerB1 = d.follower.b1;
            l.followerA1 = d.follower.A1;
            l.followerX1 = d.follower.x1;
            l.followerY1 = d.follower.y1;
            l.slow = s.slow;
            l.targets = s.targets;
            l.gains = runs[j].gains;
            l.rising = s.rising;
            l.dynamicRelease = s.dynamicRelease;
            l.attackFrequency = d.attackFrequency;
            l.releaseFrequency = d.releaseFrequency;
            l.fastReleaseFrequency = d.fastReleaseFrequency;
            l.attackB0 = d.attackCoefficients.b0;
            l.attackB1 = d.attackCoefficients.b1;
            l.attackA1 = d.attackCoefficients.A1;
            l.b0 = d.gainSmoother.b0;
            l.b1 = d.gainSmoother.b1;
            l.A1 = d.gainSmoother.A1;
            l.frequency = d.gainSmootherFrequency;
            l.x1 = d.gainSmoother.x1;
            l.y1 = d.gainSmoother.y1;
            l.previousGain = d.previousGain;
        }

        smoothPowersAvx2 (lanes, count, frames);
        followPeaksAvx2 (lanes, count, frames);

        for (int j = 0; j < count; ++j)
        {
            BandDetector& d = *runs[j].detector;
            const DetectorLanes& l = lanes[j];
            const StereoFrame* state = l.smoothingState;

            if (d.lookahead)
            {
                auto& f = d.windowSmoother;
                f.x1 = state[0];
                f.x2 = state[1];
                f.y1 = state[3];
                f.y2 = state[4];
            }
            else
            {
                auto& f = d.besselSmoother;
                f.x1 = state[0];
                f.x2 = state[1];
                f.x3 = state[2];
                f.y1 = state[3];
                f.y2 = state[4];
                f.y3 = state[5];
            }

            // The slow average runs only with dynamic release, as in the other forms.
            if (scratch[j].dynamicRelease)
            {
                d.slowPole.x1 = l.slowState[0];
                d.slowPole.y1 = l.slowState[1];
            }

            d.follower.x1 = l.followerX1;
            d.follower.y1 = l.followerY1;
        }

        targetGainsSideBySide (runs, scratch, count, frames);

        smoothGainsAvx2 (lanes, count, frames);

        for (int j = 0; j < count; ++j)
        {
            BandDetector& d = *runs[j].detector;
            const DetectorLanes& l = lanes[j];
            d.gainSmoother.b0 = l.b0;
            d.gainSmoother.b1 = l.b1;
            d.gainSmoother.A1 = l.A1;
            d.gainSmootherFrequency = l.frequency;
            d.gainSmoother.x1 = l.x1;
            d.gainSmoother.y1 = l.y1;
            d.previousGain = l.previousGain;
        }
    }
}

template <typename Frame>
void BandDetector<Frame>::reset() noexcept
{
    besselSmoother.reset();
    follower.reset();
    slowPole.reset();
    windowSmoother.reset();
    window.clear();
    gainSmoother.x1 = broadcastFrame<Frame> (1.0);
    gainSmoother.y1 = broadcastFrame<Frame> ((gainSmoother.b0 + gainSmoother.b1) / (1.0 - gainSmoother.A1));
    previousGain = broadcastFrame<Frame> (1.0);
    heldLevel = Frame {};
}

template class BandDetector<MonoFrame>;
template class BandDetector<StereoFrame>;
