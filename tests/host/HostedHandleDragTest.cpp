#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/RawVst3Plugin.h"
#include "tests/host/Vst2DawWindow.h"
#include "tests/host/XUserInput.h"
#include "tests/support/GestureCheck.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

// A band's handle dragged on the display with the mouse, as the X server hands the editor the
// press, the moves and the release, is one gesture per parameter to a host of either format:
// VST2's audioMasterBeginEdit and audioMasterEndEdit around its audioMasterAutomate calls,
// VST3's beginEdit and endEdit around its performEdit calls; and so is the first drag of a
// handle or a knob after a press that a closed editor, the same instance's or another's, left
// without its release.
namespace
{
using namespace hosted;
using Kind = kzvtest::GestureEvent::Kind;

// Sanitized plug-ins open their editors many times slower.
constexpr int screenTimeoutMilliseconds = 30000;

// Band IV's handle in the default program: at 1200 Hz on the 0 dB line, placed along the graph
// as the frequency axis is, by the decades above 9 Hz out of those up to 44 kHz.
juce::Point<int> bandFourHandle (const EditorLayout& layout)
{
    const auto graph = layout.graphColumns();
    const double along = std::log10 (1200.0 / 9.0) / std::log10 (44000.0 / 9.0);
    return { graph.getStart() + (int) std::lround (along * graph.getLength()), layout.zeroDbRow() };
}

// Whether the events are whole gestures with at least one change, and one parameter changed
// more than once, as a drag's moves change its handle's frequency and gain.
bool wholeDrag (const std::vector<kzvtest::GestureEvent>& events)
{
    std::map<long, int> changes;

    for (const auto& e : events)
        if (e.kind == Kind::change)
            ++changes[e.parameter];

    bool moved = false;

    for (const auto& [parameter, count] : changes)
        moved = moved || count >= 2;

    return moved && kzvtest::gestureProblems (events).empty();
}

// Drags from a point of the editor up and to the right in three moves, letting the host's loop
// turn between the events as a user's hand leaves it time to.
void dragFrom (kzvtest::XUserInput& input, unsigned long editor, juce::Point<int> from,
               const std::function<void (int)>& runFor)
{
    input.press (editor, from);
    runFor (100);

    for (const juce::Point<int> step : { juce::Point<int> (15, -10), { 30, -20 }, { 45, -25 } })
    {
        input.drag (editor, from + step);
        runFor (60);
    }

    input.release (editor, from + juce::Point<int> (45, -25));
}

void dragBandFour (kzvtest::XUserInput& input, unsigned long editor, const std::function<void (int)>& runFor)
{
    dragFrom (input, editor, bandFourHandle (EditorLayout (1.0f)), runFor);
}

std::vector<kzvtest::GestureEvent> gestureEvents (const std::vector<rawvst2::HostCall>& calls, size_t from)
{
    std::vector<kzvtest::GestureEvent> events;

    for (size_t i = from; i < calls.size(); ++i)
    {
        const auto& call = calls[i];

        if (call.opcode == rawvst2::hostOp::automate)
            events.push_back ({ Kind::change, call.index });
        else if (call.opcode == rawvst2::hostOp::beginEdit)
            events.push_back ({ Kind::begin, call.index });
        else if (call.opcode == rawvst2::hostOp::endEdit)
            events.push_back ({ Kind::end, call.index });
    }

    return events;
}

std::vector<kzvtest::GestureEvent> gestureEvents (const std::vector<rawvst3::HandlerCall>& calls, size_t from)
{
    using HandlerKind = rawvst3::HandlerCall::Kind;
    std::vector<kzvtest::GestureEvent> events;

    for (size_t i = from; i < calls.size(); ++i)
    {
        const auto& call = calls[i];

        if (call.kind == HandlerKind::performEdit)
            events.push_back ({ Kind::change, (long) call.id });
        else if (call.kind == HandlerKind::beginEdit)
            events.push_back ({ Kind::begin, (long) call.id });
        else if (call.kind == HandlerKind::endEdit)
            events.push_back ({ Kind::end, (long) call.id });
    }

    return events;
}

// Whether the editor shows with its display drawn: the curtain gone and the flat response line
// along most of the graph, or along a third of it once a band is selected, whose own curve the
// display draws over the line.
bool editorShows (unsigned long& editor, unsigned long container)
{
    const EditorLayout layout (1.0f);
    static const auto backdrop = backdropPicture (1.0f);
    editor = kzvtest::innermostWindow (container).window;
    const auto picture = kzvtest::grabWindow (editor);
    return backdropShare (picture, layout, backdrop) > 0.99 && zeroDbLineShare (picture, layout) > 0.3;
}

// The user at the display, and the editor at scale 1, whose layout the handle's place follows.
class HostedHandleDrag : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.hasDisplay());
        ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));
    }

    // Opens the editor in a DAW's window at a place on the screen whose loop turns every 40 ms, as
    // Ardour's does, and turns it until the editor shows; editor is then its window.
    bool showVst2Editor (rawvst2::Host& plugin, std::optional<Vst2DawWindow>& window, juce::Point<int> topLeft = {})
    {
        window.emplace (plugin, topLeft, 40);
        return window->runUntil ([&] { return editorShows (editor, window->getContainer()); },
                                 screenTimeoutMilliseconds);
    }

    // The effect resumed, as a DAW that plays it does, and its editor shown.
    bool playWithEditor (rawvst2::Host& plugin, std::optional<Vst2DawWindow>& window, juce::Point<int> topLeft = {})
    {
        if (plugin.effect() == nullptr)
            return false;

        plugin.resume (48000.0, 256);
        return showVst2Editor (plugin, window, topLeft);
    }

    bool showVst3Editor (rawvst3::Plugin& plugin, juce::Point<int> topLeft = {})
    {
        return plugin.openEditor (topLeft)
               && plugin.runUntil ([&] { return editorShows (editor, plugin.getContainer()); },
                                   screenTimeoutMilliseconds);
    }

    kzvtest::XUserInput input;
    unsigned long editor = 0;
};
} // namespace

