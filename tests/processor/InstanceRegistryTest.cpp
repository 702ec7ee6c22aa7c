/*
 * Builds real processors and checks how the registry they share names, finds and reads them. A
 * processor has its name once it is constructed and gives it up when destroyed, so object
 * lifetimes drive the expected results. The registry is reached through static calls and is common
 * to the whole process: the numbers and counts hold only while no processor from elsewhere is
 * alive. The last two tests repeat the numbering rules with several threads and with a long random
 * sequence.
 */
#include "tests/processor/ProcessorTestSupport.h"

#include "processor/DataIds.h"
#include "processor/InstanceRegistry.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <set>

namespace
{
// The automatic name for a given number; the space and brackets must match the registry's format
// exactly, since names are compared as whole strings.
juce::String numbered (int number)
{
    return "KZV Vesk ZQ (" + juce::String (number) + ")";
}

// 147 values rising by one, so the first and last entries identify a table: from -60 the last is
// -60 + 146 = 86.
juce::var tableOf (double first)
{
    juce::Array<juce::var> values;

    for (int i = 0; i < 147; ++i)
        values.add (first + i);

    return values;
}
} // namespace

TEST (InstanceRegistry, InstancesAreNumberedFromOneAndFreedNumbersAreReused)
{
    auto first = std::make_unique<TestProcessor>();
    auto second = std::make_unique<TestProcessor>();
    auto third = std::make_unique<TestProcessor>();

    EXPECT_EQ (first->getInstanceName(), numbered (1));
    EXPECT_EQ (second->getInstanceName(), numbered (2));
    EXPECT_EQ (third->getInstanceName(), numbered (3));
    EXPECT_TRUE (first->isInstanceNameAutomatic());
    EXPECT_EQ (InstanceRegistry::getNumInstances(), 3);

    // Only number 2 is freed while 1 and 3 stay in use, so the next instance has to fill the gap
    // and not become 4.
    second.reset();
    EXPECT_TRUE (InstanceRegistry::isNameFree (numbered (2)));

    TestProcessor fourth;
    EXPECT_EQ (fourth.getInstanceName(), numbered (2));
    EXPECT_EQ (InstanceRegistry::getNumInstances(), 3);
}

TEST (InstanceRegistry, RenamingFollowsTheUniquenessRules)
{
    // The order of these declarations matters: renamed gets number 1 and other gets 2, as the
    // table below expects.
    TestProcessor renamed;
    TestProcessor other;
    TestProcessor drums;
    TestProcessor drums2;
    TestProcessor drumsNoSpace;

    drums.setInstanceName ("Drums", false);
    drums2.setInstanceName ("Drums 2", false);
    drumsNoSpace.setInstanceName ("Drums2", false);
    ASSERT_EQ (drums.getInstanceName(), "Drums");
    ASSERT_EQ (drums2.getInstanceName(), "Drums 2");
    ASSERT_EQ (drumsNoSpace.getInstanceName(), "Drums2");
    EXPECT_FALSE (drums.isInstanceNameAutomatic());

    struct Case
    {
        TestProcessor* processor;
        const char* requested;
        const char* expected;
        bool automatic;
    };
    // The cases run in order and build on each other. The first "Drums 2" is taken and becomes
    // "Drums (1)"; the second finds that taken as well and becomes "Drums (2)". A refused request
    // leaves both the name and its automatic flag as they were.
    const Case cases[] = {
        { &renamed, "Drums", "KZV Vesk ZQ (1)", true },   // taken, no trailing number: refused
        { &renamed, "Drums2", "KZV Vesk ZQ (1)", true },  // taken, no space before the number: refused
        { &renamed, "Drums 2", "Drums (1)", false },      // taken: the part before the space, made unique
        { &other, "Drums (1)", "KZV Vesk ZQ (2)", true }, // taken, ends in ")": refused
        { &other, "Drums 2", "Drums (2)", false },        // the lowest free number
        { &renamed, "Bass", "Bass", false },              // free: taken as it is
        { &renamed, "Bass", "Bass", false },              // its own name: kept
        { &other, "Drums (1)", "Drums (1)", false },      // freed by the rename to "Bass"
    };

    for (const auto& c : cases)
    {
        c.processor->setInstanceName (c.requested, false);
        EXPECT_EQ (c.processor->getInstanceName(), c.expected) << c.requested;
        EXPECT_EQ (c.processor->isInstanceNameAutomatic(), c.automatic) << c.requested;
    }
}

