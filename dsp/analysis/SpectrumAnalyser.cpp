/*
 * Turns a stream of samples into a smoothed display spectrum and long-term band statistics. Pushed
 * samples fill two windowed buffers per channel, half a frame apart; a full buffer is transformed
 * and copied under the lock as the newest frame. advance() counts samples separately: once per hop
 * it takes that frame if it is new, integrates its bin powers over the display points and moves
 * the level filters on. New frames also feed the band sums and histograms. prepare() must come
 * first, as it sets the frame size and hop.
 */
#include "dsp/analysis/SpectrumAnalyser.h"

#include "dsp/core/LevelMaths.h"
#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Frames whose every band is at or below -180 dB add nothing to the long-term sums.
const double minimumFramePower = decibelsToGain (-180.0);

// The smallest 2^l 3^m 5^k with l >= 5 not below the bin count; tiny counts (rates below a few
// hundred hertz) take the next power of two, never fewer than the 4 points the FFT needs.
int chooseFftSize (double minimumBins) noexcept
{
    const auto bins = static_cast<std::int64_t> (std::ceil (minimumBins));

    if (bins < 32)
    {
        int size = 4;

        while (size <= bins)
            size *= 2;

        return size;
    }

    auto size = (bins + 31) / 32 * 32;

    // At 44100 Hz and a resolution of 4.5 the minimum is 4900, rounded up to 4928; the search then
    // stops at 5120 = 32 * 160.
    while (! RealFft::isSupportedSize (int (size)))
        size += 32;

    return int (size);
}

double decibelsOrFloor (double power) noexcept
{
    return power < 1e-10 ? -200.0 : 10.0 * std::log10 (power);
}
} // namespace

SpectrumAnalyser::SpectrumAnalyser()
{
    configure (9.290681, 45254.839396, 4.5, 0.409, 100.0, decibelsToGain (-9.708000000000006));
    instantRise = true;
}

// Stores the settings and clears the long-term data. The FFT size and hop are worked out in
// prepare(), so a new resolution or update rate has no effect until that is called.
void SpectrumAnalyser::configure (double lowest, double highest, double newResolution, double newSmoothingConstant,
                                  double newUpdateRate, double levelGain)
{
    displayAxis.build (lowest, highest, displayPointCount);
    bandAxis.build (lowest, highest, analysisBandCount);

    resolution = newResolution;
    smoothingConstant = newSmoothingConstant;
    updateRate = newUpdateRate;
    levelGainPower = levelGain * levelGain;
    hopSeconds = 0.01;

    bandPowers.assign (analysisBandCount, 0.0);
    bandSums.assign (analysisBandCount, 0.0);
    histograms.assign (analysisBandCount, LevelHistogram());
    frameCount = 0.0;
    accumulate = true;

    sampleRate = 44100.0;
}

