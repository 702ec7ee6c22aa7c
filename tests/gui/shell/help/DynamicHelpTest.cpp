/*
 * Drives a DynamicHelpOverlay by hand, with no real pointer or timer for most of the tests.
 * ScriptedDesktop answers the overlay's questions from plain fields, so a test changes a field and
 * then calls tick() to let the overlay notice. The Help fixture builds the overlay with a few
 * fixed regions and a user file in the test's home folder. The layout tests set the tip's region
 * and side directly, the drawing test reads back recorded paths and glyphs, and the last test uses
 * native windows and the real pointer.
 */
#include "gui/shell/help/DynamicHelpOverlay.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/gui/shell/dialogs/OverlayTestSupport.h"
#include "tests/support/FakeShellPorts.h"

#include <gtest/gtest.h>

// Help mode on its own: where the texts come from, the user's file and what it may not do, the
// timing of the tip, where the bubble goes and how it is drawn.
namespace
{
using kzvtest::RecordedDrawing;

// A desktop the test moves the pointer on and clicks in.
struct ScriptedDesktop
{
    // The callbacks capture this, so they report the fields as they are at the time of the call
    // and the ScriptedDesktop must outlive the overlay. In the fixture it does: screen is a
    // member, while the overlays are locals of the test bodies.
    DynamicHelpOverlay::Desktop desktop()
    {
        DynamicHelpOverlay::Desktop d;
        d.editorHasFocus = [this] { return focused; };
        d.mousePosition = [this] { return mouse; };
        d.mouseButtonDown = [this] { return buttonDown; };
        d.clickCounter = [this] { return clicks; };
        d.wheelCounter = [this] { return wheels; };
        d.displayAreas = [this] { return areas; };
        return d;
    }

    bool focused = true;
    juce::Point<int> mouse { 5, 5 };
    bool buttonDown = false;
    // A click or a wheel turn is told by a changed count, apart from buttonDown, so a test can
    // make a click happen between two ticks without ever holding the button.
    int clicks = 0;
    int wheels = 0;
    std::vector<juce::Rectangle<int>> areas { { 0, 0, 1920, 1080 } };
};

class Help : public testing::Test
{
protected:
    static juce::File userFile()
    {
        // In the test's own home folder: test programs run side by side.
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("help_test.json");
    }

    // Without this, entries written by one test would be read by the next overlay built in the
    // same home folder.
    void TearDown() override { userFile().deleteFile(); }

    // The file is handed over on construction, so a test that needs a user file writes it before
    // calling this. The regions get the indices 0, 1 and 2 in the order they are added, and tests
    // rely on those numbers; a region a test adds itself is number 3. Regions 0 and 1 touch at x =
    // 150.
    std::unique_ptr<DynamicHelpOverlay> makeOverlay (int width = 1100, int height = 600)
    {
        auto overlay = std::make_unique<DynamicHelpOverlay> (fakes.messageBoxes, userFile());
        overlay->setDesktop (screen.desktop());
        overlay->setBounds (0, 0, width, height);
        overlay->addHelpRegion ({ 100, 100, 50, 20 }, "settings", HelpRegion::below, -1);
        overlay->addHelpRegion ({ 150, 100, 50, 20 }, "undoRedo", HelpRegion::below, -1);
        overlay->addHelpRegion ({ 300, 100, 50, 20 }, "noSuchHelp", HelpRegion::below, -1);
        return overlay;
    }

    // Ticks with the pointer away from every region until the tip would wait its full time.
    void restAway (DynamicHelpOverlay& overlay)
    {
        // The timing test shows that three ticks off the regions are enough to lose the immediate
        // return of the tip; the four made here leave one to spare.
        screen.mouse = { 5, 5 };

        for (int i = 0; i < 4; ++i)
            overlay.tick();
    }

