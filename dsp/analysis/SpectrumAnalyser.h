#pragma once

#include "dsp/analysis/FrequencySmoothing.h"
#include "dsp/analysis/LevelHistogram.h"
#include "dsp/analysis/LogFrequencyAxis.h"
#include "dsp/analysis/RealFft.h"
#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Turns a stream of samples into two views of its spectrum:
//  - the display spectrum: 400 points on a log frequency axis, each holding the power in
//    its slice of the axis, smoothed over time (instant rise with a smoothed fall, or a
//    plain second-order low-pass);
//  - the band spectrum: 49 analysis bands on a log axis over the same range, smoothed across
//    frequency, which feeds the learn accumulation (long-term averages and per-band level
//    histograms).
//
// Each channel fills two Blackman-Harris windowed frames offset by half a frame, so a real
// FFT completes every N/2 samples; N is chosen so the bin spacing is at most twice the
// resolution. The newest transforms are handed over under the analyser's own lock, the only
// lock it takes; the display is refreshed every hop (about 100 times a second).
//
// The feeding thread calls push...() and then advance() with the same sample count. Nothing
// is allocated after prepare(); prepare() must run before samples arrive.
class SpectrumAnalyser
{
public:
    static constexpr int displayPointCount = 400;
    static constexpr int analysisBandCount = 49;

    // configure (9.290681, 45254.839396, 4.5, 0.409, 100.0, decibelsToGain (-9.708...)),
    // instant rise, accumulation on.
    SpectrumAnalyser();

    // Axes from lowest to highest (Hz), the target resolution (Hz), the ballistics' smoothing
    // constant c (cutoff 1 / c Hz of the update clock), updates per second and the linear
    // level gain of the band spectrum. Empties the accumulation and switches it on.
    void configure (double lowest, double highest, double resolution, double smoothingConstant, double updateRate,
                    double levelGain);

    // Sizes everything for a sample rate and discards the frames being filled. A rate that is
    // not finite and positive is ignored.
    void prepare (double sampleRate);

    // Clears the frames being filled, the ballistics, the hop counter, the histograms and the
    // frame-completed flag. The display levels, the newest frames and the accumulated sums stay.
    void reset() noexcept;

    //==============================================================================
    // Feeding. Each push returns whether it completed an FFT frame and also ORs that into the
    // flag takeFrameCompleted() reads. Samples that are not finite are analysed as silence.

    bool pushSamplePair (float left, float right) noexcept;
    bool pushSample (float sample) noexcept; // channel 0 only
    bool pushStereoBlock (const StereoBlock& block) noexcept;
    bool pushMonoBlock (const MonoBlock& block) noexcept;

    // Counts fed samples and runs one spectrum update per hop; updates that used a new frame
    // are accumulated while accumulation is on.
    void advance (int sampleCount) noexcept;

    // One update: takes a new frame when there is one (returns true then) and moves the
    // display ballistics one step.
    bool updateSpectrum() noexcept;

    bool takeFrameCompleted() noexcept;

    //==============================================================================
    // Ballistics.

    // Plain smoothing: second-order low-pass at 1 / c Hz of an update clock of
    // 1000 / hopMilliseconds Hz. Instant rise: a pre-filter at a tenth of the update rate,
    // falls along a one-pole at 1 / c Hz. Filter states carry on.
    void setSmoothing (double smoothingConstant, double hopMilliseconds) noexcept;

    // "Fast" (0.409, true), "Normal" (0.9424777960769379, true), "Original" (0.409, false).
    void setSpeed (double smoothingConstant, bool instantRise) noexcept;

    //==============================================================================
    // Reading. The display levels are read without the lock: callers read between blocks.

    // 400 display frequencies (Hz) and levels (dB; -200 below 1e-10). Either may be null.
    void getSpectrum (double* frequencies, double* levels) const noexcept;

    // The newest completed transform of channel 0 or 1: getFftSize() floats in the FFT's
    // ordered layout, unscaled.
    const float* getNewestFrame (int channel) const noexcept;

    int getFftSize() const noexcept { return fftSize; }
    int getHopSize() const noexcept { return int (hopSize); }
    double getSampleRate() const noexcept { return sampleRate; }
    double getAmplitudeScale() const noexcept { return amplitudeScale; }
    const LogFrequencyAxis& getDisplayAxis() const noexcept { return displayAxis; }
    const LogFrequencyAxis& getBandAxis() const noexcept { return bandAxis; }

    // Power per FFT bin (N/2 + 1 values) of the newest frame taken by an update, and the bins'
    // frequencies k * rate / N.
    const std::vector<double>& getBinPowers() const noexcept { return binPowers; }
    const std::vector<double>& getBinFrequencies() const noexcept { return binFrequencies; }

