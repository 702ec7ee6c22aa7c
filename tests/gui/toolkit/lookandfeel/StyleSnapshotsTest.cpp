/*
 * Builds real JUCE components in the scalable styles, draws them into images and saves each image
 * before sampling its pixels or size. A test first gives its styles the interface scale, because
 * the layout measured from them depends on it, then creates the components, renders and checks.
 * The styles are locals or members that components merely point to, so they are detached before
 * they go out of scope. The menu and dialog tests also pump the message loop, since windows open
 * and close through it.
 */
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/lookandfeel/menu/LookAndFeelContextMenu.h"
#include "gui/toolkit/lookandfeel/overlay/LfBubbleTextEditor.h"
#include "gui/toolkit/lookandfeel/overlay/LfTextEditor.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelBigLabel.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlayButton.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlayCheckbox.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlaySymbol.h"
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbar.h"
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbarAB.h"
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbarBA.h"
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbarSymbol.h"
#include "tests/gui/toolkit/StyleTesting.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

// Pictures of the menu, toolbar and overlay styles on real components at the three interface
// scales, in test-artefacts/ for people to look at. The tests check sizes and pixels away from
// any text.
namespace
{
// Rounds to the nearest whole pixel, so 3 at a scale of 1.25 is 3.75 and becomes 4. The tests
// place components and sample points through this same function, which keeps the two in step.
int scaled (int value, float scale)
{
    return juce::roundToInt ((float) value * scale);
}

// Button captions are strings, so an icon's code point is wrapped as a string of one character.
juce::String glyph (juce::juce_wchar c)
{
    return juce::String::charToString (c);
}

using styletest::ScaleName;

// The parameter is the interface scale, read in each test with GetParam().
class StyleSnapshots : public testing::TestWithParam<float>
{};

// A real menu opened inside a parent, its window pictured.
juce::Image snapshotOfMenu (juce::LookAndFeel& lookAndFeel, juce::Colour backdrop)
{
    // The menu window becomes a child of this component instead of a separate desktop window, so
    // the child count tells when the menu is open and when it has gone.
    juce::Component parent;
    parent.setBounds (0, 0, 500, 500);

    juce::PopupMenu sub;
    sub.addItem (20, "100 %", true, false);
    sub.addItem (21, "125 %", true, true);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addSectionHeader ("State");
    menu.addItem (juce::PopupMenu::Item ("Copy state").setID (1).setTicked (true));
    menu.addItem (juce::PopupMenu::Item ("Paste state").setID (2).setEnabled (false));
    menu.addSeparator();
    menu.addSubMenu ("Interface scale", sub);
    menu.addItem (juce::PopupMenu::Item ("Undo").setID (3));
    menu.addItem (juce::PopupMenu::Item ("Coloured item").setID (4).setColour (juce::Colour (0xff2060c0)));

    // "Undo" shows highlighted, as under the mouse.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withParentComponent (&parent)
                            .withTargetScreenArea ({ 10, 10, 1, 1 })
                            .withInitiallySelectedItem (3));

    // If no menu window turns up in time, the result is a null image, which the caller's isValid()
    // assertion reports with the style's name.
    if (! kzvtest::pumpUntil ([&] { return parent.getNumChildComponents() > 0; }, 5000))
        return {};

    auto* window = parent.getChildComponent (0);

    // The picture is 20 pixels larger than the window both ways and the window is drawn at (10,
    // 10), leaving a 10 pixel margin of backdrop on each side. The snapshot factor of 1.0 keeps
    // one component unit to one pixel, so the style's own scale is the sole enlargement.
    auto picture = kzvtest::paintSnapshot (
        window->getWidth() + 20, window->getHeight() + 20,
        [&] (juce::Graphics& g) {
            g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f), 10, 10);
        },
        backdrop);

    // The menu window sits inside the local parent and uses the caller's style, so it has to be
    // gone before this function returns. Dismissing takes effect through the message loop, hence
    // the second wait. The picture is already taken by then.
    juce::PopupMenu::dismissAllActiveMenus();
    kzvtest::pumpUntil ([&] { return parent.getNumChildComponents() == 0; }, 5000);
    return picture;
}