TEST_F (HostedHandleDrag, AHandleDragIsOneGesturePerParameterToAVst2Host)
{
    rawvst2::Host plugin;
    std::optional<Vst2DawWindow> window;
    ASSERT_TRUE (playWithEditor (plugin, window));

    const auto before = plugin.calls().size();
    dragBandFour (input, editor, [&window] (int ms) { window->runFor (ms); });

    const bool whole = window->runUntil ([&] { return wholeDrag (gestureEvents (plugin.calls(), before)); }, 10000);

    // Whatever the drag left for later comes in the next turns.
    window->runFor (200);
    const auto events = gestureEvents (plugin.calls(), before);
    EXPECT_TRUE (whole) << "no drag of the handle came as whole gestures";
    EXPECT_EQ (kzvtest::gestureProblems (events), "");
}

TEST_F (HostedHandleDrag, AHandleDragIsOneGesturePerParameterToAVst3Host)
{
    rawvst3::Plugin plugin;
    ASSERT_TRUE (plugin.isLoaded());
    ASSERT_TRUE (showVst3Editor (plugin));

    const auto before = plugin.calls().size();
    dragBandFour (input, editor, [&plugin] (int ms) { plugin.runFor (ms); });

    const bool whole = plugin.runUntil ([&] { return wholeDrag (gestureEvents (plugin.calls(), before)); }, 10000);

    plugin.runFor (200);
    const auto events = gestureEvents (plugin.calls(), before);
    EXPECT_TRUE (whole) << "no drag of the handle came as whole gestures";
    EXPECT_EQ (kzvtest::gestureProblems (events), "");
}

namespace
{
// A host whose answer to a gesture, or to a change it records as automation, needs what its time
// query sets up for the calling thread, as Ardour's does: it reads its tempo map from a copy per
// thread that only asking for the time makes current, and on a thread that never asked (the one
// its idle calls come on) it has none and ends. Counts the calls it could not have answered.
class TimeBeforeGestures
{
public:
    std::optional<std::intptr_t> operator() (const rawvst2::Callback& call)
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto thread = std::this_thread::get_id();