    //==============================================================================
    // Band spectrum and learn accumulation.

    // The 49 band powers of the newest frame: bin powers smoothed across frequency,
    // integrated per band and multiplied by the level gain squared.
    const std::vector<double>& computeBandSpectrum() noexcept;

    // Adds the current band spectrum to the sums (unless every band is at or below -180 dB)
    // and each band of at least -60 dB to its histogram.
    void accumulateFrame() noexcept;

    // Per band 10 log10 (sum / frames), -200 below 1e-10; 49 zeros before any frame.
    void getAverageBandSpectrum (double* out) const noexcept;

    // Per band the 95 % level (percentile true) or the gated mean level; -200 when empty.
    void getBandStatistics (double* out, bool percentile) const noexcept;

    // reset(), then the current band spectrum becomes the first accumulated frame.
    void resetAccumulation() noexcept;

    void setAccumulate (bool on) noexcept { accumulate = on; }
    bool isAccumulating() const noexcept { return accumulate; }
    double getFrameCount() const noexcept { return frameCount; }

    // Forward-backward one-pole smoothing of powers[0 .. fftSize / 2] across bins, with a
    // cutoff of 0.5 / (j * width) cycles per bin at bin j (constant relative bandwidth); bins
    // whose cutoff reaches 0.5 pass unchanged and bin 0 is never changed. The coefficients are
    // cached per size and width; prepare() builds them for the band spectrum, so only other
    // sizes or widths allocate.
    void smoothAcrossFrequency (double* powers, int fftSize, double width);

private:
    struct FrameBuffer
    {
        int writePos = 0;
        AlignedBuffer<float, 64> input;  // windowed samples of the frame being filled
        AlignedBuffer<float, 64> output; // transform of the last completed frame
    };

    struct Channel
    {
        FrameBuffer a, b;  // b runs half a frame behind a
        int countdown = 0; // samples b still waits for
        int latest = 0;    // 0: a completed last, 1: b did
    };

    struct FallState
    {
        double x1 = 0.0, y1 = 0.0;
    };

    using OnePole = FrequencySmoothingCache::OnePole;

    void feedChannel (Channel& channel, float sample) noexcept;
    void feedBuffer (FrameBuffer& buffer, float sample) noexcept;
    bool channelCompletesNext (const Channel& channel) const noexcept;
    void handOverFrames (int channelCount) noexcept;
    void computeBinPowers() noexcept;
    double integrateBins (const double* powers, const LogFrequencyAxis& axis, int point) const noexcept;
    void clearFrames() noexcept;

    std::array<Channel, 2> channels;
    AlignedBuffer<float, 64> window;
    AlignedBuffer<float, 64> work;
    std::unique_ptr<RealFft> fft;
    int fftSize = 0;

    double sampleRate = 44100.0;
    double resolution = 4.5;
    double smoothingConstant = 0.409;
    double updateRate = 100.0;
    double hopSeconds = 0.01;
    double amplitudeScale = 1.0;
    double levelGainPower = 1.0;
    std::uint32_t hopSize = 0;
    std::uint32_t hopCounter = 0;

    // Guards newestFrames, newData and twoChannels: the hand-over between the feeding thread
    // and an update that may run elsewhere. Held for one copy of the newest frames at most and
    // never taken twice by one thread, so a plain mutex of the standard library serves.
    std::mutex lock;
    std::array<std::vector<float>, 2> newestFrames;
    bool newData = false;
    bool twoChannels = false;

    bool frameCompleted = false;

    std::vector<double> binPowers;
    std::vector<double> binFrequencies;

    LogFrequencyAxis displayAxis;
    std::array<double, displayPointCount> displayPowers {};
    std::array<double, displayPointCount> displayLevels {};

    // Every point shares one set of coefficients per ballistic; only the states are per point.
    bool instantRise = true;
    BiquadSection<MonoFrame> smoothingFilter; // identity until setSmoothing
    BiquadSection<MonoFrame> riseFilter;
    OnePole fallFilter;
    std::array<BiquadState<MonoFrame>, displayPointCount> smoothingStates;
    std::array<BiquadState<MonoFrame>, displayPointCount> riseStates;
    std::array<FallState, displayPointCount> fallStates;

    LogFrequencyAxis bandAxis;
    std::vector<double> bandPowers;
    std::vector<double> bandScratch; // bin powers smoothed across frequency
    std::vector<double> bandSums;
    double frameCount = 0.0;
    bool accumulate = true;
    std::vector<LevelHistogram> histograms;
    FrequencySmoothingCache smoothingCache;
};
