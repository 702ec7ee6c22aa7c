#include "gui/shell/ports/DesktopOpener.h"
#include "gui/shell/ports/DesktopLinkLauncher.h"
#include "gui/shell/ports/FolderRevealer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeDesktopPortal.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/ProcessStartTrap.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The editor's link and folder ports as the desktop sees them: the method calls its portal and
// file manager get on a session bus the test starts, argument by argument; and, without a bus,
// failure with nothing started.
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
        FakeDesktopPortal desktop (bus.address(), { Service::portal, Service::fileManager });
        FolderRevealer files (opener());
        DesktopLinkLauncher links (opener());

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

    {
        FakeDesktopPortal refusing (bus.address(), { Service::portal }, Answer::withAnError);
        EXPECT_TRUE (opener()->openFolder (folders.folder));
        EXPECT_EQ (refusing.waitForCalls (1).size(), 1u);
        EXPECT_EQ (fileManagerOnly.waitForCalls (1).size(), 1u);
    }

    FakeDesktopPortal silent (bus.address(), { Service::portal }, Answer::never);
    EXPECT_FALSE (opener (std::chrono::milliseconds (200))->openFolder (folders.folder));
    EXPECT_EQ (silent.waitForCalls (1).size(), 1u);
    EXPECT_EQ (fileManagerOnly.calls().size(), 1u) << "asked again after the portal's silence";
}

TEST_F (OnABus, LinksNeedThePortal)
{
    FakeDesktopPortal fileManagerOnly (bus.address(), { Service::fileManager });
    DesktopLinkLauncher links (opener());

    EXPECT_FALSE (links.openLink ("https://kestrune.example/"));
    EXPECT_TRUE (links.openLink (folders.folder.getFullPathName()));
    EXPECT_EQ (fileManagerOnly.waitForCalls (1).size(), 1u);

    FakeDesktopPortal refusing (bus.address(), { Service::portal }, Answer::withAnError);
    EXPECT_FALSE (links.openLink ("https://kestrune.example/"));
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
            const auto opener = std::make_shared<DesktopOpener>();
            DesktopLinkLauncher links (opener);
            FolderRevealer files (opener);

            EXPECT_FALSE (links.openLink ("https://kestrune.example/"));
            EXPECT_FALSE (links.openLink ("mailto:support@kestrune.example"));
            EXPECT_FALSE (files.openFolder (folders.folder));
            EXPECT_FALSE (files.revealInParent (folders.item));
            EXPECT_EQ (processstarttrap::attempts(), 0) << processstarttrap::describe();
        });

        EXPECT_TRUE (outcome.succeeded()) << (address != nullptr ? address : "(unset)") << ": " << outcome.describe();
    }

    EXPECT_FALSE (started.exists());
}
} // namespace
