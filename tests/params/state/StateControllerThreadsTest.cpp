/*
 * Puts controllers under load from several threads at once, through one helper that starts the
 * jobs and ends the program if they don't finish in time. The first test gives each thread its own
 * controller over the same files and then reads the files back, to show that no write is lost. The
 * second lets five jobs with the roles of the program's threads share one controller. It checks
 * little beyond reaching the end, as the threads change each other's state and few results can be
 * predicted.
 */
#include "params/settings/DeferredWrites.h"

#include "tests/params/StateTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

using namespace presetTest;
using namespace stateTest;

namespace
{
// Runs the jobs on threads of their own and waits for all of them; a deadlock fails the test
// program instead of hanging it.
void runConcurrently (std::vector<std::function<void()>> jobs)
{
    // Futures from std::async wait for their thread when destroyed, so leaving this function with
    // a stuck job would block here.
    std::vector<std::future<void>> running;

    for (auto& job : jobs)
        running.push_back (std::async (std::launch::async, std::move (job)));

    // One deadline for the whole set, not 120 seconds for each job: the time spent on the first
    // future is gone for the rest.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);

    for (auto& future : running)
    {
        if (future.wait_until (deadline) != std::future_status::ready)
        {
            ADD_FAILURE() << "the threads did not finish: a deadlock";
            // Ends the process without running destructors. Returning or throwing would destroy
            // the futures and wait for the very threads that are stuck.
            std::_Exit (EXIT_FAILURE);
        }
    }
}
} // namespace

// Four instances write 15 settings and three presets each, to sections and slots that don't
// overlap. Whatever is absent at the end was therefore lost to another instance's write and not
// replaced on purpose.
TEST (StateControllerThreads, InstancesWritingSettingsAndPresetsAtOnceLoseNothing)
{
    freshMakerFolder();
    ManualClock clock;
    constexpr int instances = 4;
    constexpr int keysEach = 15;
    std::vector<std::unique_ptr<StateController>> controllers;

    for (int i = 0; i < instances; ++i)
        controllers.push_back (makeController (clock));

    std::vector<std::function<void()>> jobs;

    for (int i = 0; i < instances; ++i)
    {
        auto& controller = *controllers[(size_t) i];

        // The index is captured by value, as the loop variable has moved on by the time the job
        // runs. The controllers outlive the jobs, since runConcurrently() waits for them.
        jobs.emplace_back ([&controller, i] {
            for (int k = 0; k < keysEach; ++k)
            {
                EXPECT_TRUE (
                    controller.setSetting ("instance" + juce::String (i), "key" + juce::String (k), juce::String (k)));

                // True for k = 2, 7 and 12, where k / 5 is 0, 1 and 2. Instance 0 fills slots 25
                // to 27 and instance 3 fills 34 to 36, so no two threads store to the same slot.
                if (k % 5 == 2)
                {
                    EXPECT_TRUE (controller.storeUserPreset (25 + i * 3 + k / 5,
                                                             "Preset " + juce::String (i) + "." + juce::String (k)));
                }
            }
        });
    }

    runConcurrently (std::move (jobs));

    // A setting that found the folder kept by another instance's write is written by the
    // process's deferred writes as soon as the folder is free.
    ASSERT_TRUE (DeferredWrites::shared().waitUntilIdle (10000));

    for (int i = 0; i < instances; ++i)
    {
        for (int k = 0; k < keysEach; ++k)
        {
            EXPECT_EQ (settingInFile ("instance" + juce::String (i), "key" + juce::String (k)), juce::String (k))
                << i << " " << k;

            if (k % 5 == 2)
            {
                // Slot 25 is preset 1000 in the file, so the same offset is added to 1000 here as
                // to 25 above.
                EXPECT_TRUE (
                    fileHoldsUserPreset (1000 + i * 3 + k / 5, "Preset " + juce::String (i) + "." + juce::String (k)));
            }
        }
    }
}

