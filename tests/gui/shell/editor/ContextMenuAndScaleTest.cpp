/*
 * Checks the editor's context menu and interface scale against a real editor opened by the
 * fixture. Menu contents are read from a freshly built menu, while opening is tested with
 * hand-made mouse presses and the message pump, because the result arrives after the press has
 * returned. The scale tests set a scale, directly or through a menu id, and then look at the
 * editor's size, the stored setting and the parts that must follow.
 */
#include "gui/shell/editor/EditorIds.h"
#include "gui/toolkit/widgets/BetterSlider.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

// The right-click menu and the interface scale: the menu's entries and how its result comes
// back, the scale's snapping, sizes, setting and the parts that follow it.
namespace
{
using shellTest::EditorFixture;
using shellTest::TestEditor;

// Plain copy of the menu entry fields under test, so they can be indexed after the menu they came
// from is gone.
struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked, header, separator;
};

// Walks the top level of the menu in display order. The iterator starts before the first entry, so
// next() has to succeed before getItem() is used.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back (
            { item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader, item.isSeparator });
    }

    return items;
}

// Builds a single, undragged click at a fixed point, with the component as both target and origin.
// Tests pass it straight to mouseDown, so no real pointer is involved.
juce::MouseEvent pressOn (juce::Component& component, juce::ModifierKeys::Flags buttons)
{
    const juce::Point<float> position (10.0f, 10.0f);
    const auto now = juce::Time::getCurrentTime();

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys (buttons),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1,
                             false);
}

TEST (ContextMenu, OffersTheScaleTheInstanceAndTheState)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    fixture.processor().setInstanceName ("Vocals", false);

    for (const float scale : { 1.0f, 1.25f, 1.5f })
    {
        editor.setUiScale (scale);
        const auto items = itemsOf (editor.buildContextMenu());
        // One header, three scales, a separator, the instance, a separator and three state entries
        // make ten. The assertion stops the test here if the count differs, since the checks below
        // index up to 9.
        ASSERT_EQ (items.size(), 10u);

        EXPECT_TRUE (items[0].header);
        EXPECT_EQ (items[0].text, "User Interface Scale");

        const std::pair<int, const char*> scales[] = { { 20, "100%" }, { 21, "125%" }, { 22, "150%" } };
        // Counting the ticks and then checking the expected entry proves that the current scale is
        // ticked and the other two are not; at 1.25 the tick belongs to entry 2.
        int ticked = 0;

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (items[(size_t) i + 1].id, scales[i].first);
            EXPECT_EQ (items[(size_t) i + 1].text, scales[i].second);
            EXPECT_TRUE (items[(size_t) i + 1].enabled);
            ticked += items[(size_t) i + 1].ticked ? 1 : 0;
        }

        EXPECT_EQ (ticked, 1) << scale;
        EXPECT_TRUE (items[(size_t) (scale == 1.0f ? 1 : scale == 1.25f ? 2 : 3)].ticked) << scale;

        EXPECT_TRUE (items[4].separator);
        EXPECT_EQ (items[5].id, 99);
        EXPECT_EQ (items[5].text, "Instance: Vocals");
        EXPECT_TRUE (items[5].enabled);
        EXPECT_FALSE (items[5].ticked);
        EXPECT_TRUE (items[6].separator);

        const std::pair<int, const char*> state[] = { { 5, "Copy State (Ctrl+C)" },
                                                      { 6, "Paste State (Ctrl+V)" },
                                                      { 7, "Share State..." } };

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (items[(size_t) i + 7].id, state[i].first);
            EXPECT_EQ (items[(size_t) i + 7].text, state[i].second);
            EXPECT_TRUE (items[(size_t) i + 7].enabled);
            EXPECT_FALSE (items[(size_t) i + 7].ticked);
        }
    }
}

TEST (ContextMenu, ARightPressOpensItAndItsResultComesBackLater)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    // dismissAllActiveMenus() returns whether a menu was open, so it serves here as a probe as
    // well as a way to close one.
    editor.mouseDown (pressOn (editor, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a left press opens nothing";

    editor.mouseDown (pressOn (editor, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (editor.menuResults.empty()) << "the menu does not block";
    ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    // The dismissal reaches the editor through the message loop, so the test has to pump until the
    // result is recorded.
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! editor.menuResults.empty(); }));
    EXPECT_EQ (editor.menuResults, std::vector<int> { EditorMenuId::dismissed });
}

