#include "gui/shell/ports/DesktopOpener.h"
#include "gui/shell/ports/DesktopLinkLauncher.h"
#include "gui/shell/ports/FolderRevealer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeDesktopPortal.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/ProcessStartTrap.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/StalledSocket.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>

// The editor's link and folder ports as the desktop sees them: the method calls its portal and
// file manager get on a session bus the test starts, argument by argument; without a bus,
// failure with nothing started; and a bus that stalls never holds up the caller.
namespace
{
using Service = FakeDesktopPortal::Service;
using Answer = FakeDesktopPortal::Answer;
using Calls = std::vector<std::string>;

const std::string portal = "org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop org.freedesktop.portal.";
const std::string fileManager =
    "org.freedesktop.FileManager1 /org/freedesktop/FileManager1 org.freedesktop.FileManager1.";

// The scratch folder's path holds only characters a URI and the log take as they are.
std::string path (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// A folder whose name a shell or a URI would take apart, with a file in it.
struct Folders
{
    Folders()
    {
        folder.createDirectory();
        item.replaceWithText ("x");
    }

    const juce::File folder = kzvtest::scratchFolder().getChildFile (juce::CharPointer_UTF8 ("a $(b) 'c' \xc3\xa9;#?"));
    const juce::File item = folder.getChildFile ("item.txt");
    const std::string escapedFolder =
        "file://" + path (kzvtest::scratchFolder()) + "/a%20%24%28b%29%20%27c%27%20%C3%A9%3B%23%3F";
};

// The outcomes of requests, in the order the opener tells them on its thread. Must outlive the
// openers it is handed to.
class Outcomes
{
public:
    DesktopOpener::Outcome take()
    {
        return [this] (bool opened) {
            const std::lock_guard<std::mutex> hold (lock);
            told.push_back (opened);
            changed.notify_all();
        };
    }

    std::vector<bool> sofar() const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return told;
    }

    // The outcomes once there are at least so many, or all there are after twenty seconds.
    std::vector<bool> waitFor (std::size_t count) const
    {
        std::unique_lock<std::mutex> hold (lock);
        changed.wait_for (hold, std::chrono::seconds (20), [&] { return told.size() >= count; });
        return told;
    }

private:
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<bool> told;
};

struct OnABus : testing::Test
{
    PrivateSessionBus bus;
    Folders folders;

