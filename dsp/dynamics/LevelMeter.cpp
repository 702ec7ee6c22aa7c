/*
 * Turns blocks of linear detector levels and gains into decibel readings that jump in one
 * direction and glide in the other. Levels are averaged over the block; gains pass a per-frame
 * smoothing pole first, and its smallest output counts. Either path ends in one decibel figure per
 * block for step(), which moves the glide's state and the shown value together. prepare() has to
 * come before the two resets, which compute their steady states from its coefficients.
 * updateSideBySide() chooses among several loops with the same arithmetic, so a change to the
 * sums, the pole or the minimum belongs in all of them.
 */
#include "dsp/dynamics/LevelMeter.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/MeterLanes.h"
#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double floorDecibels = -200.0;
// Just above 0 dB, so a meter resting at exactly 0 counts as below it and glides in
// returnToUnity().
constexpr double unityDecibels = 1e-5;

// Bilinear one-pole low-pass that passes its input at and above the Nyquist frequency.
FirstOrderSection<MonoFrame> onePole (double f) noexcept
{
    return f < 0.5 ? designLowPass1 (f) : FirstOrderSection<MonoFrame> {};
}

double mean (double value) noexcept
{
    return value;
}
double mean (StereoFrame frame) noexcept
{
    return 0.5 * (frame[0] + frame[1]);
}

// A mono gain fills both lanes, so one stereo pole serves both frame types; the mean of two equal
// lanes later gives the mono value back.
StereoFrame toStereo (double value) noexcept
{
    return broadcastFrame<StereoFrame> (value);
}
StereoFrame toStereo (StereoFrame frame) noexcept
{
    return frame;
}
} // namespace

double levelToDecibels (double x) noexcept
{
    const double magnitude = std::abs (x);
    return magnitude < gainMinus200Db ? floorDecibels : gainToDecibels (magnitude);
}

double gainToDecibelsFast (double x) noexcept
{
    // The polynomial is only good inside this range. Zero and negative inputs take the other
    // branch, where the clamp to 1e-5 keeps the logarithm finite.
    if (x < 0.1 || x > 1.01)
        return gainToDecibels (std::max (x, 1e-5));

    return -31.282444
           + x
                 * (155.674992
                    + x * (-520.770336 + x * (1121.945 + x * (-1403.141 + x * (927.08179 + x * -249.560792)))));
}

void LevelMeter::prepare (double rate) noexcept
{
    // 318.31 Hz is 1 / (2 pi x 0.0005 s). At rates of about 636 Hz and below, onePole() gives a
    // section that passes the gains unsmoothed.
    smoothing.copyCoefficientsFrom (onePole (318.30988618379064 / rate));

    // 0.5305164769729844 = 5 / (3 pi): a 0.3 s time constant for a pole stepped every 32 frames.
    const auto meterPole = onePole (0.5305164769729844 / (rate * 0.03125));
    // Only the coefficients change here: x1, y1 and the shown value stay until a step or a reset.
    // At 48 kHz the meter steps 1500 times a second for 32-frame blocks, so 0.3 s is 450 steps;
    // other block lengths stretch or shorten the glide in proportion.
    b0 = meterPole.b0;
    b1 = meterPole.b1;
    A1 = meterPole.A1;
}

template <typename Frame>
void LevelMeter::updateBlockLevel (const SampleBlock<Frame>& levels) noexcept
{
    updateBlockLevel (levels.frames, levels.usedFrames());
}

template <typename Frame>
void LevelMeter::updateBlockLevel (const Frame* levels, int n) noexcept
{
    // An empty block takes no step at all, not even a glide, and the division by n below never
    // sees zero.
    if (n == 0)
        return;

    Frame sum {};

    for (int i = 0; i < n; ++i)
        sum += levels[i];

    // The average is taken on linear levels and converted once, so a short peak weighs more than
    // it would in a mean of decibels.
    updatePeak (levelToDecibels (mean (sum) / n));
}

template <typename Frame>
void LevelMeter::updateGainChange (const SampleBlock<Frame>& gains, bool rising) noexcept
{
    updateGainChange (gains.frames, gains.usedFrames(), rising);
}

template <typename Frame>
void LevelMeter::updateGainChange (const Frame* gains, int n, bool rising) noexcept
{
    if (n == 0)
        return;

    // A mono block runs through both lanes of the smoothing pole alike. The pole runs as a
    // local copy, so that its state stays in registers (a stereo block could alias it).
    auto pole = smoothing;
    // Infinity lets the first smoothed frame win. The minimum is kept per lane, so the two lanes
    // may come from different frames: a left minimum of 0.5 and a right one of 0.8 are later
    // averaged to 0.65.
    StereoFrame smallest = broadcastFrame<StereoFrame> (HUGE_VAL);

    for (int i = 0; i < n; ++i)
    {
        const auto smoothed = pole.processSample (toStereo (gains[i]));
        smallest = smoothed < smallest ? smoothed : smallest;
    }

    smoothing = pole;
    finishGainChange (smallest, rising);
}

