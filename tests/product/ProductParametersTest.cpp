#include "product/ProductParameters.h"
#include "params/kinds/PowerTimeParameter.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// What the product's parameter list promises, row by row. In the band rows "#" stands for the
// band number (1 to 6); a band's default frequency comes from bandFrequencyDefaults.
struct Row
{
    int index; // for band rows, the offset inside the band
    const char* id;
    const char* name;
    const char* kind;
    const char* unit;
    double minimum;
    double maximum;
    double defaultValue;
    int decimals;
    int style;
    const char* labels; // joined by "|"
};

constexpr double perBand = -1.0;
const double bandFrequencyDefaults[] = { 50, 120, 340, 1200, 3200, 6000 };

const Row bandRows[] = {
    { 0, "bandSelected_#", "Band # selected", "BooleanParameter", "", 0, 1, 0, 0, 0x10, "Off|On" },
    { 1, "bandActive_#", "Band # Active", "BooleanParameter", "", 0, 1, 0, 0, 0, "Off|On" },
    { 2, "bandGain_#", "Band # Gain", "DecibelParameter", "dB", -18, 18, 0, 1, 0x800, "" },
    { 3, "bandQ_#", "Band # Q", "LogParameter", "", 0.1, 12, 1, 2, 0, "" },
    { 4, "bandFreq_#", "Band # Frequency", "FrequencyParameter", "Hz", 10, 40000, perBand, 0, 0x8, "" },
    { 5, "bandType_#", "Band # Type", "DiscreteParameter", "", 0, 2, 1, 0, 0x200, "Low S|Bell|High S" },
    { 6, "bandSCQ_#", "Band SC # Q", "LogParameter", "", 0.1, 12, 1, 2, 0, "" },
    { 7, "bandSCFreq_#", "Band # SC Frequency", "FrequencyParameter", "Hz", 10, 40000, 50, 0, 0x8, "" },
    { 8, "bandSCType_#", "Band # SC Type", "DiscreteParameter", "", 0, 1, 1, 0, 0x200, "Unlinked|Linked" },
    { 9, "bandDynDirection_#", "Band # Dyn Mode", "DiscreteParameter", "", 0, 1, 0, 0, 0, "Above T|Below T" },
    { 10, "bandDynLookahead_#", "Band # Lookahead", "BooleanParameter", "", 0, 1, 0, 0, 0x8, "Off|On" },
    { 11, "bandDynActive_#", "Band # Dyn", "DiscreteParameter", "", 0, 2, 0, 0, 0, "Off|On|Sticky" },
    { 12, "bandDynThreshold_#", "Band # Threshold", "DecibelParameter", "dB", -50, 0, 0, 1, 0x800, "" },
    { 13, "bandDynRatio_#", "Band # Ratio", "RatioParameter", ":1", 0.5, 11, 2, 1, 0, "|inf" },
    { 14, "bandDynSplit_#", "Band # Split", "BooleanParameter", "", 0, 1, 1, 0, 0, "Off|On" },
    { 15, "bandDynAttack_#", "Band # Attack", "PowerTimeParameter", "ms", 0.01, 500, 10, 2, 0x8, "" },
    { 16, "bandDynReleaseType_#", "Band # Release Type", "DiscreteParameter", "", 0, 1, 1, 0, 0, "Static|Dynamic" },
    { 17, "bandDynRelease_#", "Band # Release", "LogTimeParameter", "ms", 10, 3000, 80, 2, 0x8, "" },
};

const char* const slopes = "6dB/oct|12dB/oct|18dB/oct|24dB/oct|48dB/oct|72dB/oct|96dB/oct|120dB/oct";