TEST_P (StyleSnapshots, Menus)
{
    const float s = GetParam();

    LookAndFeelContextMenu contextMenu;
    LookAndFeelToolbar toolbar;
    LookAndFeelOverlay overlay;
    contextMenu.scale = toolbar.scale = overlay.scale = s;

    // One style, the file name for its picture and the exact opaque ARGB value expected of its
    // menu background.
    struct Case
    {
        juce::LookAndFeel* style;
        const char* name;
        juce::uint32 background;
    };

    for (const auto& c :
         { Case { &contextMenu, "contextmenu_menu", 0xffffffff }, Case { &toolbar, "toolbar_menu", 0xff323232 },
           Case { &overlay, "overlay_menu", 0xff383838 } })
    {
        // The mid-grey backdrop differs from the three expected backgrounds, so a sample that
        // misses the menu and lands in the margin fails the test.
        const auto picture = snapshotOfMenu (*c.style, juce::Colour (0xff808080));
        ASSERT_TRUE (picture.isValid()) << c.name;
        const auto file = kzvtest::writeSnapshot (picture, c.name, s);
        ASSERT_TRUE (file.existsAsFile());

        // Well inside the menu, right of the texts, under the header: the menu's background.
        const auto inside = picture.getPixelAt (picture.getWidth() - 16, 12 + scaled (4, s));
        // The sample's x is the picture width less 16. As the picture is 20 wider than the window
        // and the window starts at 10, that is 6 pixels in from the window's right edge. At scale
        // 1 its y is 12 + 4 = 16, which is row 6 of the window.
        EXPECT_EQ (inside.getARGB(), c.background) << c.name;
    }
}

// The toolbar's controls on the editor's dark strip.
struct ToolbarStrip : juce::Component
{
    explicit ToolbarStrip (float s)
    {
        // The styles have different types, and a braced list needs one element type, so each
        // address is cast to the shared base. The scale is set before a control is attached or
        // placed.
        for (auto* style : { (juce::ScalableLookAndFeel*) &plain, (juce::ScalableLookAndFeel*) &stateA,
                             (juce::ScalableLookAndFeel*) &stateB, (juce::ScalableLookAndFeel*) &symbols })
            style->scale = s;

        const int h = scaled (24, s);
        int x = scaled (8, s);
        // Places controls from left to right: x is captured by reference and moves on with each
        // call. At scale 1.5 a width of 28 becomes 42 while x advances by 34 * 1.5 = 51, leaving a
        // gap of 9. Width and gap are rounded together for the step, so a gap can differ by a
        // pixel at other scales.
        const auto place = [&] (juce::Component& c, int width) {
            addAndMakeVisible (c);
            c.setBounds (x, scaled (8, s), scaled (width, s), h);
            x += scaled (width + 6, s);
        };

        for (auto* arrow : { &undo, &redo })
        {
            arrow->setLookAndFeel (&symbols);
            place (*arrow, 28);
        }

        presets.setLookAndFeel (&plain);
        presets.addItem ("Gentle air", 1);
        presets.addItem ("Vocal de-ess", 2);
        // The selection goes by item id, not by index, so 1 means the first item here.
        presets.setSelectedId (1, juce::dontSendNotification);
        place (presets, 170);

        a.setLookAndFeel (&stateA);
        b.setLookAndFeel (&stateB);
        a.setToggleState (true, juce::dontSendNotification);
        place (a, 46);
        place (b, 46);

        copy.setLookAndFeel (&plain);
        place (copy, 60);

        snap.setLookAndFeel (&plain);
        snap.setToggleState (true, juce::dontSendNotification);
        place (snap, 60);

        help.setLookAndFeel (&symbols);
        place (help, 28);
        settings.setLookAndFeel (&symbols);
        // A disabled symbol button next to the enabled help button puts both looks of the same
        // style in one picture.
        settings.setEnabled (false);
        place (settings, 28);

        name.setLookAndFeel (&plain);
        place (name, 140);

        field.setLookAndFeel (&plain);
        field.setText ("Preset name");
        place (field, 120);

        // x already includes the gap after the last control, so the right margin is that gap plus
        // 8. At scale 1 the controls bring x to 828 and the strip is 836 wide and 40 high, with 8
        // above and below the 24 high controls.
        setSize (x + scaled (8, s), scaled (40, s));
    }

