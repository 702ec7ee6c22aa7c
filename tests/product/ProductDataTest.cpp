/*
 * Checks what the processor hands to a reader through getData and how performCommand and parameter
 * changes alter it. Many of the tests share a fixture that prepares a processor with one band
 * compressing, sends it frequency lists, switches the learn capture on and renders noise, so that
 * reads find measured data. Values arrive as juce::var: arrays of doubles, single values, or void
 * when there is nothing to deliver. Some reads use up what they deliver, so the order of reads and
 * commands within a test matters. The closing tests build their own processors for notices, status
 * values and the route from requestData through pumpMessages to the cached copies.
 */
#include "tests/product/ProductTestSupport.h"

#include "processor/DataIds.h"

#include <gtest/gtest.h>

using namespace productTest;

namespace
{
constexpr double rate = 48000.0;

// The elements of an array value; fails the test for anything else.
std::vector<double> elementsOf (const juce::var& value)
{
    std::vector<double> result;
    // getArray gives a null pointer for a var that holds no array, so a void value is reported as
    // a failure and not mistaken for an empty list.
    const auto* elements = value.getArray();

    if (elements == nullptr)
    {
        // ADD_FAILURE records the failure but lets the test run on with an empty vector, so
        // callers that index the result assert its size first.
        ADD_FAILURE() << "not an array";
        return result;
    }

    for (const auto& element : *elements)
    {
        // The conversion below would accept an int or a bool as well; this check insists that the
        // element is stored as a double.
        EXPECT_TRUE (element.isDouble());
        result.push_back (element);
    }

    return result;
}

juce::var frequencies (std::initializer_list<double> values)
{
    juce::Array<juce::var> elements;

    for (const double value : values)
        elements.add (value);

    return elements;
}

// Band 1 compressing, so that every dynamics value has something to show.
Settings dynamicSettings()
{
    auto settings = transparentSettings();
    // Bands count from zero here, so index 0 is band 1. The entries go after the transparent ones,
    // which stay as the base.
    settings.insert (settings.end(), { { bandIndex (0, bandActive), "On" },
                                       { bandIndex (0, bandGain), "6" },
                                       { bandIndex (0, bandDynActive), "On" },
                                       { bandIndex (0, bandDynThreshold), "-30" } });
    return settings;
}

// Holds a processor that has already run audio. GoogleTest builds a new fixture for each test, so
// a one-shot value read in one test is still there in the next.
struct ExchangeFixture : testing::Test
{
    void SetUp() override
    {
        processor = makePrepared (dynamicSettings(), rate, 512);
        // Five display and three band frequencies: the different lengths show which list a curve
        // was computed from.
        processor->performCommand (CommandId::setDisplayFrequencies,
                                   frequencies ({ 20.0, 100.0, 1000.0, 10000.0, 20000.0 }));
        processor->performCommand (CommandId::setBandFrequencies, frequencies ({ 50.0, 5000.0, 15000.0 }));
        // The capture has to be on before the noise is rendered, because the tests compare and
        // clear what it collected.
        processor->performCommand (CommandId::setLearnCapture, true);
        render (*processor, noise (2, 48000, 5), 512);
    }

    std::unique_ptr<KestruneVeskZQAudioProcessor> processor;
};
} // namespace