TEST (InstanceRegistry, OwnAutomaticNameChosenAgainBecomesTheUsersChoice)
{
    TestProcessor processor;
    ASSERT_TRUE (processor.isInstanceNameAutomatic());

    // The name does not change, but asking for it explicitly clears the automatic flag.
    processor.setInstanceName (processor.getInstanceName(), false);
    EXPECT_EQ (processor.getInstanceName(), numbered (1));
    EXPECT_FALSE (processor.isInstanceNameAutomatic());

    // A name given to be made unique is the system's only when it was empty.
    processor.setInstanceName ("KZV Vesk ZQ \"Vocals\"", true);
    // With true, a number is added even though nobody holds the plain name, and the text before it
    // is kept as given, quotes included.
    EXPECT_EQ (processor.getInstanceName(), "KZV Vesk ZQ \"Vocals\" (1)");
    EXPECT_FALSE (processor.isInstanceNameAutomatic());

    // Number 1 is free again because the rename above gave it up.
    processor.setInstanceName ({}, true);
    EXPECT_EQ (processor.getInstanceName(), numbered (1));
    EXPECT_TRUE (processor.isInstanceNameAutomatic());
}

TEST (InstanceRegistry, LooksUpNamesExactly)
{
    TestProcessor processor;
    const auto name = processor.getInstanceName();

    EXPECT_FALSE (InstanceRegistry::isNameFree (name)) << "the caller's own name counts";
    // The comparison is case-sensitive, and in the next line the base name without its number
    // counts as a different name.
    EXPECT_TRUE (InstanceRegistry::isNameFree (name.toLowerCase()));
    EXPECT_TRUE (InstanceRegistry::isNameFree ("KZV Vesk ZQ"));
    EXPECT_EQ (InstanceRegistry::getInstanceNames(), juce::StringArray (name));

    bool called = false;
    // For an unknown name the callback is not run and the result is false.
    EXPECT_FALSE (InstanceRegistry::withInstance ("nobody", [&] (KestruneAudioProcessor&) { return called = true; }));
    EXPECT_FALSE (called);

    KestruneAudioProcessor* found = nullptr;
    // For a known name the result is whatever the callback returns, so false alone does not tell
    // "not found" from a callback that declined.
    EXPECT_TRUE (InstanceRegistry::withInstance (name, [&] (KestruneAudioProcessor& p) {
        found = &p;
        return true;
    }));
    // Using the pointer outside the callback is fine here only because this test owns the
    // processor; otherwise it is protected just while the callback runs.
    EXPECT_EQ (found, &processor);
    EXPECT_FALSE (InstanceRegistry::withInstance (name, [] (KestruneAudioProcessor&) { return false; }));
}

TEST (InstanceRegistry, ListsEveryInstanceAndForgetsDestroyedOnes)
{
    auto first = std::make_unique<TestProcessor>();
    TestProcessor second;
    second.setInstanceName ("Kick", false);

    const auto names = InstanceRegistry::getInstanceNames();
    EXPECT_EQ (names.size(), 2);
    EXPECT_TRUE (names.contains (numbered (1)));
    EXPECT_TRUE (names.contains ("Kick"));

    first.reset();
    EXPECT_EQ (InstanceRegistry::getInstanceNames(), juce::StringArray ("Kick"));
    // The callback would return true, so false can only mean that the name was not found.
    EXPECT_FALSE (InstanceRegistry::withInstance (numbered (1), [] (KestruneAudioProcessor&) { return true; }));
}

TEST (InstanceRegistry, CallbackRunsWhileTheRegistryIsHeld)
{
    TestProcessor processor;
    // Starts as true, so the test also fails if the callback never runs.
    bool otherThreadGotIn = true;

    InstanceRegistry::withInstance (processor.getInstanceName(), [&] (KestruneAudioProcessor&) {
        // The attempt needs a second thread, since a re-entrant lock would let the holding thread
        // in again. tryEnter returns at once instead of waiting, so the join cannot deadlock.
        std::thread other ([&] { otherThreadGotIn = InstanceRegistry::getLock().tryEnter(); });
        other.join();
        return true;
    });

    EXPECT_FALSE (otherThreadGotIn);
}