    // The body of the destructor runs while the members are still alive, so the controls let go of
    // their styles before either is destroyed.
    ~ToolbarStrip() override
    {
        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }

    // The styles are declared ahead of the controls that point to them, so they are constructed
    // first and destroyed last. Keep that order when adding members.
    LookAndFeelToolbar plain;
    LookAndFeelToolbarAB stateA;
    LookAndFeelToolbarBA stateB;
    LookAndFeelToolbarSymbol symbols;

    juce::ToggleButton undo { glyph (IconGlyph::arrowLeft) }, redo { glyph (IconGlyph::arrowRight) };
    juce::ComboBox presets;
    juce::ToggleButton a { "A" }, b { "B" };
    juce::TextButton copy { "Copy" };
    juce::ToggleButton snap { "Snap" };
    juce::ToggleButton help { glyph (IconGlyph::question) }, settings { glyph (IconGlyph::cog) };
    juce::Label name { "name", "KZV Vesk ZQ (1)" };
    juce::TextEditor field;
};

TEST_P (StyleSnapshots, Toolbar)
{
    const float s = GetParam();
    ToolbarStrip strip (s);
    const auto picture = kzvtest::snapshotOf (strip);
    kzvtest::writeSnapshot (picture, "toolbar", s);

    EXPECT_EQ (picture.getWidth(), strip.getWidth());
    // The controls start 8 scaled pixels from the left and top, so (1, 1) shows nothing but the
    // fill from paint().
    EXPECT_EQ (picture.getPixelAt (1, 1).getARGB(), 0xff2b2b2bu);

    // The middle of the preset box's body: a grey of the bevel, darker than its top edge.
    const auto box = strip.presets.getBounds();
    // Three pixels in from the left edge keeps the sample clear of the caption, and the vertical
    // centre keeps it off the top edge. The box bounds serve directly as picture coordinates
    // because the picture is of the strip itself.
    const auto body = picture.getPixelAt (box.getX() + 3, box.getCentreY());
    // Both limits are exclusive, so a red value from 31 to 101 passes. A range is used because the
    // sample lies on shading, whose exact value may shift with the scale.
    EXPECT_LT (body.getRed(), 102);
    EXPECT_GT (body.getRed(), 30);
}

