/*
 * Tests ParamSnapshot on its own: a fixed number of values with defaults and included marks, plus
 * a name, extra values and the stored and partial flags. The tests cover access outside the count,
 * the rule that shapes names, and copying. Assigning moves content into a target that keeps its
 * own size and partial flag, while copy construction takes the source's.
 */
#include "params/state/ParamSnapshot.h"

#include <gtest/gtest.h>

TEST (ParamSnapshot, StartsEmptyAndIgnoresIndexesOutOfRange)
{
    ParamSnapshot snapshot (3);

    EXPECT_EQ (snapshot.getCount(), 3);
    EXPECT_TRUE (snapshot.getName().isEmpty());
    EXPECT_TRUE (snapshot.getExtraValues().empty());
    EXPECT_FALSE (snapshot.isStored());
    EXPECT_FALSE (snapshot.isPartial());

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (snapshot.getValue (i), 0.0);
        EXPECT_EQ (snapshot.getDefault (i), 0.0);
        EXPECT_FALSE (snapshot.isIncluded (i));
    }

    snapshot.setValue (1, 2.5, true);
    // Writes just outside 0 to 2 are dropped without an error. Reads there give 0.0 and not
    // included, the same as a value never set.
    snapshot.setValue (-1, 7.0, true);
    snapshot.setValue (3, 7.0, true);

    EXPECT_EQ (snapshot.getValue (1), 2.5);
    EXPECT_TRUE (snapshot.isIncluded (1));
    EXPECT_EQ (snapshot.getValue (-1), 0.0);
    EXPECT_EQ (snapshot.getValue (3), 0.0);
    EXPECT_FALSE (snapshot.isIncluded (3));

    // The included mark is replaced by each write, so a later false takes it away.
    snapshot.setValue (1, 4.0, false);
    EXPECT_EQ (snapshot.getValue (1), 4.0);
    EXPECT_FALSE (snapshot.isIncluded (1));

    // A negative count becomes 0 instead of reaching an allocation as a huge size.
    EXPECT_EQ (ParamSnapshot (-4).getCount(), 0);
}

TEST (ParamSnapshot, SetNameTellsWhetherTheNameChanged)
{
    ParamSnapshot snapshot (1);

    EXPECT_TRUE (snapshot.setName ("Vocals"));
    EXPECT_FALSE (snapshot.setName ("Vocals"));
    // Names are compared by case, so this counts as a change.
    EXPECT_TRUE (snapshot.setName ("vocals"));
    EXPECT_EQ (snapshot.getName(), "vocals");
}

TEST (ParamSnapshot, SetNameTakesTheNameAsThePresetNameRuleMakesItAndRefusesAnEmptyOne)
{
    ParamSnapshot snapshot (1);
    ASSERT_TRUE (snapshot.setName ("Vocals"));

    // Outer white space and the control character go, while the inner space stays. The result is
    // compared with the current name only after this.
    EXPECT_TRUE (snapshot.setName ("  Bass\x01 Lead\t"));
    EXPECT_EQ (snapshot.getName(), "Bass Lead");
    EXPECT_FALSE (snapshot.setName ("Bass Lead  ")) << "the same name once the rule has made it";

    // Each of these has nothing left once the rule is applied, so the old name must survive.
    for (const juce::String refused : { "", "   ", "\x01\x7f" })
    {
        EXPECT_FALSE (snapshot.setName (refused));
        EXPECT_EQ (snapshot.getName(), "Bass Lead");
    }

    // A long name is cut to 32 characters and accepted, not refused.
    EXPECT_TRUE (snapshot.setName (juce::String::repeatedString ("x", 10000)));
    EXPECT_EQ (snapshot.getName(), juce::String::repeatedString ("x", 32));
}

TEST (ParamSnapshot, AssignmentKeepsTheTargetsCountAndPartialFlag)
{
    ParamSnapshot source (4);
    source.setName ("Source");
    source.setStored (true);
    source.setPartial (true);
    source.setExtraValues ({ { "colour", "red" } });

    // Gives the values 10 to 13, with indexes 0 and 2 included. The defaults are copied after the
    // loop because they take the values present then.
    for (int i = 0; i < 4; ++i)
        source.setValue (i, 10.0 + i, i % 2 == 0);

    source.setDefaultsToValues();

    ParamSnapshot shorter (2);
    // Only the first two values fit and the rest are dropped. The stored flag, name and extra
    // values come across, but the partial flag does not.
    shorter = source;

    EXPECT_EQ (shorter.getCount(), 2);
    EXPECT_FALSE (shorter.isPartial());
    EXPECT_TRUE (shorter.isStored());
    EXPECT_EQ (shorter.getName(), "Source");
    EXPECT_EQ (shorter.getExtraValues(), source.getExtraValues());
    EXPECT_EQ (shorter.getValue (1), 11.0);
    EXPECT_EQ (shorter.getDefault (1), 11.0);
    EXPECT_TRUE (shorter.isIncluded (0));
    EXPECT_FALSE (shorter.isIncluded (1));

    ParamSnapshot longer (6);
    longer.setPartial (false);
    // Index 5 lies beyond the four values of the source, so this 99.0 shows whether assignment
    // clears the remainder.
    longer.setValue (5, 99.0, true);
    longer = source;

    EXPECT_EQ (longer.getCount(), 6);
    EXPECT_FALSE (longer.isPartial());
    EXPECT_EQ (longer.getValue (3), 13.0);
    EXPECT_EQ (longer.getValue (5), 0.0) << "values the source lacks are cleared";
    EXPECT_FALSE (longer.isIncluded (5));

    ParamSnapshot partialTarget (4);
    partialTarget.setPartial (true);
    // The opposite case: a target that is partial stays so when the source is not.
    source.setPartial (false);
    partialTarget = source;
    EXPECT_TRUE (partialTarget.isPartial());

    const ParamSnapshot copy (source);
    EXPECT_EQ (copy.getCount(), 4);
    EXPECT_EQ (copy.isPartial(), source.isPartial());
}