void SpectrumAnalyser::prepare (double newSampleRate)
{
    // An unusable rate leaves the previous set-up as it was.
    if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
        return;

    const int size = chooseFftSize (newSampleRate * 0.5 / resolution);
    const auto bins = std::size_t (size / 2 + 1);

    // Buffers are replaced only when the size changes; a new rate with the same size just
    // refreshes the values below.
    if (size != fftSize)
    {
        fft = RealFft::create (size);

        for (auto& channel : channels)
            for (auto* buffer : { &channel.a, &channel.b })
            {
                buffer->input.allocate (std::size_t (size));
                buffer->output.allocate (std::size_t (size));
            }

        work.allocate (std::size_t (size));
        window.allocate (std::size_t (size));
        binPowers.assign (bins, 0.0);
        binFrequencies.assign (bins, 0.0);
        bandScratch.assign (bins, 0.0);

        // A frame of the old size means nothing at the new one.
        const std::lock_guard<std::mutex> sl (lock);

        for (auto& frame : newestFrames)
            frame.assign (std::size_t (size), 0.0f);

        newData = false;
        fftSize = size;
    }

    sampleRate = newSampleRate;

    for (int h = 0; h < size; ++h)
        window[std::size_t (h)] = float (windowValue (double (h) / double (size - 1), 1));

    for (std::size_t k = 0; k < bins; ++k)
        binFrequencies[k] = double (k) / double (size) * sampleRate;

    // Unscaled transform values to calibrated amplitudes: the power a sine spreads over its
    // bins sums to the same level whatever the size.
    amplitudeScale = (2.0 / size) / windowMeanRoot (size, window.data()) * decibelsToGain (34.962);

    clearFrames();

    const auto halfFrame = std::uint32_t (size / 2);
    // At least 1, so that the division below cannot divide by zero. With size 5120 and 100 updates
    // per second at 44100 Hz, 2560 / 441 = 5 in integers and 2560 / 5 = 512.
    const auto hop = std::uint32_t (std::max (1.0, 1.0 / updateRate * sampleRate));

    // Adjusted so that a whole number of hops (nearly) fills half a frame, the spacing of
    // completed frames: 441 becomes 512 at 44.1 kHz.
    hopSize = hop >= halfFrame ? halfFrame : halfFrame / (halfFrame / hop);
    hopSeconds = hopSize / sampleRate;

    setSmoothing (smoothingConstant, hopSeconds * 1000.0);
    // The same width as in computeBandSpectrum(), so that the first frame finds the cache ready
    // and allocates nothing.
    prepareFrequencySmoothing (smoothingCache, size, bandAxis.logStep * 0.25);
}

// Restarts the framing and the level filters. Old input samples may stay, as writing restarts at 0
// and a buffer is transformed only once full. Band sums, histograms and hopCounter are left alone.
void SpectrumAnalyser::clearFrames() noexcept
{
    for (auto& channel : channels)
    {
        channel.a.writePos = 0;
        channel.b.writePos = 0;
        // The second buffer starts half a frame late, so with size 5120 frames complete at samples
        // 5120, 7680, 10240 and so on.
        channel.countdown = fftSize / 2;
    }

    displayPowers.fill (0.0);

    for (auto& state : smoothingStates)
        state.reset();

    for (auto& state : riseStates)
        state.reset();

    fallStates.fill ({});
}

void SpectrumAnalyser::reset() noexcept
{
    clearFrames();
    hopCounter = 0;

    for (auto& histogram : histograms)
        histogram.reset();

    frameCompleted = false;
}

//==============================================================================
void SpectrumAnalyser::feedBuffer (FrameBuffer& buffer, float sample) noexcept
{
    const auto pos = std::size_t (buffer.writePos);
    buffer.input[pos] = sample * window[pos];

    if (++buffer.writePos == fftSize)
    {
        // The work buffer is shared by both channels, so pushes must not run concurrently.
        fft->transform (buffer.input.data(), buffer.output.data(), work.data());
        buffer.writePos = 0;
    }
}

void SpectrumAnalyser::feedChannel (Channel& channel, float sample) noexcept
{
    // One NaN or infinity would spread through the whole transformed frame.
    if (! std::isfinite (sample))
        sample = 0.0f;

    // Noted before feeding, because feedBuffer wraps writePos to 0 when the frame completes.
    if (channel.a.writePos == fftSize - 1)
        channel.latest = 0;

    feedBuffer (channel.a, sample);

    if (channel.countdown > 0)
    {
        --channel.countdown;
        return;
    }

    if (channel.b.writePos == fftSize - 1)
        channel.latest = 1;

    feedBuffer (channel.b, sample);
}

// Repeats the conditions of feedChannel and must be asked before it, while writePos still points
// at the last slot.
bool SpectrumAnalyser::channelCompletesNext (const Channel& channel) const noexcept
{
    return channel.a.writePos == fftSize - 1 || (channel.countdown == 0 && channel.b.writePos == fftSize - 1);
}

