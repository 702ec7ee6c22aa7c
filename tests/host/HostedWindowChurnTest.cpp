#include "tests/host/HostTestSupport.h"
#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/Vst2DawWindow.h"
#include "tests/host/WindowChurn.h"
#include "tests/support/FatalXErrors.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <memory>

// The plug-in's editor in a host window whose own windows come and go, created, shown, closed
// and deleted round after round, in a process that any X error ends, as a GTK host's handler
// ends its process. A host destroys its windows whenever it likes: while the editor handles the
// focus messages that follow, the window that held the focus may be gone before the editor's
// framework asks the X server about it. Each round's editor handles a few dozen focus messages
// while the host's windows come and go.
namespace
{
using namespace hosted;

// Editors created, shown, closed and deleted; a new instance of the plug-in every so many.
constexpr int rounds = 200;
constexpr int roundsPerInstance = 50;
constexpr int messagesPerEditor = 24;

// Sanitized plug-ins open their editors many times slower.
constexpr int timeoutMilliseconds = 30000;

TEST (EditorAmongPassingHostWindows, Vst2InADawWindow)
{
    const kzvtest::FatalXErrors fatalErrors;
    std::unique_ptr<rawvst2::Host> plugin;

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE (round);

        if (round % roundsPerInstance == 0)
        {
            plugin.reset();
            plugin = std::make_unique<rawvst2::Host>();
            ASSERT_NE (plugin->effect(), nullptr);
        }

        Vst2DawWindow window (*plugin, { 20, 20 });

        unsigned long editor = 0;
        ASSERT_TRUE (window.runUntil (
            [&] {
                editor = kzvtest::innermostWindow (window.getContainer()).window;
                return editor != 0 && editor != window.getContainer();
            },
            timeoutMilliseconds));

        {
            WindowChurn churn (window.getContainer(), editor);

            for (int message = 0; message < messagesPerEditor; ++message)
            {
                churn.sendFocusMessage();
                window.idle();
            }
        }

        window.close();
    }
}

TEST (EditorAmongPassingHostWindows, Vst3InTheFrameworksHostWindow)
{
    const kzvtest::FatalXErrors fatalErrors;
    const auto format = vst3Format().makeFormat();
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE (round);

        if (round % roundsPerInstance == 0)
        {
            plugin.reset();
            juce::PluginDescription description;
            plugin = loadPlugin (*format, vst3Format().path, description);
            ASSERT_NE (plugin, nullptr);
        }

        auto window = std::make_unique<HostWindow> (*plugin, juce::Point<int> (20, 20));
        ASSERT_NE (window->getEditor(), nullptr);

        const auto host = (unsigned long) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle();
        unsigned long editor = 0;
        ASSERT_TRUE (kzvtest::pumpUntil (
            [&] {
                editor = kzvtest::innermostWindow (host).window;
                return editor != 0 && editor != host;
            },
            timeoutMilliseconds));

        {
            // The framework's host window would hear of every focus change inside it.
            WindowChurn churn (0, editor);

            for (int message = 0; message < messagesPerEditor; ++message)
            {
                churn.sendFocusMessage();
                kzvtest::pumpFor (1);
            }
        }

        window.reset();
        dispatchPendingMessages();
    }
}
} // namespace