    std::shared_ptr<DesktopOpener> opener (std::chrono::milliseconds timeout = DesktopOpener::defaultTimeout) const
    {
        return std::make_shared<DesktopOpener> (bus.address(), timeout);
    }
};

TEST_F (OnABus, WebAndMailLinksOpenInThePortalAsTheyAre)
{
    FakeDesktopPortal desktop (bus.address(), { Service::portal, Service::fileManager });
    ASSERT_TRUE (desktop.isRunning());
    DesktopLinkLauncher links (opener());

    const std::pair<juce::String, std::string> cases[] = {
        { "https://kestrune.example/kzv-vesk-zq/", "\"https://kestrune.example/kzv-vesk-zq/\"" },
        { "mailto:?subject=Preset&body=%3CKZVVeskZQ%2F%3E", "\"mailto:?subject=Preset&body=%3CKZVVeskZQ%2F%3E\"" },
        { "https://example.com/?a=$(id)&b=\"'`id`'\"&c=;|", "\"https://example.com/?a=$(id)&b=\\\"'`id`'\\\"&c=;|\"" },
    };

    Calls expected;

    for (const auto& [link, logged] : cases)
    {
        EXPECT_TRUE (links.openLink (link)) << link;
        expected.push_back (portal + "OpenURI.OpenURI(\"\", " + logged + ", {})");
    }

    EXPECT_EQ (desktop.waitForCalls (expected.size()), expected);
}

TEST_F (OnABus, FoldersOpenInThePortalByDescriptorOrElseInTheFileManager)
{
    const auto openedFolder = "(\"\", fd(\"" + path (folders.folder) + "\", read-only), {})";
    const auto shownItem = "(\"\", fd(\"" + path (folders.item) + "\", read-only), {})";

    {
        // One opener for both ports, as the editor's: its requests are made in turn.
        FakeDesktopPortal desktop (bus.address(), { Service::portal, Service::fileManager });
        const auto shared = opener();
        FolderRevealer files (shared);
        DesktopLinkLauncher links (shared);

        EXPECT_TRUE (files.openFolder (folders.folder));
        EXPECT_TRUE (files.revealInParent (folders.item));
        EXPECT_TRUE (links.openLink (folders.folder.getFullPathName()));

        EXPECT_EQ (desktop.waitForCalls (3),
                   (Calls { portal + "OpenURI.OpenFile" + openedFolder, portal + "OpenURI.OpenDirectory" + shownItem,
                            portal + "OpenURI.OpenFile" + openedFolder }));
    }

    FakeDesktopPortal desktop (bus.address(), { Service::fileManager });
    FolderRevealer files (opener());

    EXPECT_TRUE (files.openFolder (folders.folder));
    EXPECT_TRUE (files.revealInParent (folders.item));
    EXPECT_EQ (desktop.waitForCalls (2),
               (Calls { fileManager + "ShowFolders([\"" + folders.escapedFolder + "\"], \"\")",
                        fileManager + "ShowItems([\"" + folders.escapedFolder + "/item.txt\"], \"\")" }));
}

TEST_F (OnABus, TheFileManagerTakesWhatThePortalRefusesButNotWhatItLeftUnanswered)
{
    FakeDesktopPortal fileManagerOnly (bus.address(), { Service::fileManager });
    Outcomes outcomes;

    {
        FakeDesktopPortal refusing (bus.address(), { Service::portal }, Answer::withAnError);
        const auto refused = opener();
        EXPECT_TRUE (refused->openFolder (folders.folder, outcomes.take()));
        EXPECT_EQ (outcomes.waitFor (1), std::vector<bool> { true });
        EXPECT_EQ (refusing.waitForCalls (1).size(), 1u);
        EXPECT_EQ (fileManagerOnly.waitForCalls (1).size(), 1u);
    }

    FakeDesktopPortal silent (bus.address(), { Service::portal }, Answer::never);
    const auto unanswered = opener (std::chrono::milliseconds (200));
    EXPECT_TRUE (unanswered->openFolder (folders.folder, outcomes.take()));
    EXPECT_EQ (outcomes.waitFor (2), (std::vector<bool> { true, false }));
    EXPECT_EQ (silent.waitForCalls (1).size(), 1u);
    EXPECT_EQ (fileManagerOnly.calls().size(), 1u) << "asked again after the portal's silence";
}

TEST_F (OnABus, LinksNeedThePortal)
{
    FakeDesktopPortal fileManagerOnly (bus.address(), { Service::fileManager });
    Outcomes outcomes;
    const auto shared = opener();
    DesktopLinkLauncher links (shared);

    EXPECT_TRUE (shared->openUri ("https://kestrune.example/", outcomes.take()));
    EXPECT_TRUE (links.openLink (folders.folder.getFullPathName()));
    EXPECT_EQ (fileManagerOnly.waitForCalls (1).size(), 1u);

    FakeDesktopPortal refusing (bus.address(), { Service::portal }, Answer::withAnError);
    EXPECT_TRUE (shared->openUri ("https://kestrune.example/", outcomes.take()));
    EXPECT_EQ (outcomes.waitFor (2), (std::vector<bool> { false, false }));
    EXPECT_EQ (refusing.waitForCalls (1).size(), 1u);
}

TEST_F (OnABus, RefusedLinksAndMissingFoldersAskNothing)
{
    FakeDesktopPortal desktop (bus.address(), { Service::portal, Service::fileManager });
    DesktopLinkLauncher links (opener());
    FolderRevealer files (opener());

    EXPECT_FALSE (links.openLink ("javascript:alert(1)"));
    EXPECT_FALSE (links.openLink ("https://example.com/a b"));
    EXPECT_FALSE (links.openLink ("file:///etc/passwd"));
    EXPECT_FALSE (files.openFolder (folders.item)) << "a file is no folder";
    EXPECT_FALSE (files.openFolder (folders.folder.getChildFile ("missing")));
    EXPECT_FALSE (files.revealInParent (folders.folder.getChildFile ("missing/deeper")));

    // An item that does not exist cannot be selected: its folder opens.
    EXPECT_TRUE (files.revealInParent (folders.folder.getChildFile ("missing")));
    EXPECT_EQ (desktop.waitForCalls (1),
               Calls { portal + "OpenURI.OpenFile(\"\", fd(\"" + path (folders.folder) + "\", read-only), {})" });
}

// The buses that stall, each with what shows that a request to it has begun to wait: a socket
// that never accepts, with room in its queue or none, one that accepts and never answers, and a
// bus whose portal and file manager never answer.
struct StalledBuses
{
    explicit StalledBuses (const std::string& busAddress)
        : silentDesktop (busAddress, { Service::portal, Service::fileManager }, Answer::never),
          cases { { "a socket that never accepts", neverAccepts.address(), [] { return true; } },
                  { "a socket whose queue is full", queueFull.address(), [] { return true; } },
                  { "a socket that accepts and never answers", mute.address(),
                    [this] { return mute.waitForAConnection(); } },
                  { "a bus whose portal never answers", busAddress,
                    [this] { return ! silentDesktop.waitForCalls (1).empty(); } } }
    {
    }

    bool areListening() const
    {
        return neverAccepts.isListening() && queueFull.isListening() && mute.isListening() && silentDesktop.isRunning();
    }

    const StalledSocket neverAccepts { path (kzvtest::scratchFolder().getNonexistentChildFile ("never", ".socket")),
                                       StalledSocket::Kind::neverAccepts };
    const StalledSocket queueFull { path (kzvtest::scratchFolder().getNonexistentChildFile ("full", ".socket")),
                                    StalledSocket::Kind::queueFull };
    const StalledSocket mute { path (kzvtest::scratchFolder().getNonexistentChildFile ("mute", ".socket")),
                               StalledSocket::Kind::acceptsAndNeverAnswers };
    const FakeDesktopPortal silentDesktop;