    kzvtest::FakeShellPorts fakes;
    ScriptedDesktop screen;
};

TEST_F (Help, TheTipIsAtMostThreeHundredSixtyWideAndAtMostTheEditorOverTwoPointFour)
{
    auto overlay = makeOverlay (1100);
    // 1100 / 2.4 is about 458, so the fixed limit of 360 applies. After the resize, 600 / 2.4 =
    // 250 is the smaller value, which also shows that the limit follows the overlay's size.
    EXPECT_EQ (overlay->getTip().maxWidth, 360);
    overlay->setSize (600, 400);
    EXPECT_EQ (overlay->getTip().maxWidth, 250);
    // Both start as true so that the two false results below can only come from the call.
    bool self = true, children = true;
    overlay->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (overlay->getCachedComponentImage(), nullptr);
}

TEST_F (Help, RegionsAreFoundInTheirOrderWithTheirRightAndBottomEdgesOutside)
{
    auto overlay = makeOverlay();
    // This region overlaps regions 0 and 1, so it shows which one wins. (100, 100) lies in both 0
    // and 3 and gives 0; (149, 119) is the last pixel of region 0; (150, 100) already belongs to
    // region 1; and (200, 110), just past region 1's right edge, falls through to 3.
    overlay->addHelpRegion ({ 100, 100, 400, 400 }, "display", HelpRegion::automatic, 0);

    EXPECT_EQ (overlay->findRegionAt ({ 100, 100 }), 0);
    EXPECT_EQ (overlay->findRegionAt ({ 149, 119 }), 0);
    EXPECT_EQ (overlay->findRegionAt ({ 150, 100 }), 1);
    EXPECT_EQ (overlay->findRegionAt ({ 200, 110 }), 3);
    EXPECT_EQ (overlay->findRegionAt ({ 99, 100 }), -1);

    overlay->clearHelpRegions();
    EXPECT_TRUE (overlay->getHelpRegions().empty());
    EXPECT_EQ (overlay->findRegionAt ({ 100, 100 }), -1);
}

TEST_F (Help, TheTipComesOnTheSeventhTickOfRestAndAtOnceSoonAfterTheLast)
{
    auto overlay = makeOverlay();
    auto& tip = overlay->getTip();
    restAway (*overlay);

    // This point is inside region 0, which covers x 100 to 149 and y 100 to 119.
    screen.mouse = { 120, 110 };

    for (int tick = 1; tick <= 6; ++tick)
    {
        overlay->tick();
        EXPECT_FALSE (tip.isVisible()) << tick;
    }

    overlay->tick();
    ASSERT_TRUE (tip.isVisible());
    EXPECT_EQ (tip.title, "Settings");
    EXPECT_EQ (overlay->getShownRegion(), 0);

    // The neighbour's tip replaces it at once.
    screen.mouse = { 160, 110 };
    // One tick is enough here, against seven above, because a tip was showing when the pointer
    // changed regions.
    overlay->tick();
    EXPECT_TRUE (tip.isVisible());
    EXPECT_EQ (tip.title, "Undo/Redo");

    // Off the regions the tip goes; back on within 300 ms it is there at once.
    screen.mouse = { 250, 300 };
    overlay->tick();
    EXPECT_FALSE (tip.isVisible());
    overlay->tick();
    screen.mouse = { 120, 110 };
    overlay->tick();
    EXPECT_TRUE (tip.isVisible());
    EXPECT_EQ (tip.title, "Settings");

    // Later than that it waits its time again.
    screen.mouse = { 250, 300 };
    // One tick more off the regions than in the step above: two ticks still allow the immediate
    // return, three do not.
    for (int i = 0; i < 3; ++i)
        overlay->tick();
    screen.mouse = { 160, 110 };
    overlay->tick();
    EXPECT_FALSE (tip.isVisible());
}

TEST_F (Help, AClickOrAWheelMovementHidesTheTipUntilAnotherRegion)
{
    auto overlay = makeOverlay();
    auto& tip = overlay->getTip();
    restAway (*overlay);
    screen.mouse = { 120, 110 };

    // The first round changes screen.clicks and the second screen.wheels, through the pointer, so
    // both kinds of input go through the same steps.
    for (auto* counter : { &screen.clicks, &screen.wheels })
    {
        // The loop ends as soon as the tip shows, so a round works whether the tip comes at once
        // or only after the full rest of seven ticks.
        for (int i = 0; i < 7 && ! tip.isVisible(); ++i)
            overlay->tick();

        ASSERT_TRUE (tip.isVisible());

        ++*counter;
        overlay->tick();
        EXPECT_FALSE (tip.isVisible());

        // Resting or moving within the region leaves it hidden.
        for (int i = 0; i < 10; ++i)
        {
            // The pointer alternates between x = 121 and x = 120, both inside region 0, so every
            // tick sees a movement that does not leave the region.
            screen.mouse.x = screen.mouse.x == 120 ? 121 : 120;
            overlay->tick();
            EXPECT_FALSE (tip.isVisible());
        }

        // Off and back on.
        screen.mouse = { 5, 5 };
        // The tick between the two positions is needed: the overlay reads the pointer through the
        // callback, so a move away and back without a tick would pass unnoticed and the tip would
        // stay hidden.
        overlay->tick();
        screen.mouse = { 120, 110 };
    }

    // Another region brings it back at once.
    for (int i = 0; i < 7 && ! tip.isVisible(); ++i)
        overlay->tick();

    ASSERT_TRUE (tip.isVisible());
    screen.clicks++;
    overlay->tick();
    EXPECT_FALSE (tip.isVisible());
    screen.mouse = { 160, 110 };
    overlay->tick();
    EXPECT_TRUE (tip.isVisible());
    EXPECT_EQ (tip.title, "Undo/Redo");
}

TEST_F (Help, WithoutFocusOrWithAButtonDownThereIsNoTip)
{
    auto overlay = makeOverlay();
    auto& tip = overlay->getTip();
    restAway (*overlay);
    screen.mouse = { 120, 110 };

    for (int i = 0; i < 7; ++i)
        overlay->tick();

    ASSERT_TRUE (tip.isVisible());

    screen.focused = false;
    overlay->tick();
    EXPECT_FALSE (tip.isVisible());
    // The region counts as left when the focus goes, although the pointer has not moved from (120,
    // 110).
    EXPECT_EQ (overlay->getHoveredRegion(), -1);

    screen.focused = true;
    // Focus is given back in the same step, so the button alone can account for the missing tip.
    // Ten ticks are more than the seven a resting pointer needs.
    screen.buttonDown = true;
    screen.mouse = { 160, 110 };

    for (int i = 0; i < 10; ++i)
        overlay->tick();

    EXPECT_FALSE (tip.isVisible());
}

TEST_F (Help, ARegionNoSourceNamesShowsNoTip)
{
    auto overlay = makeOverlay();
    restAway (*overlay);
    // This is inside region 2, whose id has no entry in any source. The ten ticks outlast the
    // normal wait, so the tip is absent and not merely late.
    screen.mouse = { 320, 110 };

    for (int i = 0; i < 10; ++i)
        overlay->tick();

    EXPECT_FALSE (overlay->getTip().isVisible());
}

TEST_F (Help, TheUserFileReplacesEntriesByTheirExactIdWhileTheDocumentsIgnoreCase)
{
    // The entries cover four situations: a proper replacement, an entry whose values have the
    // wrong types, an entry that is no object, and one with the special title *BLIND*.
    userFile().replaceWithText (R"({ "help": {
        "Settings": { "title": "My settings", "description": "My words." },
        "undoRedo": { "title": 7, "description": [ "no text" ] },
        "help": "not an object",
        "abStates": { "title": "*BLIND*", "description": "hidden" } } })");

    auto overlay = makeOverlay();
    EXPECT_TRUE (fakes.messageBoxes->shown.empty());

    // The user's key is "Settings", so only that exact spelling reaches the user's text.
    // "settings" and "SETTINGS" miss it and find the product's entry, whose lookup ignores case.
    EXPECT_EQ (overlay->findHelpText ("settings").title, "Settings");
    EXPECT_EQ (overlay->findHelpText ("SETTINGS").title, "Settings");
    EXPECT_EQ (overlay->findHelpText ("Settings").title, "My settings");
    EXPECT_EQ (overlay->findHelpText ("Settings").text, "My words.");

    // An object with values of the wrong type still replaces the product's entry, and error texts
    // take the place of its title and description. The "help" entry, being a plain string,
    // replaces nothing, so the product's title remains.
    EXPECT_EQ (overlay->findHelpText ("undoRedo").title, "Error: title");
    EXPECT_EQ (overlay->findHelpText ("undoRedo").text, "Error: description");
    EXPECT_EQ (overlay->findHelpText ("help").title, "Dynamic help mode");
    EXPECT_TRUE (overlay->findHelpText ("nothing").title.isEmpty());
    EXPECT_TRUE (overlay->findHelpText ("").title.isEmpty());

    // The product's document: a control's entry.
    EXPECT_FALSE (overlay->findHelpText ("bandSelectionButton").title.isEmpty());
    EXPECT_FALSE (overlay->findHelpText ("bandSelectionButton").text.isEmpty());

    overlay->addHelpRegion ({ 500, 100, 50, 20 }, "abStates", HelpRegion::below, -1);
    restAway (*overlay);
    screen.mouse = { 510, 110 };

    for (int i = 0; i < 7; ++i)
        overlay->tick();

    EXPECT_TRUE (overlay->getTip().isVisible());
    // The *BLIND* title makes a tip that counts as visible but is fully transparent, so checking
    // isVisible() alone would not tell it from an ordinary one.
    EXPECT_EQ (overlay->getTip().getAlpha(), 0.0f);
}

