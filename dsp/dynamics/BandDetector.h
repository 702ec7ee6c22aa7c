#pragma once

#include "dsp/core/Frame.h"
#include "dsp/core/Modes.h"
#include "dsp/core/RunningMax.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/dynamics/BelowThresholdCurve.h"
#include "dsp/dynamics/GainComputer.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/filters/ThirdOrderSection.h"

// Turns a band's side chain (band-filtered and scaled by the band dynamics) into a per-sample
// gain and a per-sample detector level. The signal's power is smoothed (a third-order Bessel
// low-pass, or with lookahead the maximum over a 0.5 ms window and a second-order Bessel
// low-pass), followed by a peak follower that passes rises at once and decays with 1 ms. The
// level relative to the threshold feeds the transfer curve of the band's direction, and the
// target gain is smoothed by a one-pole whose cut-off glides between the attack and the
// release frequency: attack is always the response to a rising level, release to a falling one.
//
// Mono frames run one lane, stereo frames two lanes of state with one shared cut-off per frame,
// so a transient in one lane also speeds up the other lane's attack.
template <typename Frame>
class BandDetector
{
public:
    using Block = SampleBlock<Frame>;

    BandDetector() noexcept;

    // Designs the smoothing filters for the detector rate (the bank's rate, oversampling
    // included) and sizes the lookahead window to ceil (0.5 ms x rate) frames. The window is
    // the only allocation and happens only when its length changes.
    void prepare (double rate);

    // Times in ms; 0 ms gives a pole that passes its input.
    void setAttack (double milliseconds, double rate) noexcept;
    void setRelease (double milliseconds, double rate, ReleaseType releaseType) noexcept;

    void setRatio (double ratio, bool infinite) noexcept;

    void setDirection (Direction newDirection) noexcept { direction = newDirection; }
    Direction getDirection() const noexcept { return direction; }

    void setLookahead (bool on) noexcept { lookahead = on; }
    bool hasLookahead() const noexcept { return lookahead; }

    // True when the gain rises with the level ("Above T" below ratio 1 after quantisation,
    // "Below T" at ratio 1 and above or infinite). The gain meter moves at once in this direction.
    bool isRising() const noexcept;

    // The lookahead window N in frames.
    int getWindowLength() const noexcept { return window.getLength(); }

    // Delays count side-chain frames in place by N frames through the window's ring, for bands
    // whose side chain must line up with lookahead elsewhere.
    void delaySidechain (Frame* frames, int count) noexcept;

    // levels and gains receive the side chain's frame count; either may be the side-chain block.
    void process (const Block& sidechain, double inverseThreshold, bool wide, Block& levels, Block& gains) noexcept;

    // One detector's part in processSideBySide(): the arguments of process().
    struct Work
    {
        BandDetector* detector;
        const Block* sidechain;
        double inverseThreshold;
        bool wide;
        Block* levels;
        Block* gains;
    };

    // process() for several distinct detectors, with the same results as calling it for each in
    // turn. The frame-to-frame recursions of detectors with equal frame counts run side by side,
    // so that one detector's chain of divisions overlaps with the others'. Where the processor
    // has AVX2 and FMA, stereo detectors run in pairs in 256-bit registers (DetectorLanes.h),
    // whose results differ from the others' by rounding only.
    static void processSideBySide (const Work* work, int count) noexcept;

    // One detector's part in processRuns(): frames of side chain in, as many levels and gains out
    // (either may be the side chain itself).
    struct Run
    {
        BandDetector* detector;
        const Frame* sidechain;
        double inverseThreshold;
        bool wide;
        Frame* levels;
        Frame* gains;
    };

    static constexpr int maximumSideBySide = 8;
    static constexpr int signalsPerDetector = 4; // power, its slow average, held levels, target gains

    // The longest run: eight blocks.
    static constexpr int runCapacity = 8 * (Block::capacity - 1);

