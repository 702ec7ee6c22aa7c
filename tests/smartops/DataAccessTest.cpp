#include "tests/smartops/LearnControllerTestSupport.h"

#include <algorithm>

using namespace learnTest;

namespace
{
using ProductParam::bandIndex;

// The analysis band nearest 648 Hz: the middle of the 49 log-spaced bands.
constexpr int middleBand = 24;

// A product processor whose only filter is a +6 dB bell of band I at the middle analysis band's
// frequency.
std::unique_ptr<KestruneVeskZQAudioProcessor> makeBellProcessor()
{
    auto processor = productTest::makePrepared (productTest::transparentSettings());
    const auto frequency = juce::String (bandFrequencies()[(size_t) middleBand], 2);
    productTest::setText (*processor, bandIndex (0, ProductParam::bandType), "Bell");
    productTest::setText (*processor, bandIndex (0, ProductParam::bandFreq), frequency);
    productTest::setText (*processor, bandIndex (0, ProductParam::bandGain), "6");
    productTest::setText (*processor, bandIndex (0, ProductParam::bandActive), "On");
    productTest::render (*processor, productTest::Signal (2, std::vector<double> (512, 0.0)));
    return processor;
}

std::vector<double> arrayOf (const juce::var& value)
{
    std::vector<double> values;

    if (const auto* elements = value.getArray())
        for (const auto& element : *elements)
            values.push_back ((double) element);

    return values;
}
} // namespace

// The band frequencies are the analyser's 49 log-spaced values; the display axis its 400 points.
TEST (LearnControllerDataAccess, FrequenciesAreTheAnalysersOwn)
{
    auto processor = makeProcessor();
    auto& controller = processor->getLearnController();

    double bands[analysisBandCount] {};
    ASSERT_TRUE (controller.getAnalysisBandFrequencies (bands));

    for (int i = 0; i < analysisBandCount; ++i)
        EXPECT_NEAR (bands[i], bandFrequencies()[(size_t) i], bands[i] * 1e-6) << i;

    double axis[KestruneTemplateLearnController::displayPointCount] {};
    ASSERT_TRUE (controller.getAnalyserFrequencies (axis));
    EXPECT_NEAR (axis[0], 9.290681, 1e-5);
    EXPECT_NEAR (axis[399], 45254.839396, 1e-3);
    EXPECT_TRUE (std::is_sorted (std::begin (axis), std::end (axis)));
    EXPECT_EQ (controller.getAnalysisBandCount(), 49);
    EXPECT_EQ (controller.getDisplayPointCount(), 400);
}

// Levels are read only while a fresh delivery's changed bit is set, and then are the delivered
// values.
TEST (LearnControllerDataAccess, LevelsComeOnlyWhenFresh)
{
    auto processor = makeProcessor();
    auto& controller = processor->getLearnController();

    // The band statistics accumulate while the input is learned.
    controller.startLearning();
    productTest::render (*processor, pinkNoise (2, 48000, 11));
    processor->clearChangedFlags();

    double display[400] {}, bands[analysisBandCount] {};
    EXPECT_FALSE (controller.getAnalyserLevels (display));
    EXPECT_FALSE (controller.getCurrentBandLevels (bands));

    // The learning check asks for both; the editor frame's collection brings them.
    controller.updateLearning (2);
    ASSERT_TRUE (processor->anyDataRequested());
    processor->pumpMessages();

    ASSERT_TRUE (controller.getAnalyserLevels (display));
    ASSERT_TRUE (controller.getCurrentBandLevels (bands));
    EXPECT_EQ (std::vector<double> (std::begin (display), std::end (display)),
               arrayOf (processor->getCachedData (DataId::analyserLevels)));
    EXPECT_EQ (std::vector<double> (std::begin (bands), std::end (bands)),
               arrayOf (processor->getCachedData (DataId::bandGatedLevels)));
    EXPECT_GT (*std::max_element (std::begin (bands), std::end (bands)), -60.0) << "the noise was measured";

    processor->clearChangedFlags();
    EXPECT_FALSE (controller.getAnalyserLevels (display));
    EXPECT_FALSE (controller.getCurrentBandLevels (bands));
}