TEST_F (ExchangeFixture, EveryIdHasItsShape)
{
    // A data id and the number of elements its array must have.
    struct Case
    {
        int id;
        int size;
    };
    // The curves take their sizes from the fixture's lists, 5 and 3, and the table has three
    // values for each of 49 bands, 3 * 49 = 147. Each id is listed once, since a second read of a
    // static curve would give void.
    const Case arrays[] = {
        { DataId::analyserFrequencies, 400 },    { DataId::analyserLevels, 400 },
        { DataId::sidechainAnalyserCurve, 400 }, { DataId::analysisBandFrequencies, 49 },
        { DataId::bandAverageLevels, 49 },       { DataId::bandGatedLevels, 49 },
        { DataId::bandLevelPercentiles, 49 },    { DataId::analysisBandTable, 147 },
        { DataId::eqCurveDisplay, 5 },           { DataId::eqCurveBands, 3 },
        { DataId::dynamicEqCurveDisplay, 5 },    { DataId::dynamicEqCurveBands, 3 },
        { DataId::bandDetectorLevels, 7 },       { DataId::bandDynamicGains, 7 },
    };

    for (const auto& c : arrays)
        EXPECT_EQ (elementsOf (processor->getData (c.id)).size(), (size_t) c.size) << c.id;

    for (const int id : { (int) DataId::sidechainEnabled, (int) DataId::monoInput, (int) DataId::hostBypassed,
                          (int) DataId::bandSolo, (int) DataId::dynamicsActive, (int) DataId::learnCaptureOn })
        EXPECT_TRUE (processor->getData (id).isBool()) << id;

    EXPECT_TRUE (processor->getData (DataId::analyserMode).isInt());
    EXPECT_TRUE (processor->getData (DataId::eqAutoGainDb).isDouble());
    EXPECT_TRUE (processor->getData (DataId::loudnessMatchDb).isDouble());
    // Being a bool is not enough for these two: the fixture switched on band 1's dynamics and the
    // capture, so both must be true.
    EXPECT_TRUE ((bool) processor->getData (DataId::dynamicsActive));
    EXPECT_TRUE ((bool) processor->getData (DataId::learnCaptureOn));

    const auto capture = elementsOf (processor->getData (DataId::learnCapture));
    // No audio runs between the two reads, so the exchange and the engine must agree exactly,
    // without a tolerance.
    const auto expected = processor->getEngineFront().getLearnCapture();
    ASSERT_EQ (capture.size(), expected.size());
    // With two empty captures the loop below would compare nothing and pass.
    ASSERT_FALSE (capture.empty());

    for (size_t i = 0; i < capture.size(); ++i)
        ASSERT_EQ (capture[i], (double) expected[i]) << i;

    // The analyser's own axis, from 9.29 Hz to 45.25 kHz.
    const auto axis = elementsOf (processor->getData (DataId::analyserFrequencies));
    EXPECT_NEAR (axis.front(), 9.290681, 1e-5);
    EXPECT_NEAR (axis.back(), 45254.839396, 1e-3);
}

TEST_F (ExchangeFixture, TheBandTableInterleavesAverageGatedMeanAndPercentile)
{
    const auto table = elementsOf (processor->getData (DataId::analysisBandTable));
    const auto averages = elementsOf (processor->getData (DataId::bandAverageLevels));
    const auto gated = elementsOf (processor->getData (DataId::bandGatedLevels));
    const auto percentiles = elementsOf (processor->getData (DataId::bandLevelPercentiles));
    ASSERT_EQ (table.size(), 147u);

    // Band b fills places 3b to 3b + 2: band 2 has 6, 7 and 8, and the last, band 48, ends at 146.
    for (size_t band = 0; band < 49; ++band)
    {
        EXPECT_EQ (table[3 * band], averages[band]) << band;
        EXPECT_EQ (table[3 * band + 1], gated[band]) << band;
        EXPECT_EQ (table[3 * band + 2], percentiles[band]) << band;
    }

    // Gated levels read -200 after a reset, so a higher maximum shows that the comparisons above
    // were not made on idle values alone.
    EXPECT_GT (*std::max_element (gated.begin(), gated.end()), -200.0) << "something was measured";
}

TEST_F (ExchangeFixture, IdsOutsideTheTablesGiveNothingAndDoNothing)
{
    for (const int id : { 26, 100, -1 })
        EXPECT_TRUE (processor->getData (id).isVoid()) << id;

    // This curve can be read repeatedly while the dynamics are on; a static one would be void at
    // the second read and could not be compared.
    const auto before = elementsOf (processor->getData (DataId::dynamicEqCurveDisplay));

    // The value sent is true, so an unknown id mistaken for a switch such as the band solo would
    // leave a trace.
    for (const int id : { 8, -1, 1000 })
        processor->performCommand (id, true);

    EXPECT_FALSE ((bool) processor->getData (DataId::bandSolo));
    EXPECT_EQ (elementsOf (processor->getData (DataId::dynamicEqCurveDisplay)), before);
}