        if (call.opcode == rawvst2::hostOp::getTime)
            threadsThatAskedTime.insert (thread);
        else if ((call.opcode == rawvst2::hostOp::beginEdit || call.opcode == rawvst2::hostOp::endEdit
                  || call.opcode == rawvst2::hostOp::automate)
                 && threadsThatAskedTime.count (thread) == 0)
            ++unanswerable;

        return std::nullopt;
    }

    int unanswerableCalls() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return unanswerable;
    }

private:
    mutable std::mutex lock;
    std::set<std::thread::id> threadsThatAskedTime;
    int unanswerable = 0;
};
} // namespace

TEST_F (HostedHandleDrag, AHandleDragReachesAVst2HostWhoseGesturesNeedItsTimeOnTheirThread)
{
    rawvst2::Host plugin;
    auto answer = std::make_shared<TimeBeforeGestures>();
    plugin.setAnswer ([answer] (const rawvst2::Callback& call) { return (*answer) (call); });
    std::optional<Vst2DawWindow> window;
    ASSERT_TRUE (playWithEditor (plugin, window));

    const auto before = plugin.calls().size();
    dragBandFour (input, editor, [&window] (int ms) { window->runFor (ms); });
    EXPECT_TRUE (window->runUntil ([&] { return wholeDrag (gestureEvents (plugin.calls(), before)); }, 10000));
    window->runFor (200);

    EXPECT_EQ (answer->unanswerableCalls(), 0) << "gestures or changes told on a thread that never asked the time";
}

// The host closes the effect while the user drags a handle: every gesture it heard begin ends
// before effClose returns, and it hears nothing after.
TEST_F (HostedHandleDrag, AHandleDragAVst2HostClosesMidwayEndsBeforeTheEffectGoes)
{
    rawvst2::Host plugin;
    std::optional<Vst2DawWindow> window;
    ASSERT_TRUE (playWithEditor (plugin, window));

    const auto before = plugin.calls().size();
    const auto from = bandFourHandle (EditorLayout (1.0f));
    input.press (editor, from);
    window->runFor (100);
    input.drag (editor, from + juce::Point<int> (15, -10));

    // The host has heard a gesture begin and a change in it, and the button is still held.
    ASSERT_TRUE (window->runUntil (
        [&] {
            bool begun = false, changed = false;

            for (const auto& e : gestureEvents (plugin.calls(), before))
            {
                begun = begun || e.kind == Kind::begin;
                changed = changed || (begun && e.kind == Kind::change);
            }

            return changed;
        },
        10000));

    plugin.close();
    const auto atClose = plugin.calls();

    // Whatever the plug-in's threads still did, they did at once.
    window->runFor (300);
    EXPECT_EQ (plugin.callCount(), atClose.size()) << "the host heard from the effect after closing it";
    EXPECT_EQ (kzvtest::gestureProblems (gestureEvents (atClose, before)), "");
}

// The host closes the editor while the user holds the button pressed on a handle, and the release
// comes with no editor there to take it: the first drag on the editor opened again moves its
// handle, as the ones after it do.
TEST_F (HostedHandleDrag, TheFirstDragOnAVst2EditorReopenedAfterAPressItsLastOneLeftHeld)
{
    rawvst2::Host plugin;
    std::optional<Vst2DawWindow> window;
    ASSERT_TRUE (playWithEditor (plugin, window));

    input.press (editor, bandFourHandle (EditorLayout (1.0f)));
    window->runFor (200);
    window->close();
    window.reset();

    ASSERT_TRUE (showVst2Editor (plugin, window));
    const auto before = plugin.calls().size();
    dragBandFour (input, editor, [&window] (int ms) { window->runFor (ms); });
    EXPECT_TRUE (window->runUntil ([&] { return wholeDrag (gestureEvents (plugin.calls(), before)); }, 10000))
        << "the first drag did not move the handle";
}

TEST_F (HostedHandleDrag, TheFirstDragOnAVst3EditorReopenedAfterAPressItsLastOneLeftHeld)
{
    rawvst3::Plugin plugin;
    ASSERT_TRUE (plugin.isLoaded());
    ASSERT_TRUE (showVst3Editor (plugin));

    input.press (editor, bandFourHandle (EditorLayout (1.0f)));
    plugin.runFor (200);
    plugin.closeEditor();

    ASSERT_TRUE (showVst3Editor (plugin));
    const auto before = plugin.calls().size();
    dragBandFour (input, editor, [&plugin] (int ms) { plugin.runFor (ms); });
    EXPECT_TRUE (plugin.runUntil ([&] { return wholeDrag (gestureEvents (plugin.calls(), before)); }, 10000))
        << "the first drag did not move the handle";
}

