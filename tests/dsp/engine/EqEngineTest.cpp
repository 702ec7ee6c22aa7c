/*
 * Checks the EQ engine as a whole: its oversampling factor and latency, the rounding of the
 * lookahead, agreement between mono and stereo, the bypass fade and what the analyser receives. A
 * test builds an engine already prepared and reset, changes its bank or modes, and pushes a signal
 * through in blocks of up to 32 frames. The output is then compared with a delayed or scaled copy
 * of the input, or the engine's counters, latencies and analyser are read back. Engine state
 * carries over between runs on the same engine, and the bypass test relies on this to settle the
 * loudness gain before it switches.
 */
#include "dsp/engine/EqEngine.h"

#include "tests/dsp/engine/EngineTestSupport.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double pi = 3.141592653589793;

// The quality is stored before prepare because a stored mode has no effect until the next prepare;
// the other order would build the chain for the previous quality.
template <typename Engine>
std::unique_ptr<Engine> preparedEngine (double rate, QualityMode quality)
{
    auto engine = std::make_unique<Engine>();
    engine->storeQualityMode (quality);
    engine->prepare (rate);
    engine->reset();
    return engine;
}

// The engine's bank set to a plain gain: no band, no cut filter, no auto gain, no lookahead delay.
template <typename Frame>
void makePlainGain (EqEngine<Frame>& engine, double gain)
{
    // Fixed latency goes off here, so a test that wants the delay has to switch it on after this
    // call and reset again.
    auto& bank = engine.getBank();
    bank.setFilterMode (FilterMode::surgical);
    bank.setAutoGainOn (false);
    bank.setWideBand (gain, 1.0);
    engine.setFixedLatency (false);
    engine.reset();
}

// Feeds the signal in consecutive blocks and returns an output of the same length, latency
// included: nothing is trimmed from the front or flushed at the end.
template <typename Frame>
std::vector<Frame> runEngine (EqEngine<Frame>& engine, const std::vector<Frame>& input,
                              AnalyserMode analyserSource = AnalyserMode::off,
                              const std::vector<Frame>* sidechain = nullptr, bool hostBypass = false)
{
    std::vector<Frame> output (input.size());

    for (size_t start = 0; start < input.size(); start += 32)
    {
        SampleBlock<Frame> block, side;
        // The last block may be short: 2000 frames make 62 blocks of 32 and one of 16.
        block.count = side.count = (int) std::min<size_t> (32, input.size() - start);

        for (int i = 0; i < block.count; ++i)
        {
            block[i] = input[start + (size_t) i];
            // Without an external side chain the block is copied before processBlock overwrites it
            // in place, so the detectors still get the unprocessed input.
            side[i] = sidechain != nullptr ? (*sidechain)[start + (size_t) i] : block[i];
        }

        engine.processBlock (block, side, hostBypass, analyserSource, sidechain != nullptr);
        std::copy_n (block.frames, block.count, output.begin() + (long) start);
    }

    return output;
}

std::vector<StereoFrame> stereoSine (int length, double frequency, double rate, double amplitude)
{
    std::vector<StereoFrame> signal ((size_t) length);

    for (int i = 0; i < length; ++i)
    {
        const double x = amplitude * std::sin (2.0 * pi * frequency * i / rate);
        signal[(size_t) i] = StereoFrame { x, x };
    }

    return signal;
}

// The analyser's display level nearest to a frequency.
double analyserLevelAt (const SpectrumAnalyser& analyser, double frequency)
{
    // getSpectrum gets bare pointers and no length, so both vectors must be at least as long as
    // the number of points it writes.
    std::vector<double> frequencies (400), levels (400);
    analyser.getSpectrum (frequencies.data(), levels.data());
    size_t nearest = 0;

    // Distance is measured on a log scale, so for a target of 100 Hz the points 50 and 200 Hz are
    // equally near. A tie keeps the lower index.
    for (size_t k = 0; k < frequencies.size(); ++k)
        if (std::abs (std::log (frequencies[k] / frequency)) < std::abs (std::log (frequencies[nearest] / frequency)))
            nearest = k;

    return levels[nearest];
}
} // namespace

