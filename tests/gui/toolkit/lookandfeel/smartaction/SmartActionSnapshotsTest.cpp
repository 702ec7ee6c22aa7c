/*
 * Builds a panel out of real components and hand-painted parts, renders it at each interface
 * scale, writes the picture to a file and reads it back to check it. PanelMockup's constructor
 * passes its scale to the styles and places the children through add, which turns coordinates for
 * 100 % into pixels. Its paint method draws what is no child here: title bar, popup menu and
 * tooltip. The test probes pixels at places computed with the same rounding, so a change to the
 * layout must be carried over to the probes.
 */
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionBigRotarySliderLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionGlasButtonLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionNakedBigLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionSmallRotarySliderLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionSymbolLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionVerticalCheckboxLF.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

// A mock-up of the Didud Era panel with every style at the three interface scales, written to
// test-artefacts/ for people to look at. Only the picture's size and a few pixels away from
// any text are checked.
namespace
{
// Rounds to the nearest pixel with halves going up: 21 at 1.5 is 31.5 and gives 32, 21 at 1.25 is
// 26.25 and gives 26.
int scaled (float value, float s)
{
    return (int) std::floor (value * s + 0.5f);
}

struct PanelMockup : juce::Component
{
    explicit PanelMockup (float s) : scale (s)
    {
        // The casts give the list one element type, which a loop over a braced list needs. The
        // scale is set before any child is attached, so no component sees its style at another
        // scale.
        for (SmartActionLF* style : { &base, (SmartActionLF*) &checkbox, (SmartActionLF*) &symbol,
                                      (SmartActionLF*) &selector, (SmartActionLF*) &naked, (SmartActionLF*) &nakedBig,
                                      (SmartActionLF*) &bigKnob, (SmartActionLF*) &smallKnob })
            style->scale = s;

        setSize (scaled (760.0f, s), scaled (520.0f, s));

        add (title, nakedBig, 20, 40, 300, 40);
        title.setText ("Didud Era", juce::dontSendNotification);
        title.setBorderSize ({ 2, 2, 2, 2 });

        const char* captions[] = { "INPUT", "REFERENCE", "OPERATION", "BANDS" };

        // Captions lie 60 apart, at 90, 150, 210 and 270. The first three end 2 above the controls
        // at 112, 172 and 232.
        for (int i = 0; i < 4; ++i)
        {
            auto& caption = captionLabels[(size_t) i];
            add (caption, naked, 20, 90 + 60 * i, 120, 20);
            caption.setText (captions[i], juce::dontSendNotification);
        }

        add (inputSelector, selector, 20, 112, 200, 21);
        inputSelector.setButtonText ("None");
        add (referenceSelector, selector, 20, 172, 200, 21);
        referenceSelector.setButtonText ("From File: Reference Mixes/Album master final v3.wav");

        add (symbols[0], symbol, 226, 112, 24, 21);
        add (symbols[1], symbol, 226, 172, 24, 21);
        add (symbols[2], symbol, 254, 172, 24, 21);
        symbols[0].setButtonText (juce::String::charToString (IconGlyph::folderOpen));
        symbols[1].setButtonText (juce::String::charToString (IconGlyph::save));
        symbols[2].setButtonText (juce::String::charToString (IconGlyph::trash));
        symbols[2].setEnabled (false);

        add (operation, base, 20, 232, 200, 21);
        // Ids count up from 1, so Match is 1, Fit 2 and Tame Resonances 3; the framework keeps 0
        // for no selection.
        operation.addItemList ({ "Match", "Fit", "Tame Resonances" }, 1);
        operation.setSelectedId (1, juce::dontSendNotification);
        add (disabledOperation, base, 226, 232, 110, 21);
        disabledOperation.addItem ("Fit", 1);
        disabledOperation.setSelectedId (1, juce::dontSendNotification);
        disabledOperation.setEnabled (false);

        const char* bands[] = { "1", "2", "3", "4", "5", "6", "W" };

        for (int i = 0; i < 7; ++i)
        {
            auto& band = bandBoxes[(size_t) i];
            add (band, checkbox, 20 + 28 * i, 312, 24, 42);
            band.setButtonText (bands[i]);
            // Bands 2 and 5 (i of 1 and 4) are off, the others on. The first is therefore on when
            // the test probes it for pink, and the last is on but disabled.
            band.setToggleState (i % 3 != 1, juce::dontSendNotification);
        }

        bandBoxes[6].setEnabled (false);

        add (sidechain, base, 20, 364, 130, 24);
        sidechain.setButtonText ("Sidechain");
        sidechain.setToggleState (true, juce::dontSendNotification);
        add (flat, base, 150, 364, 100, 24);
        flat.setButtonText ("Flat");

        const char* buttonTexts[] = { "LEARN", "APPLY", "CANCEL", "Match Loudness" };
        const juce::uint32 colours[] = { 0xffb0305a, 0xff2e7d4f, 0xff424242, 0xff424242 };

        for (int i = 0; i < 4; ++i)
        {
            auto& button = buttons[(size_t) i];
            add (button, base, 20 + 86 * i, 470, i == 3 ? 120 : 80, 26);
            button.setButtonText (buttonTexts[i]);

            // The 0xff424242 entries set no colour, so those buttons keep the one they get without
            // it.
            if (colours[i] != 0xff424242)
                button.setColour (juce::TextButton::buttonColourId, juce::Colour (colours[i]));
        }

        // Put into the hover state by hand, as no mouse is over the picture.
        buttons[3].setState (juce::Button::buttonOver);

        for (auto* knob : { &amount, &fromFrequency, &toFrequency })
        {
            knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            knob->setRange (0.0, 1.0);
        }

        add (amount, bigKnob, 380, 90, 84, 84);
        add (fromFrequency, smallKnob, 380, 200, 56, 56);
        add (toFrequency, smallKnob, 450, 200, 56, 56);
        amount.setValue (0.7);
        fromFrequency.setValue (0.15);
        toFrequency.setValue (0.85);

        add (rangeCaption, naked, 380, 180, 140, 20);
        // One label serves both small knobs below it; the spaces push TO towards the second one.
        rangeCaption.setText ("FROM        TO", juce::dontSendNotification);

        add (gain, base, 380, 280, 70, 21);
        gain.setText ("2.5 dB", juce::dontSendNotification);
        gain.setEditable (true);
        gain.setJustificationType (juce::Justification::centred);
        add (status, base, 460, 280, 140, 21);
        status.setText ("Learning...", juce::dontSendNotification);
    }