// Copies the finished spectra so that updateSpectrum() does not read a buffer being transformed. A
// frame not yet taken is overwritten.
void SpectrumAnalyser::handOverFrames (int channelCount) noexcept
{
    const std::lock_guard<std::mutex> sl (lock);

    for (int c = 0; c < channelCount; ++c)
    {
        const auto& channel = channels[std::size_t (c)];
        const auto& latest = channel.latest == 0 ? channel.a : channel.b;
        std::copy_n (latest.output.data(), fftSize, newestFrames[std::size_t (c)].data());
    }

    twoChannels = channelCount == 2;
    newData = true;
}

bool SpectrumAnalyser::pushSamplePair (float left, float right) noexcept
{
    if (fftSize == 0)
        return false;

    // Channel 0 answers for both, which holds while both have had the same number of samples since
    // clearFrames(); pushSample() moves channel 0 alone.
    const bool completes = channelCompletesNext (channels[0]);
    feedChannel (channels[0], left);
    feedChannel (channels[1], right);

    if (completes)
    {
        handOverFrames (2);
        frameCompleted = true;
    }

    return completes;
}

bool SpectrumAnalyser::pushSample (float sample) noexcept
{
    if (fftSize == 0)
        return false;

    const bool completes = channelCompletesNext (channels[0]);
    feedChannel (channels[0], sample);

    if (completes)
    {
        handOverFrames (1);
        frameCompleted = true;
    }

    return completes;
}

bool SpectrumAnalyser::pushStereoBlock (const StereoBlock& block) noexcept
{
    bool completed = false;

    // The |= makes the call each time; || would stop pushing after the first completed frame.
    for (int i = 0, n = block.usedFrames(); i < n; ++i)
        completed |= pushSamplePair (float (block[i][0]), float (block[i][1]));

    return completed;
}

bool SpectrumAnalyser::pushMonoBlock (const MonoBlock& block) noexcept
{
    bool completed = false;

    for (int i = 0, n = block.usedFrames(); i < n; ++i)
        completed |= pushSample (float (block[i]));

    return completed;
}

bool SpectrumAnalyser::takeFrameCompleted() noexcept
{
    // Reading clears the flag, so several completions between two calls are reported as one.
    return std::exchange (frameCompleted, false);
}

void SpectrumAnalyser::advance (int sampleCount) noexcept
{
    if (sampleCount <= 0 || hopSize == 0)
        return;

    hopCounter += std::uint32_t (sampleCount);

    // With a hop of 512 and the counter at 0, 1100 samples run two updates and leave 76.
    while (hopCounter >= hopSize)
    {
        const bool usedNewFrame = updateSpectrum();
        hopCounter -= hopSize;

        // Hops without a new frame only move the display; accumulating then would count the same
        // frame twice.
        if (usedNewFrame && accumulate)
            accumulateFrame();
    }
}

//==============================================================================
void SpectrumAnalyser::computeBinPowers() noexcept
{
    const int half = fftSize / 2;
    const double scale = amplitudeScale;

    const auto power = [half, scale] (const float* x, int k) {
        const double re = (k == 0 ? x[0] : k == half ? x[1] : x[2 * k]) * scale;
        const double im = (k == 0 || k == half ? 0.0 : x[2 * k + 1]) * scale;
        return re * re + im * im;
    };

    // The caller holds the lock, as these frames are shared with the pushing side.
    const float* left = newestFrames[0].data();
    const float* right = newestFrames[1].data();

    for (int k = 0; k <= half; ++k)
    {
        double p = power (left, k);

        if (twoChannels)
            p = (p + power (right, k)) * 0.5;

        // Float overflow in an extreme frame must not poison the ballistics' states.
        binPowers[std::size_t (k)] = std::isfinite (p) ? p : 0.0;
    }

    // The factor 2 in the amplitude scale stands for the mirror bin at negative frequencies. DC
    // and the bin at half the rate have none, so their power is halved.
    binPowers.front() *= 0.5;
    binPowers.back() *= 0.5;
}

