#include "gui/shell/ports/ShellPorts.h"
#include "gui/shell/ports/DesktopClipboard.h"
#include "gui/shell/ports/DetachedProcess.h"
#include "gui/shell/ports/FolderRevealer.h"
#include "gui/shell/ports/XdgLinkLauncher.h"
#include "tests/gui/shell/ports/ClipboardThreads.h"
#include "tests/support/FakeShellPorts.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

// The editor's ports to the desktop: which links open, how the opener is started (one plain
// argument, no shell, no child left behind), revealing folders, and the clipboard.
namespace
{
// A stand-in for xdg-open that writes each argument it gets on a line of its own, then a
// last line "end", into a file.
class RecordingOpener
{
public:
    RecordingOpener()
    {
        folder.createDirectory();
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                                    + log.getFullPathName() + ".part\"\necho end >> \"" + log.getFullPathName()
                                    + ".part\"\nmv \"" + log.getFullPathName() + ".part\" \"" + log.getFullPathName()
                                    + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
    }

    ~RecordingOpener() { folder.deleteRecursively(); }

    // The arguments of the one run, once it has finished; empty after the time-out.
    juce::StringArray waitForArguments()
    {
        for (int i = 0; i < 10000 && ! log.existsAsFile(); ++i)
            juce::Thread::sleep (1);

        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    const juce::File folder = juce::File::createTempFile ("opener");
    const juce::File script = folder.getChildFile ("opener");
    const juce::File log = folder.getChildFile ("arguments");
};

// The processes whose parent is this process now, running or ended and not yet reaped. Read
// from /proc, so that looking reaps nothing: the framework starts a child of its own at
// start-up (it asks the desktop for its theme) and may leave it unreaped when it is slow.
std::set<pid_t> childrenOfThisProcess()
{
    std::set<pid_t> children;
    const auto self = ::getpid();

    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim(); // "S ppid ..."
        const auto fields = juce::StringArray::fromTokens (afterName, " ", "");

        if (fields.size() > 1 && fields[1].getIntValue() == self)
            children.insert ((pid_t) entry.getFile().getFileName().getIntValue());
    }

    return children;
}

// Checks that the code under test leaves no child of this process behind, running or unreaped.
class NoChildLeftBehind
{
public:
    ~NoChildLeftBehind()
    {
        std::vector<pid_t> left;
        const auto after = childrenOfThisProcess();
        std::set_difference (after.begin(), after.end(), before.begin(), before.end(), std::back_inserter (left));
        EXPECT_TRUE (left.empty()) << "no child of ours is left behind: " << left.size() << " found";
    }

private:
    const std::set<pid_t> before = childrenOfThisProcess();
};

TEST (LinkLauncher, TheLeakCheckSeesARunningAndAnUnreapedChild)
{
    const auto before = childrenOfThisProcess();
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        ::pause();
        ::_exit (0);
    }

    EXPECT_EQ (childrenOfThisProcess().count (child), 1u) << "running";
    ::kill (child, SIGKILL);

    siginfo_t info {};
    ASSERT_EQ (::waitid (P_PID, (id_t) child, &info, WEXITED | WNOWAIT), 0); // ended, left unreaped
    EXPECT_EQ (childrenOfThisProcess().count (child), 1u) << "ended, not reaped";

    ASSERT_EQ (::waitpid (child, nullptr, 0), child);
    EXPECT_EQ (childrenOfThisProcess(), before);
}

TEST (LinkLauncher, TakesWebMailAndFolderLinksOnly)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    const std::pair<juce::String, bool> cases[] = {
        { "https://example.com/kzv-vesk-zq/", true },
        { "http://example.com", true },
        { "HTTPS://EXAMPLE.COM/a?b=c&d=%20", true },
        { "mailto:?subject=Preset&body=%3CKZVVeskZQ%2F%3E", true },
        { "mailto:someone@example.com", true },
        { folder.getFullPathName(), true },
        { "", false },
        { "https://", false },
        { "https:///etc/passwd", false },
        { "https://example.com/a b", false },
        { "https://example.com/\n", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://example.com", false },
        { "-x https://example.com", false },
        { "example.com", false },
        { "relative/folder", false },
        { "~", false },
        { folder.getChildFile ("no such folder").getFullPathName(), false },
        { juce::File::createTempFile ("file").getFullPathName(), false }, // not made: no folder either
        { "/etc/passwd", false },                                         // a file
        { folder.getFullPathName() + "\t", false },
    };

    for (const auto& [link, taken] : cases)
        EXPECT_EQ (isLaunchableLink (link), taken) << link;
}

