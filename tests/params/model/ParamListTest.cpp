/*
 * Checks a fixed-size list of owned parameter pointers: what a lookup returns where no parameter
 * is stored, when stored objects are deleted, which slots get rulers, and how change flags spread.
 * Lookups that miss share one global placeholder, invalidParameter, so it is recognised by its
 * address. The last test follows a list-wide generation number that stored parameters advance
 * through their own setters.
 */
#include "params/model/ParamList.h"
#include "params/kinds/BooleanParameter.h"
#include "params/kinds/DecibelParameter.h"
#include "params/kinds/DiscreteParameter.h"
#include "params/kinds/FrequencyParameter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Counts its destructions, so ownership can be checked.
struct CountedParameter : Parameter
{
    CountedParameter (const juce::String& idText, int& destroyedCount)
        : Parameter (idText, "", "", 0.0, 10.0, 0.0, 0, "", 0), destroyed (destroyedCount)
    {
    }

    ~CountedParameter() override { ++destroyed; }

    // Refers to the test's own counter, which must outlive each object because the destructor
    // still writes to it.
    int& destroyed;
};
} // namespace

TEST (ParamList, OutOfRangeAndEmptySlotsGiveTheInvalidParameter)
{
    ParamList list (3);
    list.setParameter (0, new DecibelParameter ("gain", "Gain", "dB", -18.0, 18.0, 0.0, ""));

    EXPECT_EQ (list.getNumParameters(), 3);
    EXPECT_EQ (list.getParameter (0).getId(), "gain");

    // Below the range, an empty slot, the first index past the end, and far beyond it.
    for (const int index : { -1, 1, 3, 1000 })
    {
        auto& p = list.getParameter (index);
        EXPECT_EQ (&p, &invalidParameter) << index;
        EXPECT_EQ (p.getId(), "invalid");
        EXPECT_EQ (p.getName(), "invalid");
        EXPECT_EQ (p.getValue(), 0.0);
        EXPECT_EQ (p.getMinimum(), 0.0);
        EXPECT_EQ (p.getMaximum(), 1.0);
        EXPECT_EQ (p.getTypeName(), "Parameter");
    }

    EXPECT_TRUE (list.isValidIndex (0));
    // Slot 2 is empty yet valid: the check covers the range only, so true does not promise a
    // stored parameter.
    EXPECT_TRUE (list.isValidIndex (2));
    EXPECT_FALSE (list.isValidIndex (-1));
    EXPECT_FALSE (list.isValidIndex (3));

    // A negative size is taken as zero, so even index 0 misses.
    ParamList none (-5);
    EXPECT_EQ (none.getNumParameters(), 0);
    EXPECT_EQ (&none.getParameter (0), &invalidParameter);
}

TEST (ParamList, OwnsWhatItStoresAndDeletesEachParameterOnce)
{
    int destroyed = 0;

    {
        ParamList list (2);
        list.setParameter (0, new CountedParameter ("first", destroyed));
        list.setParameter (0, new CountedParameter ("second", destroyed));
        EXPECT_EQ (destroyed, 1);
        EXPECT_EQ (list.getParameter (0).getId(), "second");

        // Out of range: nothing stored, nothing deleted; the caller keeps it.
        CountedParameter kept ("kept", destroyed);
        // kept is a local, so a list that took it would delete an object not made with new. Index
        // 2 is the first past the two slots.
        list.setParameter (2, &kept);
        list.setParameter (-1, &kept);
        EXPECT_EQ (destroyed, 1);
        EXPECT_EQ (&list.getParameter (1), &invalidParameter);
    }

    // Locals die in reverse order: kept raises the count from 1 to 2, then the list deletes
    // "second" and makes it 3.
    EXPECT_EQ (destroyed, 3); // "second" with the list, "kept" by its owner
}

TEST (ParamList, RulersAreBuiltForContinuousParametersUpToTheFirstEmptySlot)
{
    // Slot 3 stays empty on purpose: it is the gap that must stop the building before slot 4.
    ParamList list (5);
    list.setParameter (0, new DecibelParameter ("gain", "", "dB", -18.0, 18.0, 0.0, ""));
    list.setParameter (1, new DiscreteParameter ("type", "", "", 0, 2, 1, "Low S|Bell|High S", 0));
    list.setParameter (2, new FrequencyParameter ("freq", "", 10.0, 40000.0, 50.0, ""));
    list.setParameter (4, new DecibelParameter ("late", "", "dB", -18.0, 18.0, 0.0, ""));

    // Both ends of the range 0 to 2 are in this text, so no end is added and the ruler has just
    // three labels.
    list.getParameter (1).setRulerValues ("0,1,2");
    list.initialiseRulers();

    EXPECT_EQ (list.getParameter (0).getRulerValues().size(), 19);
    EXPECT_EQ (list.getParameter (1).getRulerText(), "Low S,Bell,High S"); // a stepped one keeps its own
    EXPECT_FALSE (list.getParameter (2).getRulerValues().isEmpty());
    EXPECT_TRUE (list.getParameter (4).getRulerValues().isEmpty());
}