TEST_F (Help, AUserFileThatCannotBeUsedIsReportedAndHelpGoesOn)
{
    // The two texts separate real nesting from brackets that are only characters: 100000 nested
    // arrays are refused, while 1000 brackets and four open braces inside strings are accepted. A
    // depth check therefore has to skip the contents of strings.
    const juce::String deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    const juce::String deepInStrings = "{ \"help\": { \"Settings\": { \"title\": \""
                                       + juce::String::repeatedString ("[", 1000)
                                       + "\", \"description\": \"{{{{\" } } }";

    struct Case
    {
        juce::String content;
        bool refused;
    };

    // The padded case is 1048577 blanks and two braces, 1048579 bytes in all, and is refused.
    // 12345678901234567890 is above the largest signed 64-bit integer, 9223372036854775807.
    for (const auto& [content, refused] :
         { Case { deep, true }, Case { "{ \"help\": ", true },
           Case { juce::String::repeatedString (" ", 1024 * 1024 + 1) + "{}", true }, Case { deepInStrings, false },
           // JUCE's number parser overflowed (undefined behaviour) on these.
           Case { "{ \"help\": { \"Settings\": { \"title\": 12345678901234567890 } } }", true },
           Case { "{ \"help\": { \"Settings\": { \"title\": 1e99999999999 } } }", true },
           Case { "{ 'help': { } }", true } })
    {
        // Only the start of the content goes into the trace, because some of these texts run to a
        // million characters.
        SCOPED_TRACE (content.substring (0, 20));
        // The fake message boxes live as long as the fixture, so without clearing them the count
        // of exactly one would include the boxes of earlier rounds.
        fakes.messageBoxes->shown.clear();
        ASSERT_TRUE (userFile().replaceWithText (content));

        auto overlay = makeOverlay();

        if (refused)
        {
            ASSERT_EQ (fakes.messageBoxes->shown.size(), 1u);
            const auto& box = fakes.messageBoxes->shown[0].box;
            EXPECT_EQ (box.title, "Help.json Error");
            EXPECT_EQ (box.buttonText, "Ok");
            EXPECT_EQ (box.icon, juce::MessageBoxIconType::NoIcon);
            EXPECT_FALSE (box.message.isEmpty());
            EXPECT_EQ (box.associatedComponent, overlay.get());
            // A refused file replaces nothing: the product's own entry answers even for the exact
            // spelling the file used.
            EXPECT_EQ (overlay->findHelpText ("Settings").title, "Settings");
        }
        else
        {
            EXPECT_TRUE (fakes.messageBoxes->shown.empty());
            EXPECT_EQ (overlay->findHelpText ("Settings").text, "{{{{");
        }
    }
}

