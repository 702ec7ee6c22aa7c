#include "tests/smartops/LearnControllerTestSupport.h"

using namespace learnTest;

namespace
{
std::vector<double> cachedArray (KestruneAudioProcessor& processor, int id)
{
    std::vector<double> values;
    EXPECT_TRUE (processor.refreshData (id));

    if (const auto* elements = processor.getCachedData (id).getArray())
        for (const auto& element : *elements)
            values.push_back ((double) element);

    return values;
}

int analyserFftSize (KestruneVeskZQAudioProcessor& processor)
{
    return processor.getEngineFront().getStereoEngine().getAnalyser().getFftSize();
}
} // namespace

TEST (LearnControllerLearning, StartingSwitchesTheLearnCaptureOnAndStoppingOff)
{
    auto processor = makeProcessor();
    auto& controller = processor->getLearnController();
    EXPECT_FALSE (controller.isLearning());
    EXPECT_FALSE (controller.hasLearnedInput());

    controller.startLearning();
    processor->refreshData (DataId::learnCaptureOn);
    EXPECT_TRUE (processor->getDataBool (DataId::learnCaptureOn));
    EXPECT_TRUE (controller.isLearning());

    productTest::render (*processor, pinkNoise (2, 48000, 1));
    EXPECT_TRUE (processor->hasLearnCaptureRun());

    controller.stopLearning();
    processor->refreshData (DataId::learnCaptureOn);
    EXPECT_FALSE (processor->getDataBool (DataId::learnCaptureOn));
    EXPECT_FALSE (controller.isLearning());
    EXPECT_TRUE (controller.hasLearnedInput());
    EXPECT_TRUE (controller.hasUsableLearnedInput());

    // A new start discards the learned state until the next stop.
    controller.startLearning();
    EXPECT_FALSE (controller.hasLearnedInput());
}

// The learned tables are the processor's band table at the stop: average, gated, percentile.
TEST (LearnControllerLearning, StoppingTakesTheProcessorsBandTable)
{
    auto processor = makeProcessor();
    auto& controller = processor->getLearnController();
    controller.startLearning();
    productTest::render (*processor, pinkNoise (2, 3 * 48000, 2));
    controller.stopLearning();

    const auto table = cachedArray (*processor, DataId::analysisBandTable);
    ASSERT_EQ (table.size(), 147u);
    const auto learned = controller.getLearnedTable();
    double gated[analysisBandCount];
    controller.getLearnedLevels (gated);

    for (size_t band = 0; band < learned.size(); ++band)
    {
        EXPECT_EQ (learned[band].average, table[3 * band]) << band;
        EXPECT_EQ (learned[band].gated, table[3 * band + 1]) << band;
        EXPECT_EQ (learned[band].percentile, table[3 * band + 2]) << band;
        EXPECT_EQ (gated[band], table[3 * band + 1]) << band;
    }

    // Pink noise at this level is well above -40 dB in the audible bands.
    EXPECT_GT (*std::max_element (gated, gated + analysisBandCount), -40.0);
    EXPECT_FALSE (controller.isLearnedInputTooLow());
}

TEST (LearnControllerLearning, SilenceIsLearnedAsTooLow)
{
    auto processor = makeProcessor();
    learnSignal (*processor, productTest::Signal (2, std::vector<double> (48000, 0.0)));
    EXPECT_TRUE (processor->getLearnController().hasLearnedInput());
    EXPECT_TRUE (processor->getLearnController().isLearnedInputTooLow());
    EXPECT_FALSE (processor->getLearnController().hasUsableLearnedInput());
}

// The fine spectrum has one value per bin of the analyser's transform: two channels of N values
// in "Stereo", one channel on a mono bus.
TEST (LearnControllerLearning, TheLearnedSpectrumHasOneValuePerBinOfEitherLayout)
{
    for (const auto layout : { productTest::Layout::stereo, productTest::Layout::mono })
    {
        auto processor = makeProcessor (48000.0, layout);
        const bool stereo = layout == productTest::Layout::stereo;
        const int n = analyserFftSize (*processor);

        // A tone on an even bin keeps its phase from one frame to the next (frames start every
        // n / 2 samples), so the summed frames hold it.
        const auto toneBin = (size_t) (2 * std::lround (1000.0 * n / 48000.0 / 2.0));
        learnSignal (*processor, sine (stereo ? 2 : 1, 2 * 48000, double (toneBin) * 48000.0 / n, 48000.0, 0.3));

        const auto capture = cachedArray (*processor, DataId::learnCapture);
        ASSERT_EQ (capture.size(), size_t ((stereo ? 2 : 1) * n));

        const auto spectrum = processor->getLearnController().getLearnedSpectrum();
        ASSERT_EQ (spectrum.size(), size_t (n / 2 + 1));
        EXPECT_EQ (processor->getLearnController().getLearnedSpectrumRate(), 48000.0);

        // The tone stands out at its bin.
        const auto quietBin = (size_t) std::lround (8000.0 * n / 48000.0);
        EXPECT_GT (spectrum[toneBin], spectrum[quietBin] + 30.0);
    }
}

// Bins mean frequencies only at the rate they were learned at: preparing at another rate later
// changes neither the spectrum nor its rate.
TEST (LearnControllerLearning, TheLearnedSpectrumKeepsItsRate)
{
    auto processor = makeProcessor (44100.0);
    learnSignal (*processor, pinkNoise (2, 44100, 3));
    auto& controller = processor->getLearnController();
    const auto spectrum = controller.getLearnedSpectrum();
    ASSERT_FALSE (spectrum.empty());

    productTest::prepare (*processor, 96000.0, 512);
    EXPECT_EQ (controller.getLearnedSpectrumRate(), 44100.0);
    EXPECT_EQ (controller.getLearnedSpectrum(), spectrum);
}

// At the highest rates hosts offer the transform is longest: the capture is still taken whole.
TEST (LearnControllerLearning, TheLearnedSpectrumIsTakenAtTheHighestRates)
{
    for (const double rate : { 384000.0, 768000.0 })
    {
        auto processor = makeProcessor (rate);
        const int n = analyserFftSize (*processor);
        learnSignal (*processor, pinkNoise (2, (int) rate / 2, 9));

        ASSERT_EQ (cachedArray (*processor, DataId::learnCapture).size(), size_t (2 * n)) << rate;
        EXPECT_EQ (processor->getLearnController().getLearnedSpectrum().size(), size_t (n / 2 + 1)) << rate;
        EXPECT_EQ (processor->getLearnController().getLearnedSpectrumRate(), rate);
    }
}
