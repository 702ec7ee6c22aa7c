/*
 * Checks the colours, typefaces, glass shading, push buttons and toggle buttons that SmartActionLF
 * produces. The colour tests read findColour and compare it with the reference table, the local
 * ownRows map and a plain V4 style. The drawing tests share one path: set the scale on the style,
 * run a draw call or a component's paint through record, then compare the recorded drawings with
 * areas, colours and glyphs worked out in the test. The expected glass comes from glassColours,
 * and one test pins the same shading to hand-written ARGB values, so an error common to the helper
 * and the style would show there.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"
#include "gui/toolkit/ColourTable.h"
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/ReferenceColourTable.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionBigRotarySliderLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionGlasButtonLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionNakedBigLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionSmallRotarySliderLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionSymbolLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionVerticalCheckboxLF.h"
#include "tests/gui/toolkit/lookandfeel/smartaction/SmartActionTestSupport.h"

#include <map>
#include <memory>

// The Didud Era look-and-feel's colours, fonts, glass body, push buttons and tick boxes.
namespace
{
using namespace smartactiontest;

// The design's changes to the reference table: eight values, one row added.
const std::map<std::uint32_t, std::uint32_t> ownRows = {
    { 0x1000100, 0xff424242 }, // TextButton::buttonColourId
    { 0x1000200, 0xffffffff }, // TextEditor::backgroundColourId
    { 0x1000700, 0xff323232 }, // PopupMenu::backgroundColourId
    { 0x1000601, 0xffffffff }, // PopupMenu::headerTextColourId
    { 0x1000900, 0x99222222 }, // PopupMenu::highlightedBackgroundColourId
    { 0x1001300, 0xff424242 }, // Slider::thumbColourId
    { 0x1001500, 0xff000000 }, // Slider::textBoxBackgroundColourId
    { 0x1003210, 0x20000000 }, // Toolbar::separatorColourId
    { 0x1005701, 0xffffffff }, // DocumentWindow::textColourId
};

// Every id the reference table names, DocumentWindow::textColourId and a few ids no table names.
std::vector<int> idsToCompare()
{
    // The count of differences in the first test adds one per entry of this list that differs, so
    // an id listed twice would be counted twice. The extra ids below must therefore be ones that
    // the reference table does not name.
    std::vector<int> ids;

    for (const auto& row : referenceColourTable)
        ids.push_back ((int) row.id);

    for (const int id : { (int) juce::DocumentWindow::textColourId, (int) juce::ToggleButton::tickColourId,
                          (int) juce::ToggleButton::tickDisabledColourId, (int) juce::ScrollBar::trackColourId })
        ids.push_back (id);

    return ids;
}

// Two checks complete each other: the loop reports exactly which id has a wrong value, and the
// count at the end limits the number of differences, including those for ids outside the table.
TEST (SmartActionLF, OnlyItsOwnRowsDifferFromTheReferenceTable)
{
    struct ReferenceStyle : juce::ScalableLookAndFeel
    {
        // The reference table applied to a bare ScalableLookAndFeel gives the baseline against
        // which the differences are counted.
        ReferenceStyle() { applyColourTable (*this, referenceColourTable); }
    };

    const SmartActionLF lookAndFeel;
    const ReferenceStyle reference;
    // Supplies the expected value for the ids that must stay as JUCE's V4 style sets them.
    const juce::LookAndFeel_V4 plain;

    EXPECT_EQ (lookAndFeel.scale, 1.0f);

    for (const auto& row : referenceColourTable)
    {
        const auto actual = lookAndFeel.findColour ((int) row.id).getARGB();

        // This id has to be tested first. The reference table has a row for it, so the last branch
        // would demand the table's colour where the V4 colour is required.
        if (row.id == juce::Label::textWhenEditingColourId)
            EXPECT_EQ (actual, plain.findColour ((int) row.id).getARGB())
                << "the edited label's text keeps the V4 colour";
        else if (const auto own = ownRows.find (row.id); own != ownRows.end())
            EXPECT_EQ (actual, own->second) << juce::String::toHexString ((int) row.id);
        else
            EXPECT_EQ (actual, row.argb) << juce::String::toHexString ((int) row.id);
    }

    EXPECT_EQ (lookAndFeel.findColour (juce::DocumentWindow::textColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff424242u);

    // Ids that no table names keep the V4 values.
    for (const int id : { (int) juce::ToggleButton::tickColourId, (int) juce::ScrollBar::trackColourId })
        EXPECT_EQ (lookAndFeel.findColour (id), plain.findColour (id));

    int differing = 0;

    for (const int id : idsToCompare())
        if (lookAndFeel.findColour (id) != reference.findColour (id))
            ++differing;

    // The eight changed values, DocumentWindow::textColourId only if V4's differs, and the
    // edited label's text, which the reference table sets to black.
    const bool windowTextDiffers = reference.findColour (juce::DocumentWindow::textColourId).getARGB() != 0xffffffffu;
    // If the baseline's window text is already white, the added row changes nothing and the total
    // is 8 + 0 + 1 = 9; otherwise it is 8 + 1 + 1 = 10.
    EXPECT_EQ (differing, 8 + (windowTextDiffers ? 1 : 0) + 1);
}

TEST (SmartActionLF, TheSevenStylesReportExactlyItsColours)
{
    const SmartActionLF base;
    std::vector<std::unique_ptr<SmartActionLF>> styles;
    styles.push_back (std::make_unique<SmartActionVerticalCheckboxLF>());
    styles.push_back (std::make_unique<SmartActionSymbolLF>());
    styles.push_back (std::make_unique<SmartActionGlasButtonLF>());
    styles.push_back (std::make_unique<SmartActionNakedLF>());
    styles.push_back (std::make_unique<SmartActionNakedBigLF>());
    styles.push_back (std::make_unique<SmartActionBigRotarySliderLF>());
    styles.push_back (std::make_unique<SmartActionSmallRotarySliderLF>());

    // The styles are held through base pointers, and typeid on the dereferenced pointer gives the
    // derived type, so a failure message names the style at fault as well as the colour id.
    for (const auto& style : styles)
    {
        EXPECT_EQ (style->scale, 1.0f);

        for (const int id : idsToCompare())
            EXPECT_EQ (style->findColour (id), base.findColour (id))
                << typeid (*style).name() << " " << juce::String::toHexString (id);
    }
}

// Family, weight, slant and height must make no difference. The typefaces are compared by address,
// so the style has to hand out the shared instance itself; an equal face loaded a second time
// would fail.
TEST (SmartActionLF, EveryFontGetsTheRegularTypeface)
{
    SmartActionLF lookAndFeel;
    const auto regularFace = SharedFonts::getRegularTypeface();

    for (const auto& font :
         { juce::Font (14.0f), juce::Font (14.0f, juce::Font::bold), juce::Font (20.0f, juce::Font::italic),
           juce::Font ("Serif", 12.0f, juce::Font::bold | juce::Font::italic), SharedFonts::getSemiboldFont (14.0f) })
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (font).get(), regularFace.get())
            << font.getTypefaceName() << " " << font.getTypefaceStyle();
}

// This font ignores the scale because drawButtonText sets the height itself, to 14 times the
// scale. A change that scaled the font here too would alter the contract of getDefaultFont without
// changing the size of the drawn text.
TEST (SmartActionLF, TheDefaultButtonFontIsSemiboldFourteenAtEveryScale)
{
    SmartActionLF lookAndFeel;
    juce::TextButton button ("LEARN");

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        EXPECT_TRUE (sameFont (semibold (14.0f), lookAndFeel.getDefaultFont (button))) << s;
    }
}

// ---------------------------------------------------------------------------------------------
// The glass body

struct GlassState
{
    bool highlighted;
    bool down;
    bool enabled;
};

TEST (SmartActionLF, TheGlassBodyInEveryStateAtEveryScale)
{
    // The flags run highlighted, down, enabled, so the last row is a button that is pressed and
    // disabled at once.
    const GlassState states[] = { { false, false, true }, { true, false, true },   { false, true, true },
                                  { true, true, true },   { false, false, false }, { true, true, false } };
    // The third base has an alpha of 0x80, so the shading is also tested on a colour that is not
    // opaque.
    const juce::Colour bases[] = { juce::Colour (0xff424242), juce::Colour (0xff2a6fd0), juce::Colour (0x80cc0066) };
    SmartActionLF lookAndFeel;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;

        for (const auto& state : states)
            for (const auto base : bases)
            {
                SCOPED_TRACE (testing::Message()
                              << "scale " << s << " highlighted " << state.highlighted << " down " << state.down
                              << " enabled " << state.enabled << " base " << base.toDisplayString (true));

                const auto drawings = record ([&] (juce::Graphics& g) {
                    // The corner stays at (3, 5) while the size follows the scale: at 1.5 the body
                    // would measure 144 by 36. A corner away from the origin also exposes a draw
                    // call that ignores x or y.
                    lookAndFeel.drawGlassButton (g, 3.0f, 5.0f, 96.0f * s, 24.0f * s, state.highlighted, state.down,
                                                 state.enabled, base);
                });

                // One body is exactly four fills. The hand-value test below picks layers by index,
                // so it depends on this number and on their order.
                ASSERT_EQ (drawings.size(), 4u);
                EXPECT_TRUE (drewGlass (drawings, 3.0f, 5.0f, 96.0f * s, 24.0f * s, s,
                                        glassColours (base, state.highlighted, state.down, state.enabled)));
            }
    }
}

TEST (SmartActionLF, GlassColoursAgainstHandValues)
{
    SmartActionLF lookAndFeel;
    const auto glass = [&] (bool highlighted, bool down, bool enabled) {
        return record ([&] (juce::Graphics& g) {
            lookAndFeel.drawGlassButton (g, 0.0f, 0.0f, 80.0f, 20.0f, highlighted, down, enabled,
                                         juce::Colour (0xff424242));
        });
    };

    // Reads one end of a layer's gradient, 0 for the first colour and 1 for the second. The layer
    // must have a gradient fill, because the pointer is followed without a check.
    const auto colourAt = [] (const std::vector<RecordedDrawing>& drawings, size_t layer, int end) {
        return drawings[layer].fill.gradient->getColour (end).getARGB();
    };

    // The grey of the panel's push buttons: brightness 66/255 times 0.95, 0.475, 1.3, 1.04, 1, 0.5.
    const auto normal = glass (false, false, true);
    // Each product is rounded to the nearest whole value: 66 * 0.95 = 62.7 gives 63, 0x3f; 66 *
    // 0.475 = 31.35 gives 31, 0x1f; 66 * 1.3 = 85.8 gives 86, 0x56; 66 * 1.04 = 68.64 gives 69,
    // 0x45.
    EXPECT_EQ (colourAt (normal, 1, 0), 0xff3f3f3fu);
    EXPECT_EQ (colourAt (normal, 1, 1), 0xff1f1f1fu);
    EXPECT_EQ (colourAt (normal, 2, 0), 0xff565656u);
    EXPECT_EQ (colourAt (normal, 2, 1), 0xff454545u);
    EXPECT_EQ (colourAt (normal, 3, 0), 0xff424242u);
    EXPECT_EQ (colourAt (normal, 3, 1), 0xff212121u);

    // Highlighted: only the face, times 1.2.
    const auto highlighted = glass (true, false, true);
    EXPECT_EQ (colourAt (highlighted, 1, 0), 0xff3f3f3fu);
    // The face's upper end is 66 * 1.2 = 79.2, so 79 or 0x4f, and its lower end is 66 * 0.5 * 1.2
    // = 39.6, so 40 or 0x28.
    EXPECT_EQ (colourAt (highlighted, 3, 0), 0xff4f4f4fu);
    EXPECT_EQ (colourAt (highlighted, 3, 1), 0xff282828u);

    // Pressed: 0.7 of every colour, the highlight ignored.
    const auto pressed = glass (true, true, true);
    // 62.7 * 0.7 = 43.89 gives 44, 0x2c, and 66 * 0.7 = 46.2 gives 46, 0x2e. If the highlight
    // still counted, the face would be 66 * 1.2 * 0.7 = 55.4, which is 0x37.
    EXPECT_EQ (colourAt (pressed, 1, 0), 0xff2c2c2cu);
    EXPECT_EQ (colourAt (pressed, 3, 0), 0xff2e2e2eu);

    // Disabled: the top of the outer body at half alpha, the rest at half brightness.
    const auto disabled = glass (false, false, false);
    EXPECT_EQ (colourAt (disabled, 1, 0), 0x803f3f3fu);
    // 66 * 1.3 * 0.5 = 42.9 gives 43, 0x2b, and the face gives 66 * 0.5 = 33, 0x21.
    EXPECT_EQ (colourAt (disabled, 2, 0), 0xff2b2b2bu);
    EXPECT_EQ (colourAt (disabled, 3, 0), 0xff212121u);
}

TEST (SmartActionLF, TheTickBoxPinkIsDesaturatedByAFiftieth)
{
    SmartActionLF lookAndFeel;
    juce::ToggleButton button;

    const auto drawings = record ([&] (juce::Graphics& g) {
        // The box is unticked, enabled, not highlighted and not pressed. Nothing but the four
        // glass fills is drawn, and the face's first colour is the base at factor 1, so the pink
        // can be read from it directly.
        lookAndFeel.drawTickBox (g, button, 0.0f, 0.0f, 18.0f, 18.0f, false, true, false, false);
    });

    ASSERT_EQ (drawings.size(), 4u);
    // The red, 204, stays as it is. At 0.95 of full saturation the green rises from 0 to 204 *
    // 0.05 = 10.2, 0x0a, and the blue from 0x66 to 204 * 0.525 = 107.1, 0x6b.
    EXPECT_EQ (drawings[3].fill.gradient->getColour (0).getARGB(), 0xffcc0a6bu);
    EXPECT_EQ (juce::Colour (0xffcc0066).withMultipliedSaturation (0.95f).getARGB(), 0xffcc0a6bu);
}

// ---------------------------------------------------------------------------------------------
// Push buttons

TEST (SmartActionLF, PushButtonsDrawTheGlassInTheirOwnColourAndState)
{
    SmartActionLF lookAndFeel;

    struct Case
    {
        juce::Button::ButtonState state;
        bool enabled;
        bool highlighted;
        bool down;
    };

    // JUCE counts a pressed button as hovered too, so buttonDown reaches the style with both flags
    // set.
    const Case cases[] = { { juce::Button::buttonNormal, true, false, false },
                           { juce::Button::buttonOver, true, true, false },
                           { juce::Button::buttonDown, true, true, true },
                           { juce::Button::buttonNormal, false, false, false } };

    for (const float s : testScales)
        for (const auto& c : cases)
            for (const bool ownColour : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "scale " << s << " state " << (int) c.state << " enabled "
                                                 << c.enabled << " own colour " << ownColour);
                lookAndFeel.scale = s;
                juce::TextButton button ("LEARN");
                button.setLookAndFeel (&lookAndFeel);
                // Component sizes are whole pixels: 90 * 1.25 = 112.5 would become 112. The
                // expected body is therefore taken from getWidth and getHeight, not from the
                // scaled numbers.
                button.setSize ((int) (90.0f * s), (int) (24.0f * s));
                button.setEnabled (c.enabled);
                button.setState (c.state);

                // A colour set on the button must win over the style's own 0xff424242.
                if (ownColour)
                    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1e7b4a));

                const auto base = ownColour ? juce::Colour (0xff1e7b4a) : juce::Colour (0xff424242);
                // Painting the whole component also draws the label, so the comparison below keeps
                // only the path fills.
                const auto drawings = record ([&] (juce::Graphics& g) { button.paintEntireComponent (g, false); });

                EXPECT_TRUE (drewGlass (ofKind (drawings, Kind::fillPath), 0.0f, 0.0f, (float) button.getWidth(),
                                        (float) button.getHeight(), s,
                                        glassColours (base, c.highlighted, c.down, c.enabled)));
                // JUCE expects no component to refer to a look-and-feel that is being destroyed,
                // so the button lets go of it first.
                button.setLookAndFeel (nullptr);
            }
}

TEST (SmartActionLF, PushButtonTextRowsFollowTheButtonHeight)
{
    SmartActionLF lookAndFeel;

    struct Case
    {
        int height;
        // Rows left free above and below the text: 0.3 of the height in whole pixels, but at most
        // 4. Height 10 gives 3, height 5 gives 1.5, expected as 2, and height 20 would give 6 and
        // is held at 4.
        int yIndent;
    };

    // A 20-px button draws its text into rows 4 to 15; a small one keeps 0.3 of its height.
    // The text is too wide for one line, so the rows decide the height of its two lines.
    for (const auto c : { Case { 20, 4 }, Case { 10, 3 }, Case { 36, 4 }, Case { 40, 4 }, Case { 5, 2 } })
        for (const float s : testScales)
        {
            SCOPED_TRACE (testing::Message() << "height " << c.height << " scale " << s);
            lookAndFeel.scale = s;
            juce::TextButton button ("Match Loudness");
            button.setSize (70, c.height);

            const auto drawings =
                record ([&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, false); });
            const auto font = semibold (14.0f * s);
            const int w = button.getWidth();
            // For height 20 this is 20 - 2 * 4 = 12 rows, and for height 5 it is 5 - 2 * 2 = 1.
            // The indent and the shadow's offset stay the same at every scale; only the font
            // grows.
            const int rows = c.height - 2 * c.yIndent;

            EXPECT_EQ (glyphColours (drawings),
                       (std::vector<juce::Colour> { juce::Colour (0x55000000), juce::Colours::white }));
            // The shadow's area lies one pixel right of and below the text's but has the same
            // width and height, so both copies break into lines alike.
            EXPECT_TRUE (kzvtest::sameGlyphs (fitted (font, button.getButtonText(), { 2, c.yIndent + 1, w - 2, rows },
                                                      juce::Justification::centred, 2, 0.0f),
                                              glyphsInColour (drawings, juce::Colour (0x55000000))));
            EXPECT_TRUE (kzvtest::sameGlyphs (fitted (font, button.getButtonText(), { 1, c.yIndent, w - 2, rows },
                                                      juce::Justification::centred, 2, 0.0f),
                                              glyphsInColour (drawings, juce::Colours::white)));
        }
}

TEST (SmartActionLF, PushButtonTextTakesTheButtonsColoursDimmedWhenDisabled)
{
    SmartActionLF lookAndFeel;
    juce::TextButton button ("APPLY");
    button.setSize (80, 20);
    // A component's own colours are found before those of a look-and-feel. That matters here
    // because the button is never attached to the style under test.
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd0d0d0));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff0c040));

    struct Case
    {
        bool on;
        bool enabled;
        juce::uint32 colour;
    };

    // Disabling halves the alpha of whichever text colour applies, from 0xff to 0x80. The shadow
    // stays at 0x55000000 in all four cases.
    for (const auto c : { Case { false, true, 0xffd0d0d0 }, Case { true, true, 0xfff0c040 },
                          Case { false, false, 0x80d0d0d0 }, Case { true, false, 0x80f0c040 } })
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        const auto drawings =
            record ([&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, false); });

        EXPECT_EQ (glyphColours (drawings),
                   (std::vector<juce::Colour> { juce::Colour (0x55000000), juce::Colour (c.colour) }))
            << "on " << c.on << " enabled " << c.enabled;
    }
}

// The returned height of 30 must not survive: drawButtonText takes the typeface from
// getDefaultFont and sets the height to 14 * 1.5 = 21. Overriding getDefaultFont in a derived
// style thus changes the face of the label, not its size.
TEST (SmartActionLF, PushButtonTextAsksTheStyleForItsFont)
{
    struct RegularButtons : SmartActionLF
    {
        juce::Font getDefaultFont (juce::Button&) override { return regular (30.0f); }
    };

    RegularButtons lookAndFeel;
    lookAndFeel.scale = 1.5f;
    juce::TextButton button ("CANCEL");
    button.setSize (100, 24);

    const auto drawings = record ([&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, false); });
    const auto glyphs = kzvtest::glyphsDrawn (drawings);

    // With no glyphs recorded, the loop below would pass without checking anything.
    ASSERT_FALSE (glyphs.empty());

    for (const auto& glyph : glyphs)
        EXPECT_TRUE (sameFont (regular (21.0f), glyph.font));
}

// ---------------------------------------------------------------------------------------------
// Toggle buttons and tick boxes

juce::Font iconFont (float height)
{
    return juce::Font (getIconTypeface()).withHeight (height);
}

std::vector<PlacedGlyph> tickAt (float x, float y, float s)
{
    // The side of 38 is the 18-pixel box widened by 10 on each side, so the glyph is centred in an
    // area larger than the box. Callers pass the corner of that widened area, not the corner of
    // the box.
    return plain (iconFont (13.0f * s), juce::String::charToString (IconGlyph::ok), { x, y, 38.0f * s, 38.0f * s },
                  juce::Justification::centred, false);
}

// Pressed glass ignores the highlight, so passing true for it to glassColours covers both cases:
// the pressed shading when down is set and the highlighted shading otherwise.
TEST (SmartActionLF, AToggleBoxIsDrawnHighlightedUnlessPressed)
{
    SmartActionLF lookAndFeel;
    const auto pink = juce::Colour (0xffcc0066).withMultipliedSaturation (0.95f);

    for (const float s : testScales)
        for (const bool down : { false, true })
            for (const bool enabled : { true, false })
            {
                SCOPED_TRACE (testing::Message() << "scale " << s << " down " << down << " enabled " << enabled);
                lookAndFeel.scale = s;
                juce::ToggleButton button ("Bands");
                button.setSize (120, 24);
                button.setEnabled (enabled);

                // The highlighted flag passed in makes no difference.
                for (const bool highlighted : { false, true })
                {
                    const auto drawings = record (
                        [&] (juce::Graphics& g) { lookAndFeel.drawToggleButton (g, button, highlighted, down); });

                    // The box stays at (0, 3) whatever the scale; only its side grows, for example
                    // from 18 to 27 at scale 1.5.
                    EXPECT_TRUE (drewGlass (ofKind (drawings, Kind::fillPath), 0.0f, 3.0f, 18.0f * s, 18.0f * s, s,
                                            glassColours (pink, true, down, enabled)));
                }
            }
}

TEST (SmartActionLF, TheTickOnlyWhenOnAndEnabledWhiteOverADarkCopy)
{
    SmartActionLF lookAndFeel;

    for (const float s : testScales)
        for (const bool on : { false, true })
            for (const bool enabled : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "scale " << s << " on " << on << " enabled " << enabled);
                lookAndFeel.scale = s;
                juce::ToggleButton button ("Bands");
                button.setSize (120, 24);
                button.setToggleState (on, juce::dontSendNotification);
                button.setEnabled (enabled);

                const auto drawings =
                    record ([&] (juce::Graphics& g) { lookAndFeel.drawToggleButton (g, button, false, false); });
                // At scale 1 the white tick's area starts at (-9, -9) with side 38, so its centre
                // is (10, 10), while the box's centre is (9, 12). The dark copy is centred on (11,
                // 11). The shifts of one and two pixels do not grow with the scale.
                const float r = 10.0f * s;
                const auto dark = glyphsInColour (drawings, juce::Colour (0x99000000));
                // The label is white as well, so when a tick is drawn this list holds the tick
                // first and the label's glyphs after it. Taking the first entry below works only
                // while the tick is drawn before the text.
                const auto white = glyphsInColour (drawings, juce::Colours::white);

                if (on && enabled)
                {
                    ASSERT_FALSE (white.empty());
                    EXPECT_TRUE (kzvtest::sameGlyphs (tickAt (-r + 2.0f, 3.0f - r - 1.0f, s), dark));
                    EXPECT_TRUE (kzvtest::sameGlyphs (tickAt (-r + 1.0f, 3.0f - r - 2.0f, s),
                                                      { white.begin(), white.begin() + 1 }));
                    ASSERT_EQ (dark.size(), 1u);
                    EXPECT_LT (dark[0].position.getDistanceFrom (white[0].position + juce::Point<float> (1.0f, 1.0f)),
                               1.0e-3f);
                }
                else
                {
                    EXPECT_TRUE (dark.empty());

                    // An enabled label still leaves white glyphs here, so the typeface, not the
                    // colour, has to prove that none of them is a tick.
                    for (const auto& glyph : white)
                        EXPECT_NE (glyph.font.getTypefacePtr(), getIconTypeface());
                }
            }
}

TEST (SmartActionLF, ToggleTextSitsRightOfTheBoxOverItsShadow)
{
    struct Case
    {
        float scale;
        int shadowX;
        int textX;
        // Each part is cut to whole pixels: at 1.25, 22.5 becomes 22 and 4.375 becomes 4, which
        // gives 26.
        int boxAndGap; // int (18 s) + int (3.5 s)
    };

    const Case cases[] = { { 1.0f, 26, 25, 21 }, { 1.25f, 32, 31, 26 }, { 1.5f, 39, 38, 32 }, { 1.2f, 31, 30, 25 } };

    SmartActionLF lookAndFeel;

    for (const auto& c : cases)
        for (const bool enabled : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "scale " << c.scale << " enabled " << enabled);
            lookAndFeel.scale = c.scale;
            juce::ToggleButton button ("Match the reference loudness");
            button.setSize (140, 30);
            button.setEnabled (enabled);
            button.setColour (juce::ToggleButton::textColourId, juce::Colour (0xffe0e0e0));

            const auto drawings =
                record ([&] (juce::Graphics& g) { lookAndFeel.drawToggleButton (g, button, false, false); });
            const auto font = regular (14.0f * c.scale);
            // Disabling halves both alphas and cuts the fraction: 0xb3 is 179, so 89.5 becomes 89,
            // 0x59, and 127.5 becomes 127, 0x7f. That is one step below the 0x80 of a disabled
            // push button's text, so the two kinds of button need different expected values.
            const auto shadowColour = juce::Colour (enabled ? 0xb3000000 : 0x59000000);
            const auto textColour = juce::Colour (enabled ? 0xffe0e0e0 : 0x7fe0e0e0);
            // The width loses the box and the gap, not the whole of textX: at scale 1 it is 140 -
            // 21 = 119. The vertical starts, 1 for the text and 2 for the shadow, do not scale.
            const int w = button.getWidth() - c.boxAndGap;

            EXPECT_EQ (glyphColours (drawings), (std::vector<juce::Colour> { shadowColour, textColour }));
            EXPECT_TRUE (kzvtest::sameGlyphs (fitted (font, button.getButtonText(), { c.shadowX, 2, w, 30 },
                                                      juce::Justification::centredLeft, 10, 0.0f),
                                              glyphsInColour (drawings, shadowColour)));
            EXPECT_TRUE (kzvtest::sameGlyphs (fitted (font, button.getButtonText(), { c.textX, 1, w, 30 },
                                                      juce::Justification::centredLeft, 10, 0.0f),
                                              glyphsInColour (drawings, textColour)));
        }
}

TEST (SmartActionLF, AToggleButtonPaintsThroughTheLookAndFeel)
{
    SmartActionLF lookAndFeel;
    juce::ToggleButton button ("Bands");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (100, 24);
    button.setToggleState (true, juce::dontSendNotification);

    const auto painted = record ([&] (juce::Graphics& g) { button.paintEntireComponent (g, false); });
    // The direct call serves as the expected result. A button that is neither hovered nor pressed
    // must pass false for both flags and add no drawing of its own; being toggled on, it also
    // covers the tick.
    const auto direct = record ([&] (juce::Graphics& g) { lookAndFeel.drawToggleButton (g, button, false, false); });

    EXPECT_TRUE (sameDrawings (direct, painted));
    button.setLookAndFeel (nullptr);
}

TEST (SmartActionLF, AToggleButtonWidensToItsText)
{
    SmartActionLF lookAndFeel;

    for (const int height : { 14, 20, 30, 50 })
    {
        juce::ToggleButton button ("Sidechain only");
        button.setBounds (7, 9, 10, height);
        lookAndFeel.changeToggleButtonWidthToFitText (button);

        // Height 14 gives a font height of 8.4 and 20 gives 12, while 30 and 50 stop at 13. The
        // room added to the text is 22, 28, 32 and 32 pixels. Position and height must be kept,
        // and the initial width of 10 has no part in the result.
        const juce::Font font (std::min (13.0f, 0.6f * (float) height));
        EXPECT_EQ (
            button.getBounds(),
            juce::Rectangle<int> (7, 9, font.getStringWidth ("Sidechain only") + std::min (24, height) + 8, height))
            << height;
    }
}
} // namespace
