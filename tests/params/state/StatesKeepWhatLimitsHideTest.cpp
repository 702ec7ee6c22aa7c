#include "tests/params/StateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

// A state (a preset slot, A or B, an undo step) keeps each value as it is stored, within its
// range, not as the limits of the moment let it through: limits follow other values (a band Q's
// follow the band's type), and a state applied again reads as its own values' limits say.
using namespace presetTest;
using namespace stateTest;

namespace
{
// The band Q's limits by the band's type, as the product sets them.
void followType (ParamList& parameters)
{
    const bool bell = parameters.getParameter (type).getIntValue() == 1;
    parameters.getParameter (q).setLimits (bell ? 0.1 : 0.3, bell ? 10.0 : 1.6, 1.0, 2);
}

class StatesKeepWhatLimitsHide : public testing::Test
{
protected:
    void SetUp() override
    {
        freshMakerFolder();
        controller = makeController (clock);
        controller->setReplacementListener ([this] { followType (controller->getManager()); });
        followType (controller->getManager());
    }

    Parameter& parameter (int index) { return controller->getManager().getParameter (index); }

    // An edit of the type, as the editor makes it, with the limits following.
    void setType (const char* text)
    {
        float normalised = 0.0f;
        ASSERT_TRUE (controller->textToNormalised (type, text, normalised));
        clock.advance (2000);
        controller->setNormalisedWithUndo (type, normalised);
        followType (controller->getManager());
    }

    ManualClock clock;
    std::unique_ptr<StateController> controller;
};
} // namespace

TEST_F (StatesKeepWhatLimitsHide, AStateLeftAndComeBackToKeepsTheValueItsLimitsHid)
{
    struct Case
    {
        const char* what;
        std::function<void (StateController&)> leaveAndComeBack;
    };

    ParamSnapshot other (count);
    controller->captureValues (other);
    other.setValue (gain, 6.0, true);

    const Case cases[] = {
        { "B and back to A",
          [] (StateController& c) {
              c.selectB();
              c.selectA();
          } },
        { "A copied to B, and B",
          [] (StateController& c) {
              c.copyAtoB();
              c.selectB();
          } },
        { "another preset, undone",
          [] (StateController& c) {
              c.selectPreset (2);
              c.undo();
          } },
        { "a snapshot, undone",
          [&other] (StateController& c) {
              c.applySnapshotWithUndo (other);
              c.undo();
          } },
        { "the preset reverted, undone",
          [] (StateController& c) {
              c.revertCurrentPreset();
              c.undo();
          } },
        { "the band reverted, undone",
          [] (StateController& c) {
              c.revertParametersToPreset (gain, q);
              c.undo();
          } },
    };

    for (const auto& c : cases)
    {
        SetUp();

        // A low shelf over a stored Q of 4, which its limits hold at 1.6.
        setType ("Low S");
        parameter (q).setValue (4.0, false);
        ASSERT_EQ (parameter (q).getText(), "1.60") << c.what;

        clock.advance (2000);
        c.leaveAndComeBack (*controller);
        EXPECT_EQ (parameter (type).getText(), "Low S") << c.what;
        EXPECT_EQ (parameter (q).getText(), "1.60") << c.what << ", under the shelf's limits";

        setType ("Bell");
        EXPECT_EQ (parameter (q).getText(), "4.00") << c.what << ", under the bell's";
    }
}

TEST (StatesKeepWhatLimitsHideOfAPreset, AValueItsLimitsHideIsNoChangeOfThePresetNorOfTheOtherState)
{
    // A "Default" preset whose low shelf stores a Q of 4, which the shelf's limits hold at 1.6.
    auto manager = makeManager();
    manager->loadFactoryPresets (*juce::parseXML (R"(<presets><preset _Name_="Default">
        <Kestrune bandGain_1="0.0" bandFreq_1="1200" bandType_1="Low S" bandActive_1="On" bandQ_1="4.00"
                  qualityParam="Precise-" bypass_master="Off" gain_master="0.0"/></preset></presets>)"));
    followType (*manager);
    ASSERT_EQ (manager->getParameter (q).getText(), "1.60");

    EXPECT_FALSE (manager->isCurrentPresetModified());
    EXPECT_TRUE (manager->isInactiveAbEqual());

    // Taken into A and B as it is stored, and still no change.
    manager->selectAb (true);
    manager->selectAb (false);
    EXPECT_EQ (manager->getStateB().getValue (q), 4.0);
    EXPECT_FALSE (manager->isCurrentPresetModified());
    EXPECT_TRUE (manager->isInactiveAbEqual());
}

TEST_F (StatesKeepWhatLimitsHide, TheListenerSeesTheValuesThatStandAtTheEndOfEachReplacementOnly)
{
    // "Minimum" holds a low shelf, "Bright" a high shelf and "Default" a bell.
    int calls = 0;
    int oddCalls = 0;
    juce::String typeSeen;

    controller->setReplacementListener ([&] {
        ++calls;
        oddCalls += controller->getReplacementCount() % 2 == 1 ? 1 : 0;
        typeSeen = parameter (type).getText();
    });

    controller->selectPreset (1);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (typeSeen, "Low S");

    {
        const StateController::ScopedReplacement outer (*controller);
        controller->selectPreset (2);
        controller->selectPreset (0);
        EXPECT_EQ (calls, 1) << "nested replacements wait for the outermost";
    }

    EXPECT_EQ (calls, 2);
    EXPECT_EQ (typeSeen, "Bell");

    controller->undo();
    EXPECT_EQ (calls, 3);
    EXPECT_EQ (typeSeen, "High S") << "the preset before the last selection";

    // Edits are no replacement.
    clock.advance (2000);
    controller->setNormalisedWithUndo (type, 0.0f);
    EXPECT_EQ (calls, 3);
    EXPECT_EQ (oddCalls, calls) << "each call is inside its replacement";
}
