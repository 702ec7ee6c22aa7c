#include "dsp/dynamics/LoudnessMatcher.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/LoudnessLanes.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/filters/RunningBiquad.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace
{
constexpr double butterworthQ = 0.7071067811865476;

// How far above the floor the dry level must have been at a block's first frame for the next
// blocks to wait: the 20 Hz power smoother cannot lose 6 dB within a block, so the level the
// next block starts with is above the floor as well.
constexpr double aboveFloorMargin = 2.0;

// sqrt (max (power, 0)) lane by lane, with std::max's choice (a NaN passes).
template <typename Frame>
Frame squareRootOfPositive (Frame power) noexcept
{
    return frameSqrt (power < 0.0 ? Frame {} : power);
}

double laneMean (MonoFrame frame) noexcept
{
    return frame;
}
double laneMean (StereoFrame frame) noexcept
{
    return 0.5 * (frame[0] + frame[1]);
}

// One frame of a detector: the weighting, the smoothed power and its square root.
template <typename Frame>
struct RunningDetector
{
    RunningBiquad<Frame> highShelf, highPass, powerSmoother;

    explicit RunningDetector (LoudnessDetector<Frame>& d) noexcept
        : highShelf (d.highShelf), highPass (d.highPass), powerSmoother (d.powerSmoother)
    {
    }

    void store() const noexcept
    {
        highShelf.store();
        highPass.store();
        powerSmoother.store();
    }

    Frame process (Frame x) noexcept { return squareRootOfPositive (advance (x)); }

    // The state's step alone: the smoothed power, whose square root is the level.
    Frame advance (Frame x) noexcept
    {
        const Frame weighted = highPass.process (highShelf.process (x));
        return powerSmoother.process (weighted * weighted);
    }
};

// Two mono sections with the same coefficients run as the lanes of one stereo section: each
// lane computes exactly what its mono section computes, in the same order.
struct PairedSection
{
    double b0, b1, b2, A1, A2;
    StereoFrame x1, x2, y1, y2;
    BiquadSection<MonoFrame>* first;
    BiquadSection<MonoFrame>* second;

    PairedSection (BiquadSection<MonoFrame>& a, BiquadSection<MonoFrame>& b) noexcept
        : b0 (a.b0),
          b1 (a.b1),
          b2 (a.b2),
          A1 (a.A1),
          A2 (a.A2),
          x1 { a.x1, b.x1 },
          x2 { a.x2, b.x2 },
          y1 { a.y1, b.y1 },
          y2 { a.y2, b.y2 },
          first (&a),
          second (&b)
    {
    }

    void store() const noexcept
    {
        first->x1 = x1[0];
        first->x2 = x2[0];
        first->y1 = y1[0];
        first->y2 = y2[0];
        second->x1 = x1[1];
        second->x2 = x2[1];
        second->y1 = y1[1];
        second->y2 = y2[1];
    }

    StereoFrame process (StereoFrame x) noexcept
    {
        const StereoFrame y = b0 * x + b1 * x1 + b2 * x2 + A2 * y2 + A1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The dry and the processed mono detector as the lanes of one.
struct PairedDetector
{
    PairedSection highShelf, highPass, powerSmoother;

    PairedDetector (LoudnessDetector<MonoFrame>& a, LoudnessDetector<MonoFrame>& b) noexcept
        : highShelf (a.highShelf, b.highShelf),
          highPass (a.highPass, b.highPass),
          powerSmoother (a.powerSmoother, b.powerSmoother)
    {
    }

    void store() const noexcept
    {
        highShelf.store();
        highPass.store();
        powerSmoother.store();
    }

    StereoFrame process (StereoFrame x) noexcept
    {
        const StereoFrame weighted = highPass.process (highShelf.process (x));
        return squareRootOfPositive (powerSmoother.process (weighted * weighted));
    }
};

template <typename Frame>
bool sameFrame (Frame a, Frame b) noexcept
{
    return a == b;
}

template <>
bool sameFrame (StereoFrame a, StereoFrame b) noexcept
{
    return a[0] == b[0] && a[1] == b[1];
}

// Whether the first count frames of a and b are equal lane by lane (operator== of each lane:
// -0 equals +0, a NaN equals nothing), two lanes at a time without a branch per frame. Blocks
// that an equaliser changed differ from their first frame on: that one is tested first.
template <typename Frame>
bool sameFrames (const Frame* a, const Frame* b, int count) noexcept
{
    if (count > 0 && ! sameFrame (a[0], b[0]))
        return false;

    typedef std::int64_t LaneMask __attribute__ ((vector_size (16)));
    constexpr int lanes = (int) (sizeof (Frame) / sizeof (double));
    const int samples = count * lanes;
    const auto* left = reinterpret_cast<const unsigned char*> (a);
    const auto* right = reinterpret_cast<const unsigned char*> (b);
    LaneMask equal { -1, -1 };
    int i = 0;

    for (; i + 2 <= samples; i += 2)
    {
        StereoFrame x, y;
        std::memcpy (&x, left + i * sizeof (double), sizeof (x));
        std::memcpy (&y, right + i * sizeof (double), sizeof (y));
        equal &= (LaneMask) (x == y);
    }

    bool result = (equal[0] & equal[1]) != 0;

    if (i < samples)
    {
        double x, y;
        std::memcpy (&x, left + i * sizeof (double), sizeof (x));
        std::memcpy (&y, right + i * sizeof (double), sizeof (y));
        result = result && x == y;
    }

    return result;
}

template <typename Frame>
bool sameSection (const BiquadSection<Frame>& a, const BiquadSection<Frame>& b) noexcept
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.A1 == b.A1 && a.A2 == b.A2 && sameFrame (a.x1, b.x1)
           && sameFrame (a.x2, b.x2) && sameFrame (a.y1, b.y1) && sameFrame (a.y2, b.y2);
}

template <typename Frame>
bool sameCoefficients (const BiquadSection<Frame>& a, const BiquadSection<Frame>& b) noexcept
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.A1 == b.A1 && a.A2 == b.A2;
}

template <typename Frame>
bool sameDetectorCoefficients (const LoudnessDetector<Frame>& a, const LoudnessDetector<Frame>& b) noexcept
{
    return sameCoefficients (a.highShelf, b.highShelf) && sameCoefficients (a.highPass, b.highPass)
           && sameCoefficients (a.powerSmoother, b.powerSmoother);
}

// Whether the gain smoother's output stays what it is for as long as input comes in: its last
// two inputs were input, its last two outputs are equal, and one more step gives that output.
inline bool holdsOn (const RunningBiquad<MonoFrame>& smoother, double input) noexcept
{
    if (smoother.x1 != input || smoother.x2 != input || smoother.y1 != smoother.y2)
        return false;

    auto probe = smoother;
    return probe.process (input) == smoother.y1;
}

template <typename Frame>
bool sameDetector (const LoudnessDetector<Frame>& a, const LoudnessDetector<Frame>& b) noexcept
{
    return sameSection (a.highShelf, b.highShelf) && sameSection (a.highPass, b.highPass)
           && sameSection (a.powerSmoother, b.powerSmoother);
}

template <typename Frame>
void copyState (const BiquadSection<Frame>& from, BiquadSection<Frame>& to) noexcept
{
    to.x1 = from.x1;
    to.x2 = from.x2;
    to.y1 = from.y1;
    to.y2 = from.y2;
}
} // namespace