    ~PanelMockup() override
    {
        // Children are detached while the styles are still alive. All of them went through add, so
        // the child list covers each component that was given a style.
        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);
    }

    // Takes coordinates at 100 % and rounds position and size separately: x 226 at 1.25 is 282.5
    // and becomes 283. The child does not own its style, so the style must outlive it or be
    // detached first.
    void add (juce::Component& child, juce::LookAndFeel& style, int x, int y, int w, int h)
    {
        child.setLookAndFeel (&style);
        child.setBounds (scaled ((float) x, scale), scaled ((float) y, scale), scaled ((float) w, scale),
                         scaled ((float) h, scale));
        addAndMakeVisible (child);
    }

    juce::Rectangle<int> titleBar() const { return { 0, 0, getWidth(), scaled (32.0f, scale) }; }

    juce::Rectangle<int> menuArea() const
    {
        return { scaled (540.0f, scale), scaled (60.0f, scale), scaled (200.0f, scale), scaled (170.0f, scale) };
    }

    // Runs before the children paint, so they lie on top of it. The parts that move the origin
    // save the state first; without that, each later part would be drawn from the shifted origin.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1c1d1f));

        {
            juce::Graphics::ScopedSaveState state (g);
            base.drawDocumentWindowTitleBar (window, g, getWidth(), titleBar().getHeight(), 0, getWidth(), nullptr,
                                             true);
        }

        // A popup menu as the framework lays it out, item by item.
        const auto menu = menuArea();
        {
            juce::Graphics::ScopedSaveState state (g);
            // The background is given only a width and a height, hence the moved origin; the items
            // below take rectangles in panel coordinates instead.
            g.setOrigin (menu.getPosition());
            base.drawPopupMenuBackground (g, menu.getWidth(), menu.getHeight());
        }

        struct Item
        {
            const char* text;
            bool separator, active, highlighted, ticked, subMenu;
            const char* shortcut;
        };

        // One row per look: ticked, highlighted with a submenu, separator, inactive, and with a
        // shortcut.
        const Item items[] = { { "Pink Noise", false, true, false, true, false, "" },
                               { "From Plugin Instance", false, true, true, false, true, "" },
                               { "", true, true, false, false, false, "" },
                               { "Earlier Learn", false, false, false, false, false, "" },
                               { "Undo", false, true, false, false, false, "Ctrl+Z" } };
        int y = menu.getY() + 2;

