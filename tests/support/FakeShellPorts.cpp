/*
 * Implements the fakes by recording each request in public fields that the test reads. Message
 * boxes and file choosers share one scheme: every request is appended to shown, its index waits in
 * open, and the test's answer takes the oldest index and runs the stored callback. Nothing is
 * answered until the test does so.
 */
#include "tests/support/FakeShellPorts.h"

namespace kzvtest
{
void FakeClipboard::copyText (const juce::String& newText)
{
    text = newText;
    ++copies;
}

juce::String FakeClipboard::getText()
{
    ++reads;
    return text;
}

bool FakeLinkLauncher::openLink (const juce::String& link)
{
    if (! isLaunchableLink (link))
    {
        refused.push_back (link);
        return false;
    }

    opened.push_back (link);
    return true;
}

bool FakeFileRevealer::openFolder (const juce::File& folder)
{
    // Recorded before the check, so a request for a missing folder is seen too, though it returns
    // false.
    openedFolders.push_back (folder);
    return folder.isDirectory();
}

bool FakeFileRevealer::revealInParent (const juce::File& item)
{
    revealedItems.push_back (item);
    return item.getParentDirectory().isDirectory();
}

void FakeMessageBoxes::showMessage (const Box& box, std::function<void()> onClosed)
{
    // Taken before the push, the size is the index of the box about to be added: the third box
    // gets 2. Indexes stay valid when shown grows and moves its elements.
    open.push_back (shown.size());
    // Wraps the callback so that both kinds of box are answered alike; the answer itself is
    // ignored here.
    shown.push_back ({ box, {}, [onClosed = std::move (onClosed)] (bool) {
                          if (onClosed)
                              onClosed();
                      } });
}

void FakeMessageBoxes::askOkCancel (const Box& box, const juce::String& cancelText, std::function<void (bool)> onAnswer)
{
    open.push_back (shown.size());
    shown.push_back ({ box, cancelText, std::move (onAnswer) });
}

void FakeMessageBoxes::closeAll()
{
    // The callbacks are not called, and shown keeps its record of the boxes.
    open.clear();
}

bool FakeMessageBoxes::answer (bool confirmed)
{
    if (open.empty())
        return false;

    const auto index = open.front();
    // Taken off before the callback runs, so that the callback sees this box as closed and may
    // open another.
    open.pop_front();

    // Calls a copy: a callback that shows another box may make shown reallocate, destroying the
    // stored function while it runs.
    if (auto callback = shown[index].answer)
        callback (confirmed);

    return true;
}

void FakeFileChoosers::closeAll()
{
    open.clear();
}

void FakeFileChoosers::chooseFileToOpen (const Request& request, std::function<void (const juce::File&)> onChosen)
{
    open.push_back (shown.size());
    shown.push_back ({ request, false, false, std::move (onChosen) });
}

void FakeFileChoosers::chooseFileToSave (const Request& request, bool warnAboutOverwriting,
                                         std::function<void (const juce::File&)> onChosen)
{
    open.push_back (shown.size());
    shown.push_back ({ request, true, warnAboutOverwriting, std::move (onChosen) });
}

bool FakeFileChoosers::choose (const juce::File& file)
{
    if (open.empty())
        return false;

    const auto index = open.front();
    open.pop_front();

    // A copy again, as the callback may ask for another file and so move the elements of shown.
    if (auto callback = shown[index].onChosen)
        callback (file);

    return true;
}

// The set refers to these same fakes, so what an editor does through it shows up in the fields
// here.
ShellPorts FakeShellPorts::ports() const
{
    ShellPorts set;
    set.clipboard = clipboard;
    set.links = links;
    set.files = files;
    set.messageBoxes = messageBoxes;
    set.fileChoosers = fileChoosers;
    return set;
}
} // namespace kzvtest