const Row otherRows[] = {
    { 108, "hpSelected_master", "HP Selected", "BooleanParameter", "", 0, 1, 0, 0, 0, "Off|On" },
    { 109, "hpActive_master", "HP Active", "BooleanParameter", "", 0, 1, 0, 0, 0x800, "Off|On" },
    { 110, "hpFreq_master", "HP Frequency", "FrequencyParameter", "Hz", 10, 40000, 50, 0, 0x8, "" },
    { 111, "hpType_master", "HP Type", "DiscreteParameter", "", 0, 7, 1, 0, 0, slopes },
    { 112, "lpSelected_master", "LP Selected", "BooleanParameter", "", 0, 1, 0, 0, 0, "Off|On" },
    { 113, "lpActive_master", "LP Active", "BooleanParameter", "", 0, 1, 0, 0, 0x800, "Off|On" },
    { 114, "lpFreq_master", "LP Frequency", "FrequencyParameter", "Hz", 10, 40000, 10000, 0, 0x8, "" },
    { 115, "lpType_master", "LP Type", "DiscreteParameter", "", 0, 7, 1, 0, 0, slopes },
    { 116, "bandGain_wide", "Wide Band Gain", "DecibelParameter", "dB", -18, 18, 0, 1, 0x800, "" },
    { 117, "bandDynActive_wide", "Wide Band Dyn", "BooleanParameter", "", 0, 1, 0, 0, 0, "Off|On" },
    { 118, "bandDynThreshold_wide", "Wide Band Threshold", "DecibelParameter", "dB", -50, 0, 0, 1, 0x800, "" },
    { 119, "bandDynRatio_wide", "Wide Band Ratio", "RatioParameter", ":1", 0.5, 11, 2, 1, 0, "|inf" },
    { 120, "bandDynAttack_wide", "Wide Band Attack", "PowerTimeParameter", "ms", 0.01, 500, 10, 2, 0x8, "" },
    { 121, "bandDynDirection_wide", "Wide Band Dyn Mode", "DiscreteParameter", "", 0, 1, 0, 0, 0, "Above T|Below T" },
    { 122, "bandDynLookahead_wide", "Wide Band Lookahead", "BooleanParameter", "", 0, 1, 0, 0, 0x8, "Off|On" },
    { 123, "bandDynReleaseType_wide", "Wide Band Release Type", "DiscreteParameter", "", 0, 1, 1, 0, 0,
      "Static|Dynamic" },
    { 124, "bandDynRelease_wide", "Wide Band Release", "LogTimeParameter", "ms", 10, 3000, 80, 2, 0x8, "" },
    { 125, "bypass_master", "Master bypass", "BooleanParameter", "", 0, 1, 0, 0, 0x1010, "Off|On" },
    { 126, "delta_master", "Dynamic delta", "BooleanParameter", "", 0, 1, 0, 0, 0, "Off|On" },
    { 127, "dryMix_master", "Dry Mix", "Parameter", "%", 0, 100, 0, 1, 0x800, "" },
    { 128, "gain_master", "Output Gain", "DecibelParameter", "dB", -20, 20, 0, 1, 0x800, "" },
    { 129, "eqAutoGainParam", "EQ Auto Gain", "BooleanParameter", "", 0, 1, 1, 0, 0x10, "Off|On" },
    { 130, "qualityParam", "Quality", "DiscreteParameter", "", 0, 4, 3, 0, 0x300,
      "Eco|Precise|Insane|Precise-|Insane-" },
    { 131, "channelsParam", "Channels", "DiscreteParameter", "", 0, 8, 1, 0, 0,
      "Mono|Stereo|Sum|Diff|Left|Right|Dual Mono|Sum (SC: Diff)|Diff (SC: Sum)" },
    { 132, "analyzerModeParam", "Analyzer Mode", "DiscreteParameter", "", 0, 4, 1, 0, 0x110,
      "Analyzer: In|Analyzer: Out|Analyzer: SC|Analyzer: Off|Display: Hidden" },
    { 133, "displayEqRangeParam", "Display EQ Range", "DiscreteParameter", "", 0, 1, 0, 0, 0x110,
      "-/+ 12 dB|-/+ 24 dB" },
    { 134, "displayFFTRangeParam", "Display FFT Floor", "DiscreteParameter", "", 0, 1, 0, 0, 0x110, "48 dB|96 dB" },
    { 135, "sidechainModeParam", "Sidechain Mode", "DiscreteParameter", "", 0, 2, 0, 0, 0,
      "Int SC|Ext SC|Int SC (Flat)" },
    { 136, "filterModeParam", "Curves", "DiscreteParameter", "", 0, 1, 0, 0, 0, "Musical|Surgical" },
    { 137, "fixedLatencyParam", "Fixed Latency", "BooleanParameter", "", 0, 1, 0, 0, 0, "Off|On" },
    { 138, "analyzerSpeedParam", "Analyzer Speed", "DiscreteParameter", "", 0, 2, 0, 0, 0x110, "Fast|Normal|Original" },
};