namespace
{
// Where a second instance's editor shows, right of the first one's, and a place on the screen
// below it, off both, for the pointer to rest: a tip would cover part of an editor's picture.
const juce::Point<int> besideTheFirst { 900, 0 };
const juce::Point<int> offBothEditors { 1850, 1050 };

bool gestureBegun (const std::vector<kzvtest::GestureEvent>& events)
{
    return std::any_of (events.begin(), events.end(), [] (const auto& e) { return e.kind == Kind::begin; });
}
} // namespace

// Two instances' editors side by side in one host: the host closes one's editor while the user
// holds the button pressed on its gain knob, and the release reaches no window of the process, as
// the X server sends it to the window under the pointer. The first drag on the gain knob of the
// other, still open, turns it, as the ones after it do.
TEST_F (HostedHandleDrag, TheFirstDragOnAVst2EditorAfterAPressAnotherInstancesClosedEditorLeftHeld)
{
    const auto knob = EditorLayout (1.0f).wideBandGainKnob();
    rawvst2::Host kept, closed;
    std::optional<Vst2DawWindow> keptWindow, closedWindow;
    ASSERT_TRUE (playWithEditor (kept, keptWindow));
    const auto keptEditor = editor;
    input.movePointer (keptEditor, offBothEditors);
    ASSERT_TRUE (playWithEditor (closed, closedWindow, besideTheFirst));

    const auto pressed = closed.calls().size();
    input.press (editor, knob);
    ASSERT_TRUE (closedWindow->runUntil ([&] { return gestureBegun (gestureEvents (closed.calls(), pressed)); }, 10000))
        << "the press on the knob began no gesture";
    closedWindow->close();
    closedWindow.reset();

    const auto before = kept.calls().size();
    dragFrom (input, keptEditor, knob, [&keptWindow] (int ms) { keptWindow->runFor (ms); });
    EXPECT_TRUE (keptWindow->runUntil ([&] { return wholeDrag (gestureEvents (kept.calls(), before)); }, 10000))
        << "the first drag did not turn the knob";
}

TEST_F (HostedHandleDrag, TheFirstDragOnAVst3EditorAfterAPressAnotherInstancesClosedEditorLeftHeld)
{
    const auto knob = EditorLayout (1.0f).wideBandGainKnob();
    rawvst3::Plugin kept, closed;
    ASSERT_TRUE (kept.isLoaded() && closed.isLoaded());
    ASSERT_TRUE (showVst3Editor (kept));
    const auto keptEditor = editor;
    input.movePointer (keptEditor, offBothEditors);

    // Both instances' loops in turns of 10 ms while both editors are open, as a host's one loop
    // serves both views.
    const auto runBothUntil = [&] (const std::function<bool()>& condition, int timeoutMilliseconds) {
        for (int waited = 0; waited < timeoutMilliseconds && ! condition(); waited += 20)
        {
            kept.runFor (10);
            closed.runFor (10);
        }

        return condition();
    };

    ASSERT_TRUE (closed.openEditor (besideTheFirst));
    ASSERT_TRUE (runBothUntil ([&] { return editorShows (editor, closed.getContainer()); }, screenTimeoutMilliseconds));

    const auto pressed = closed.calls().size();
    input.press (editor, knob);
    ASSERT_TRUE (runBothUntil ([&] { return gestureBegun (gestureEvents (closed.calls(), pressed)); }, 10000))
        << "the press on the knob began no gesture";
    closed.closeEditor();

    const auto before = kept.calls().size();
    dragFrom (input, keptEditor, knob, [&kept] (int ms) { kept.runFor (ms); });
    EXPECT_TRUE (kept.runUntil ([&] { return wholeDrag (gestureEvents (kept.calls(), before)); }, 10000))
        << "the first drag did not turn the knob";
}