TEST_F (Help, TheBubbleSitsOnItsSideAndFlipsAboveWhenBelowWouldLeaveTheScreen)
{
    auto overlay = makeOverlay();
    auto& tip = overlay->getTip();
    // The region's centre is (450, 220) and its bottom edge is at 240; the expected positions
    // below are worked out from these, with a gap of 14 between region and bubble.
    tip.regionArea = { 400, 200, 100, 40 };
    tip.getTextBox().setSize (200, 60);
    // Bubble 218 x 107 at scale 1.0.
    const int w = 218, h = 60 + 27 + 20;

    tip.side = HelpRegion::below;
    // In numbers: x = 450 - 109 = 341 and y = 254, so the bubble ends at 361, far above the
    // screen's bottom at 1080, and no flip is needed.
    EXPECT_EQ (tip.layoutBubble(), juce::Rectangle<int> (450 - w / 2, 240 + 14, w, h));
    EXPECT_EQ (tip.getTextBox().getPosition(), juce::Point<int> (23, 52));
    tip.side = HelpRegion::left;
    // Here x = 400 - 14 - 218 = 168. Half the height is 107 / 2 = 53 in whole numbers, which gives
    // y = 167.
    EXPECT_EQ (tip.layoutBubble(), juce::Rectangle<int> (400 - 14 - w, 220 - h / 2, w, h));
    tip.side = HelpRegion::above;
    EXPECT_EQ (tip.layoutBubble(), juce::Rectangle<int> (450 - w / 2, 200 - 14 - h + 1, w, h));
    tip.side = HelpRegion::right;
    EXPECT_EQ (tip.layoutBubble(), juce::Rectangle<int> (500 + 14, 220 - h / 2, w, h));
    tip.side = HelpRegion::centred;
    EXPECT_EQ (tip.layoutBubble(), juce::Rectangle<int> (450 - w / 2, 220 + 14, w, h));

    // Near the bottom of the screen a bubble below goes above, and its pointer down.
    overlay->setTopLeftPosition (0, 780);
    // With the overlay at y = 780, the region's bottom is at 1020 on the screen. A bubble below
    // would run from 1034 to 1141, past the 1080 of the only display area. The result stays in
    // overlay coordinates, so y is 80 as for the side above.
    tip.side = HelpRegion::below;
    const auto flipped = tip.layoutBubble();
    EXPECT_EQ (flipped, juce::Rectangle<int> (450 - w / 2, 200 - 14 - h + 1, w, h));
    EXPECT_LT (tip.screenOffset.y, 0);

    // A bubble left of a region at the screen's left edge goes right.
    overlay->setTopLeftPosition (0, 0);
    tip.regionArea = { 10, 200, 40, 40 };
    tip.side = HelpRegion::left;
    // On the left the bubble would start at 10 - 14 - 218 = -222. On the right it starts 14 past
    // the region's right edge of 50, at 64.
    EXPECT_EQ (tip.layoutBubble().getX(), 50 + 14);
}