// The trapezoid integral of the bin powers over the point's slice of the axis, measured in
// bins: the power that falls into the slice. Bins from M on read 0, so slices above half
// the rate integrate zeros.
double SpectrumAnalyser::integrateBins (const double* powers, const LogFrequencyAxis& axis, int point) const noexcept
{
    const auto count = std::int64_t (binPowers.size());

    if (count == 0)
        return 0.0;

    const auto bin = [powers, count] (std::int64_t k) { return k < count ? powers[k] : 0.0; };

    const auto interpolated = [&bin] (double position) {
        const double whole = std::floor (position);
        const double fraction = position - whole;
        const auto k = std::int64_t (whole);
        return bin (k) * (1.0 - fraction) + bin (k + 1) * fraction;
    };

    const double scale = double (count) / (sampleRate * 0.5);
    const double centreLog = axis.logs[std::size_t (point)];
    // The edges lie half a log step either side of the point, so neighbouring slices meet without
    // gap or overlap.
    const double lo = std::max (0.0, std::exp (centreLog - axis.logStep * 0.5) * scale);
    const double hi = std::min (double (count), std::exp (centreLog + axis.logStep * 0.5) * scale);

    const double a = std::ceil (lo);
    const double b = std::floor (hi);

    // No whole bin inside: from 3.2 to 3.7, a is 4 and b is 3, and one trapezoid 0.5 wide is
    // enough. A slice entirely above the last bin also ends here, with both values 0.
    if (b < a)
        return (interpolated (lo) + interpolated (hi)) * 0.5 * (hi - lo);

    const auto first = std::int64_t (a);
    const auto last = std::int64_t (b);
    double sum = 0.0;

    // From 2.4 to 5.5 the parts are 0.6 up to bin 3, the whole steps from 3 to 5, and 0.5 beyond
    // bin 5.
    if (lo != a)
        sum += (a - lo) * (interpolated (lo) + bin (first)) * 0.5;

    for (auto k = first; k < last; ++k)
        sum += (bin (k) + bin (k + 1)) * 0.5;

    if (hi != b)
        sum += (hi - b) * (bin (last) + interpolated (hi)) * 0.5;

    return sum;
}

bool SpectrumAnalyser::updateSpectrum() noexcept
{
    bool usedNewFrame = false;

    {
        const std::lock_guard<std::mutex> sl (lock);

        if (newData)
        {
            computeBinPowers();
            newData = false;
            usedNewFrame = true;
        }
    }

    if (usedNewFrame)
        for (int i = 0; i < displayPointCount; ++i)
            displayPowers[std::size_t (i)] = integrateBins (binPowers.data(), displayAxis, i);

    // Runs without a new frame too, on the held displayPowers, so the levels keep moving between
    // frames.
    for (std::size_t i = 0; i < std::size_t (displayPointCount); ++i)
    {
        const double v = displayPowers[i];

        if (! instantRise)
        {
            displayLevels[i] = smoothingStates[i].processSample (smoothingFilter, v);
            continue;
        }

        const double u = riseStates[i].processSample (riseFilter, v);
        auto& fall = fallStates[i];
        // A rise takes the rise filter's output at once; a fall goes through the one-pole. Both
        // cases update x1 and y1, so that a fall starts from the last level shown.
        const double out = u >= fall.y1 ? u : fallFilter.b1 * fall.x1 + fallFilter.b0 * u + fallFilter.A1 * fall.y1;
        fall.x1 = u;
        fall.y1 = out;
        displayLevels[i] = out;
    }

    return usedNewFrame;
}