TEST (ParamList, ChangeFlagHelpers)
{
    ParamList list (4);
    list.setParameter (0, new FrequencyParameter ("freq", "", 10.0, 40000.0, 50.0, ""));
    list.setParameter (1, new DecibelParameter ("gain", "", "dB", -18.0, 18.0, 0.0, ""));
    list.setParameter (2, new BooleanParameter ("look", "", "", false, "Off|On", ParameterStyle::sampleRateDependent));

    // Puts gain in a known state other than allPending, so the check below shows that it was left
    // alone.
    list.getParameter (1).setChangeFlags (ParameterChange::editorPending);
    list.flagSampleRateDependent();

    EXPECT_EQ (list.getParameter (0).getChangeFlags(), ParameterChange::allPending);
    EXPECT_EQ (list.getParameter (1).getChangeFlags(), ParameterChange::editorPending);
    EXPECT_EQ (list.getParameter (2).getChangeFlags(), ParameterChange::allPending);

    list.setChangeFlagsOnAll (ParameterChange::dspPending);
    EXPECT_TRUE (list.getParameter (1).hasChangeFlags (ParameterChange::dspPending));
    // invalidParameter is shared between lists, so a flag set on it through one list's empty slot
    // would show up in the others.
    EXPECT_FALSE (invalidParameter.hasChangeFlags (ParameterChange::dspPending)); // the empty slot
}

TEST (ParamList, ThePendingGenerationMovesOnWithEveryDspFlagAndOnlyWithOne)
{
    ParamList list (3);
    auto generation = list.getPendingGeneration();

    list.setParameter (0, new DecibelParameter ("gain", "", "dB", -18.0, 18.0, 0.0, ""));
    EXPECT_GT (list.getPendingGeneration(), generation) << "a newcomer may arrive flagged";
    generation = list.getPendingGeneration();

    list.setParameter (1, new DecibelParameter ("trim", "", "dB", -18.0, 18.0, 0.0, ""));
    // Read again after the last insertion, or the first step below would be charged with that
    // movement.
    generation = list.getPendingGeneration();
    auto& gain = list.getParameter (0);

    struct Step
    {
        const char* what;
        std::function<void()> action;
        bool moves;
    };
    // The order matters: allPending includes the DSP flag, so the step after it has one to take.
    // Taking a flag is not new work, so the number stays.
    const Step steps[] = {
        { "a value change", [&] { gain.setValue (3.0, false); }, true },
        { "the editor's flag alone", [&] { gain.setChangeFlags (ParameterChange::editorPending); }, false },
        { "the host's flag alone", [&] { gain.setChangeFlags (ParameterChange::hostPending); }, false },
        { "the range flag", [&] { gain.setChangeFlags (ParameterChange::rangeChanged); }, false },
        { "every consumer's flag", [&] { gain.setChangeFlags (ParameterChange::allPending); }, true },
        { "the audio thread taking its flag", [&] { gain.consumeChangeFlags (ParameterChange::dspPending); }, false },
        { "every parameter flagged", [&] { list.setChangeFlagsOnAll (ParameterChange::dspPending); }, true },
        { "flags of other consumers on all", [&] { list.setChangeFlagsOnAll (ParameterChange::editorPending); },
          false },
    };

    for (const auto& step : steps)
    {
        step.action();
        const auto now = list.getPendingGeneration();
        // Only whether the number moved is checked, not by how much, and each step is measured
        // against the one before.
        EXPECT_EQ (now != generation, step.moves) << step.what;
        generation = now;
    }

    // A parameter in no list has no generation to move.
    Parameter loose ("loose", "", "", 0.0, 1.0, 0.0, 0, "", 0);
    loose.setChangeFlags (ParameterChange::dspPending);
    EXPECT_EQ (list.getPendingGeneration(), generation);
}