TEST (EqEngine, ChainFollowsQualityAndRate)
{
    struct Case
    {
        double rate;
        QualityMode quality;
        int factor, latency;
    };
    // The factor falls as the rate doubles: precise runs at 4x, 2x and 1x for 44.1, 96 and 176.4
    // kHz. A minus mode has the same factor and latency as its plain mode, and a factor of 1 has
    // no latency at all. Latencies are in base-rate frames.
    const Case cases[] = {
        { 44100.0, QualityMode::eco, 2, 171 },         { 44100.0, QualityMode::precise, 4, 184 },
        { 44100.0, QualityMode::insane, 8, 187 },      { 44100.0, QualityMode::preciseMinus, 4, 184 },
        { 48000.0, QualityMode::eco, 2, 171 },         { 48000.0, QualityMode::precise, 4, 184 },
        { 48000.0, QualityMode::insaneMinus, 8, 187 }, { 88200.0, QualityMode::eco, 1, 0 },
        { 96000.0, QualityMode::precise, 2, 25 },      { 96000.0, QualityMode::insane, 4, 31 },
        { 96000.0, QualityMode::preciseMinus, 2, 25 }, { 176400.0, QualityMode::precise, 1, 0 },
        { 192000.0, QualityMode::eco, 1, 0 },          { 192000.0, QualityMode::insane, 2, 11 },
        { 192000.0, QualityMode::insaneMinus, 2, 11 },
    };

    for (const auto& c : cases)
    {
        const auto engine = preparedEngine<StereoEqEngine> (c.rate, c.quality);
        EXPECT_EQ (engine->getOversamplingFactor(), c.factor) << c.rate << " quality " << c.quality;
        EXPECT_EQ (engine->getOversamplingLatency(), c.latency) << c.rate << " quality " << c.quality;
        // The bank runs at the oversampled rate, so 96000 at insane gives 4 x 96000 = 384000, and
        // the engine and its bank must agree on it.
        EXPECT_EQ (engine->getBankRate(), c.rate * c.factor);
        EXPECT_EQ (engine->getBank().getBankRate(), c.rate * c.factor);
    }
}

TEST (EqEngine, FixedLatencyIsTheHighestQualitysWhateverTheQuality)
{
    for (double rate : engineTestRates)
    {
        // These are the insane latencies from the table above. At 96 kHz precise needs only 25
        // frames itself, yet the fixed figure stays 31, so changing quality does not change it.
        const int expected = rate <= 48000.0 ? 187 : rate <= 96000.0 ? 31 : 11;

        for (const auto quality : allModes<QualityMode>())
        {
            const auto engine = preparedEngine<MonoEqEngine> (rate, quality);
            EXPECT_EQ (engine->getFixedLatencySamples(), expected) << rate << " quality " << quality;
            EXPECT_EQ (engine->getQualityMode(), quality);
        }
    }
}

TEST (EqEngine, StoredQualityTakesEffectAtTheNextPrepare)
{
    const auto engine = preparedEngine<StereoEqEngine> (48000.0, QualityMode::insane);
    // Storing alone must leave the running chain at 8x; only the prepare below brings it down to
    // 2x.
    engine->storeQualityMode (QualityMode::eco);
    EXPECT_EQ (engine->getOversamplingFactor(), 8);
    engine->prepare (48000.0);
    EXPECT_EQ (engine->getOversamplingFactor(), 2);
}