        for (const auto& item : items)
        {
            // Only the height is used. Each row is as wide as the menu less 2 at either side, and
            // the next starts where it ends, so rows of any height stack without gaps.
            int width = 0, height = 0;
            base.getIdealPopupMenuItemSize (item.text, item.separator, scaled (24.0f, scale), width, height);
            juce::Graphics::ScopedSaveState state (g);
            base.drawPopupMenuItem (g, { menu.getX() + 2, y, menu.getWidth() - 4, height }, item.separator, item.active,
                                    item.highlighted, item.ticked, item.subMenu, item.text, item.shortcut, nullptr,
                                    nullptr);
            y += height;
        }

        {
            // The scroll arrow at the menu's foot.
            const int arrowHeight = scaled (14.0f, scale);
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({ menu.getX(), menu.getBottom() - arrowHeight });
            base.drawPopupMenuUpDownArrow (g, menu.getWidth(), arrowHeight, false);
        }

        const juce::String tip = "Learns the spectrum of the incoming audio until you press "
                                 "LEARN again";
        // An empty position and parent area are passed, as the tooltip is placed by the origin
        // below. Its saved state needs no block of its own: nothing is painted after it.
        const auto tipBounds = base.getTooltipBounds (tip, {}, {});
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ scaled (380.0f, scale), scaled (330.0f, scale) });
        g.reduceClipRegion (tipBounds); // as in a tooltip window of its own
        base.drawTooltip (g, tip, tipBounds.getWidth(), tipBounds.getHeight());
    }

    // Field order matters: scale is ready before the constructor body uses it, and the styles
    // stand before the components, so they are destroyed after them.
    float scale;
    SmartActionLF base;
    SmartActionVerticalCheckboxLF checkbox;
    SmartActionSymbolLF symbol;
    SmartActionGlasButtonLF selector;
    SmartActionNakedLF naked;
    SmartActionNakedBigLF nakedBig;
    SmartActionBigRotarySliderLF bigKnob;
    SmartActionSmallRotarySliderLF smallKnob;

    // Only handed to the style's title bar drawing; it is created with no buttons and is not put
    // on the desktop.
    juce::DocumentWindow window { "Didud Era", juce::Colours::black, 0, false };
    juce::Label title;
    std::array<juce::Label, 4> captionLabels;
    juce::TextButton inputSelector, referenceSelector;
    std::array<juce::TextButton, 3> symbols;
    juce::ComboBox operation, disabledOperation;
    std::array<juce::ToggleButton, 7> bandBoxes;
    juce::ToggleButton sidechain, flat;
    std::array<juce::TextButton, 4> buttons;
    juce::Slider amount, fromFrequency, toFrequency;
    juce::Label rangeCaption, gain, status;
};

TEST (SmartActionSnapshots, ThePanelMockupAtEachScale)
{
    for (const float s : kzvtest::interfaceScales)
    {
        SCOPED_TRACE (s);
        PanelMockup panel (s);
        // Written and read back, so the checks run on the file a person would open.
        const auto file = kzvtest::writeSnapshot (kzvtest::snapshotOf (panel), "smart_action_panel", s);
        const auto picture = kzvtest::readSnapshot (file);

        ASSERT_TRUE (picture.isValid()) << file.getFullPathName();
        EXPECT_EQ (picture.getBounds(), panel.getLocalBounds());

        // The title bar's dark grey, right of the title.
        EXPECT_EQ (picture.getPixelAt (panel.getWidth() - scaled (40.0f, s), scaled (16.0f, s)),
                   juce::Colour (0xff272727));

        // The LEARN button's glass face in its own red, left of its text.
        const auto learn = panel.buttons[0].getBounds();
        // 0xffb0305a has red 176 and green 48, which are 128 apart; asking for more than 60 leaves
        // room for the gradient's darkening.
        const auto face = picture.getPixelAt (learn.getX() + scaled (5.0f, s), learn.getCentreY());
        EXPECT_GT (face.getRed(), face.getGreen() + 60);

        // The first band's tick box is pink under its caption.
        const auto band = panel.bandBoxes[0].getBounds();
        // At scale 1.25 the probe is 25 + 3 + 18 = 46 pixels down a box that is 53 high.
        const auto box = picture.getPixelAt (band.getX() + scaled (3.0f, s),
                                             band.getY() + (int) (20.0f * s) + 3 + scaled (14.0f, s));
        EXPECT_GT (box.getRed(), box.getGreen() + 60);
        EXPECT_GT (box.getBlue(), box.getGreen());

        // The tooltip is a white box.
        EXPECT_EQ (picture.getPixelAt (scaled (382.0f, s), scaled (332.0f, s)), juce::Colours::white);
    }
}
} // namespace
