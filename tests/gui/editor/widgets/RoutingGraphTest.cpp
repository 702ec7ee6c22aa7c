/*
 * Checks the diagram of the bands and the wide band by painting it into a recording context. A
 * fixture joins a real parameter state to the graph: a test writes band settings through the
 * state, paints, and searches the recorded lines, paths and glyphs. Expected positions are rebuilt
 * from a few rounded units, with each band one unit further right and down than the one before.
 * The tests cover text placement, the dashed lead to the wide band, colours, the side rails and
 * the fade on bypass. One last case paints a graph that has no state at all.
 */
#include "gui/editor/widgets/RoutingGraph.h"
#include "gui/editor/widgets/RomanNumerals.h"
#include "gui/toolkit/ColourAlpha.h"
#include "gui/toolkit/SharedFonts.h"
#include "params/state/StateController.h"
#include "processor/ProductParameterIndex.h"
#include "product/ProductParameters.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kzvtest::RecordedDrawing;
using Kind = RecordedDrawing::Kind;
using namespace ProductParam;

// The numbers are written to the band's dynamics parameter as they stand, so they must match its
// values. In the diagram, on is marked "t", or "ts" when split, and sticky is marked "*".
enum class Dynamics
{
    off = 0,
    on = 1,
    sticky = 2
};

// The defaults describe a band that is switched off, so a test fills in only the bands it needs.
struct BandSetting
{
    bool active = false;
    Dynamics dynamics = Dynamics::off;
    bool split = false;
};

// The product's parameters with the bands, bypass and wide-band dynamics as given.
struct GraphFixture
{
    GraphFixture() { graph.setStateController (&state); }

    // Takes the value in the parameter's own units and converts it, because the state is written
    // in normalised form.
    void set (int index, double value)
    {
        state.setNormalisedFromEditor (index, state.getManager().getParameter (index).convertToNormalised (value));
    }

    // Writes every band on each call, including the ones left at their defaults, so nothing
    // remains from an earlier call.
    void setBands (const std::array<BandSetting, bandCount>& bands, bool bypass = false, bool wideDynamics = false)
    {
        for (int i = 0; i < bandCount; ++i)
        {
            set (bandIndex (i, bandActive), bands[(size_t) i].active ? 1.0 : 0.0);
            set (bandIndex (i, bandDynActive), (double) (int) bands[(size_t) i].dynamics);
            set (bandIndex (i, bandDynSplit), bands[(size_t) i].split ? 1.0 : 0.0);
        }

        set (masterBypass, bypass ? 1.0 : 0.0);
        set (wideDynActive, wideDynamics ? 1.0 : 0.0);
    }

    std::vector<RecordedDrawing> paint (float scale = 1.0f)
    {
        graph.setScale (scale);
        // The bounds stay the same at every scale. Since paint is called directly, the "+" at x =
        // 147 for scale 1.5 is recorded although it lies outside them.
        graph.setBounds (0, 0, 130, 110);
        kzvtest::RecordingGraphicsContext context;
        juce::Graphics g (context);
        graph.paint (g);
        return context.getDrawings();
    }

    // Declared before the graph, which is handed its address, so the state is destroyed after the
    // graph.
    StateController state { ProductParameters::createParameters(), "KZV Vesk ZQ.conf" };
    RoutingGraph graph;
};

// Vertical strokes (drawn as lines or thin filled paths) whose centre lies at x.
std::vector<RecordedDrawing> verticalsAt (const std::vector<RecordedDrawing>& drawings, float x)
{
    std::vector<RecordedDrawing> found;

    for (const auto& d : drawings)
    {
        if (d.kind == Kind::drawLine && d.line.isVertical() && std::abs (d.line.getStartX() - x) < 1.0e-3f)
            found.push_back (d);

        if (d.kind == Kind::fillPath)
        {
            const auto bounds = d.path.getBoundsTransformed (d.transform);

            // The size limits keep out circles, which are too wide, and specks, which are too low.
            // The bounds are taken after the transform, so they are in the same coordinates as x.
            if (bounds.getWidth() < 2.5f && bounds.getHeight() > 1.5f && std::abs (bounds.getCentreX() - x) < 1.0e-3f)
                found.push_back (d);
        }
    }

    return found;
}

// Scales the brightness and keeps the alpha: a faded line turns darker, not transparent.
juce::Colour brightened (juce::uint32 argb, float f)
{
    return juce::Colour (argb).withMultipliedBrightness (f);
}

