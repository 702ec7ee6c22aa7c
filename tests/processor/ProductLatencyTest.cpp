/*
 * Checks that the latency reported to the host is the delay an impulse really takes, over sample
 * rates, qualities, lookahead, fixed latency and host block sizes. Each test prepares a product
 * processor from latencySettings, sends one impulse through it in measuredDelay and compares the
 * shift of the peak with getLatencySamples. One test also changes the latency while audio is
 * processed: the render raises a notice and a requested latency, and the host's number moves only
 * once performDeferredWork has run.
 */
#include "tests/processor/ProductTestSupport.h"

#include <gtest/gtest.h>

using namespace productTest;

namespace
{
const char* const qualityTexts[] = { "Eco", "Precise", "Insane", "Precise-", "Insane-" };
// Subtracted from the peak's position in measuredDelay: a peak at frame 160 means a delay of 60.
constexpr int impulseFrame = 100;
constexpr double impulseLevel = 0.1;

// Transparent, but for the lookahead: the wide band's dynamics look ahead, with a threshold the
// impulse never reaches, so they delay and never act.
Settings latencySettings (const char* qualityText, bool lookahead, bool fixed)
{
    auto settings = transparentSettings();
    settings.insert (settings.end(), { { quality, qualityText }, { wideDynActive, lookahead ? "On" : "Off" },
                                       { wideDynLookahead, lookahead ? "On" : "Off" }, { wideDynThreshold, "0" },
                                       { fixedLatency, fixed ? "On" : "Off" } });
    return settings;
}

// Where an impulse comes out, on both channels; -1 when they differ.
int measuredDelay (KestruneVeskZQAudioProcessor& processor, int blockSize)
{
    // The signal must outlast the delay: with 4096 frames and the impulse at 100, a delay of up to
    // 3995 frames can be seen.
    Signal input (2, std::vector<double> (4096, 0.0));
    input[0][impulseFrame] = input[1][impulseFrame] = impulseLevel;

    const auto output = render (processor, input, blockSize);
    const int left = peakFrame (output[0]);
    const int right = peakFrame (output[1]);
    // The tolerance is 1e-3 of 0.1, that is 0.0001. Without this check, the largest frame of mere
    // residue could pass for the impulse.
    EXPECT_NEAR (output[0][(size_t) left], impulseLevel, 1e-3 * impulseLevel) << "the impulse passes";

    return left == right ? left - impulseFrame : -1;
}
} // namespace

TEST (ProductLatency, TheLatencyReportedToTheHostIsTheDelayOfAnImpulse)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // Holds the plain latency of one rate, -1 until it is measured. The inner loops start with
        // lookahead and fixed latency both off, so it is set before the comparisons below need it.
        int withoutLookahead = -1;

        for (const char* qualityText : qualityTexts)
        {
            for (const bool lookahead : { false, true })
            {
                for (const bool fixed : { false, true })
                {
                    auto processor = makePrepared (latencySettings (qualityText, lookahead, fixed), rate, 512);
                    const int reported = processor->getLatencySamples();

                    EXPECT_EQ (measuredDelay (*processor, 512), reported)
                        << rate << " Hz, " << qualityText << ", lookahead " << lookahead << ", fixed latency " << fixed;

                    // Lookahead and fixed latency add the same delay; without both the latency is
                    // that of the oversampling alone, the same in every quality.
                    if (! lookahead && ! fixed)
                    {
                        if (withoutLookahead < 0)
                            withoutLookahead = reported;

                        EXPECT_EQ (reported, withoutLookahead) << rate << " Hz, " << qualityText;
                    }
                    else
                    {
                        EXPECT_GT (reported, withoutLookahead) << rate << " Hz, " << qualityText;
                    }
                }
            }
        }
    }
}

TEST (ProductLatency, AChangeWhileAudioRunsReachesTheHostFromTheMessageThread)
{
    // Starts with both sources of extra delay off, so that switching one on must raise the
    // latency.
    auto processor = makePrepared (latencySettings ("Precise", false, false), 48000.0, 512);
    const int before = processor->getLatencySamples();
    ASSERT_EQ (measuredDelay (*processor, 512), before);

    // The host's automation switches the fixed latency on while audio runs.
    auto* adaptor = processor->getParameters()[fixedLatency];
    adaptor->setValue (1.0f);
    render (*processor, Signal (2, std::vector<double> (512, 0.0)), 512);

    EXPECT_EQ (processor->getLatencySamples(), before) << "not from the audio thread";
    EXPECT_TRUE (processor->takeLatencyChangeNotice (false));
    // Read before the deferred work runs, so that the number published afterwards can be held
    // against it.
    const int requested = processor->getRequestedLatency();
    EXPECT_GT (requested, before);

    processor->performDeferredWork();
    EXPECT_EQ (processor->getLatencySamples(), requested);
    EXPECT_FALSE (processor->takeLatencyChangeNotice (false));
    // The audio path must have taken the new delay as well, not just the reported number.
    EXPECT_EQ (measuredDelay (*processor, 512), requested);
}

TEST (ProductLatency, OddHostBlocksKeepTheSameDelay)
{
    for (const int blockSize : { 1, 31, 33, 100, 1024 })
    {
        // Prepared with the very size it is then driven with, so block sizes vary between runs and
        // not within one.
        auto processor = makePrepared (latencySettings ("Insane", true, false), 96000.0, blockSize);
        EXPECT_EQ (measuredDelay (*processor, blockSize), processor->getLatencySamples()) << blockSize;
    }
}