TEST (LinkLauncher, StartsTheOpenerWithTheLinkAsOneArgumentAndReapsIt)
{
    const NoChildLeftBehind noChild;
    RecordingOpener opener;
    XdgLinkLauncher launcher (opener.script.getFullPathName());

    // Quotes, "$(...)" and backticks are text to the opener, never commands.
    const auto marker = opener.folder.getChildFile ("ran");
    const juce::String link = "https://example.com/?a=$(touch${IFS}" + marker.getFullPathName() + ")&b=\"'`id`'\"&c=;|";

    ASSERT_TRUE (launcher.openLink (link));
    EXPECT_EQ (opener.waitForArguments(), juce::StringArray (link, "end"));
    EXPECT_FALSE (marker.exists());
}

TEST (LinkLauncher, OpensAFolderWhoseNameLooksLikeACommand)
{
    const NoChildLeftBehind noChild;
    RecordingOpener opener;
    XdgLinkLauncher launcher (opener.script.getFullPathName());
    const auto folder = opener.folder.getChildFile ("a \"b\" $(c) 'd'");
    ASSERT_TRUE (folder.createDirectory());

    ASSERT_TRUE (launcher.openLink (folder.getFullPathName()));
    EXPECT_EQ (opener.waitForArguments(), juce::StringArray (folder.getFullPathName(), "end"));
}

TEST (LinkLauncher, RefusedLinksAndMissingOpenersStartNothing)
{
    const NoChildLeftBehind noChild;
    RecordingOpener opener;
    XdgLinkLauncher launcher (opener.script.getFullPathName());

    EXPECT_FALSE (launcher.openLink ("javascript:alert(1)"));
    EXPECT_FALSE (launcher.openLink ("https://example.com/a b"));

    XdgLinkLauncher missing (opener.folder.getChildFile ("no such opener").getFullPathName());
    EXPECT_FALSE (missing.openLink ("https://example.com"));
    EXPECT_FALSE (startDetachedProcess ("no-such-program-of-ours", {}));

    EXPECT_FALSE (opener.log.exists());
}

TEST (LinkLauncher, FindsTheOpenerInThePath)
{
    const NoChildLeftBehind noChild;
    RecordingOpener opener;
    const juce::String path = std::getenv ("PATH");
    ::setenv ("PATH", (opener.folder.getFullPathName() + ":" + path).toRawUTF8(), 1);

    XdgLinkLauncher launcher ("opener");
    const bool opened = launcher.openLink ("https://example.com");
    ::setenv ("PATH", path.toRawUTF8(), 1);

    ASSERT_TRUE (opened);
    EXPECT_EQ (opener.waitForArguments(), juce::StringArray ("https://example.com", "end"));
}

TEST (FolderRevealer, OpensFoldersAndTheFolderHoldingAnItem)
{
    auto links = std::make_shared<kzvtest::FakeLinkLauncher>();
    FolderRevealer revealer (links);

    const auto folder = juce::File::createTempFile ("reveal");
    ASSERT_TRUE (folder.createDirectory());
    const auto item = folder.getChildFile ("item.txt");
    ASSERT_TRUE (item.replaceWithText ("x"));

    EXPECT_TRUE (revealer.openFolder (folder));
    EXPECT_TRUE (revealer.revealInParent (item));
    EXPECT_FALSE (revealer.openFolder (item)) << "a file is no folder";
    EXPECT_FALSE (revealer.openFolder (folder.getChildFile ("missing")));
    EXPECT_FALSE (revealer.revealInParent (folder.getChildFile ("missing/deeper")));

    EXPECT_EQ (links->opened, (std::vector<juce::String> { folder.getFullPathName(), folder.getFullPathName() }));
    folder.deleteRecursively();
}

TEST (DesktopClipboard, HoldsTheTextCopiedLast)
{
    DesktopClipboard clipboard;
    clipboard.copyText ("<KZVVeskZQ bandGain_1=\"1.0\"/>");
    EXPECT_EQ (clipboard.getText(), "<KZVVeskZQ bandGain_1=\"1.0\"/>");

    clipboard.copyText ("second");
    EXPECT_EQ (clipboard.getText(), "second");
}

// Another program's output, while this thread (the message thread) waits for it; the program
// is given up after 10 s, as xclip waits for an answer as long as it takes.
juce::String outputOf (juce::StringArray command)
{
    command.insert (0, "10");
    command.insert (0, "timeout");
    juce::ChildProcess process;
    return process.start (command) ? process.readAllProcessOutput() : juce::String();
}

TEST (DesktopClipboard, AnotherProgramReadsTheCopyWhileTheMessageThreadWaits)
{
    const juce::String text = juce::CharPointer_UTF8 ("<KZVVeskZQ bandGain_1=\"-7.5\" name=\"\xce\xa9 caf\xc3\xa9\"/>");
    DesktopClipboard clipboard;
    clipboard.copyText (text);

    EXPECT_EQ (outputOf ({ "xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING" }), text);

    const auto targets =
        juce::StringArray::fromLines (outputOf ({ "xclip", "-o", "-selection", "clipboard", "-t", "TARGETS" }));
    EXPECT_TRUE (targets.contains ("UTF8_STRING")) << targets.joinIntoString (" ");
    EXPECT_FALSE (targets.contains ("STRING")) << "not Latin-1";

    // A copy of the state leaves the text the user selected last alone.
    EXPECT_NE (outputOf ({ "xclip", "-o", "-selection", "primary", "-t", "UTF8_STRING" }), text);
}