TEST_F (ExchangeFixture, StaticCurvesComeOncePerChange)
{
    for (const int id : { (int) DataId::eqCurveDisplay, (int) DataId::eqCurveBands })
    {
        const int command =
            id == DataId::eqCurveDisplay ? CommandId::invalidateDisplayCurve : CommandId::invalidateBandCurve;

        // Nothing in SetUp reads the static curves, so the first read finds one waiting.
        EXPECT_FALSE (processor->getData (id).isVoid()) << id;
        EXPECT_TRUE (processor->getData (id).isVoid()) << id << ": one-shot";

        processor->performCommand (command, {});
        EXPECT_FALSE (processor->getData (id).isVoid()) << id;
        EXPECT_TRUE (processor->getData (id).isVoid()) << id;
    }

    // A parameter change marks both curves.
    setText (*processor, bandIndex (0, bandGain), "3");
    EXPECT_FALSE (processor->getData (DataId::eqCurveDisplay).isVoid());
    EXPECT_FALSE (processor->getData (DataId::eqCurveBands).isVoid());

    // New frequencies alone mark nothing; an empty list gives an empty curve.
    processor->performCommand (CommandId::setDisplayFrequencies, juce::Array<juce::var>());
    // The read after the gain change used up the display curve, so void here means that the new
    // list did not mark it again.
    EXPECT_TRUE (processor->getData (DataId::eqCurveDisplay).isVoid());
    processor->performCommand (CommandId::invalidateDisplayCurve, {});
    // Empty is not void: elementsOf fails on void, so this also proves that an array was
    // delivered.
    EXPECT_TRUE (elementsOf (processor->getData (DataId::eqCurveDisplay)).empty());

    // A value that is not a list changes nothing.
    processor->performCommand (CommandId::setBandFrequencies, 1000.0);
    // The band curve was read above and must be marked again before it can show that the fixture's
    // three frequencies are still in force.
    processor->performCommand (CommandId::invalidateBandCurve, {});
    EXPECT_EQ (elementsOf (processor->getData (DataId::eqCurveBands)).size(), 3u);
}

TEST_F (ExchangeFixture, TheDynamicGainCurveComesOncePerRequest)
{
    // Changes of the dynamics ask for one too; after that, only a request delivers.
    processor->getData (DataId::dynamicGainCurve);
    // The read before this one only drains a curve that may be pending; its result is deliberately
    // ignored.
    EXPECT_TRUE (processor->getData (DataId::dynamicGainCurve).isVoid());
    render (*processor, noise (2, 4800, 6), 512);
    EXPECT_TRUE (processor->getData (DataId::dynamicGainCurve).isVoid());

    processor->performCommand (CommandId::requestDynamicGainCurve, {});
    // One gain for each of the five display frequencies.
    EXPECT_EQ (elementsOf (processor->getData (DataId::dynamicGainCurve)).size(), 5u);
    EXPECT_TRUE (processor->getData (DataId::dynamicGainCurve).isVoid());

    // The dynamic curves come on every read while they move.
    EXPECT_FALSE (processor->getData (DataId::dynamicEqCurveDisplay).isVoid());
    EXPECT_FALSE (processor->getData (DataId::dynamicEqCurveDisplay).isVoid());
}

TEST_F (ExchangeFixture, WithoutDynamicsTheDynamicsValuesAreVoid)
{
    // Band 1 holds the only dynamics the fixture switched on, so this turns off the last of them.
    setText (*processor, bandIndex (0, bandDynActive), "Off");
    EXPECT_FALSE ((bool) processor->getData (DataId::dynamicsActive));

    for (const int id : { (int) DataId::dynamicEqCurveDisplay, (int) DataId::dynamicEqCurveBands,
                          (int) DataId::bandDetectorLevels, (int) DataId::bandDynamicGains })
        EXPECT_TRUE (processor->getData (id).isVoid()) << id;

    // The wide band's dynamics count too.
    setText (*processor, wideDynActive, "On");
    EXPECT_TRUE ((bool) processor->getData (DataId::dynamicsActive));
    // The array keeps its full seven places although band 1's dynamics are now off.
    EXPECT_EQ (elementsOf (processor->getData (DataId::bandDynamicGains)).size(), 7u);
}

TEST_F (ExchangeFixture, ResettingTheLearnAnalysisClearsTheCaptureAndTheHistograms)
{
    const auto nonZero = [] (const std::vector<double>& values) {
        return std::any_of (values.begin(), values.end(), [] (double v) { return v != 0.0; });
    };

    // Without measured values beforehand, the zeros after the reset would prove nothing.
    ASSERT_TRUE (nonZero (elementsOf (processor->getData (DataId::learnCapture))));
    ASSERT_TRUE (nonZero (elementsOf (processor->getData (DataId::bandAverageLevels))));

    processor->performCommand (CommandId::resetLearnAnalysis, {});
    EXPECT_FALSE (nonZero (elementsOf (processor->getData (DataId::learnCapture))));

    const auto gated = elementsOf (processor->getData (DataId::bandGatedLevels));
    EXPECT_TRUE (std::all_of (gated.begin(), gated.end(), [] (double v) { return v == -200.0; }));

    // The capture of the other engine is cleared too.
    setText (*processor, channels, "Mono");
    EXPECT_FALSE (nonZero (elementsOf (processor->getData (DataId::learnCapture))));
}

