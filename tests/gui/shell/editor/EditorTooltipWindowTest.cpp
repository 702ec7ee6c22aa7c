#include "gui/shell/editor/EditorTooltipWindow.h"
#include "gui/shell/editor/ScreenVisibility.h"
#include "tests/support/HostXWindow.h"

#include <gtest/gtest.h>

#include <functional>

// The editor's tooltips, looked at once per frame: the pointer's rests, moves, presses and the
// controls under it decide, never which window has the keyboard focus (none has it here).
namespace
{
constexpr int delay = 700;

struct TipsFixture
{
    TipsFixture()
    {
        window.setSize (300, 100);
        first.setBounds (10, 10, 100, 30);
        second.setBounds (120, 10, 100, 30);
        plain.setBounds (10, 50, 100, 30);
        first.setTooltip ("First");
        second.setTooltip ("Second");

        for (auto* c : std::initializer_list<juce::Component*> { &first, &second, &plain })
            window.addAndMakeVisible (c);

        host.embed (window);
    }

    ~TipsFixture()
    {
        tips.hideTip();
        window.removeFromDesktop();
    }

    // The pointer moved to a place in the window, and the framework told of it as the X server
    // tells it.
    void pointerAt (juce::Point<int> where, juce::ModifierKeys buttons = {})
    {
        juce::Desktop::setMousePosition (window.localPointToGlobal (where));
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where.toFloat(), buttons,
                                            1.0f, 0.0f, juce::Time::currentTimeMillis());
    }

    void click (juce::Point<int> where)
    {
        pointerAt (where, juce::ModifierKeys::leftButtonModifier);
        pointerAt (where);
    }

    // Looks from `from` to `to` milliseconds, one frame (40 ms) apart.
    void frames (juce::uint32 from, juce::uint32 to)
    {
        for (auto now = from; now <= to; now += 40)
            tips.update (now);
    }

    juce::String showing() const { return tips.isVisible() ? tips.getTipShowing() : juce::String(); }

    // The pointer rests on the first button from 0 ms, its tip showing from 720 ms.
    void restOnTheFirstButton()
    {
        pointerAt ({ 60, 25 });
        frames (0, 720);
    }

    kzvtest::HostXWindow host { { 0, 0, 300, 100 } };
    juce::Component window, plain;
    juce::TextButton first, second;
    ScreenVisibility visibility;
    EditorTooltipWindow tips { [this] (const juce::Component& c) { return &c == &window || window.isParentOf (&c); },
                               [this] (const juce::Component& c) { return visibility.isPointerOver (c); }, delay };
};
} // namespace

TEST (EditorTooltips, ComeAfterThePointerRestedForTheDelay)
{
    TipsFixture f;
    ASSERT_TRUE (f.host.isValid());
    f.pointerAt ({ 60, 25 });

    f.frames (0, 680);
    EXPECT_EQ (f.showing(), "");
    f.frames (720, 720);
    EXPECT_EQ (f.showing(), "First");
    EXPECT_TRUE (f.tips.isOnDesktop());
}

TEST (EditorTooltips, FollowThePointerToTheNextControlAtOnceAndGoWithIt)
{
    TipsFixture f;
    ASSERT_TRUE (f.host.isValid());
    f.restOnTheFirstButton();
    ASSERT_EQ (f.showing(), "First");

    f.pointerAt ({ 170, 25 });
    f.frames (760, 760);
    EXPECT_EQ (f.showing(), "Second");

    // Onto a control without a tip: it goes; back within half a second: it comes at once.
    f.pointerAt ({ 60, 65 });
    f.frames (800, 800);
    EXPECT_EQ (f.showing(), "");
    f.pointerAt ({ 60, 25 });
    f.frames (1200, 1200);
    EXPECT_EQ (f.showing(), "First");
}

TEST (EditorTooltips, GoOnAPressAndComeBackOnlyOnceThePointerLeavesThePlaceOfThePress)
{
    TipsFixture f;
    ASSERT_TRUE (f.host.isValid());
    f.restOnTheFirstButton();
    ASSERT_EQ (f.showing(), "First");

    f.click ({ 60, 25 });
    f.frames (760, 3000);
    EXPECT_EQ (f.showing(), "") << "none where the press was";

    f.pointerAt ({ 64, 25 });
    f.frames (3040, 3040);
    EXPECT_EQ (f.showing(), "First");
}

TEST (EditorTooltips, NoneWhileOffOrHeldBack)
{
    const std::function<void (TipsFixture&)> ways[] = {
        [] (TipsFixture& f) { f.tips.setEnabled (false); },
        [] (TipsFixture& f) { f.tips.setTipsHeldBack (true); },
    };

    for (const auto& way : ways)
    {
        TipsFixture f;
        ASSERT_TRUE (f.host.isValid());
        way (f);
        f.pointerAt ({ 60, 25 });
        f.frames (0, 2000);
        EXPECT_EQ (f.showing(), "");
    }
}

TEST (EditorTooltips, NoneForTheControlsOfAnotherEditorsWindow)
{
    TipsFixture f;
    ASSERT_TRUE (f.host.isValid());

    kzvtest::HostXWindow otherHost { { 0, 200, 300, 100 } };
    juce::Component otherWindow;
    juce::TextButton otherButton;
    otherWindow.setSize (300, 100);
    otherButton.setBounds (10, 10, 100, 30);
    otherButton.setTooltip ("Other");
    otherWindow.addAndMakeVisible (otherButton);
    otherHost.embed (otherWindow);

    juce::Desktop::setMousePosition (otherWindow.localPointToGlobal (juce::Point<int> (60, 25)));
    otherWindow.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 60.0f, 25.0f }, {}, 1.0f,
                                             0.0f, juce::Time::currentTimeMillis());
    f.frames (0, 2000);
    EXPECT_EQ (f.showing(), "");
    otherWindow.removeFromDesktop();
}

// Another program's window comes over the editor while the pointer rests on a control: the X
// server moves the pointer into that window and tells the framework only that it left, at the
// place where it still is. The tip goes at the next look and comes back only once the editor is
// in front again, after the delay.
TEST (EditorTooltips, GoOnceAnotherWindowComesOverTheControlAndComeBackOnceItGoes)
{
    TipsFixture f;
    ASSERT_TRUE (f.host.isValid());
    f.restOnTheFirstButton();
    ASSERT_EQ (f.showing(), "First");

    {
        kzvtest::HostXWindow other { { 0, 0, 300, 100 } };
        ASSERT_TRUE (other.isValid());
        f.frames (760, 760);
        EXPECT_EQ (f.showing(), "") << "the tip stays over the other window";
        f.frames (800, 3000);
        EXPECT_EQ (f.showing(), "");
    }

    f.frames (3040, 3040 + delay - 80);
    EXPECT_EQ (f.showing(), "");
    f.frames (3040 + delay, 3040 + delay);
    EXPECT_EQ (f.showing(), "First");
}

// Another window beside the editor, not under the pointer, changes nothing.
TEST (EditorTooltips, StayWhileAnotherWindowComesOverAnotherPartOfTheEditor)
{
    TipsFixture f;
    ASSERT_TRUE (f.host.isValid());
    f.restOnTheFirstButton();
    ASSERT_EQ (f.showing(), "First");

    kzvtest::HostXWindow other { { 150, 0, 150, 100 } };
    ASSERT_TRUE (other.isValid());
    f.frames (760, 2000);
    EXPECT_EQ (f.showing(), "First");
}