template <typename Frame>
void LoudnessDetector<Frame>::prepare (double rate) noexcept
{
    highShelf.copyCoefficientsFrom (designHighShelf (1500.0 / rate, butterworthQ, decibelsToGain (4.0)));
    highPass.copyCoefficientsFrom (designHighPass (45.0 / rate, 0.5));
    powerSmoother.copyCoefficientsFrom (designLowPass2 (20.0 / rate, butterworthQ));
}

template <typename Frame>
void LoudnessDetector<Frame>::reset() noexcept
{
    highShelf.reset();
    highPass.reset();
    powerSmoother.reset();
}

template <typename Frame>
void LoudnessDetector<Frame>::process (SampleBlock<Frame>& block) noexcept
{
    const int n = block.usedFrames();
    highShelf.processBlock (block.frames, block.frames, n);
    highPass.processBlock (block.frames, block.frames, n);

    for (int i = 0; i < n; ++i)
        block[i] *= block[i];

    powerSmoother.processBlock (block.frames, block.frames, n);

    for (int i = 0; i < n; ++i)
        block[i] = squareRootOfPositive (block[i]);
}

template <typename Frame>
void LoudnessMatcher<Frame>::prepare (double rate)
{
    releaseWideState();
    catchUp();
    dryDetector.prepare (rate);
    processedDetector.prepare (rate);
    gainSmoother.copyCoefficientsFrom (designLowPass2 ((1.0 / 3.0) / rate, 0.5));
    detectorsInStep = false;
    levelAboveFloor = false;

    const double frames = std::ceil (detectorMemorySeconds * rate);
    const auto size = (size_t) (frames > 0.0 && frames < 1.0e7 ? frames : 0.0);

    // The frames caught up, the ring starts anew: its end may lie beyond a smaller size.
    if (size != backlog.size())
        backlog.assign (size, Frame {});

    backlogEnd = 0;
}

