#include "tests/host/RawVst3Plugin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// A VST3 host whose run loop removes one registration per call that unregisters a handler and
// keeps the others, and serves every registration it holds whenever it idles, as Carla's does.
// The editor opens and closes again and again, its view let go in each way hosts let it go, alone
// or beside another instance of the plug-in whose view the host holds unattached (as Carla holds
// every instance's): once the view is gone the loop holds no registration of the plug-in's, and
// it never calls a handler the plug-in let go. Such a call is counted rather than made, since the
// handler may be gone. While the editor is open no registration is removed: Carla walks its
// registrations on a thread of its own, and its walk survives no removal.
namespace
{
struct Case
{
    const char* what;
    rawvst3::ViewRelease release;
    bool besideAnotherInstance;
};

class Vst3RunLoopRegistrations : public testing::TestWithParam<Case>
{};

TEST_P (Vst3RunLoopRegistrations, LeaveNothingBehindOnceTheViewGoes)
{
    std::optional<rawvst3::Plugin> other;

    if (GetParam().besideAnotherInstance)
    {
        other.emplace();
        ASSERT_TRUE (other->isLoaded());
        other->holdUnattachedView();
    }

    rawvst3::Plugin plugin;
    ASSERT_TRUE (plugin.isLoaded());
    plugin.removeOneRegistrationPerCall();

    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE (opening);
        const int unregisteredBefore = plugin.getUnregisterCalls();
        ASSERT_TRUE (plugin.openEditor ({ 0, 0 }));

        // The editor's events come through the host's loop while it is open.
        const int callsBefore = plugin.getLoopCallbacks();
        plugin.runFor (300);
        plugin.serveEveryRegistration();
        EXPECT_GT (plugin.getRegistrations(), 0);
        EXPECT_GT (plugin.getLoopCallbacks(), callsBefore);
        EXPECT_EQ (plugin.getUnregisterCalls(), unregisteredBefore) << "registrations removed while the editor is open";

        plugin.closeEditor (GetParam().release);
        plugin.serveEveryRegistration();
        plugin.runFor (100);

        EXPECT_EQ (plugin.getRegistrations(), 0) << "registrations left in the host's run loop";
        EXPECT_EQ (plugin.getCallsOnHandlersLetGo(), 0) << "calls on handlers the plug-in let go";
    }
}

using Release = rawvst3::ViewRelease;

INSTANTIATE_TEST_SUITE_P (
    Views, Vst3RunLoopRegistrations,
    testing::Values (Case { "RemovedThenFrameTaken", Release::removedThenFrameTaken, false },
                     Case { "FrameTakenThenRemoved", Release::frameTakenThenRemoved, false },
                     Case { "ReleasedAttached", Release::releasedAttached, false },
                     Case { "RemovedThenFrameTakenBesideAnotherView", Release::removedThenFrameTaken, true },
                     Case { "FrameTakenThenRemovedBesideAnotherView", Release::frameTakenThenRemoved, true },
                     Case { "ReleasedAttachedBesideAnotherView", Release::releasedAttached, true }),
    [] (const testing::TestParamInfo<Case>& param) { return std::string (param.param.what); });
} // namespace