// Every thread that reaches the controller at once, each with its own locks in the one order
// they may be taken: none may wait for another forever.
TEST (StateControllerThreads, AllThreadsTogetherNeverDeadlock)
{
    freshMakerFolder();
    auto controller = makeController (ManualClock());
    auto& c = *controller;
    constexpr int rounds = 150;
    // Atomic, as the audio job writes it while other jobs run. It starts true and is only ever set
    // to false, so a single bad count is enough to fail the test.
    std::atomic<bool> countsInRange { true };

    // Parsed before the threads start. The learn job then just passes it on, so building it takes
    // no part in the contest for locks.
    const auto fragment = juce::parseXML (R"(<fragment _Partial_="1" bandGain_1="-6.0" bandFreq_1="300"/>)");

    runConcurrently ({ // The editor: gestures, presets, undo and redo, A/B.
                       [&] {
                           for (int i = 0; i < rounds; ++i)
                           {
                               c.beginParameterGesture (gain);
                               c.setNormalisedWithUndo (gain, (float) (i % 10) / 10.0f);
                               c.endParameterGesture (gain);
                               c.setNormalisedWithUndo (q, (float) (i % 7) / 7.0f);
                               c.undo();
                               c.getUndoDescription();
                               c.redo();
                               c.getRedoDescription();
                               c.selectPreset (i % 3);
                               (i % 2 == 0 ? c.selectB() : c.selectA());
                               c.copyAtoB();
                           }
                       },
                       // Preset files: the controller's lock, then the preset file lock.
                       [&] {
                           for (int i = 0; i < rounds; ++i)
                           {
                               // Slots 25 to 29 are reused in turn. The result isn't asserted,
                               // because the editor job may choose another preset at any moment.
                               if (c.storeUserPreset (25 + i % 5, "P" + juce::String (i)))
                                   c.saveCurrentPresetToFile();

                               c.revertCurrentPreset();
                               c.findFreeUserSlot();

                               if (i % 10 == 9)
                                   c.deleteCurrentUserPreset();
                           }
                       },
                       // Settings and rulers: the settings document lock, then the preset file lock.
                       [&] {
                           for (int i = 0; i < rounds; ++i)
                           {
                               // The value differs in every round, so each call brings a change
                               // and not a repeat of the setting already there.
                               c.setSetting ("refreshRate", "fps", juce::String (i));
                               c.applyRulerSetting (q, ":0.1:10:0.1");
                               // Ruler requests come from the audio job below, which takes no
                               // lock. Applying them is left to this thread, which may wait for
                               // one.
                               c.applyPendingRulerSettings();

                               if (i % 20 == 0)
                                   c.storeRulerSettings();

                               juce::String value;
                               c.getSetting ("refreshRate", "fps", value);
                               c.consumeSettingsChange();
                           }
                       },
                       // The learn thread applies solver results.
                       [&] {
                           for (int i = 0; i < rounds; ++i)
                           {
                               c.applyPresetXmlWithUndo (*fragment);
                               ParamSnapshot snapshot (count);
                               c.captureValues (snapshot);
                               c.applySnapshotWithUndo (snapshot);
                           }
                       },
                       // The audio thread: no lock, only the accessors and ruler requests.
                       [&] {
                           // 3000 rounds, twenty times those of the other jobs, as these calls are
                           // short and should overlap as much of the others' work as possible.
                           for (int i = 0; i < rounds * 20; ++i)
                           {
                               c.takeIntValue (type);
                               c.takeBoolValue (active);
                               c.getNormalisedValue (gain);
                               c.consumeChangeFlags (freq, ParameterChange::dspPending);

                               if (i % 50 == 0)
                                   c.requestRulerSetting (q, "0.3,0.35,0.4,0.5,0.6,0.7,0.8,1.0,1.3,1.6");

                               // Read while other threads record, undo and redo. The number may be
                               // out of date at once, but it must still lie between 0 and 255.
                               const int steps = c.getHistory().getStepCount();

                               if (steps < 0 || steps > 255)
                                   countsInRange = false;

                               c.canUndo();
                               c.canRedo();
                               c.isModified();
                               c.isAbEqual();
                           }
                       } });

    EXPECT_TRUE (countsInRange);
    // The limit holds for undo and redo steps together, and is checked again here once the threads
    // are done.
    EXPECT_LE (c.getHistory().getUndoCount() + c.getHistory().getRedoCount(), 255);
}
