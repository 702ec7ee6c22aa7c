/*
 * Checks the rule for links that may be opened, the desktop clipboard against real xclip
 * processes, the set of desktop ports and the fakes that stand in for dialogs. The clipboard tests
 * with xclip work on the display's own clipboard, so they replace what it held and would disturb
 * each other if run at once on one display. The test for a missing display starts this program
 * again to get an environment without one.
 */
#include "gui/shell/ports/ShellPorts.h"
#include "gui/shell/ports/DesktopClipboard.h"
#include "gui/shell/ports/DesktopLinkLauncher.h"
#include "gui/shell/ports/FolderRevealer.h"
#include "tests/gui/shell/ports/ClipboardThreads.h"
#include "tests/support/FakeShellPorts.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

// The editor's ports to the desktop: which links open, the desktop's set of ports, and the
// clipboard. How links and folders reach the desktop: DesktopOpenerTest.cpp.
namespace
{
TEST (LinkLauncher, TakesWebMailAndFolderLinksOnly)
{
    // A folder sure to exist, from which the cases also derive a missing child, a path with a tab
    // after it and a file name.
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

// Reads back through the object that copied, so this covers replacing the text but not handing it
// to other programs.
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
    // Both words go in at the front, so the last one inserted leads: "xclip -o" becomes "timeout
    // 10 xclip -o".
    command.insert (0, "10");
    command.insert (0, "timeout");
    juce::ChildProcess process;
    // Blocks until the program's output ends and dispatches no messages meanwhile. A program that
    // cannot be started gives an empty string.
    return process.start (command) ? process.readAllProcessOutput() : juce::String();
}

TEST (DesktopClipboard, AnotherProgramReadsTheCopyWhileTheMessageThreadWaits)
{
    // The omega lies beyond Latin-1 and the e with an acute accent within it, so the text as a
    // whole cannot be offered as STRING.
    const juce::String text = juce::CharPointer_UTF8 ("<KZVVeskZQ bandGain_1=\"-7.5\" name=\"\xce\xa9 caf\xc3\xa9\"/>");
    DesktopClipboard clipboard;
    clipboard.copyText (text);

    // This thread is blocked inside outputOf, so the answer to xclip cannot depend on its message
    // loop.
    EXPECT_EQ (outputOf ({ "xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING" }), text);

    // One target per line, compared as whole lines: "UTF8_STRING" does not count as "STRING".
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
    // Owning the clipboard first means the text read later has to replace a copy held here.
    clipboard.copyText ("ours");

    const auto file = juce::File::createTempFile ("copied");
    ASSERT_TRUE (file.replaceWithText ("<KZVVeskZQ bandGain_1=\"3.0\"/>"));

    // xclip holds the clipboard in the foreground until another program takes it.
    juce::ChildProcess other;
    // The 0 asks for neither output stream, as nothing here reads them.
    ASSERT_TRUE (other.start (
        juce::StringArray { "xclip", "-quiet", "-i", "-selection", "clipboard", file.getFullPathName() }, 0));
    // xclip takes the clipboard some time after it starts, and until then getText may still return
    // "ours".
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return clipboard.getText() == "<KZVVeskZQ bandGain_1=\"3.0\"/>"; }));

    clipboard.copyText ("ours again");
    EXPECT_EQ (clipboard.getText(), "ours again");
    // xclip ends only when it loses the selection, so its exit shows that the clipboard really
    // changed hands on the display, beyond what getText reports here.
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return ! other.isRunning(); })) << "xclip saw its selection taken";
    EXPECT_EQ (outputOf ({ "xclip", "-o", "-selection", "clipboard" }), "ours again");
    file.deleteFile();
}

// Without an X display (DISPLAY unset), the clipboard is one text within the process. Run in a
// child process of this program that has no display.
TEST (DesktopClipboard, WithoutADisplayKeepsTheTextWithinTheProcess)
{
    // The test runs in two roles. With a display it skips this block and starts the child below;
    // the child finds DISPLAY unset, does the checks and returns before it could start a child of
    // its own.
    if (std::getenv ("DISPLAY") == nullptr)
    {
        DesktopClipboard clipboard;
        EXPECT_EQ (clipboard.getText(), "");
        clipboard.copyText ("kept here");
        // A second, temporary clipboard finds the text, so it belongs to the process and not to
        // the object that copied it.
        EXPECT_EQ (DesktopClipboard().getText(), "kept here");
        EXPECT_EQ (kzvtest::clipboardThreads(), 0);
        return;
    }

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess child;
    // The filter limits the child to this one test.
    ASSERT_TRUE (child.start (juce::StringArray { "env", "-u", "DISPLAY", "-u", "CTEST_RESOURCE_GROUP_COUNT", self,
                                                  "--gtest_filter=DesktopClipboard.WithoutADisplay*" }));
    // Output is read to its end before the wait: a child whose pipe is full would block and never
    // finish.
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (60000));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    // An exit code of 0 can also come from a filter that matched no test, so the count of passed
    // tests is checked too.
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
    // The casts also tell the desktop's own classes from any other implementation of the two
    // ports.
    EXPECT_NE (dynamic_cast<DesktopLinkLauncher*> (ports.links.get()), nullptr);
    EXPECT_NE (dynamic_cast<FolderRevealer*> (ports.files.get()), nullptr);
}

TEST (FakeShellPorts, AnswerInTheOrderAsked)
{
    kzvtest::FakeShellPorts fakes;
    // Filled by the callbacks, so it records the order in which they ran.
    std::vector<juce::String> answers;

    fakes.messageBoxes->showMessage ({ juce::MessageBoxIconType::WarningIcon, "KZV Vesk ZQ", "First" },
                                     [&] { answers.push_back ("closed"); });
    fakes.messageBoxes->askOkCancel ({ juce::MessageBoxIconType::QuestionIcon, "Title", "Second", "Yes" }, "No",
                                     [&] (bool ok) { answers.push_back (ok ? "yes" : "no"); });
    fakes.fileChoosers->chooseFileToSave ({ "File to be exported", {}, "*.zip" }, true,
                                          [&] (const juce::File& file) { answers.push_back (file.getFileName()); });

    // Requests wait in the order shown: the first answer closes "First", the second declines
    // "Second", and the third finds nothing waiting and returns false. Message boxes and file
    // choosers are answered separately.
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
    // Closing drops the waiting requests without running their callbacks, so answers still holds
    // the three entries from before.
    fakes.messageBoxes->closeAll();
    fakes.fileChoosers->closeAll();
    EXPECT_FALSE (fakes.messageBoxes->answer());
    EXPECT_FALSE (fakes.fileChoosers->choose (juce::File ("/tmp/data.zip")));
    EXPECT_EQ (answers.size(), 3u);
    // The shown lists keep requests that were answered or closed: index 1 is still "Second", and
    // the first chooser is the one for saving.
    EXPECT_EQ (fakes.messageBoxes->shown[1].cancelText, "No");
    EXPECT_TRUE (fakes.fileChoosers->shown[0].forSaving);
    EXPECT_TRUE (fakes.fileChoosers->shown[0].warnAboutOverwriting);
}
} // namespace