TEST (RoutingGraph, DrawsEveryTextOfTheDiagramInPlace)
{
    GraphFixture fixture;
    std::array<BandSetting, bandCount> bands {};
    bands[0] = { true, Dynamics::sticky, false };
    bands[1] = { true, Dynamics::on, false };
    bands[2] = { false, Dynamics::on, true };
    fixture.setBands (bands, false, true);

    for (const float s : { 1.0f, 1.25f, 1.5f })
    {
        const auto drawings = fixture.paint (s);
        const auto R = [s] (float v) { return (float) std::floor (v * s + 0.5f); };
        const float u = R (12.0f);
        // Half a unit, cut to a whole pixel: at 1.25 the unit is 15 and v is 7, not 7.5.
        const auto v = (float) ((int) u / 2);
        const float y0 = R (5.0f);
        const auto semibold = SharedFonts::getSemiboldFont (u);
        const auto regular = SharedFonts::getRegularFont (u);

        std::vector<kzvtest::PlacedGlyph> expected;
        // Lays the expected text out with the same fonts instead of listing glyph positions, so
        // only the boxes and justifications are fixed here.
        const auto add = [&expected] (const juce::Font& font, const juce::String& text, juce::Rectangle<float> box,
                                      juce::Justification justification) {
            const auto glyphs = kzvtest::glyphsOf (kzvtest::layOutText (font, text, box, justification, true));
            expected.insert (expected.end(), glyphs.begin(), glyphs.end());
        };

        add (semibold, "WIDEBAND", { R (20.0f), y0 + 0.5f + 7.0f * u, 6.0f * u, u }, juce::Justification::centred);
        add (semibold, "t", { R (82.0f), y0 - 1.0f + 7.0f * u, 2.0f * u, u }, juce::Justification::left);

        // One entry for each band, indexed by the loop below; a null entry means the band carries
        // no mark.
        const char* marks[] = { "*", "t", "ts", nullptr, nullptr, nullptr };

        for (int i = 0; i < bandCount; ++i)
        {
            const auto fi = (float) i;
            add (regular, toRoman (i + 1), { R (20.0f) + fi * u, y0 + fi * u, u, u }, juce::Justification::centred);

            if (marks[i] != nullptr)
                add (semibold, marks[i], { R (33.0f) + fi * u, y0 - 6.0f + fi * u, 2.0f * u, u },
                     juce::Justification::left);
        }

        add (semibold, "+", { R (98.0f), y0 + 0.5f + 7.0f * u, u, u }, juce::Justification::centred);
        EXPECT_TRUE (kzvtest::sameGlyphs (expected, kzvtest::glyphsDrawn (drawings))) << s;

        // Only the band whose dynamics follow the wide band leads down to it.
        const auto leadX = [&] (int band) { return R (20.0f) + 0.5f + v + (float) band * u; };
        EXPECT_TRUE (verticalsAt (drawings, leadX (0)).empty()) << s;
        EXPECT_FALSE (verticalsAt (drawings, leadX (1)).empty()) << s;
        EXPECT_TRUE (verticalsAt (drawings, leadX (2)).empty()) << s;

        // From below band II's circle down to the wide band's row.
        float top = 1.0e9f, bottom = -1.0e9f;

        // The lead consists of several dashes, so its extent is gathered over all of them.
        for (const auto& dash : verticalsAt (drawings, leadX (1)))
        {
            const auto bounds = dash.kind == Kind::drawLine
                                    ? juce::Rectangle<float> (dash.line.getStart(), dash.line.getEnd())
                                    : dash.path.getBounds();
            top = std::min (top, bounds.getY());
            bottom = std::max (bottom, bounds.getBottom());
        }

        // At scale 1 the lead starts at 5 + 12 + 0.5 + 12 = 29.5.
        EXPECT_NEAR (top, y0 + u + 0.5f + u, 1.0e-3f) << s;
        EXPECT_LE (bottom, y0 + 7.0f * u + 1.0e-3f) << s;
        // The last dash may end short of the row, by less than 5 units: at scale 1 the bottom lies
        // above 84 and at most at 89.
        EXPECT_GT (bottom, y0 + 7.0f * u - 5.0f * s) << s;
    }
}

TEST (RoutingGraph, TheColoursOfBandsAndMarks)
{
    GraphFixture fixture;
    std::array<BandSetting, bandCount> bands {};
    bands[3] = { true, Dynamics::on, true };
    bands[4] = { false, Dynamics::sticky, false };
    fixture.setBands (bands);

    const auto drawings = fixture.paint();
    // Keeps the drawing order, which gives the fixed indices below their meaning.
    const auto glyphs = [&drawings] {
        std::vector<RecordedDrawing> list;
        for (const auto& d : drawings)
            if (d.kind == Kind::drawGlyph)
                list.push_back (d);
        return list;
    }();

    // "WIDEBAND", I, II, III, IV, "ts", V, "*", VI, "+".
    ASSERT_EQ (glyphs.size(), 8u + 1 + 2 + 3 + 2 + 2 + 1 + 1 + 2 + 1);
    const auto text = withAlphaFraction (juce::Colours::black, 0.95f);
    const auto dimText = withAlphaFraction (juce::Colours::black, 0.95f * 0.5f);
    EXPECT_EQ (glyphs[0].colour(), text);
    EXPECT_EQ (glyphs[8].colour(), dimText);                                               // I, switched off
    EXPECT_EQ (glyphs[14].colour(), text);                                                 // IV, active
    EXPECT_EQ (glyphs[16].colour(), withAlphaFraction (juce::Colour (0xffdddddd), 0.95f)); // "ts"
    EXPECT_EQ (glyphs[19].colour(), withAlphaFraction (juce::Colour (0xff666666), 0.95f)); // "*" of an off band
}