TEST_F (ExchangeFixture, TheLearnCaptureFlagBelongsToTheEngineInUse)
{
    setText (*processor, channels, "Mono");
    // With the channels on Mono, the command reaches the mono engine alone; the fixture's earlier
    // one went to the stereo engine.
    processor->performCommand (CommandId::setLearnCapture, false);
    EXPECT_FALSE ((bool) processor->getData (DataId::learnCaptureOn));
    EXPECT_FALSE (processor->getEngineFront().getMonoEngine().isLearnCaptureOn());

    setText (*processor, channels, "Stereo");
    EXPECT_TRUE ((bool) processor->getData (DataId::learnCaptureOn)) << "the stereo engine keeps its own flag";
}

TEST_F (ExchangeFixture, TheBandSoloFollowsItsCommand)
{
    EXPECT_FALSE ((bool) processor->getData (DataId::bandSolo));
    processor->performCommand (CommandId::setBandSolo, true);
    EXPECT_TRUE ((bool) processor->getData (DataId::bandSolo));
    // The value read back follows the command, while the engine solos only when a band is selected
    // as well.
    EXPECT_FALSE (processor->getEngineFront().getStereoEngine().isSoloOn()) << "no band is selected";

    setText (*processor, bandIndex (0, bandSelected), "On");
    // Selecting the band is enough: the solo requested earlier takes effect without a second
    // command.
    EXPECT_TRUE (processor->getEngineFront().getStereoEngine().isSoloOn());

    processor->performCommand (CommandId::setBandSolo, false);
    EXPECT_FALSE ((bool) processor->getData (DataId::bandSolo));
    EXPECT_FALSE (processor->getEngineFront().getStereoEngine().isSoloOn());
}

TEST_F (ExchangeFixture, GainsAreInDecibels)
{
    setText (*processor, eqAutoGain, "On");
    const double autoGain = processor->getData (DataId::eqAutoGainDb);
    EXPECT_LT (autoGain, 0.0) << "a boost is compensated";
    // The factor is linear, so a factor of 0.5 would read as about -6.02 dB. The tolerance leaves
    // room for rounding only.
    EXPECT_NEAR (autoGain,
                 20.0 * std::log10 (processor->getEngineFront().getStereoEngine().getBank().getAutoGainFactor()),
                 1e-12);

    setText (*processor, eqAutoGain, "Off");
    // Exactly zero decibels, which is a factor of 1.
    EXPECT_EQ ((double) processor->getData (DataId::eqAutoGainDb), 0.0);
    EXPECT_NEAR ((double) processor->getData (DataId::loudnessMatchDb),
                 20.0 * std::log10 (processor->getEngineFront().getStereoEngine().getLoudnessMatchGain()), 1e-12);
}

TEST (ProductData, TheNoticeIsDeliveredOnce)
{
    // This processor is never prepared: a notice can be posted and read without any audio setup.
    KestruneVeskZQAudioProcessor processor;
    EXPECT_TRUE (processor.getData (DataId::noticeText).isVoid());

    processor.postNotice ("Incompatible automation recall in session state.");
    EXPECT_EQ (processor.getData (DataId::noticeText).toString(), "Incompatible automation recall in session state.");
    EXPECT_TRUE (processor.getData (DataId::noticeText).isVoid());
}

TEST (ProductData, TheStatusValuesFollowTheProcessor)
{
    auto processor = makePrepared (transparentSettings(), rate, 512, Layout::monoWithSidechain);
    EXPECT_TRUE ((bool) processor->getData (DataId::monoInput));
    EXPECT_TRUE ((bool) processor->getData (DataId::sidechainEnabled));
    EXPECT_EQ ((int) processor->getData (DataId::analyserMode), 3) << "the preset's Analyzer: Off";

    setText (*processor, analyserMode, "Analyzer: SC");
    EXPECT_EQ ((int) processor->getData (DataId::analyserMode), 2);
}

TEST (ProductData, ValuesReachAReaderThroughTheExchange)
{
    auto processor = makePrepared (dynamicSettings(), rate, 512);
    processor->requestData (DataId::bandDynamicGains);
    processor->requestData (DataId::analyserLevels);
    processor->requestData (DataId::noticeText);
    // The requests are answered while messages are pumped, so the cached values can be looked at
    // only after this; the test stops here if it fails.
    ASSERT_TRUE (processor->pumpMessages());

    double gains[7] {};
    EXPECT_TRUE (processor->copyDataArray (DataId::bandDynamicGains, gains, 7));
    EXPECT_TRUE (processor->isDataChanged (DataId::analyserLevels));
    // No notice was posted, so the answer to that request is void and does not count as a change.
    EXPECT_FALSE (processor->isDataChanged (DataId::noticeText)) << "void keeps what the cache holds";
}