TEST (EqEngine, LookaheadIsRoundedUpToWholeBaseRateFrames)
{
    using Rounding = StereoEqEngine::LookaheadRounding;
    struct Case
    {
        int lookahead, factor;
        Rounding expected;
        int baseFrames;
    };

    // The rounding delay pads the lookahead to the next multiple of the factor: 100 at 8x leaves a
    // remainder of 4, so 4 more make 104, which is 13 base-rate frames. A lookahead that already
    // divides evenly, or is zero, gets no padding.
    for (const auto& c :
         { Case { 100, 8, { 4, 104 }, 13 }, Case { 100, 4, { 0, 100 }, 25 }, Case { 100, 1, { 0, 100 }, 100 },
           Case { 177, 8, { 7, 184 }, 23 }, Case { 45, 2, { 1, 46 }, 23 }, Case { 0, 8, { 0, 0 }, 0 } })
    {
        const auto rounding = StereoEqEngine::roundLookahead (c.lookahead, c.factor);
        EXPECT_EQ (rounding.roundingDelay, c.expected.roundingDelay) << c.lookahead << " at " << c.factor << "x";
        EXPECT_EQ (rounding.lookaheadSamples, c.expected.lookaheadSamples) << c.lookahead << " at " << c.factor << "x";
        EXPECT_EQ (rounding.lookaheadSamples / c.factor, c.baseFrames);
    }

    // At 44.1 kHz and 8x the detector window is ceil (0.5 ms x 352800) = 177 frames.
    const auto engine = preparedEngine<StereoEqEngine> (44100.0, QualityMode::insane);
    EXPECT_EQ (engine->getBank().getLookaheadLength(), 177);
    EXPECT_EQ (engine->getLookaheadSamples(), 184);
    EXPECT_EQ (engine->getRoundingDelay(), 7);

    // With fixed latency off and no band using lookahead, only the 187 frames of oversampling
    // remain.
    engine->setFixedLatency (false);
    EXPECT_EQ (engine->getLookaheadLatency(), 0);
    EXPECT_EQ (engine->getProcessingLatency(), 187);

    // This band mode brings the lookahead into force, which adds 184 / 8 = 23 base-rate frames for
    // a total of 210.
    engine->setBandMode (2, { true, DynamicsMode::on, true, true });
    EXPECT_TRUE (engine->isLookaheadInForce());
    EXPECT_EQ (engine->getProcessingLatency(), 187 + 23);
}

TEST (EqEngine, LookaheadDelaysTheWholeEngineByItsRoundedLength)
{
    // A lookahead that is not a multiple of the factor still delays by whole base-rate frames.
    for (double rate : { 44100.0, 48000.0, 88200.0 })
    {
        for (const auto quality : allModes<QualityMode>())
        {
            const auto engine = preparedEngine<StereoEqEngine> (rate, quality);
            makePlainGain (*engine, 1.0);
            // Must follow makePlainGain, which turns fixed latency off; the lookahead delay is
            // then present although no band asks for it.
            engine->setFixedLatency (true);
            engine->reset();

            const auto input = stereoNoise (2000, 21);
            const int latency = engine->getProcessingLatency();
            // Input before frame 0 counts as zero, so the first `latency` output frames must be
            // silent as well.
            EXPECT_LT (largestDelayError (input, runEngine (*engine, input), latency), 1e-12)
                << rate << " quality " << quality << ", latency " << latency;
        }
    }
}