    // The distance of arrays of runCapacity frames laid out one after another: a cache line
    // more, so that the starts of the arrays, which short runs use, do not all fall into the
    // same cache sets.
    static constexpr int runStride = runCapacity + 64 / (int) sizeof (Frame);

    // The working signals of processRuns(): about 130 kB for stereo frames, so callers keep it in
    // an object rather than on the stack.
    struct Workspace
    {
        Frame signals[maximumSideBySide * signalsPerDetector * runStride];
    };

    // processSideBySide() for runs of up to runCapacity frames, which need not fit a block: the
    // same results as running the frames block by block, for a fraction of the per-call work.
    static void processRuns (const Run* runs, int count, int frames, Workspace& workspace) noexcept;

    // Clears every state; the gain smoother settles on unit gain.
    void reset() noexcept;

private:
    // A detector's working signals over one run, in storage the caller provides.
    struct Scratch
    {
        bool rising;
        bool dynamicRelease;
        Frame followerB0, followerB1, followerA1; // the follower's coefficients in every lane
        Frame* power;
        Frame* slow;
        Frame* held;
        Frame* targets;
    };

    // signals holds signalsPerDetector x count arrays of capacity frames.
    static void runSideBySide (const Run* runs, int count, int frames, Frame* signals, int capacity) noexcept;
    static bool lanesAvailable() noexcept;
    static void runInLanes (const Run* runs, Scratch* scratch, int count, int frames) noexcept;
    void smoothPower (const Frame* sidechain, int frames, Scratch& scratch, bool filterBlock) noexcept;
    template <typename Smoother>
    void smoothAndFollow (Smoother& smoother, Scratch& scratch, Frame* levels, int frames) noexcept;
    static Frame followPeak (FirstOrderSection<Frame>& state, const Scratch& scratch, Frame power) noexcept;
    // The gain smoother's state, which the frame loops run on local copies.
    struct GainState
    {
        FirstOrderSection<Frame> smoother;
        double frequency;
        Frame previousGain;
    };

    GainState gainState() const noexcept;
    void setGainState (const GainState& state) noexcept;
    Frame smoothGain (GainState& state, const Scratch& scratch, int frame) const noexcept;

    bool expandsBelow() const noexcept { return plainBelow.infinite || plainBelow.ratio >= 1.0; }

    // Whether the curve sees the held level rather than the level: expansion below the threshold.
    bool holdsLevel() const noexcept { return direction == Direction::below && expandsBelow(); }

    // The curve's gains for the levels it sees (held or not, as holdsLevel() says).
    void targetGains (const Frame* curveLevels, int count, double inverseThreshold, bool wide,
                      Frame* targets) const noexcept;
    static void targetGainsSideBySide (const Run* runs, const Scratch* scratch, int count, int frames) noexcept;

    ThirdOrderSection<Frame> besselSmoother;
    FirstOrderSection<Frame> follower; // y1 is also the follower's previous output
    FirstOrderSection<Frame> slowPole;
    FirstOrderSection<Frame> gainSmoother; // coefficients in use for the blended cut-off
    double gainSmootherFrequency = 0.0;
    double attackFrequency = 0.0;
    double releaseFrequency = 0.0;
    double fastReleaseFrequency = 0.0;
    ReleaseType releaseType = ReleaseType::staticRelease;
    FirstOrderSection<MonoFrame> attackCoefficients;
    Frame previousGain = broadcastFrame<Frame> (1.0);
    Frame heldLevel {};
    GainComputer above { 1.1, false };
    BelowThresholdCurve flooredBelow { 1.0 / 1.1, false, false };
    BelowThresholdCurve plainBelow { 1.0 / 1.1, false, false };
    Direction direction = Direction::above;
    bool lookahead = false;
    BiquadSection<Frame> windowSmoother;
    RunningMax<Frame> window;
    double holdFactor;
};

extern template class BandDetector<MonoFrame>;
extern template class BandDetector<StereoFrame>;