template <typename Frame>
void LoudnessMatcher<Frame>::reset() noexcept
{
    dryDetector.reset();
    processedDetector.reset();
    wideStateHeld = false;
    detectorsInStep = false;
    backlogEnd = backlogCount = 0;
    backlogDropped = false;
    levelAboveFloor = false;

    // Steady state for a constant input of 1; a section without one is cleared.
    const double denominator = 1.0 - gainSmoother.A1 - gainSmoother.A2;
    const double steady =
        denominator != 0.0 ? (gainSmoother.b0 + gainSmoother.b1 + gainSmoother.b2) / denominator : 0.0;
    gainSmoother.x1 = gainSmoother.x2 = denominator != 0.0 ? 1.0 : 0.0;
    gainSmoother.y1 = gainSmoother.y2 = steady;
    gain = 1.0;
}

// Both detectors and the gain smoother run in one pass, frame by frame, so that their
// recursions overlap instead of running one after the other; each computes exactly what it
// computes on its own (LoudnessDetector::process() for the detectors).
template <typename Frame>
void LoudnessMatcher<Frame>::process (const SampleBlock<Frame>& dry, const SampleBlock<Frame>& processed) noexcept
{
    const int n = std::min (dry.usedFrames(), processed.usedFrames());

    if (n == 0)
        return;

    // The frames first: while the equaliser changes the signal they differ from the first on.
    // One block for both is one signal (the engine's blocks hold finite samples only).
    const bool equalSignals = &dry == &processed || sameFrames (dry.frames, processed.frames, n);

    if (wideStateHeld && ! equalSignals)
    {
        matchWithWideVectors (dry, processed, n);
        return;
    }

    releaseWideState();
    RunningBiquad<MonoFrame> gainPole (gainSmoother);
    double running = gain;

    // A block that leaves the equaliser as it came (a flat setting) meets a detector in the
    // same state as the dry one: both would compute the same levels, whose ratio is exactly 1.
    // One detector runs and the other takes its state.
    if (equalSignals && (detectorsInStep || sameDetector (dryDetector, processedDetector)))
    {
        // Above the floor, the ratio of equal signals, 1, is the smoother's input on every frame
        // whatever the levels, so the levels can wait. A smoother that holds on 1 stays as it
        // is; one that does not yet steps on alone.
        if (! backlog.empty() && levelAboveFloor)
        {
            if (! holdsOn (gainPole, 1.0))
            {
                for (int i = 0; i < n; ++i)
                    gainPole.process (1.0);

                gainPole.store();
            }

            defer (dry.frames, n);
            detectorsInStep = true;
            gain = gainSmoother.y1;
            return;
        }

        catchUp();
        RunningDetector<Frame> level (dryDetector);

        int i = 0;

        for (; i < n; ++i)
        {
            // Unity stays the smoother's input to the end of the block, whatever the level: once
            // the smoother holds on it, only the detector's state moves.
            if (running == 1.0 && holdsOn (gainPole, 1.0))
                break;

            const double l = laneMean (level.process (dry[i]));

            if (l > gainMinus60Db)
                running = 1.0;

            if (i == 0)
                levelAboveFloor = l > aboveFloorMargin * gainMinus60Db;

            gainPole.process (running);
        }

        level.store();
        advanceDryDetector (dry.frames + i, n - i);
        copyState (dryDetector.highShelf, processedDetector.highShelf);
        copyState (dryDetector.highPass, processedDetector.highPass);
        copyState (dryDetector.powerSmoother, processedDetector.powerSmoother);
        gainPole.store();
        gain = gainSmoother.y1;
        detectorsInStep = true;
        return;
    }

    catchUp();
    detectorsInStep = false;
    levelAboveFloor = false;

    // Both detectors side by side in 256-bit registers, their ratios four frames at a time.
    if (sameDetectorCoefficients (dryDetector, processedDetector) && kzv::dsp::cpuHasAvx2Fma())
    {
        holdWideState();
        matchWithWideVectors (dry, processed, n);
        return;
    }

    if constexpr (std::is_same_v<Frame, MonoFrame>)
    {
        // A mono matcher runs its two detectors as the lanes of one.
        if (sameDetectorCoefficients (dryDetector, processedDetector))
        {
            PairedDetector levels (dryDetector, processedDetector);

            for (int i = 0; i < n; ++i)
            {
                const StereoFrame both = levels.process (StereoFrame { dry[i], processed[i] });
                const double d = both[0];
                const double p = both[1];

                if (d > gainMinus60Db && p > gainMinus60Db)
                    running = p / d;

                gainPole.process (running);
            }

            levels.store();
            gainPole.store();
            gain = gainSmoother.y1;
            return;
        }
    }

    RunningDetector<Frame> dryLevel (dryDetector), processedLevel (processedDetector);

    for (int i = 0; i < n; ++i)
    {
        const double d = laneMean (dryLevel.process (dry[i]));
        const double p = laneMean (processedLevel.process (processed[i]));

        if (d > gainMinus60Db && p > gainMinus60Db)
            running = p / d;

        gainPole.process (running);
    }

    dryLevel.store();
    processedLevel.store();
    gainPole.store();
    gain = gainSmoother.y1;
}