TEST (EqEngine, MonoEngineMatchesEachLaneOfTheStereoEngine)
{
    const auto input = stereoNoise (6000, 22, 0.3);

    for (const auto quality : { QualityMode::eco, QualityMode::insane, QualityMode::preciseMinus })
    {
        const auto stereo = preparedEngine<StereoEqEngine> (48000.0, quality);
        const auto left = preparedEngine<MonoEqEngine> (48000.0, quality);
        const auto right = preparedEngine<MonoEqEngine> (48000.0, quality);

        // A generic lambda gives the stereo and mono engines identical settings. Frequencies are
        // fractions of the bank's rate, hence the division by the factor: 300 Hz at 8x is 300 /
        // 384000 = 0.00078125.
        const auto configure = [] (auto& engine) {
            auto& bank = engine.getBank();
            const double factor = engine.getOversamplingFactor();
            bank.setBandParameters (1, { 300.0 / 48000.0 / factor, 1.0, BandType::bell, 3.0, 300.0 / 48000.0 / factor,
                                         1.0, SidechainLink::linked, 0.05 });
            bank.setHighPass (50.0 / 48000.0 / factor, true, 24);
            bank.getDynamics().setRatio (1, 3.0, false);
            engine.setBandMode (1, { true, DynamicsMode::on, true, false });
            engine.setOutputGain (0.7);
            engine.reset();
        };

        configure (*stereo);
        configure (*left);
        configure (*right);

        std::vector<double> leftIn (input.size()), rightIn (input.size());

        for (size_t i = 0; i < input.size(); ++i)
        {
            leftIn[i] = input[i][0];
            rightIn[i] = input[i][1];
        }

        const auto both = runEngine (*stereo, input);
        const auto leftOut = runEngine (*left, leftIn);
        const auto rightOut = runEngine (*right, rightIn);

        for (size_t i = 0; i < input.size(); ++i)
        {
            // The stereo dot products sum in another order than the mono ones.
            ASSERT_NEAR (both[i][0], leftOut[i], 1e-10) << "quality " << quality << " at " << i;
            ASSERT_NEAR (both[i][1], rightOut[i], 1e-10) << "quality " << quality << " at " << i;
        }
    }
}

TEST (EqEngine, FullBypassIsTheDelayedDryTimesTheFrozenGains)
{
    // 1x, so the processed signal is exactly half the input.
    const auto engine = preparedEngine<StereoEqEngine> (96000.0, QualityMode::eco);
    makePlainGain (*engine, 0.5);
    engine->setOutputGain (0.8);
    // The first 4.9 seconds let the loudness matcher settle; the last 9600 frames are kept for the
    // bypassed run.
    const auto input = stereoNoise (5 * 96000, 23);
    const std::vector<StereoFrame> first (input.begin(), input.end() - 9600);
    const std::vector<StereoFrame> second (input.end() - 9600, input.end());

    const auto processed = runEngine (*engine, first);
    // At 1x with no lookahead there is no delay, so equal indices line up, and the gain is 0.5 x
    // 0.8 = 0.4. The matcher still reads 0.5 because it leaves the output gain out.
    EXPECT_NEAR (processed.back()[0], 0.4 * first.back()[0], 1e-12);
    EXPECT_NEAR (engine->getLoudnessMatchGain(), 0.5, 0.01);

    // Read before setBypass and before the output gain changes, since these are the values the
    // bypass must hold on to.
    const double frozen = engine->getLoudnessMatchGain() * 0.8;
    engine->setBypass (true);
    engine->setOutputGain (0.1); // no effect on the bypassed signal
    const auto bypassed = runEngine (*engine, second);

    for (size_t i = 0; i < bypassed.size(); ++i)
    {
        // The first 1600 frames are the crossfade, 50 blocks of 32. After it the output is the dry
        // signal times one constant, so exact equality is required.
        if (i >= 1600)
        {
            ASSERT_EQ (bypassed[i][0], second[i][0] * frozen) << i;
            ASSERT_EQ (bypassed[i][1], second[i][1] * frozen) << i;
        }
    }

    // The counter stops at 1600 although 9600 frames have run.
    EXPECT_EQ (engine->getCrossfadeCounter(), 1600);

    // Reset starts the fade from the processed signal again.
    engine->reset();
    // Reset clears the fade but not the bypass switch, so the next 64 frames count up again from
    // zero.
    EXPECT_EQ (engine->getCrossfadeCounter(), 0);
    runEngine (*engine, std::vector<StereoFrame> (first.begin(), first.begin() + 64));
    EXPECT_EQ (engine->getCrossfadeCounter(), 64);
}