TEST (InstanceRegistry, ReadsAnotherInstancesBandTable)
{
    TestProcessor reference;
    reference.setInstanceName ("Reference", false);

    EXPECT_FALSE (InstanceRegistry::hasNewBandTable ("Reference"));
    EXPECT_TRUE (InstanceRegistry::getInstanceBandTable ("Reference").isVoid());
    EXPECT_FALSE (InstanceRegistry::refreshBandTable ("Reference")) << "nothing to deliver yet";

    // Puts a table into the instance's cache; from then on refreshBandTable has something to
    // deliver and the table is reported as new.
    reference.setAnswer (DataId::analysisBandTable, tableOf (-60.0));
    EXPECT_TRUE (InstanceRegistry::refreshBandTable ("Reference"));
    EXPECT_TRUE (InstanceRegistry::hasNewBandTable ("Reference"));

    const auto table = InstanceRegistry::getInstanceBandTable ("Reference");
    ASSERT_TRUE (table.isArray());
    ASSERT_EQ (table.size(), 147);
    EXPECT_EQ ((double) table[0], -60.0);
    EXPECT_EQ ((double) table[146], 86.0);

    // The copy stays as it was when the instance's cache moves on.
    reference.setAnswer (DataId::analysisBandTable, tableOf (0.0));
    EXPECT_TRUE (InstanceRegistry::refreshBandTable ("Reference"));
    EXPECT_EQ ((double) table[0], -60.0);
    EXPECT_EQ ((double) InstanceRegistry::getInstanceBandTable ("Reference")[0], 0.0);

    // Clearing the instance's changed flags is what ends the "new" state; reading the table above
    // did not.
    reference.clearChangedFlags();
    EXPECT_FALSE (InstanceRegistry::hasNewBandTable ("Reference"));

    // A name nobody holds gives false or a void value, the same answers as an instance without a
    // table.
    EXPECT_FALSE (InstanceRegistry::refreshBandTable ("Nobody"));
    EXPECT_FALSE (InstanceRegistry::hasNewBandTable ("Nobody"));
    EXPECT_TRUE (InstanceRegistry::getInstanceBandTable ("Nobody").isVoid());
}

TEST (InstanceRegistry, InstancesBuiltAtTheSameTimeGetDistinctNames)
{
    constexpr int count = 6;
    // Sized before the threads start, so each one writes only its own element and the vector never
    // reallocates under them.
    std::vector<std::unique_ptr<TestProcessor>> processors (count);
    std::mutex mutex;
    std::condition_variable go;
    int ready = 0;

    {
        std::vector<std::thread> threads;

        for (int i = 0; i < count; ++i)
            threads.emplace_back ([&, i] {
                {
                    // A starting gate: each thread counts itself in and waits until all six have
                    // arrived. The predicate is checked again after each wake-up, so early
                    // notifications do no harm.
                    std::unique_lock<std::mutex> guard (mutex);
                    ++ready;
                    go.notify_all();
                    go.wait (guard, [&] { return ready == count; });
                }

                // Outside the guarded block, so the constructors can overlap; inside it the mutex
                // would run them one after another.
                processors[(size_t) i] = std::make_unique<TestProcessor>();
            });

        for (auto& thread : threads)
            thread.join();
    }

    std::set<juce::String> names;

    for (const auto& processor : processors)
        names.insert (processor->getInstanceName());

    EXPECT_EQ ((int) names.size(), count);

    // Together with the size check this shows that the names are exactly numbers 1 to 6, without a
    // gap.
    for (int number = 1; number <= count; ++number)
        EXPECT_EQ (names.count (numbered (number)), 1u) << number;
}

TEST (InstanceRegistry, EightInstancesComingAndGoingInRandomOrderKeepDistinctLowestNames)
{
    constexpr int slots = 8;
    std::vector<std::unique_ptr<TestProcessor>> processors (slots);
    // The fixed seed makes the sequence of slots the same on each run, so a failing round can be
    // repeated.
    juce::Random random (8);

    for (int round = 0; round < 200; ++round)
    {
        // Each round flips one slot: an occupied one is emptied, an empty one gets a new instance.
        auto& slot = processors[(size_t) random.nextInt (slots)];

        if (slot != nullptr)
        {
            slot.reset();
        }
        else
        {
            // A new instance takes the lowest number no live instance holds.
            std::set<juce::String> taken;

            for (const auto& processor : processors)
                if (processor != nullptr)
                    taken.insert (processor->getInstanceName());

            int lowest = 1;

            // With 1 and 3 taken, for example, this stops at 2. It is worked out before the new
            // instance exists, so that its own name is not among those taken.
            while (taken.count (numbered (lowest)) != 0)
                ++lowest;

            slot = std::make_unique<TestProcessor>();
            EXPECT_EQ (slot->getInstanceName(), numbered (lowest));
        }

        std::set<juce::String> names;
        int live = 0;

        for (const auto& processor : processors)
        {
            if (processor != nullptr)
            {
                names.insert (processor->getInstanceName());
                ++live;
            }
        }

        // A set drops duplicates, so its size equals the number of live instances only if their
        // names all differ. ASSERT ends the test at the first bad round, since later rounds would
        // only repeat the failure.
        ASSERT_EQ ((int) names.size(), live) << "round " << round;
        EXPECT_EQ (InstanceRegistry::getNumInstances(), live);
    }
}
