#pragma once

#include "gui/shell/ports/ShellPorts.h"

#include <deque>
#include <vector>

// Scripted stand-ins for the editor's desktop ports: they record what the editor asks for and
// answer as the test says, on the test's thread, without touching the desktop.
namespace kzvtest
{
// Holds one text, as the clipboard does.
class FakeClipboard : public Clipboard
{
public:
    void copyText (const juce::String& newText) override;
    juce::String getText() override;

    juce::String text;
    int copies = 0;
    int reads = 0;
};

// Records the links it is asked to open; takes exactly those a launcher takes.
class FakeLinkLauncher : public LinkLauncher
{
public:
    bool openLink (const juce::String& link) override;

    std::vector<juce::String> opened;
    std::vector<juce::String> refused;
};

// Records the folders and items it is asked to show.
class FakeFileRevealer : public FileRevealer
{
public:
    bool openFolder (const juce::File& folder) override;
    bool revealInParent (const juce::File& item) override;

    std::vector<juce::File> openedFolders;
    std::vector<juce::File> revealedItems;
};

// What a scripted port of windows does with its windows: how often they were brought to the
// front, and whether they are withdrawn.
struct FakeWindowState
{
    int frontings = 0;
    bool withdrawn = false;
};

// Keeps every box open until the test answers it, oldest first.
class FakeMessageBoxes : public MessageBoxes, public FakeWindowState
{
public:
    struct Shown
    {
        Box box;
        juce::String cancelText; // empty for a box with one button
        std::function<void (bool)> answer;
    };

    void showMessage (const Box& box, std::function<void()> onClosed) override;
    void askOkCancel (const Box& box, const juce::String& cancelText, std::function<void (bool)> onAnswer) override;

    bool isAnyOpen() const override { return ! open.empty(); }
    void toFront() override { ++frontings; }
    void setWithdrawn (bool shouldBeWithdrawn) override { withdrawn = shouldBeWithdrawn; }
    void closeAll() override;

    // Answers the oldest open box (a one-button box is just closed); false when none is open.
    bool answer (bool confirmed = true);

    std::vector<Shown> shown; // every box, in order
    std::deque<size_t> open;  // indexes into shown
};

// Keeps every chooser open until the test picks a file (or cancels), oldest first.
class FakeFileChoosers : public FileChoosers, public FakeWindowState
{
public:
    struct Shown
    {
        Request request;
        bool forSaving = false;
        bool warnAboutOverwriting = false;
        std::function<void (const juce::File&)> onChosen;
    };

    void chooseFileToOpen (const Request& request, std::function<void (const juce::File&)> onChosen) override;
    void chooseFileToSave (const Request& request, bool warnAboutOverwriting,
                           std::function<void (const juce::File&)> onChosen) override;

    bool isAnyOpen() const override { return ! open.empty(); }
    void toFront() override { ++frontings; }
    void setWithdrawn (bool shouldBeWithdrawn) override { withdrawn = shouldBeWithdrawn; }
    void closeAll() override;

    // Answers the oldest open chooser with the file (an empty File cancels); false when none.
    bool choose (const juce::File& file);

    std::vector<Shown> shown;
    std::deque<size_t> open;
};

// One fake of each port, and the set an editor takes.
struct FakeShellPorts
{
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeLinkLauncher> links = std::make_shared<FakeLinkLauncher>();
    std::shared_ptr<FakeFileRevealer> files = std::make_shared<FakeFileRevealer>();
    std::shared_ptr<FakeMessageBoxes> messageBoxes = std::make_shared<FakeMessageBoxes>();
    std::shared_ptr<FakeFileChoosers> fileChoosers = std::make_shared<FakeFileChoosers>();

    ShellPorts ports() const;
};
} // namespace kzvtest