int expectedSteps (const Row& row)
{
    const juce::String kind (row.kind);

    if (kind == "BooleanParameter")
        return 2;

    if (kind == "DiscreteParameter")
        return (int) (row.maximum - row.minimum) + 1;

    return 0;
}

void expectRow (const Parameter& p, const Row& row, int index, const juce::String& band, double defaultValue)
{
    SCOPED_TRACE (testing::Message() << "index " << index);

    EXPECT_EQ (p.getId(), juce::String (row.id).replace ("#", band));
    EXPECT_EQ (p.getName(), juce::String (row.name).replace ("#", band));
    EXPECT_EQ (p.getTypeName(), row.kind);
    EXPECT_EQ (p.getUnit(), row.unit);
    EXPECT_DOUBLE_EQ (p.getMinimum(), row.minimum);
    EXPECT_DOUBLE_EQ (p.getMaximum(), row.maximum);
    EXPECT_DOUBLE_EQ (p.getDefaultValue(), defaultValue);
    EXPECT_DOUBLE_EQ (p.getValue(), defaultValue);
    EXPECT_EQ (p.getDecimals(), row.decimals);
    EXPECT_EQ (p.getStyle(), row.style);
    EXPECT_EQ (p.getLabels().joinIntoString ("|"), row.labels);
    EXPECT_EQ (p.getNumSteps(), expectedSteps (row));
    EXPECT_FALSE (p.hasShortId());
    EXPECT_TRUE (p.isValid());
}

struct ProductParameterList : testing::Test
{
    ProductParameterList() { ProductParameters::addParameters (list); }

    Parameter& at (int index) { return list.getParameter (index); }

    ParamList list { ProductParam::numParameters };
};
} // namespace

TEST_F (ProductParameterList, EveryBandFollowsTheBandTemplate)
{
    for (int band = 0; band < 6; ++band)
        for (const auto& row : bandRows)
            expectRow (at (18 * band + row.index), row, 18 * band + row.index, juce::String (band + 1),
                       row.defaultValue == perBand ? bandFrequencyDefaults[band] : row.defaultValue);
}

TEST_F (ProductParameterList, CutFiltersWideBandMasterAndModesAreAsListed)
{
    for (const auto& row : otherRows)
        expectRow (at (row.index), row, row.index, {}, row.defaultValue);
}

TEST_F (ProductParameterList, FillsEveryIndexOnceWithUniqueIds)
{
    std::set<Parameter*> distinct;
    juce::StringArray ids;

    for (int i = 0; i < 139; ++i)
    {
        EXPECT_NE (&at (i), &invalidParameter) << i;
        distinct.insert (&at (i));
        ids.add (at (i).getId());
    }

    EXPECT_EQ (distinct.size(), 139u);
    EXPECT_EQ (&at (139), &invalidParameter);

    auto unique = ids;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), 139);

    EXPECT_EQ (ids.indexOf ("bandGain_1"), 2);
    EXPECT_EQ (ids.indexOf ("bandGain_6"), 92);
    EXPECT_EQ (ids.indexOf ("bandGain_wide"), 116);
    EXPECT_EQ (ids.indexOf ("analyzerSpeedParam"), 138);
}

