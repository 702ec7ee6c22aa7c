/*
 * Checks the parameters a product starts with, and the factory presets it carries, against a table
 * of preset texts. The fixture gives each test a fresh manager and, beside it, a second parameter
 * list that only turns the table's texts into plain values. Expected numbers therefore come from
 * the texts and not from the manager being tested. Parameters are addressed by fixed index, so a
 * change of their order breaks these tests.
 */
#include "product/ProductParameters.h"
#include "tools/FactoryPresetTable.h"

#include <gtest/gtest.h>

namespace
{
struct ParameterFactory : testing::Test
{
    // The members and their initialisers are built before this body runs, so the list already
    // exists, sized for numParameters, when it is filled.
    ParameterFactory() { ProductParameters::addParameters (reference); }

    Parameter& at (int index) { return manager->getParameter (index); }

    // The plain value a table text stands for, read by a parameter of a separate list.
    double tableValue (int slot, int index) const
    {
        double x = 0.0;
        // An EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
        // function that returns a double.
        EXPECT_TRUE (reference.getParameter (index).textToValue (table.presets[(size_t) slot].texts[index], x))
            << table.presets[(size_t) slot].name << " " << table.ids[index];
        return x;
    }

    std::unique_ptr<ParamManager> manager = ProductParameters::createParameters();
    FactoryPresetTable table = makeFactoryPresetTable();
    ParamList reference { ProductParam::numParameters };
};
} // namespace

TEST_F (ParameterFactory, StartsOnTheUnmodifiedDefaultPreset)
{
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->getNumParameters(), 139);
    EXPECT_EQ (manager->getCurrentPreset(), 0);
    EXPECT_EQ (manager->getPresetName (0), "Default");
    EXPECT_FALSE (manager->isCurrentPresetModified());
    EXPECT_FALSE (manager->isBSelected());
}

TEST_F (ParameterFactory, EveryValueAndDefaultIsThatOfDefault)
{
    for (int i = 0; i < 139; ++i)
    {
        const double expected = tableValue (0, i);
        EXPECT_DOUBLE_EQ (at (i).getValue(), expected) << at (i).getId();
        EXPECT_DOUBLE_EQ (at (i).getDefaultValue(), expected) << at (i).getId();
        EXPECT_DOUBLE_EQ (manager->getStateA().getValue (i), expected) << at (i).getId();
        EXPECT_DOUBLE_EQ (manager->getStateB().getValue (i), expected) << at (i).getId();
    }

    struct Case
    {
        int index;
        const char* text;
    };
    // Some of these texts differ from what the parameter shows as constructed, which proves that
    // the preset was loaded over the list. Bands lie 18 indices apart: 95 is 5 * 18 + 5, the type
    // of the sixth band.
    const Case shown[] = {
        { 1, "On" }, // "bandActive_1", off as constructed
        { 130, "Precise-" },
        { 137, "On" },            // "fixedLatencyParam", off as constructed
        { 132, "Analyzer: Off" }, // "Analyzer: Out" as constructed
        { 110, "15" },
        { 111, "24dB/oct" },
        { 114, "30000" },
        { 115, "24dB/oct" },
        { 95, "High S" }, // "bandType_6"
        { 119, "1.5" },
        { 120, "8.0" },
        { 3, "0.50" }, // "bandQ_1"
    };

    for (const auto& c : shown)
    {
        EXPECT_EQ (at (c.index).getText(), c.text) << at (c.index).getId();
        EXPECT_EQ (at (c.index).valueToText (at (c.index).getDefaultValue()), c.text) << at (c.index).getId();
    }
}

TEST_F (ParameterFactory, FactorySlotsHoldTheGeneratorsTable)
{
    ASSERT_EQ (manager->getFactoryCount(), 25);
    // Both counts must hold before the loop, which indexes the presets by slot: a shorter table
    // would be read past its end.
    ASSERT_EQ (table.presets.size(), 25u);

    for (int slot = 0; slot < 25; ++slot)
    {
        const auto* loaded = manager->findSlot (slot);
        const auto* stored = manager->findStoredSlot (slot);
        ASSERT_NE (loaded, nullptr);
        ASSERT_NE (stored, nullptr);

        EXPECT_EQ (loaded->getName(), table.presets[(size_t) slot].name);
        EXPECT_EQ (stored->getName(), table.presets[(size_t) slot].name);
        EXPECT_FALSE (loaded->isPartial());

        for (int i = 0; i < 139; ++i)
        {
            const double expected = tableValue (slot, i);
            EXPECT_DOUBLE_EQ (loaded->getValue (i), expected) << loaded->getName() << " " << table.ids[i];
            EXPECT_DOUBLE_EQ (stored->getValue (i), expected) << loaded->getName() << " " << table.ids[i];
            EXPECT_DOUBLE_EQ (loaded->getDefault (i), expected) << loaded->getName() << " " << table.ids[i];
        }
    }
}

TEST_F (ParameterFactory, KeepsTheNarrowedAttackRangeAndTheInfiniteRatio)
{
    // The attack of each band, 15 + 18 * band up to 15 + 5 * 18 = 105, then 120, which lies
    // outside the bands.
    for (const int index : { 15, 33, 51, 69, 87, 105, 120 })
    {
        EXPECT_DOUBLE_EQ (at (index).getLimitLow(), 0.1);
        // 0.05 is below the limit, so it must come back as 0.1, neither ignored nor stored as
        // given.
        at (index).setValue (0.05, true);
        EXPECT_DOUBLE_EQ (at (index).getValue(), 0.1) << at (index).getId();
    }

    at (13).setValue (11.0, true);
    EXPECT_EQ (at (13).getText(), "inf");
    EXPECT_TRUE (at (13).isValueAtMaximum());
}

TEST_F (ParameterFactory, PresetsLeaveQualityAndDisplaySettingsAlone)
{
    // The Default preset leaves this at "Analyzer: Off". Moving it first brings to light a preset
    // load that puts it back.
    at (132).setValue (0.0, true); // "Analyzer: In"

    const int upwardEnhancement = 19;
    ASSERT_EQ (manager->getPresetName (upwardEnhancement), "Upward Enhancement");
    manager->selectPreset (upwardEnhancement, true);

    EXPECT_EQ (at (130).getText(), "Precise-"); // the preset says "Insane"
    EXPECT_EQ (at (132).getText(), "Analyzer: In");
    EXPECT_EQ (at (1).getText(), "On");   // its band 1 is in use
    EXPECT_EQ (at (19).getText(), "Off"); // band 2 is not
    EXPECT_EQ (at (9).getText(), "Below T");
    EXPECT_EQ (at (4).getText(), "90");
}