    struct Case
    {
        const char* what;
        std::string address;
        std::function<bool()> requestBegan;
    };

    const std::vector<Case> cases;
};

// Clicks in a row on links and folders, as many as may wait and one more.
std::size_t clickEverything (DesktopOpener& opener, const Folders& folders, Outcomes& outcomes)
{
    std::size_t taken = 0;

    for (std::size_t click = 0; click <= DesktopOpener::maximumPendingRequests; ++click)
    {
        if (click % 3 == 0)
            taken += opener.openUri ("https://kestrune.example/", outcomes.take());
        else if (click % 3 == 1)
            taken += opener.openFolder (folders.folder, outcomes.take());
        else
            taken += opener.showItem (folders.item, outcomes.take());
    }

    return taken;
}

// Each request returns at once, while the bus is still silent: its time-out is an hour off and
// no outcome has been told. Destroying the opener ends the request in progress and those
// waiting at once, each told it did not open.
TEST_F (OnABus, RequestsToABusThatStallsLeaveTheCallerAtOnceAndEndWithTheOpener)
{
    const StalledBuses stalled (bus.address());
    ASSERT_TRUE (stalled.areListening());

    for (const auto& c : stalled.cases)
    {
        Outcomes outcomes;

        kzvtest::runUnderWatchdog (c.what, 30, [&] {
            DesktopOpener opener (c.address, std::chrono::hours (1));
            EXPECT_EQ (clickEverything (opener, folders, outcomes), DesktopOpener::maximumPendingRequests) << c.what;
            EXPECT_TRUE (c.requestBegan()) << c.what;
            EXPECT_TRUE (outcomes.sofar().empty()) << c.what;
        });

        EXPECT_EQ (outcomes.sofar(), std::vector<bool> (DesktopOpener::maximumPendingRequests, false)) << c.what;
    }
}

// Clicks in a row on a bus that stalls each end by their time-out, counted from the click, and
// the opener takes new ones after them.
TEST_F (OnABus, RequestsToABusThatStallsEndByTheirTimeOut)
{
    const StalledBuses stalled (bus.address());
    ASSERT_TRUE (stalled.areListening());

    for (const auto& c : stalled.cases)
    {
        Outcomes outcomes;
        DesktopOpener opener (c.address, std::chrono::milliseconds (100));

        kzvtest::runUnderWatchdog (c.what, 30, [&] {
            const auto taken = clickEverything (opener, folders, outcomes);
            EXPECT_EQ (outcomes.waitFor (taken), std::vector<bool> (taken, false)) << c.what;
            EXPECT_TRUE (opener.openUri ("https://kestrune.example/", outcomes.take())) << c.what;
            EXPECT_EQ (outcomes.waitFor (taken + 1).size(), taken + 1) << c.what;
        });
    }
}

// Without a session bus the ports fail, and libdbus is never let start one (autolaunch:) or a
// program (unixexec:). Each case runs in a child process under the trap for process starts.
TEST (DesktopPorts, WithoutABusFailAndStartNothing)
{
    const Folders folders;
    const auto started = kzvtest::scratchFolder().getChildFile ("started");
    const auto startingProgram = "unixexec:path=/bin/touch,argv1=" + path (started);
    const auto missingSocket = "unix:path=" + path (kzvtest::scratchFolder()) + "/no-bus";

    for (const char* address :
         { (const char*) nullptr, "", "autolaunch:", startingProgram.c_str(), missingSocket.c_str() })
    {
        const auto outcome = childprocess::run ([&] {
            if (address != nullptr)
                setenv ("DBUS_SESSION_BUS_ADDRESS", address, 1);

            ASSERT_TRUE (processstarttrap::install());
            Outcomes outcomes;
            std::size_t taken = 0;

            {
                const auto opener = std::make_shared<DesktopOpener>();
                DesktopLinkLauncher links (opener);
                FolderRevealer files (opener);

                // Handed over or not, nothing opens.
                taken += opener->openUri ("https://kestrune.example/", outcomes.take());
                taken += opener->openUri ("mailto:support@kestrune.example", outcomes.take());
                taken += opener->openFolder (folders.folder, outcomes.take());
                taken += opener->showItem (folders.item, outcomes.take());
                EXPECT_EQ (outcomes.waitFor (taken), std::vector<bool> (taken, false));

                links.openLink ("https://kestrune.example/");
                files.openFolder (folders.folder);
                files.revealInParent (folders.item);
            }

            EXPECT_EQ (processstarttrap::attempts(), 0) << processstarttrap::describe();
        });

        EXPECT_TRUE (outcome.succeeded()) << (address != nullptr ? address : "(unset)") << ": " << outcome.describe();
    }

    EXPECT_FALSE (started.exists());
}
} // namespace