//==============================================================================
void SpectrumAnalyser::setSmoothing (double constant, double hopMilliseconds) noexcept
{
    // The cutoff is in cycles per update. A constant of 0.409 and a hop of 512 samples at 44100 Hz
    // give 86.13 updates per second and 2.445 / 86.13 = 0.0284.
    const double updatesPerSecond = 1000.0 / hopMilliseconds;
    const double cutoff = (1.0 / constant) / updatesPerSecond;

    smoothingFilter.copyCoefficientsFrom (designLowPass2 (cutoff, 0.5));
    riseFilter.copyCoefficientsFrom (designLowPass2 (0.1, 0.5));

    fallFilter = onePoleLowPass (cutoff);
}

void SpectrumAnalyser::setSpeed (double constant, bool rise) noexcept
{
    smoothingConstant = constant;
    instantRise = rise;
    setSmoothing (constant, hopSeconds * 1000.0);
}

void SpectrumAnalyser::getSpectrum (double* frequencies, double* levels) const noexcept
{
    if (frequencies != nullptr)
        std::copy (displayAxis.frequencies.begin(), displayAxis.frequencies.end(), frequencies);

    if (levels != nullptr)
        for (std::size_t i = 0; i < std::size_t (displayPointCount); ++i)
            levels[i] = decibelsOrFloor (displayLevels[i]);
}

const float* SpectrumAnalyser::getNewestFrame (int channel) const noexcept
{
    // Later hand-overs overwrite the data behind this pointer, and a prepare() with a new size can
    // move it.
    return newestFrames[channel == 1 ? 1 : 0].data();
}

//==============================================================================
void SpectrumAnalyser::smoothAcrossFrequency (double* powers, int size, double width)
{
    ::smoothAcrossFrequency (powers, size, width, smoothingCache);
}

const std::vector<double>& SpectrumAnalyser::computeBandSpectrum() noexcept
{
    // Smoothing works in place, so it gets a copy; binPowers stays raw for another call without a
    // new frame, as in resetAccumulation().
    std::copy (binPowers.begin(), binPowers.end(), bandScratch.begin());
    smoothAcrossFrequency (bandScratch.data(), fftSize, bandAxis.logStep * 0.25);

    for (int j = 0; j < analysisBandCount; ++j)
        bandPowers[std::size_t (j)] = integrateBins (bandScratch.data(), bandAxis, j);

    if (levelGainPower != 1.0)
        for (auto& p : bandPowers)
            p *= levelGainPower;

    return bandPowers;
}

void SpectrumAnalyser::accumulateFrame() noexcept
{
    const auto& powers = computeBandSpectrum();

    // One band above the limit is enough. Quieter frames are left out of both sums and count, so
    // pauses do not pull the average down.
    if (std::any_of (powers.begin(), powers.end(), [] (double p) { return p > minimumFramePower; }))
    {
        for (std::size_t j = 0; j < powers.size(); ++j)
            bandSums[j] += powers[j];

        frameCount += 1.0;
    }

    for (std::size_t j = 0; j < powers.size(); ++j)
        histograms[j].addPower (powers[j]);
}

void SpectrumAnalyser::getAverageBandSpectrum (double* out) const noexcept
{
    if (out == nullptr)
        return;

    // With no frame counted a band gives 0.0, unlike the -200 of a band that was counted but
    // silent.
    for (std::size_t j = 0; j < std::size_t (analysisBandCount); ++j)
        out[j] = frameCount == 0.0 ? 0.0 : decibelsOrFloor (bandSums[j] / frameCount);
}

void SpectrumAnalyser::getBandStatistics (double* out, bool percentile) const noexcept
{
    if (out == nullptr)
        return;

    for (std::size_t j = 0; j < std::size_t (analysisBandCount); ++j)
        out[j] = percentile ? histograms[j].percentile95() : histograms[j].gatedMean();
}

void SpectrumAnalyser::resetAccumulation() noexcept
{
    reset();
    // reset() leaves binPowers alone, so the sums restart from the last spectrum taken, counted as
    // one frame, while the histograms start empty.
    const auto& powers = computeBandSpectrum();
    std::copy (powers.begin(), powers.end(), bandSums.begin());
    frameCount = 1.0;
}