// Pushing the band frequencies makes the EQ curve of the bands one value per analysis band: a
// +6 dB bell centred on the middle band peaks there at its gain and leaves the ends flat.
TEST (LearnControllerDataAccess, PushedBandFrequenciesGiveTheEqCurveAtEveryBand)
{
    auto processor = makeBellProcessor();
    processor->getLearnController().pushBandFrequencies();

    ASSERT_TRUE (processor->refreshData (DataId::eqCurveBands));
    const auto curve = arrayOf (processor->getCachedData (DataId::eqCurveBands));
    ASSERT_EQ (curve.size(), (size_t) analysisBandCount);

    EXPECT_EQ (std::max_element (curve.begin(), curve.end()) - curve.begin(), middleBand);
    EXPECT_NEAR (curve[(size_t) middleBand], 6.0, 0.05);
    EXPECT_NEAR (curve.front(), 0.0, 0.05);
    EXPECT_NEAR (curve.back(), 0.0, 0.05);
}

// What the learned input looks like after the current EQ: the EQ curve at each band plus the
// learned gated level, for the match operations only and only when a fresh curve came.
TEST (LearnControllerDataAccess, ProcessedLearnedLevelsAddTheEqCurveToTheLearnedInput)
{
    auto processor = makeBellProcessor();
    auto& controller = processor->getLearnController();
    learnSignal (*processor, pinkNoise (2, 2 * 48000, 3));
    controller.pushBandFrequencies();

    double learned[analysisBandCount] {};
    controller.getLearnedLevels (learned);

    for (const int operation : { 0, 1, 2, 5, 7 })
    {
        processor->clearChangedFlags();
        controller.updateLearning (operation);
        processor->sendCommand (CommandId::invalidateBandCurve, {});
        processor->pumpMessages();

        double processed[analysisBandCount] {};
        ASSERT_EQ (controller.getProcessedLearnedLevels (operation, processed), operation < 2) << operation;
        EXPECT_EQ (controller.hasProcessedInputPreview (operation), operation < 2);

        if (operation >= 2)
            continue;

        const auto curve = arrayOf (processor->getCachedData (DataId::eqCurveBands));
        ASSERT_EQ (curve.size(), (size_t) analysisBandCount);

        for (int i = 0; i < analysisBandCount; ++i)
            EXPECT_DOUBLE_EQ (processed[i], curve[(size_t) i] + learned[i]) << i;

        EXPECT_NEAR (processed[middleBand] - learned[middleBand], 6.0, 0.05);

        // Without a fresh curve there is nothing new to show.
        processor->clearChangedFlags();
        EXPECT_FALSE (controller.getProcessedLearnedLevels (operation, processed));
    }
}

// A curve of the wrong length (the processor's three default frequencies, before the panel
// pushed the bands) is not read.
TEST (LearnControllerDataAccess, ACurveAtOtherFrequenciesIsNotAddedToTheLearnedInput)
{
    auto processor = makeBellProcessor();
    auto& controller = processor->getLearnController();
    learnSignal (*processor, pinkNoise (2, 48000, 4));

    processor->sendCommand (CommandId::invalidateBandCurve, {});
    ASSERT_TRUE (processor->refreshData (DataId::eqCurveBands));
    ASSERT_NE (arrayOf (processor->getCachedData (DataId::eqCurveBands)).size(), (size_t) analysisBandCount);

    double processed[analysisBandCount];
    std::fill (std::begin (processed), std::end (processed), 1234.0);
    EXPECT_FALSE (controller.getProcessedLearnedLevels (0, processed));
    EXPECT_TRUE (std::all_of (std::begin (processed), std::end (processed), [] (double v) { return v == 1234.0; }));
}

// The panel's choices live in the controller, so they outlive every editor.
TEST (LearnControllerDataAccess, PanelSettingsStayWithTheController)
{
    auto processor = makeProcessor();
    processor->getLearnController().panelSettings.set ("amount", "50");
    EXPECT_EQ (processor->getLearnController().panelSettings["amount"], "50");
}
