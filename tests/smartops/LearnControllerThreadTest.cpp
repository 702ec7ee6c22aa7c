/*
 * Drives the learn controller's own thread through requests, cancels and stops, and checks which
 * runs reach the writers and what they leave behind. Each threaded test builds a fixture whose
 * input is already learned, sends requests and waits until the controller is no longer busy. Where
 * a run must be caught in progress, holdRuns is set before the request and the test waits for the
 * writers' running flag before it acts. The generation numbers tell how many requests were made
 * and finished, and band I's gain tells whether a result was applied. The last tests cover the
 * shared set of live controllers and the list of other instances' names.
 */
#include "tests/smartops/LearnControllerTestSupport.h"

#include "processor/InstanceRegistry.h"

#include <algorithm>

using namespace learnTest;

namespace
{
// The operation number given to requestOperation and to callsOf; the tests use 1 where they need a
// different operation.
constexpr int staticMatch = 0;

// A scripted instance with a usable learned input and writers that set band I's gain.
struct Fixture
{
    Fixture()
    {
        // An applied result can be recognised by this gain: 3.00 here reads back as "3.0" from
        // gainText.
        writers->fragment = "<KZVVeskZQ bandGain_1=\"3.00\"/>";
        instance.controller.setResultWriters (writers);
        // At -20 dB the learned input lies above the -40 dB limit. Without usable input a request
        // would finish without calling a writer, and the call counts below would stay at 0.
        instance.learn (levels (-20.0));
    }

    juce::String gainText()
    {
        auto& state = instance.processor.getStateController();
        const int gain = ProductParam::bandIndex (0, ProductParam::bandGain);
        return state.getTextForValue (gain, state.getValue (gain));
    }

    ScriptedInstance instance;
    std::shared_ptr<RecordingWriters> writers = std::make_shared<RecordingWriters>();
    // Refers to a member of instance, so instance has to stay declared before it: members are
    // initialised in the order of their declaration.
    KestruneTemplateLearnController& controller = instance.controller;
};
} // namespace

TEST (LearnControllerThread, IsNamedLearnAndStartsWithTheFirstRequest)
{
    Fixture f;
    EXPECT_EQ (f.controller.getThreadName(), "learn");
    // The fixture has already learned an input: learning neither starts the thread nor counts as a
    // request.
    EXPECT_FALSE (f.controller.isThreadRunning());
    EXPECT_FALSE (f.controller.isBusy());
    EXPECT_EQ (f.controller.getRequestGeneration(), 0u);

    f.controller.requestOperation (staticMatch, fullRequest());
    EXPECT_TRUE (f.controller.isThreadRunning());
    ASSERT_TRUE (waitFor ([&] { return ! f.controller.isBusy(); }));
    EXPECT_EQ (f.writers->callsOf (staticMatch), 1);
    EXPECT_EQ (f.controller.getFinishedGeneration(), 1u);
}

// While one run holds the thread, two requests arrive: only the second runs, once, with its own
// values; the held run, superseded, gives up.
TEST (LearnControllerThread, TwoWaitingRequestsRunOnceWithTheSecondsValues)
{
    Fixture f;
    f.writers->holdRuns = true;
    f.controller.requestOperation (staticMatch, fullRequest (0.25));
    // The first run must be inside the writer before the others arrive. Still waiting, it would be
    // replaced as well, and the count below would be 1 instead of 2.
    ASSERT_TRUE (waitFor ([&] { return f.writers->running.load(); }));
    f.writers->holdRuns = false;

    auto first = fullRequest (0.5);
    auto second = fullRequest (0.75);
    // A second value that differs from the first request's shows that the whole request is
    // replaced, not just its amount.
    second[SmartOperationRequest::lowestFrequency] = 123.0;
    f.controller.requestOperation (1, first);
    f.controller.requestOperation (staticMatch, second);

    ASSERT_TRUE (waitFor ([&] { return ! f.controller.isBusy(); }));
    EXPECT_EQ (f.writers->callsOf (1), 0);
    EXPECT_EQ (f.writers->callsOf (staticMatch), 2);
    EXPECT_EQ (f.writers->lastSettings.amount, 0.75);
    EXPECT_EQ (f.writers->lastSettings.lowestFrequency, 123.0);
    // Three requests were made, so the finished generation is 3 although the middle one did not
    // run.
    EXPECT_EQ (f.controller.getFinishedGeneration(), 3u);
}

TEST (LearnControllerThread, ARequestDuringAnOperationRunsRightAfterItAndStaysBusy)
{
    Fixture f;
    f.writers->holdRuns = true;
    f.controller.requestOperation (staticMatch, fullRequest (0.25));
    ASSERT_TRUE (waitFor ([&] { return f.writers->running.load(); }));

    // Watches isBusy until the second run has finished.
    std::atomic<bool> sawIdle { false }, watching { true };
    std::thread watcher ([&] {
        // The order of the two reads matters: idle is read first, so the rightful idle after the
        // second run comes with a count that is already 2. Read the other way round, a count of 1
        // could be paired with that later idle.
        while (watching)
            if (! f.controller.isBusy() && f.writers->callsOf (staticMatch) < 2)
                sawIdle = true;
    });

    f.writers->holdRuns = false;
    f.controller.requestOperation (staticMatch, fullRequest (0.5));
    // EXPECT and not ASSERT: a return from here would destroy a thread that is not joined, which
    // ends the whole program.
    EXPECT_TRUE (waitFor ([&] { return f.writers->callsOf (staticMatch) == 2 && ! f.controller.isBusy(); }));
    watching = false;
    watcher.join();

    EXPECT_FALSE (sawIdle.load());
    EXPECT_EQ (f.writers->lastSettings.amount, 0.5);
    EXPECT_EQ (f.gainText(), "3.0");
}