// Shared end of every gain path. With the meter at -6 dB and rising off, -8 dB shows at once and
// -3 dB glides; with rising on, -3 dB shows at once and -8 dB glides. glide() is evaluated as an
// argument, so it still reads the previous x1 and y1 before step() replaces them.
void LevelMeter::finishGainChange (StereoFrame smallest, bool rising) noexcept
{
    const double v = gainToDecibelsFast (mean (smallest));

    if (rising)
        step (v, v > value ? v : glide (v));
    else
        step (v, v <= value ? v : glide (v));
}

// Mono work has no wide form; overload resolution lands here and the caller goes on to its scalar
// loop.
bool LevelMeter::stepWide (const Work<MonoFrame>*, int, int) noexcept
{
    return false;
}

// updateSideBySide () for stereo meters that take both blocks, in pairs on 256-bit vectors where
// the processor has them, with the same arithmetic; false (nothing done) otherwise.
bool LevelMeter::stepWide (const Work<StereoFrame>* work, int count, int frames) noexcept
{
    if (count < 2 || ! kzv::dsp::cpuHasAvx2Fma())
        return false;

    // The caller has already limited count to maximumSideBySide and checked that all frame counts
    // are equal and above zero.
    MeterLanes lanes[maximumSideBySide];

    for (int j = 0; j < count; ++j)
    {
        // Refusing in the middle of this loop is harmless because meters have only been read so
        // far; the caller can then process the whole set from its start.
        if (work[j].levels == nullptr || work[j].gains == nullptr)
            return false;

        const auto& pole = work[j].gainMeter->smoothing;
        const StereoFrame zero {}, infinity = broadcastFrame<StereoFrame> (HUGE_VAL);
        lanes[j] = { work[j].levels, work[j].gains, pole.b0, pole.b1, pole.A1, zero, pole.x1, pole.y1, infinity };
    }

    stepMetersAvx2 (lanes, count, frames);

    // Results go back only after the whole block has run, which is why the meters must be
    // distinct: with one gain meter listed twice, the second write would replace the first one's
    // pole state.
    for (int j = 0; j < count; ++j)
    {
        work[j].levelMeter->updatePeak (levelToDecibels (mean (lanes[j].sum) / frames));

        auto& pole = work[j].gainMeter->smoothing;
        pole.x1 = lanes[j].x1;
        pole.y1 = lanes[j].y1;
        work[j].gainMeter->finishGainChange (lanes[j].smallest, work[j].rising);
    }

    return true;
}

// One meter's sum and pole in one loop on locals, which stay in registers (the side-by-side
// loop indexes its meters' states, which a compiler keeps in memory, so that each frame's
// recursion waits on a store and a load); the arithmetic of updateBlockLevel() and
// updateGainChange().
template <typename Frame>
void LevelMeter::updateAlone (const Work<Frame>& work, int n) noexcept
{
    if (work.levels == nullptr || work.gains == nullptr)
    {
        if (work.levels != nullptr)
            work.levelMeter->updateBlockLevel (work.levels, n);

        if (work.gains != nullptr)
            work.gainMeter->updateGainChange (work.gains, n, work.rising);

        return;
    }

    const Frame* levels = work.levels;
    const Frame* gains = work.gains;
    Frame sum {};
    auto pole = work.gainMeter->smoothing;
    StereoFrame smallest = broadcastFrame<StereoFrame> (HUGE_VAL);

    for (int i = 0; i < n; ++i)
    {
        sum += levels[i];
        const auto smoothed = pole.processSample (toStereo (gains[i]));
        smallest = smoothed < smallest ? smoothed : smallest;
    }

    // Dividing by n without a check relies on updateSideBySide(), which comes here only with n
    // above zero.
    work.levelMeter->updatePeak (levelToDecibels (mean (sum) / n));
    work.gainMeter->smoothing = pole;
    work.gainMeter->finishGainChange (smallest, work.rising);
}