TEST (RoutingGraph, RailsAreLitFromTheTopmostActiveBand)
{
    const float railX[] = { 10.5f, 104.5f };
    const float y0 = 5.0f, u = 12.0f, v = 6.0f;
    // The wide band's row, 5 + 6 + 0.5 + 84 = 95.5, where the lit part of a rail ends.
    const float wideY = y0 + v + 0.5f + 7.0f * u;

    {
        GraphFixture fixture;
        // With no band active, each rail is a single grey stroke and has no lit part.
        fixture.setBands ({});
        const auto drawings = fixture.paint();

        for (const float x : railX)
        {
            const auto rails = verticalsAt (drawings, x);
            ASSERT_EQ (rails.size(), 1u);
            EXPECT_EQ (rails[0].colour(), juce::Colour (0xff666666));
        }
    }

    GraphFixture fixture;
    std::array<BandSetting, bandCount> bands {};
    // Bands III and VI are active; the upper one decides where the light begins.
    bands[2].active = true;
    bands[5].active = true;
    fixture.setBands (bands);
    const auto drawings = fixture.paint();

    for (const float x : railX)
    {
        const auto rails = verticalsAt (drawings, x);
        ASSERT_EQ (rails.size(), 2u);
        // The grey rail is drawn first and the lit part over it, so the order of the two matters.
        EXPECT_EQ (rails[0].colour(), juce::Colour (0xff666666));
        EXPECT_EQ (rails[1].colour(), juce::Colour (0xffdddddd));
        const auto lit = rails[1].path.getBounds();
        // Band III gives 5 + 6 + 0.5 + 24 = 35.5; band VI would give 71.5.
        EXPECT_NEAR (lit.getY(), y0 + v + 0.5f + 2.0f * u, 1.0e-3f);
        EXPECT_NEAR (lit.getBottom(), wideY, 1.0e-3f);
    }
}

TEST (RoutingGraph, FadesWhenBypassedByTheParameterOrTheHost)
{
    struct Case
    {
        bool bypass;
        bool host;
        float opacity;
    };

    // Both kinds of bypass together fade no further than one alone: the opacity stays 0.3.
    const Case cases[] = { { false, false, 1.0f }, { true, false, 0.3f }, { false, true, 0.3f }, { true, true, 0.3f } };

    for (const auto& c : cases)
    {
        GraphFixture fixture;
        std::array<BandSetting, bandCount> bands {};
        bands[0].active = true;
        fixture.setBands (bands, c.bypass);
        fixture.graph.hostBypassed = c.host;
        const auto drawings = fixture.paint();
        // The fade factor is the fourth root of the opacity: 0.3 gives about 0.74.
        const float f = std::sqrt (std::sqrt (c.opacity));

        // The white wide-band line comes first, then the pill.
        ASSERT_GE (drawings.size(), 2u);
        EXPECT_EQ (drawings[0].colour(), brightened (0xffffffff, f)) << c.bypass << c.host;
        EXPECT_EQ (drawings[1].colour(), brightened (0xffffffff, f));

        const auto glyphs = kzvtest::glyphsDrawn (drawings);
        // Without this, the loop below would pass when no glyph was drawn.
        ASSERT_FALSE (glyphs.empty());

        for (const auto& d : drawings)
        {
            if (d.kind == Kind::drawGlyph)
            {
                // Only the first glyph is compared, since later ones take colours that depend on
                // their band.
                EXPECT_EQ (d.colour(), withAlphaFraction (juce::Colours::black, 0.95f * f));
                break;
            }
        }

        // Band I is active: its line is the light colour faded by f.
        bool foundLightLine = false;

        for (const auto& d : drawings)
            if (d.kind == Kind::fillPath && d.colour() == brightened (0xffdddddd, f))
                foundLightLine = true;

        EXPECT_TRUE (foundLightLine);
    }
}

TEST (RoutingGraph, WithoutParametersEveryBandIsOff)
{
    // No state controller is set, so painting has to cope with its absence and still draw the
    // diagram.
    RoutingGraph graph;
    graph.setBounds (0, 0, 130, 110);
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    graph.paint (g);
    EXPECT_FALSE (context.getDrawings().empty());
    EXPECT_FALSE (graph.isOpaque());
}
} // namespace