TEST_F (Help, TheAutomaticSideGoesTowardTheNearerEdgeOfTheEditor)
{
    auto overlay = makeOverlay (1000, 600);
    auto& tip = overlay->getTip();

    // Each area is clearly closest to one edge of the 1000 x 600 overlay. The last one, for
    // example, has its centre at (505, 405), which is 195 from the bottom, 405 from the top and
    // about 500 from either side.
    const std::pair<juce::Rectangle<int>, int> cases[] = {
        { { 100, 300, 10, 10 }, HelpRegion::left },
        { { 900, 300, 10, 10 }, HelpRegion::right },
        { { 500, 100, 10, 10 }, HelpRegion::above },
        { { 500, 400, 10, 10 }, HelpRegion::below },
    };

    for (const auto& [area, side] : cases)
    {
        tip.regionArea = area;
        EXPECT_EQ (tip.chooseSide(), side) << area.toString();
    }
}

TEST_F (Help, TheBubbleIsDrawnWithItsShadowsPointerAndTitle)
{
    auto overlay = makeOverlay();
    auto& tip = overlay->getTip();
    // Region 0 shares this id but is too close to the left edge: a bubble 360 wide around x = 125
    // would start at -55. Around 525 it starts at 345, so it needs no shift and screenOffset stays
    // zero.
    overlay->addHelpRegion ({ 500, 100, 50, 20 }, "settings", HelpRegion::below, -1);
    restAway (*overlay);
    screen.mouse = { 520, 110 };

    for (int i = 0; i < 7; ++i)
        overlay->tick();

    ASSERT_TRUE (tip.isVisible());
    EXPECT_EQ (tip.screenOffset, juce::Point<int>());
    const auto window = tip.getScreenBounds();
    EXPECT_EQ (window.getY(), 120 + 14 - 14) << "grown by 14 above the bubble";
    EXPECT_EQ (window.getWidth(), 360 + 28);

    const auto drawings = overlayTest::paintRecorded (tip);
    const auto fills = [&] {
        std::vector<RecordedDrawing> paths;
        for (const auto& d : drawings)
            if (d.kind == RecordedDrawing::Kind::fillPath)
                paths.push_back (d);
        return paths;
    }();

    ASSERT_EQ (fills.size(), 7u);
    // Six translucent black copies, each moved by a pixel or two, come before the opaque white
    // bubble in its true place. The order matters, since the white fill has to cover the middle of
    // the shadows.
    const std::pair<juce::uint32, juce::Point<float>> expected[] = {
        { 0x30000000, { 0, -1 } }, { 0x30000000, { -1, 0 } }, { 0x30000000, { 1, 0 } }, { 0x15000000, { 0, 1 } },
        { 0x15000000, { 1, 1 } },  { 0x15000000, { 2, 2 } },  { 0xffffffff, { 0, 0 } },
    };

    for (size_t i = 0; i < fills.size(); ++i)
    {
        EXPECT_EQ (fills[i].colour(), juce::Colour (expected[i].first)) << i;
        EXPECT_EQ (juce::Point<float> (fills[i].transform.getTranslationX(), fills[i].transform.getTranslationY()),
                   expected[i].second)
            << i;
    }

    // The pointer at the top middle, toward the region above, then the rounded body.
    const auto& bubble = fills.back().path;
    const float w = (float) tip.getWidth(), h = (float) tip.getHeight();
    // At y = 3 the pointer is still narrow: the middle is inside the path, and a point 10 to the
    // right of it is already outside.
    EXPECT_TRUE (bubble.contains (w / 2, 3.0f));
    EXPECT_FALSE (bubble.contains (w / 2 + 10, 3.0f));
    // The path keeps a margin of 14 at the left, right and bottom, but starts at y = 0, because
    // the pointer fills the margin at the top.
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<float> (14.0f, 0.0f, w - 28.0f, h - 14.0f));

    // The title in black semibold at 16.
    bool titleDrawn = false;
    // The checks in this loop run only for glyphs, so titleDrawn is needed to fail the test when
    // none were drawn.
    for (const auto& d : drawings)
        if (d.kind == RecordedDrawing::Kind::drawGlyph)
        {
            titleDrawn = true;
            EXPECT_EQ (d.colour(), juce::Colour (0xff000000));
            EXPECT_FLOAT_EQ (d.font.getHeight(), 16.0f);
            EXPECT_GE (d.deviceTransform().getTranslationX(), 24.0f);
        }
    EXPECT_TRUE (titleDrawn);
}