// What an overlay dialog holds, in the overlay styles.
struct OverlayContent : juce::Component
{
    explicit OverlayContent (float s)
    {
        for (auto* style : { (juce::ScalableLookAndFeel*) &overlay, (juce::ScalableLookAndFeel*) &buttons,
                             (juce::ScalableLookAndFeel*) &big, (juce::ScalableLookAndFeel*) &symbol,
                             (juce::ScalableLookAndFeel*) &checkbox, (juce::ScalableLookAndFeel*) &text,
                             (juce::ScalableLookAndFeel*) &bubble })
            style->scale = s;

        // Children without a style of their own take their parent's. The rate box relies on this,
        // as it is the one control below that is given no style.
        setLookAndFeel (&overlay);

        // Turns unscaled design coordinates into pixels, rounding each of the four numbers by
        // itself: (12, 46, 90, 24) at 1.5 gives (18, 69, 135, 36).
        const auto at = [s] (int x, int y, int w, int h) {
            return juce::Rectangle<int> (scaled (x, s), scaled (y, s), scaled (w, s), scaled (h, s));
        };

        title.setLookAndFeel (&big);
        add (title, at (10, 6, 300, 36));

        general.setLookAndFeel (&buttons);
        general.setToggleState (true, juce::dontSendNotification);
        add (general, at (12, 46, 90, 24));
        mouse.setLookAndFeel (&buttons);
        add (mouse, at (104, 46, 90, 24));

        nameLabel.setLookAndFeel (&text);
        add (nameLabel, at (12, 80, 60, 22));
        name.setLookAndFeel (&text);
        name.setText ("Gentle air");
        add (name, at (80, 80, 200, 22));

        tips.setLookAndFeel (&checkbox);
        tips.setToggleState (true, juce::dontSendNotification);
        add (tips, at (12, 112, 140, 24));
        // The same button class as the one before it, but in the general overlay style and
        // switched off, for comparison with the ticked checkbox style.
        quiet.setLookAndFeel (&overlay);
        add (quiet, at (160, 112, 140, 24));

        rate.addItem ("60 fps", 1);
        rate.setSelectedId (1, juce::dontSendNotification);
        add (rate, at (12, 146, 120, 24));

        previous.setLookAndFeel (&symbol);
        add (previous, at (140, 146, 28, 24));
        next.setLookAndFeel (&symbol);
        add (next, at (172, 146, 28, 24));

        tip.setLookAndFeel (&bubble);
        add (tip, at (210, 146, 170, 24));

        cancel.setLookAndFeel (&buttons);
        add (cancel, at (200, 184, 80, 26));
        save.setLookAndFeel (&overlay);
        add (save, at (290, 184, 90, 26));

        // The size must be set by the end of the constructor, because the dialog window fits
        // itself to its content when it takes it over. At 1.5 this is 600 by 330.
        setSize (scaled (400, s), scaled (220, s));
    }

    // Once the loop has cleared the children's own styles they fall back to this component's, so
    // that one is cleared last. After that nothing in here refers to a style member about to be
    // destroyed.
    ~OverlayContent() override
    {
        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);

        setLookAndFeel (nullptr);
    }

    // The children are members and stay owned by this object; adding them merely puts them in the
    // component tree.
    void add (juce::Component& c, juce::Rectangle<int> bounds)
    {
        addAndMakeVisible (c);
        c.setBounds (bounds);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffeeeeee)); }

    LookAndFeelOverlay overlay;
    LookAndFeelOverlayButton buttons;
    LookAndFeelBigLabel big;
    LookAndFeelOverlaySymbol symbol;
    LookAndFeelOverlayCheckbox checkbox;
    LfTextEditor text;
    LfBubbleTextEditor bubble;

    juce::Label title { "title", "Save preset" };
    juce::ToggleButton general { "General" }, mouse { "Mouse" };
    juce::Label nameLabel { "label", "Name" };
    juce::TextEditor name;
    juce::ToggleButton tips { "Show tips" }, quiet { "Quiet" };
    juce::ComboBox rate;
    juce::TextButton previous { glyph (IconGlyph::caretUp) }, next { glyph (IconGlyph::caretDown) };
    juce::Label tip { "tip", "Drag to move a band" };
    juce::TextButton cancel { "Cancel" }, save { "Save" };
};

TEST_P (StyleSnapshots, Dialog)
{
    const float s = GetParam();
    // Declared before the window so that it outlives it.
    LookAndFeelOverlay windowStyle;
    windowStyle.scale = s;

    juce::DocumentWindow window ("Save preset", juce::Colour (0xffeeeeee), juce::DocumentWindow::closeButton, true);
    window.setLookAndFeel (&windowStyle);
    // With a native title bar the system would paint the bar and the style's drawing would not
    // appear in the picture.
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (scaled (30, s));
    // The window takes ownership of the content, and the true makes it resize to fit the content's
    // size.
    window.setContentOwned (new OverlayContent (s), true);
    window.setVisible (true);
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return window.isShowing(); }, 10000));

    const auto picture = kzvtest::snapshotOf (window);
    kzvtest::writeSnapshot (picture, "overlay_dialog", s);
    EXPECT_EQ (picture.getWidth(), window.getWidth());

    // Right in the title bar, left of the close button: its gradient, light at the top.
    const auto top = picture.getPixelAt (window.getWidth() / 2 + scaled (60, s), scaled (3, s));
    EXPECT_GT (top.getRed(), 0xe0);

    // The order matters: clearing the content deletes the OverlayContent along with its own
    // styles, then the window drops windowStyle while that still exists. The final pump handles
    // messages left over from hiding the window before the next test starts.
    window.setVisible (false);
    window.clearContentComponent();
    window.setLookAndFeel (nullptr);
    kzvtest::pumpUntilQuiet();
}