TEST_F (ProductParameterList, AttackTimesUseAFourthPowerScale)
{
    for (const int index : { 15, 33, 51, 69, 87, 105, 120 })
    {
        const auto* attack = dynamic_cast<PowerTimeParameter*> (&at (index));
        ASSERT_NE (attack, nullptr) << index;
        EXPECT_DOUBLE_EQ (attack->getExponent(), 4.0) << index;
        EXPECT_NEAR (attack->convertToNormalised (0.01 + 499.99 / 16.0), 0.5, 1e-6) << index;
    }
}

TEST_F (ProductParameterList, ShowsTheChoiceTexts)
{
    struct Case
    {
        int index;
        double value;
        const char* text;
    };
    const Case cases[] = {
        { 13, 11.0, "inf" },  // band 1 ratio at its maximum
        { 85, 11.0, "inf" },  // band 5 ratio
        { 119, 11.0, "inf" }, // wide band ratio
        { 13, 10.9, "10.9" },
        { 130, 3.0, "Precise-" },
        { 130, 2.0, "Insane" },
        { 130, 4.0, "Insane-" },
        { 131, 7.0, "Sum (SC: Diff)" },
        { 131, 8.0, "Diff (SC: Sum)" },
        { 11, 2.0, "Sticky" },
        { 117, 1.0, "On" },
        { 111, 7.0, "120dB/oct" },
        { 115, 3.0, "24dB/oct" },
        { 95, 2.0, "High S" }, // band 6 type
        { 132, 3.0, "Analyzer: Off" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (at (c.index).setValue (c.value, true)) << c.index;
        EXPECT_EQ (at (c.index).getText(), c.text) << c.index;
    }

    EXPECT_EQ (at (11).getNumSteps(), 3);  // "Off", "On", "Sticky"
    EXPECT_EQ (at (117).getNumSteps(), 2); // "Off", "On"
}

TEST_F (ProductParameterList, NarrowedAttackClampsBelowItsLowerLimit)
{
    ProductParameters::narrowAttackRanges (list);

    for (const int index : { 15, 33, 51, 69, 87, 105, 120 })
    {
        auto& attack = at (index);
        SCOPED_TRACE (attack.getId());

        EXPECT_DOUBLE_EQ (attack.getMinimum(), 0.01);
        EXPECT_DOUBLE_EQ (attack.getLimitLow(), 0.1);
        EXPECT_DOUBLE_EQ (attack.getLimitHigh(), 500.0);
        EXPECT_DOUBLE_EQ (attack.getLimitDefault(), 10.0);
        EXPECT_EQ (attack.getDecimals(), 2);

        attack.setValue (0.05, true);
        EXPECT_DOUBLE_EQ (attack.getValue(), 0.1);

        attack.setValue (600.0, true);
        EXPECT_DOUBLE_EQ (attack.getValue(), 500.0);
    }

    // Nothing else is narrowed.
    for (int i = 0; i < 139; ++i)
    {
        if (i == 120 || (i < 108 && i % 18 == 15))
            continue;

        EXPECT_DOUBLE_EQ (at (i).getLimitLow(), at (i).getMinimum()) << i;
        EXPECT_DOUBLE_EQ (at (i).getLimitHigh(), at (i).getMaximum()) << i;
    }
}

TEST_F (ProductParameterList, IndexNamesMatchTheIds)
{
    using namespace ProductParam;

    struct Case
    {
        int index;
        const char* id;
    };
    const Case cases[] = {
        { bandIndex (0, bandSelected), "bandSelected_1" },
        { bandIndex (2, bandSCFreq), "bandSCFreq_3" },
        { bandIndex (5, bandDynRelease), "bandDynRelease_6" },
        { hpSelected, "hpSelected_master" },
        { lpType, "lpType_master" },
        { wideGain, "bandGain_wide" },
        { wideDynAttack, "bandDynAttack_wide" },
        { wideDynDirection, "bandDynDirection_wide" },
        { wideDynRelease, "bandDynRelease_wide" },
        { masterBypass, "bypass_master" },
        { eqAutoGain, "eqAutoGainParam" },
        { quality, "qualityParam" },
        { displayFftRange, "displayFFTRangeParam" },
        { analyserSpeed, "analyzerSpeedParam" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (at (c.index).getId(), c.id);
}