TEST (ContextMenu, ADisabledEditorOpensNoMenu)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    editor.setEnabled (false);
    editor.mouseDown (pressOn (editor, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST (ContextMenu, AResultForAClosedEditorGoesNowhere)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    editor.mouseDown (pressOn (editor, juce::ModifierKeys::rightButtonModifier));
    fixture.close(); // dismisses the menu; its result finds no editor
    // Gives a late menu callback time to run while the editor is already gone. The editor
    // reference must not be used from here on.
    kzvtest::pumpUntilQuiet (50);

    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST (InterfaceScale, SnapsToThreeScalesAndSizesTheEditor)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    struct Case
    {
        float asked, scale;
        int toolbar, width, height;
        const char* stored;
    };

    // Sizes scale from 400 by 328 with a toolbar of 28, so 1.25 gives 500 by 410 and 35.
    // Unsupported values fall back to 1.0 instead of the nearest step: 1.2 does not become 1.25,
    // nor 2.0 become 1.5. The 1.5 row before 0.0 matters, as it shows that a bad value resets the
    // scale rather than leaving the current one.
    const Case cases[] = { { 1.25f, 1.25f, 35, 500, 410, "1.25" }, { 1.5f, 1.5f, 42, 600, 492, "1.50" },
                           { 1.0f, 1.0f, 28, 400, 328, "1.00" },   { 1.2f, 1.0f, 28, 400, 328, "1.00" },
                           { 2.0f, 1.0f, 28, 400, 328, "1.00" },   { 1.5f, 1.5f, 42, 600, 492, "1.50" },
                           { 0.0f, 1.0f, 28, 400, 328, "1.00" } };

    // A position away from the origin shows that a change of scale resizes the editor without
    // moving it.
    editor.setTopLeftPosition (30, 40);

    for (const auto& c : cases)
    {
        editor.setUiScale (c.asked);
        EXPECT_EQ (editor.getUiScale(), c.scale) << c.asked;
        EXPECT_EQ (editor.getToolbarHeight(), c.toolbar) << c.asked;
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, c.width, c.height)) << c.asked;
        EXPECT_EQ (fixture.setting ("ui_scale", "scale"), c.stored) << c.asked;
    }
}

TEST (InterfaceScale, ReachesTheLookAndFeelsSlidersBannerAndPresetBox)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    BetterSlider slider;
    // The list holds a plain pointer to this local slider, which is destroyed before the fixture.
    // It is therefore cleared at the end of the test, so the editor is not left with a dangling
    // pointer.
    editor.registeredSliders.add (&slider);
    // The banner is up before the scale changes, so it has to be updated in place: 400 by 28
    // becomes 600 by 42.
    editor.showInfoBanner (juce::Colours::yellow, "Note", {}, 0, false);

    editor.setUiScale (1.5f);

    for (const auto* style : std::initializer_list<const juce::ScalableLookAndFeel*> {
             &editor.toolbarLookAndFeel, &editor.symbolLookAndFeel, &editor.overlayLookAndFeel,
             &editor.contextMenuLookAndFeel })
        EXPECT_EQ (style->scale, 1.5f);

    EXPECT_EQ (slider.scale, 1.5f);
    EXPECT_EQ (editor.getInfoBanner()->getScale(), 1.5f);
    EXPECT_EQ (editor.getInfoBanner()->getBounds(), juce::Rectangle<int> (0, 0, 600, 42));
    EXPECT_EQ (editor.presetComboBox.getScale(), 1.5f);
    EXPECT_EQ (editor.presetComboBox.getContextMenuLookAndFeel().scale, 1.5f);

    editor.refreshUiScale();
    EXPECT_EQ (editor.getUiScale(), 1.5f);
    editor.registeredSliders.clear();
}

TEST (InterfaceScale, MenuIdsChooseTheScale)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    // Starting with 150 makes each of the three steps a real change, including the return to 100
    // percent.
    editor.handleMenuResult (EditorMenuId::scale150);
    EXPECT_EQ (editor.getUiScale(), 1.5f);
    editor.handleMenuResult (EditorMenuId::scale125);
    EXPECT_EQ (editor.getUiScale(), 1.25f);
    editor.handleMenuResult (EditorMenuId::scale100);
    EXPECT_EQ (editor.getUiScale(), 1.0f);
}

TEST (InterfaceScale, RelaysTheSliderTextBoxesOut)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    BetterSlider slider;
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 60, 20);
    slider.setBounds (0, 0, 100, 100);
    editor.registeredSliders.add (&slider);

    // Looks the label up afresh on each call, because a relayout may replace it and a kept pointer
    // could then dangle.
    const auto textBox = [&slider]() -> juce::Component* {
        for (auto* child : slider.getChildren())
            if (dynamic_cast<juce::Label*> (child) != nullptr)
                return child;

        return nullptr;
    };

    ASSERT_NE (textBox(), nullptr);
    // Squashing the box to one pixel makes the relayout visible: a height of 20 can return only if
    // the slider is laid out again.
    textBox()->setBounds (0, 0, 1, 1);
    editor.refreshSliderTextBoxes();

    ASSERT_NE (textBox(), nullptr);
    EXPECT_EQ (textBox()->getBounds().getHeight(), 20) << "laid out again";
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (slider.getTextBoxWidth(), 60);
    editor.registeredSliders.clear();
}
} // namespace