TEST_P (StyleSnapshots, Alert)
{
    const float s = GetParam();
    LookAndFeelOverlay style;
    style.scale = s;

    // The caller owns the returned window, hence the unique_ptr. The count of 2 goes with the two
    // captions, and the third caption is left empty.
    std::unique_ptr<juce::AlertWindow> alert (
        style.createAlertWindow ("Overwrite preset", "A preset named \"Gentle air\" exists already. Overwrite it?",
                                 "Overwrite", "Cancel", {}, juce::MessageBoxIconType::WarningIcon, 2, nullptr));
    alert->setLookAndFeel (&style);

    // The alert is drawn straight into the picture without being run modally, so no answer is
    // awaited. It sits at (10, 10) inside a 10 pixel margin, which is why the sample below adds 10
    // to both coordinates.
    const auto picture = kzvtest::paintSnapshot (
        alert->getWidth() + 20, alert->getHeight() + 20,
        [&] (juce::Graphics& g) { g.drawImageAt (kzvtest::snapshotOf (*alert), 10, 10); }, juce::Colour (0xff606060));
    kzvtest::writeSnapshot (picture, "overlay_alert", s);

    // The body below the band is the light grey face.
    EXPECT_EQ (picture.getPixelAt (10 + 6, 10 + alert->getHeight() - 8).getARGB(), 0xffeeeeeeu);
    alert->setLookAndFeel (nullptr);
}

TEST_P (StyleSnapshots, Tooltips)
{
    const float s = GetParam();
    LookAndFeelContextMenu contextMenu;
    LookAndFeelToolbar toolbar;
    LookAndFeelOverlay overlay;
    contextMenu.scale = toolbar.scale = overlay.scale = s;
    const juce::String tip = "Copies the whole state of the plug-in as text, to paste into another instance";

    int y = 10;
    std::vector<std::pair<juce::Rectangle<int>, juce::ScalableLookAndFeel*>> boxes;

    for (auto* style : { (juce::ScalableLookAndFeel*) &contextMenu, (juce::ScalableLookAndFeel*) &toolbar,
                         (juce::ScalableLookAndFeel*) &overlay })
    {
        // Just the width and height are used. The position argument and parent area are empty
        // because the boxes are stacked by this test.
        const auto bounds = style->getTooltipBounds (tip, {}, {});
        boxes.push_back ({ juce::Rectangle<int> (10, y, bounds.getWidth(), bounds.getHeight()), style });
        // y ends as the picture height, including a 10 pixel margin under the last box. Three
        // boxes 20 high would sit at 10, 40 and 70 and leave y at 100.
        y += bounds.getHeight() + 10;
    }

    const auto picture = kzvtest::paintSnapshot (scaled (600, s), y, [&] (juce::Graphics& g) {
        for (const auto& [box, style] : boxes)
        {
            // Restores origin and clip after each box; otherwise the offsets would add up from one
            // tooltip to the next. The clip cuts off whatever a style draws beyond the size it
            // asked for, so a wrong measurement shows in the picture.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (box.getPosition());
            g.reduceClipRegion (0, 0, box.getWidth(), box.getHeight());
            style->drawTooltip (g, tip, box.getWidth(), box.getHeight());
        }
    });
    kzvtest::writeSnapshot (picture, "tooltips", s);
    EXPECT_EQ (picture.getHeight(), y);
}

// Without this registration the parameterised tests above would have no scales to run with.
INSTANTIATE_TEST_SUITE_P (Scales, StyleSnapshots, testing::ValuesIn (kzvtest::interfaceScales), ScaleName());
} // namespace