TEST (DesktopClipboard, ReadsWhatAnotherProgramCopiedAndTakesTheClipboardBack)
{
    DesktopClipboard clipboard;
    clipboard.copyText ("ours");

    const auto file = juce::File::createTempFile ("copied");
    ASSERT_TRUE (file.replaceWithText ("<KZVVeskZQ bandGain_1=\"3.0\"/>"));

    // xclip holds the clipboard in the foreground until another program takes it.
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (
        juce::StringArray { "xclip", "-quiet", "-i", "-selection", "clipboard", file.getFullPathName() }, 0));
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return clipboard.getText() == "<KZVVeskZQ bandGain_1=\"3.0\"/>"; }));

    clipboard.copyText ("ours again");
    EXPECT_EQ (clipboard.getText(), "ours again");
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return ! other.isRunning(); })) << "xclip saw its selection taken";
    EXPECT_EQ (outputOf ({ "xclip", "-o", "-selection", "clipboard" }), "ours again");
    file.deleteFile();
}

// Without an X display (DISPLAY unset), the clipboard is one text within the process. Run in a
// child process of this program that has no display.
TEST (DesktopClipboard, WithoutADisplayKeepsTheTextWithinTheProcess)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        DesktopClipboard clipboard;
        EXPECT_EQ (clipboard.getText(), "");
        clipboard.copyText ("kept here");
        EXPECT_EQ (DesktopClipboard().getText(), "kept here");
        EXPECT_EQ (kzvtest::clipboardThreads(), 0);
        return;
    }

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "env", "-u", "DISPLAY", "-u", "CTEST_RESOURCE_GROUP_COUNT", self,
                                                  "--gtest_filter=DesktopClipboard.WithoutADisplay*" }));
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (60000));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

TEST (ShellPorts, TheDesktopSetHasEveryPort)
{
    const auto ports = ShellPorts::desktop();
    EXPECT_NE (ports.clipboard, nullptr);
    EXPECT_NE (ports.links, nullptr);
    EXPECT_NE (ports.files, nullptr);
    EXPECT_NE (ports.messageBoxes, nullptr);
    EXPECT_NE (ports.fileChoosers, nullptr);
    EXPECT_NE (dynamic_cast<XdgLinkLauncher*> (ports.links.get()), nullptr);
}

TEST (FakeShellPorts, AnswerInTheOrderAsked)
{
    kzvtest::FakeShellPorts fakes;
    std::vector<juce::String> answers;

    fakes.messageBoxes->showMessage ({ juce::MessageBoxIconType::WarningIcon, "KZV Vesk ZQ", "First" },
                                     [&] { answers.push_back ("closed"); });
    fakes.messageBoxes->askOkCancel ({ juce::MessageBoxIconType::QuestionIcon, "Title", "Second", "Yes" }, "No",
                                     [&] (bool ok) { answers.push_back (ok ? "yes" : "no"); });
    fakes.fileChoosers->chooseFileToSave ({ "File to be exported", {}, "*.zip" }, true,
                                          [&] (const juce::File& file) { answers.push_back (file.getFileName()); });

    EXPECT_TRUE (fakes.messageBoxes->answer());
    EXPECT_TRUE (fakes.messageBoxes->answer (false));
    EXPECT_FALSE (fakes.messageBoxes->answer());
    EXPECT_TRUE (fakes.fileChoosers->choose (juce::File ("/tmp/data.zip")));
    EXPECT_FALSE (fakes.fileChoosers->choose ({}));

    EXPECT_EQ (answers, (std::vector<juce::String> { "closed", "no", "data.zip" }));

    // Closed all at once, unanswered.
    fakes.messageBoxes->showMessage ({ juce::MessageBoxIconType::NoIcon, "Title", "Third" },
                                     [&] { answers.push_back ("third"); });
    fakes.fileChoosers->chooseFileToOpen ({ "Select", {}, "*.zip" },
                                          [&] (const juce::File&) { answers.push_back ("chosen"); });
    fakes.messageBoxes->closeAll();
    fakes.fileChoosers->closeAll();
    EXPECT_FALSE (fakes.messageBoxes->answer());
    EXPECT_FALSE (fakes.fileChoosers->choose (juce::File ("/tmp/data.zip")));
    EXPECT_EQ (answers.size(), 3u);
    EXPECT_EQ (fakes.messageBoxes->shown[1].cancelText, "No");
    EXPECT_TRUE (fakes.fileChoosers->shown[0].forSaving);
    EXPECT_TRUE (fakes.fileChoosers->shown[0].warnAboutOverwriting);
}
} // namespace
