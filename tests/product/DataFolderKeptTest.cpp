#include "params/settings/DeferredWrites.h"
#include "platform/DataFolder.h"
#include "platform/FileLock.h"
#include "processor/ProductParameterIndex.h"
#include "product/KestruneVeskZQAudioProcessor.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/wait.h>
#include <unistd.h>

using processorTest::settingInFile;

// A host creates, prepares and restores instances while another process keeps the data folder
// (another host in the middle of a write, or stopped in a debugger). Nothing the host calls waits
// for the folder; what the instances write on their first start arrives once the folder is free.
namespace
{
// Another process that keeps the data folder's lock until told to let go, and writes one
// setting of its own, as a last thing under it, when finish names one.
class FolderKeeper
{
public:
    using Attributes = std::map<juce::String, juce::String>;

    explicit FolderKeeper (const Attributes& finish)
    {
        if (::pipe (toParent) != 0 || ::pipe (toChild) != 0)
            return;

        child = ::fork();

        if (child == 0)
        {
            const auto folder = platform::makerDataFolder();
            platform::createPrivateFolder (folder);
            const platform::FileLock lock (platform::lockFileOf (folder), 0);
            const char held = lock.isLocked() ? 'y' : 'n';
            [[maybe_unused]] auto sent = ::write (toParent[1], &held, 1);
            char go = 0;
            [[maybe_unused]] auto received = ::read (toChild[0], &go, 1);

            if (! finish.empty())
                processorTest::writeSettingsFile ("rendering", finish);

            ::_exit (0);
        }

        char held = 0;
        holding = child > 0 && ::read (toParent[0], &held, 1) == 1 && held == 'y';
    }

    ~FolderKeeper()
    {
        letGo();

        for (const int end : { toParent[0], toParent[1], toChild[0], toChild[1] })
            if (end >= 0)
                ::close (end);
    }

    bool isHolding() const noexcept { return holding; }

    void letGo()
    {
        if (child <= 0)
            return;

        const char go = 'g';
        [[maybe_unused]] auto sent = ::write (toChild[1], &go, 1);
        ::waitpid (child, nullptr, 0);
        child = -1;
    }

private:
    int toParent[2] = { -1, -1 }, toChild[2] = { -1, -1 };
    pid_t child = -1;
    bool holding = false;
};
} // namespace

TEST (DataFolderKept, CreatingPreparingAndRestoringInstancesNeverWaitForIt)
{
    // A first start: no data folder at all, so every default is to be written.
    platform::makerDataFolder().deleteRecursively();
    FolderKeeper keeper (FolderKeeper::Attributes {});
    ASSERT_TRUE (keeper.isHolding());

    const auto waited = platform::FileLock::millisecondsWaitedOnThisThread();
    std::vector<std::unique_ptr<KestruneVeskZQAudioProcessor>> instances;

    for (int i = 0; i < 3; ++i)
    {
        instances.push_back (std::make_unique<KestruneVeskZQAudioProcessor>());
        auto& processor = *instances.back();
        processor.prepareToPlay (48000.0, 512);
        processorTest::restoreState (processor, processorTest::saveState (processor));
    }

    EXPECT_EQ (platform::FileLock::millisecondsWaitedOnThisThread(), waited) << "milliseconds waited for the folder";
    EXPECT_FALSE (processorTest::settingsFile().exists()) << "nothing written while the folder is kept";

    keeper.letGo();
    ASSERT_TRUE (DeferredWrites::shared().waitUntilIdle (10000));

    EXPECT_EQ (settingInFile ("rendering", "always_highest_quality"), "no");
    EXPECT_EQ (settingInFile ("on_load", "AAX_useLegacyPluginID"), "0");
    EXPECT_EQ (settingInFile ("on_load", "AAX_stepped_force_old_behavior"), "0");
    EXPECT_EQ (settingInFile ("snap", "bandFreq_1"),
               instances.front()
                   ->getStateController()
                   .getManager()
                   .getParameter (ProductParam::bandIndex (0, ProductParam::bandFreq))
                   .getRulerText());
    EXPECT_TRUE (platform::makerDataFolder().getChildFile ("global.conf").existsAsFile());
}

// A default that an instance fills in on its first start never replaces a value that another
// writer stored meanwhile, even one stored while the default waited for the folder.
TEST (DataFolderKept, ADefaultThatWaitedNeverReplacesAnotherWritersValue)
{
    platform::makerDataFolder().deleteRecursively();
    FolderKeeper keeper (FolderKeeper::Attributes { { "always_highest_quality", "yes" } });
    ASSERT_TRUE (keeper.isHolding());

    KestruneVeskZQAudioProcessor processor;
    EXPECT_FALSE (processor.isAlwaysHighestQuality());

    keeper.letGo();
    ASSERT_TRUE (DeferredWrites::shared().waitUntilIdle (10000));
    EXPECT_EQ (settingInFile ("rendering", "always_highest_quality"), "yes");
    EXPECT_EQ (settingInFile ("on_load", "AAX_useLegacyPluginID"), "0");
}