TEST (LearnControllerThread, ACancelledRunAppliesNothingAndEndsBusy)
{
    Fixture f;
    // Taken before the request, as the cancelled run has to leave exactly this text.
    const auto before = f.gainText();
    f.writers->holdRuns = true;
    f.controller.requestOperation (staticMatch, fullRequest());
    ASSERT_TRUE (waitFor ([&] { return f.writers->running.load(); }));

    f.controller.cancelOperation();
    ASSERT_TRUE (waitFor ([&] { return ! f.controller.isBusy(); }));
    EXPECT_EQ (f.gainText(), before);
    EXPECT_FALSE (f.instance.processor.getStateController().canUndo());

    // Given up, it left nothing in the cache: the same request runs the writer again.
    f.writers->holdRuns = false;
    f.controller.requestOperation (staticMatch, fullRequest());
    ASSERT_TRUE (waitFor ([&] { return ! f.controller.isBusy(); }));
    // One call from the cancelled run and one from the repeat; a cached result would have kept the
    // count at 1.
    EXPECT_EQ (f.writers->callsOf (staticMatch), 2);
    EXPECT_EQ (f.gainText(), "3.0");
}

TEST (LearnControllerThread, ACancelWithNothingRunningDropsTheWaitingRequest)
{
    Fixture f;
    // No request was made before: the cancel alone moves the request generation from 0 to 1, and
    // the controller still counts as idle.
    f.controller.cancelOperation();
    EXPECT_FALSE (f.controller.isBusy());
    EXPECT_EQ (f.controller.getRequestGeneration(), 1u);
}

TEST (LearnControllerThread, StoppingIsFinal)
{
    Fixture f;
    f.controller.requestOperation (staticMatch, fullRequest());
    ASSERT_TRUE (waitFor ([&] { return ! f.controller.isBusy(); }));

    f.controller.stopThread();
    EXPECT_FALSE (f.controller.isThreadRunning());

    // The other amount makes this a new run. A repeat of the first request could be answered from
    // the cache, and the unchanged count below would prove nothing.
    f.controller.requestOperation (staticMatch, fullRequest (0.5));
    EXPECT_FALSE (f.controller.isThreadRunning());
    EXPECT_FALSE (f.controller.isBusy());
    EXPECT_EQ (f.writers->callsOf (staticMatch), 1);
}

// The stop waits for the run in progress, which gives up at its next check.
TEST (LearnControllerThread, StopThreadEndsARunningOperationWithoutApplyingIt)
{
    Fixture f;
    const auto before = f.gainText();
    f.writers->holdRuns = true;
    f.controller.requestOperation (staticMatch, fullRequest());
    ASSERT_TRUE (waitFor ([&] { return f.writers->running.load(); }));

    f.controller.stopThread();
    EXPECT_FALSE (f.controller.isThreadRunning());
    EXPECT_FALSE (f.controller.isBusy());
    EXPECT_EQ (f.gainText(), before);
    // The run that gave up has stored no result either, just as it changed no gain.
    EXPECT_EQ (f.controller.getAnalysisCache().size(), 0u);
}

TEST (LearnControllerThread, ANeverStartedControllerGoesAtOnce)
{
    TestProcessor processor;
    auto controller = std::make_unique<KestruneTemplateLearnController> (processor);
    EXPECT_FALSE (controller->isThreadRunning());
    controller.reset();
}

TEST (LearnControllerThread, LiveControllersHoldEveryControllerUntilItShutsDown)
{
    TestProcessor processor;
    KestruneTemplateLearnController first (processor);
    auto second = std::make_unique<KestruneTemplateLearnController> (processor);

    // The set is shared by all controllers, so it is read under its lock.
    const auto contains = [] (LearnController* controller) {
        const platform::ScopedLock lock (LearnController::liveLearnControllersLock());
        return LearnController::liveLearnControllers().count (controller) == 1;
    };

    EXPECT_TRUE (contains (&first));
    EXPECT_TRUE (contains (second.get()));

    // Shutting down takes the controller out of the set while the object still exists; the pointer
    // is looked up once more before reset destroys it.
    second->shutDown();
    EXPECT_FALSE (contains (second.get()));
    second.reset();
    EXPECT_TRUE (contains (&first));

    {
        // The block releases the lock before the end of the test destroys the first controller.
        const platform::ScopedLock lock (LearnController::liveLearnControllersLock());
        EXPECT_EQ (LearnController::liveLearnControllers().size(), 1u);
    }
}

TEST (LearnControllerThread, OtherInstanceNamesLeaveOutTheOwnName)
{
    TestProcessor a, b, a1;
    a.setInstanceName ("A", false);
    b.setInstanceName ("B", false);
    a1.setInstanceName ("A (1)", false);
    // The checks below look for this very name, so the test stops if the processor got another
    // one.
    ASSERT_EQ (a1.getInstanceName(), "A (1)");

    KestruneTemplateLearnController controllerOfB (b);
    auto expected = InstanceRegistry::getInstanceNames();
    expected.removeString ("B");

    const auto names = controllerOfB.getOtherInstanceNames();
    EXPECT_EQ (names, expected);
    // "A" and "A (1)" remain of the three names, so no other instance may be registered while this
    // runs.
    EXPECT_EQ (names.size(), 2);
    EXPECT_TRUE (names.contains ("A"));
    EXPECT_TRUE (names.contains ("A (1)"));
}
