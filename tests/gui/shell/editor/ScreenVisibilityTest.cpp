#include "gui/shell/editor/ScreenVisibility.h"
#include "tests/gui/shell/editor/TreeQueryHook.h"
#include "tests/support/HostXWindow.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>

// A component in a host's window is on the screen exactly while every window around it is
// mapped and the framework shows it: a host that hides a plug-in window unmaps its own window
// around the plug-in's, or the plug-in's, and the framework's own view of an embedded window
// misses both.
namespace
{
struct EmbeddedComponent
{
    EmbeddedComponent()
    {
        component.setSize (200, 100);
        host.embed (component);
    }

    ~EmbeddedComponent() { component.removeFromDesktop(); }

    // The X server takes the framework's requests when its loop has sent them.
    bool becomes (bool onScreen)
    {
        return kzvtest::pumpUntil ([this, onScreen] { return visibility.isOnScreen (component) == onScreen; }, 5000);
    }

    kzvtest::HostXWindow host { { 0, 0, 200, 100 } };
    juce::Component component;
    ScreenVisibility visibility;
};
} // namespace

TEST (ScreenVisibility, AComponentInNoWindowOfItsOwnCountsAsOnTheScreen)
{
    juce::Component component;
    component.setVisible (true);
    ScreenVisibility visibility;
    EXPECT_TRUE (visibility.isOnScreen (component));
}

TEST (ScreenVisibility, FollowsEveryWayAHostOrTheFrameworkHidesAndShowsTheWindow)
{
    struct Case
    {
        const char* what;
        std::function<void (EmbeddedComponent&, bool)> show;
        bool frameworkSeesIt;
    };

    const Case cases[] = {
        { "the host's window around it unmapped", [] (EmbeddedComponent& e, bool shown) { e.host.setMapped (shown); },
          false },
        { "its own window unmapped by the host",
          [] (EmbeddedComponent& e, bool shown) { e.host.setComponentWindowMapped (e.component, shown); }, false },
        { "hidden through the framework", [] (EmbeddedComponent& e, bool shown) { e.component.setVisible (shown); },
          true },
    };

    for (const auto& c : cases)
    {
        EmbeddedComponent e;
        ASSERT_TRUE (e.host.isValid());
        ASSERT_TRUE (e.becomes (true)) << c.what << ", at first";

        c.show (e, false);
        EXPECT_TRUE (e.becomes (false)) << c.what;
        EXPECT_EQ (e.component.isShowing(), ! c.frameworkSeesIt) << c.what << ": the framework's own view";

        c.show (e, true);
        EXPECT_TRUE (e.becomes (true)) << c.what << ", shown again";
    }
}

// Followed, the component's window and the windows around it tell of their mapping as the X server
// sends it, so that nothing has to look again and again while the window is hidden.
TEST (ScreenVisibility, AFollowedComponentIsToldOfEveryWayAHostHidesAndShowsTheWindow)
{
    struct Case
    {
        const char* what;
        std::function<void (EmbeddedComponent&, bool)> show;
    };

    const Case cases[] = {
        { "the host's window around it", [] (EmbeddedComponent& e, bool shown) { e.host.setMapped (shown); } },
        { "its own window",
          [] (EmbeddedComponent& e, bool shown) { e.host.setComponentWindowMapped (e.component, shown); } },
    };

    for (const auto& c : cases)
    {
        EmbeddedComponent e;
        ASSERT_TRUE (e.host.isValid());
        ASSERT_TRUE (e.becomes (true)) << c.what;

        int told = 0;
        e.visibility.follow (e.component, [&told] { ++told; });
        kzvtest::pumpFor (100);
        told = 0;

        c.show (e, false);
        EXPECT_TRUE (kzvtest::pumpUntil ([&] { return told > 0; })) << c.what << ", hidden";
        EXPECT_FALSE (e.visibility.isOnScreen (e.component)) << c.what;

        told = 0;
        c.show (e, true);
        EXPECT_TRUE (kzvtest::pumpUntil ([&] { return told > 0; })) << c.what << ", shown again";
        EXPECT_TRUE (e.visibility.isOnScreen (e.component)) << c.what;
    }
}

// A host may move and map its windows while the window the component is in is being followed:
// Ardour opens a VST2 editor in a window of its own, unmapped at the top of the tree, and its user
// interface thread moves that window into its plug-in window and maps it while the editor's first
// frames run. Whatever it does once the walk up the windows has reached a window, the follower is
// told of, and the windows it is then embedded in are followed from there on.
TEST (ScreenVisibility, AFollowedComponentIsToldOfAWindowMovedAsItsWindowsAreWalked)
{
    // The host's plug-in window, hidden as yet, and the window it opened the editor in.
    kzvtest::HostXWindow hostWindow { { 0, 0, 200, 100 } }, editorWindow { { 0, 0, 200, 100 } };
    ASSERT_TRUE (hostWindow.isValid() && editorWindow.isValid());
    hostWindow.setMapped (false);
    editorWindow.setMapped (false);

    juce::Component component;
    component.setSize (200, 100);
    editorWindow.embed (component);
    kzvtest::pumpFor (100);

    ScreenVisibility visibility;
    int told = 0;
    kzvtest::onNextTreeQueryAnswer (editorWindow.getWindow(), [&] { editorWindow.moveInto (hostWindow); });
    visibility.follow (component, [&told] { ++told; });
    kzvtest::onNextTreeQueryAnswer (0, nullptr);
    EXPECT_FALSE (visibility.isOnScreen (component));

    // Moved and mapped: the follower heard of it; then the host shows its window.
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return told > 0; })) << "the move went unheard";
    visibility.follow (component, [&told] { ++told; });
    told = 0;
    hostWindow.setMapped (true);
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return told > 0; })) << "the host's window was shown unheard";
    EXPECT_TRUE (visibility.isOnScreen (component));

    component.removeFromDesktop();
}