TEST_F (Help, TheDesktopCountsThePointerOverTheEditorAsFocusForAnEmbeddedWindow)
{
    // A host's window with the editor's inside it, as a plug-in host on Linux embeds it.
    juce::Component hostWindow;
    hostWindow.setBounds (100, 100, 600, 400);
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);

    juce::Component editorWindow;
    editorWindow.setBounds (0, 0, 500, 300);
    editorWindow.setVisible (true);
    // Passing the host's native handle makes this a child window inside the host's, not a window
    // of its own on the desktop.
    editorWindow.addToDesktop (0, hostWindow.getWindowHandle());

    auto overlay = std::make_unique<DynamicHelpOverlay> (fakes.messageBoxes, juce::File());
    overlay->setBounds (editorWindow.getLocalBounds());
    editorWindow.addAndMakeVisible (*overlay);
    kzvtest::pumpUntilQuiet();

    hostWindow.getPeer()->grabFocus();
    kzvtest::pumpUntilQuiet();
    ASSERT_NE (editorWindow.getPeer(), nullptr);
    EXPECT_FALSE (editorWindow.getPeer()->isFocused()) << "the host's window has the focus, never the editor's";

    // This is the overlay's real Desktop, not the scripted one, so the answers come from the
    // native windows and pointer.
    const auto desktop = DynamicHelpOverlay::Desktop::of (*overlay);
    juce::Desktop::setMousePosition (overlay->getScreenBounds().getCentre());
    // The new pointer position may come back from the window system only later, so messages are
    // pumped until it is reported, for at most two seconds.
    kzvtest::pumpUntil ([&] { return juce::Desktop::getMousePosition() == overlay->getScreenBounds().getCentre(); },
                        2000);
    EXPECT_TRUE (desktop.editorHasFocus());

    // This point is outside the host's window, which was given x 100 to 700 and y 100 to 500, so
    // the pointer can no longer stand in for the focus.
    juce::Desktop::setMousePosition ({ 1500, 900 });
    kzvtest::pumpUntil ([&] { return juce::Desktop::getMousePosition() == juce::Point<int> (1500, 900); }, 2000);
    EXPECT_FALSE (desktop.editorHasFocus());

    // The overlay goes before the component that holds it, and the embedded window leaves the
    // desktop while its host's native window still exists.
    overlay.reset();
    editorWindow.removeFromDesktop();
}
} // namespace