template <typename Frame>
void LoudnessMatcher<Frame>::defer (const Frame* frames, int count) noexcept
{
    const int size = (int) backlog.size();

    // Only the newest frames of a block longer than the backlog can matter.
    if (count > size)
    {
        backlogDropped = true;
        frames += count - size;
        count = size;
    }

    backlogDropped = backlogDropped || backlogCount + count > size;
    backlogCount = std::min (backlogCount + count, size);

    while (count > 0)
    {
        const int run = std::min (count, size - backlogEnd);
        std::copy_n (frames, run, backlog.data() + backlogEnd);
        backlogEnd = backlogEnd + run == size ? 0 : backlogEnd + run;
        frames += run;
        count -= run;
    }
}

template <typename Frame>
void LoudnessMatcher<Frame>::catchUp() noexcept
{
    if (backlogCount == 0)
        return;

    if (backlogDropped)
        dryDetector.reset();

    const int size = (int) backlog.size();
    const int start = backlogEnd >= backlogCount ? backlogEnd - backlogCount : backlogEnd - backlogCount + size;
    const int first = std::min (backlogCount, size - start);
    advanceDryDetector (backlog.data() + start, first);
    advanceDryDetector (backlog.data(), backlogCount - first);

    copyState (dryDetector.highShelf, processedDetector.highShelf);
    copyState (dryDetector.highPass, processedDetector.highPass);
    copyState (dryDetector.powerSmoother, processedDetector.powerSmoother);
    backlogCount = 0;
    backlogDropped = false;
}

template <typename Frame>
void LoudnessMatcher<Frame>::advanceDryDetector (const Frame* frames, int count) noexcept
{
    if (count <= 0)
        return;

    if constexpr (std::is_same_v<Frame, StereoFrame>)
    {
        if (kzv::dsp::cpuHasAvx2Fma())
        {
            advanceWithWideVectors (frames, count);
            return;
        }
    }

    RunningDetector<Frame> level (dryDetector);

    for (int i = 0; i < count; ++i)
        level.advance (frames[i]);

    level.store();
}

namespace
{
// A detector's sections in the order the wide vector code keeps them.
template <typename Frame>
std::array<BiquadSection<Frame>*, 3> sectionsOf (LoudnessDetector<Frame>& detector) noexcept
{
    return { &detector.highShelf, &detector.highPass, &detector.powerSmoother };
}

void loadSection (const BiquadSection<StereoFrame>& section, double* coefficients, StereoFrame* state) noexcept
{
    coefficients[0] = section.b0;
    coefficients[1] = section.b1;
    coefficients[2] = section.b2;
    coefficients[3] = section.A1;
    coefficients[4] = section.A2;
    state[0] = section.x1;
    state[1] = section.x2;
    state[2] = section.y1;
    state[3] = section.y2;
}

void storeSection (const StereoFrame* state, BiquadSection<StereoFrame>& section) noexcept
{
    section.x1 = state[0];
    section.x2 = state[1];
    section.y1 = state[2];
    section.y2 = state[3];
}

void loadPairedSection (const BiquadSection<MonoFrame>& a, const BiquadSection<MonoFrame>& b, double* coefficients,
                        StereoFrame* state) noexcept
{
    coefficients[0] = a.b0;
    coefficients[1] = a.b1;
    coefficients[2] = a.b2;
    coefficients[3] = a.A1;
    coefficients[4] = a.A2;
    state[0] = StereoFrame { a.x1, b.x1 };
    state[1] = StereoFrame { a.x2, b.x2 };
    state[2] = StereoFrame { a.y1, b.y1 };
    state[3] = StereoFrame { a.y2, b.y2 };
}

void storePairedSection (const StereoFrame* state, BiquadSection<MonoFrame>& a, BiquadSection<MonoFrame>& b) noexcept
{
    a.x1 = state[0][0];
    a.x2 = state[1][0];
    a.y1 = state[2][0];
    a.y2 = state[3][0];
    b.x1 = state[0][1];
    b.x2 = state[1][1];
    b.y1 = state[2][1];
    b.y2 = state[3][1];
}

template <typename Lanes>
void loadGainSmoother (const BiquadSection<MonoFrame>& smoother, Lanes& lanes) noexcept
{
    lanes.smoother[0] = smoother.b0;
    lanes.smoother[1] = smoother.b1;
    lanes.smoother[2] = smoother.b2;
    lanes.smoother[3] = smoother.A1;
    lanes.smoother[4] = smoother.A2;
    lanes.smootherState[0] = smoother.x1;
    lanes.smootherState[1] = smoother.x2;
    lanes.smootherState[2] = smoother.y1;
    lanes.smootherState[3] = smoother.y2;
    lanes.threshold = gainMinus60Db;
}

template <typename Lanes>
void storeGainSmoother (const Lanes& lanes, BiquadSection<MonoFrame>& smoother) noexcept
{
    smoother.x1 = lanes.smootherState[0];
    smoother.x2 = lanes.smootherState[1];
    smoother.y1 = lanes.smootherState[2];
    smoother.y2 = lanes.smootherState[3];
}
} // namespace