TEST (EqEngine, HostBypassAloneUsesUnityUntilTheFirstFreeze)
{
    const auto engine = preparedEngine<MonoEqEngine> (96000.0, QualityMode::eco);
    makePlainGain (*engine, 0.5);
    const auto input = stereoNoise (4000, 24);
    std::vector<double> mono (input.size());

    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = input[i][0];

    // The cast is needed because a bare nullptr gives template deduction no frame type. Only the
    // host flag is set and setBypass is never called, so no gains are frozen and the 0.5 bank gain
    // must not show after the fade.
    const auto output =
        runEngine (*engine, mono, AnalyserMode::off, static_cast<const std::vector<double>*> (nullptr), true);

    for (size_t i = 1600; i < output.size(); ++i)
        ASSERT_EQ (output[i], mono[i]) << i;
}

TEST (EqEngine, AnalyserHearsTheChosenSource)
{
    const double rate = 48000.0;
    const auto main = stereoSine (48000, 100.0, rate, 0.5);
    const auto side = stereoSine (48000, 5000.0, rate, 0.5);

    // Each call uses a new engine, so no spectrum carries over, and returns the levels at 100 Hz
    // (the main tone) and 5000 Hz (the side tone).
    const auto levelsFor = [&] (AnalyserMode source, bool external, bool dynamic) {
        auto engine = preparedEngine<StereoEqEngine> (rate, QualityMode::insane);

        if (dynamic)
            engine->setBandMode (wideBand, { true, DynamicsMode::on, true, false });

        runEngine (*engine, main, source, external ? &side : nullptr);
        return std::make_pair (analyserLevelAt (engine->getAnalyser(), 100.0),
                               analyserLevelAt (engine->getAnalyser(), 5000.0));
    };

    const auto off = levelsFor (AnalyserMode::off, false, false);
    EXPECT_LT (off.first, -150.0);

    // This run views the output while the 5 kHz tone sits on the side chain, so it also shows that
    // the side chain does not leak into that view.
    const auto input = levelsFor (AnalyserMode::output, true, false);
    EXPECT_GT (input.first, input.second + 40.0);

    const auto sidechain = levelsFor (AnalyserMode::sidechain, true, false);
    EXPECT_GT (sidechain.second, sidechain.first + 40.0);

    // With dynamics the input view is tilted like the detectors' side chain: 100 Hz loses ~5 dB.
    const auto tilted = levelsFor (AnalyserMode::input, false, true);
    const auto plain = levelsFor (AnalyserMode::input, false, false);
    // An engine with default settings leaves 100 Hz unchanged, so the input and output views must
    // agree.
    EXPECT_NEAR (plain.first, input.first, 0.01);
    EXPECT_LT (tilted.first, plain.first - 3.0);
}

TEST (EqEngine, LearnCaptureSumsTheAnalysersFramesWhateverTheSource)
{
    const auto engine = preparedEngine<StereoEqEngine> (48000.0, QualityMode::insane);
    const auto silence = engine->getLearnCapture();
    EXPECT_EQ ((int) silence.size(), 2 * engine->getAnalyser().getFftSize());

    engine->setLearnCapture (true);
    EXPECT_TRUE (engine->getAnalyser().isAccumulating());
    // The analyser's source is off here, yet the capture must still fill.
    runEngine (*engine, stereoSine (24000, 1000.0, 48000.0, 0.5), AnalyserMode::off);
    EXPECT_TRUE (engine->hasLearnCaptureRun());

    const auto capture = engine->getLearnCapture();
    double sum = 0.0;

    // Absolute values keep samples of opposite sign from cancelling to zero.
    for (float value : capture)
        sum += std::abs (value);

    EXPECT_GT (sum, 0.0);

    engine->setLearnCapture (false);
    EXPECT_FALSE (engine->getAnalyser().isAccumulating());
    // Stopping the capture and emptying it are separate calls; accumulation is stopped first, then
    // the sums are zeroed.
    engine->clearLearnCapture();

    for (float value : engine->getLearnCapture())
        ASSERT_EQ (value, 0.0f);
}