template <typename Frame>
void LevelMeter::updateSideBySide (const Work<Frame>* work, int count) noexcept
{
    // A count of zero gives n = 0, which leads to the separate path, whose loop then does nothing.
    const int n = count > 0 ? work[0].frames : 0;
    bool together = n > 0 && count <= maximumSideBySide;

    for (int j = 0; j < count && together; ++j)
        together = work[j].frames == n;

    // Unequal lengths, empty blocks or more than eight meters go one by one; the array overloads
    // do their own check for empty blocks.
    if (! together)
    {
        for (int j = 0; j < count; ++j)
        {
            if (work[j].levels != nullptr)
                work[j].levelMeter->updateBlockLevel (work[j].levels, work[j].frames);

            if (work[j].gains != nullptr)
                work[j].gainMeter->updateGainChange (work[j].gains, work[j].frames, work[j].rising);
        }

        return;
    }

    if (count == 1)
    {
        updateAlone (work[0], n);
        return;
    }

    if (stepWide (work, count, n))
        return;

    // The sums and poles in locals, with the arithmetic of updateBlockLevel() and
    // updateGainChange().
    Frame sums[maximumSideBySide] {};
    FirstOrderSection<StereoFrame> poles[maximumSideBySide];
    StereoFrame smallest[maximumSideBySide];

    for (int j = 0; j < count; ++j)
    {
        // A meter without gains keeps a default pole here, which is neither run nor written back.
        if (work[j].gains != nullptr)
            poles[j] = work[j].gainMeter->smoothing;

        smallest[j] = broadcastFrame<StereoFrame> (HUGE_VAL);
    }

    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < count; ++j)
        {
            if (work[j].levels != nullptr)
                sums[j] += work[j].levels[i];

            if (work[j].gains != nullptr)
            {
                const auto smoothed = poles[j].processSample (toStereo (work[j].gains[i]));
                smallest[j] = smoothed < smallest[j] ? smoothed : smallest[j];
            }
        }
    }

    for (int j = 0; j < count; ++j)
    {
        if (work[j].levels != nullptr)
            work[j].levelMeter->updatePeak (levelToDecibels (mean (sums[j]) / n));

        if (work[j].gains != nullptr)
        {
            work[j].gainMeter->smoothing = poles[j];
            work[j].gainMeter->finishGainChange (smallest[j], work[j].rising);
        }
    }
}

void LevelMeter::fallToFloor() noexcept
{
    step (floorDecibels, value > floorDecibels ? glide (floorDecibels) : floorDecibels);
}

void LevelMeter::returnToUnity() noexcept
{
    step (unityDecibels, value > unityDecibels ? unityDecibels : glide (unityDecibels));
}

void LevelMeter::updatePeak (double decibels) noexcept
{
    step (decibels, decibels >= value ? decibels : glide (decibels));
}

void LevelMeter::updateValley (double decibels) noexcept
{
    step (decibels, decibels <= value ? decibels : glide (decibels));
}

// x1 takes the target even when the reading jumps, so after a jump x1 and y1 agree and the next
// glide starts from the level just shown.
void LevelMeter::step (double target, double next) noexcept
{
    x1 = target;
    y1 = value = next;
}

void LevelMeter::reset() noexcept
{
    smoothing.reset();
    x1 = floorDecibels;
    // Steady state of y = b0 x + b1 x + A1 y for a constant floor input, so the next glide starts
    // without a transient left from earlier levels.
    y1 = floorDecibels * (b0 + b1) / (1.0 - A1);
    value = floorDecibels;
}

void LevelMeter::resetGainMeter() noexcept
{
    // The pole starts as if gain 1 had been running for long. From a cleared state it would climb
    // from 0, and the block minimum would show a deep gain reduction that never happened.
    smoothing.x1 = broadcastFrame<StereoFrame> (1.0);
    smoothing.y1 = broadcastFrame<StereoFrame> ((smoothing.b0 + smoothing.b1) / (1.0 - smoothing.A1));
    value = 0.0;
}

// The template bodies are in this source file, so another frame type would need its own
// instantiations here.
template void LevelMeter::updateBlockLevel (const MonoFrame*, int) noexcept;
template void LevelMeter::updateBlockLevel (const StereoFrame*, int) noexcept;
template void LevelMeter::updateGainChange (const MonoFrame*, int, bool) noexcept;
template void LevelMeter::updateGainChange (const StereoFrame*, int, bool) noexcept;
template void LevelMeter::updateBlockLevel (const SampleBlock<MonoFrame>&) noexcept;
template void LevelMeter::updateBlockLevel (const SampleBlock<StereoFrame>&) noexcept;
template void LevelMeter::updateGainChange (const SampleBlock<MonoFrame>&, bool) noexcept;
template void LevelMeter::updateGainChange (const SampleBlock<StereoFrame>&, bool) noexcept;
template void LevelMeter::updateSideBySide (const Work<MonoFrame>*, int) noexcept;
template void LevelMeter::updateSideBySide (const Work<StereoFrame>*, int) noexcept;