template <typename Frame>
void LoudnessMatcher<Frame>::holdWideState() noexcept
{
    const auto drySections = sectionsOf (dryDetector);
    const auto processedSections = sectionsOf (processedDetector);

    for (int s = 0; s < 3; ++s)
    {
        if constexpr (std::is_same_v<Frame, MonoFrame>)
        {
            loadPairedSection (*drySections[s], *processedSections[s], wide.sections[s], wide.state[s]);
        }
        else
        {
            loadSection (*drySections[s], wide.sections[s], wide.dryState[s]);
            loadSection (*processedSections[s], wide.sections[s], wide.processedState[s]);
        }
    }

    loadGainSmoother (gainSmoother, wide);
    wideStateHeld = true;
}

template <typename Frame>
void LoudnessMatcher<Frame>::releaseWideState() noexcept
{
    if (! wideStateHeld)
        return;

    const auto drySections = sectionsOf (dryDetector);
    const auto processedSections = sectionsOf (processedDetector);

    for (int s = 0; s < 3; ++s)
    {
        if constexpr (std::is_same_v<Frame, MonoFrame>)
        {
            storePairedSection (wide.state[s], *drySections[s], *processedSections[s]);
        }
        else
        {
            storeSection (wide.dryState[s], *drySections[s]);
            storeSection (wide.processedState[s], *processedSections[s]);
        }
    }

    storeGainSmoother (wide, gainSmoother);
    wideStateHeld = false;
}

// Each block's held input starts as the last gain, as in the other forms.
template <typename Frame>
void LoudnessMatcher<Frame>::matchWithWideVectors (const SampleBlock<Frame>& dry, const SampleBlock<Frame>& processed,
                                                   int frames) noexcept
{
    wide.running = gain;

    if constexpr (std::is_same_v<Frame, MonoFrame>)
        matchMonoLoudnessAvx2 (wide, dry.frames, processed.frames, frames);
    else if (kzv::dsp::cpuHasAvx512())
        matchLoudnessAvx512 (wide, dry.frames, processed.frames, frames);
    else
        matchLoudnessAvx2 (wide, dry.frames, processed.frames, frames);

    gain = wide.smootherState[2];
}

template <typename Frame>
void LoudnessMatcher<Frame>::advanceWithWideVectors (const Frame* frames, int count) noexcept
{
    if constexpr (std::is_same_v<Frame, StereoFrame>)
    {
        LoudnessDetectorLanes lanes;
        const auto sections = sectionsOf (dryDetector);

        for (int s = 0; s < 3; ++s)
            loadSection (*sections[s], lanes.sections[s], lanes.state[s]);

        advanceLoudnessAvx2 (lanes, frames, count);

        for (int s = 0; s < 3; ++s)
            storeSection (lanes.state[s], *sections[s]);
    }
}

template struct LoudnessDetector<MonoFrame>;
template struct LoudnessDetector<StereoFrame>;
template class LoudnessMatcher<MonoFrame>;
template class LoudnessMatcher<StereoFrame>;
