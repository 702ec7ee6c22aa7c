/*
 * Checks the one call made when a session state is restored, checkAaxSteppedAutomationRecall, on a
 * bare XML element. Each call compares the stepped setting now in force with the value the session
 * carries, gives back the notice if they differ, and leaves the present setting in the session for
 * the next restore. The element is therefore the state that links one call to the next in these
 * tests.
 */
#include "processor/aax/AaxAutomationRecall.h"

#include <gtest/gtest.h>

namespace
{
const juce::String notice = "Incompatible automation recall in session state. Click here for details (or later, go to "
                            "Settings > AAX Config).";
} // namespace

TEST (AaxAutomationRecall, TheFirstRestoreRecordsTheSettingAndPostsNothing)
{
    for (const bool setting : { false, true })
    {
        juce::XmlElement session ("param");

        EXPECT_EQ (checkAaxSteppedAutomationRecall (session, setting), "");
        EXPECT_EQ (session.getStringAttribute ("AAX_stepped_force_old_behavior"), setting ? "1" : "0");
        EXPECT_EQ (session.getNumAttributes(), 1);
    }
}

TEST (AaxAutomationRecall, AChangedSettingIsReportedOnceAtTheNextRestore)
{
    // The setting at each restore, and whether that restore posts the notice.
    struct Step
    {
        bool setting;
        bool posts;
    };
    const Step steps[] = {
        { false, false },                 // first restore: nothing to compare with
        { false, false }, { true, true }, // a newer instance read a changed settings file
        { true, false },                  // reported once
        { true, false },  { false, true }, { false, false },
    };

    juce::XmlElement session ("param");
    int restore = 0;

    // The same element goes through each step, so a step is compared with what the step before it
    // recorded. At restore 2 the element holds 0 and the setting is true, so the notice is posted
    // and 1 is written; restore 3 then finds 1 and stays silent.
    for (const auto& step : steps)
    {
        const auto posted = checkAaxSteppedAutomationRecall (session, step.setting);

        EXPECT_EQ (posted, step.posts ? notice : juce::String()) << "restore " << restore;
        EXPECT_EQ (session.getStringAttribute ("AAX_stepped_force_old_behavior"), step.setting ? "1" : "0") << restore;
        ++restore;
    }
}

TEST (AaxAutomationRecall, ARecordedValueIsReadAsABool)
{
    struct Case
    {
        const char* recorded;
        bool setting;
        bool posts;
    };
    // A recorded 0 counts as a value that can differ, so true against it posts, whereas a first
    // restore has no attribute to compare with.
    const Case cases[] = {
        { "1", true, false }, { "true", true, false }, { "0", true, true },
        { "", true, true },   { "no", false, false },  { "1", false, true },
    };

    for (const auto& c : cases)
    {
        juce::XmlElement session ("param");
        session.setAttribute ("AAX_stepped_force_old_behavior", c.recorded);

        EXPECT_EQ (checkAaxSteppedAutomationRecall (session, c.setting).isNotEmpty(), c.posts)
            << c.recorded << " " << c.setting;
    }
}

TEST (AaxAutomationRecall, LeavesTheSessionsOtherAttributesAlone)
{
    juce::XmlElement session ("param");
    session.setAttribute ("other", "kept");

    checkAaxSteppedAutomationRecall (session, true);

    EXPECT_EQ (session.getStringAttribute ("other"), "kept");
    EXPECT_EQ (session.getTagName(), "param");
}
