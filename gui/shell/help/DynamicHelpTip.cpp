/*
 * Lays out and paints the help bubble: layoutBubble picks a side of the region, sizes the bubble
 * round the text box and moves or flips it when it leaves the display areas. It returns bounds in
 * the owner's coordinates and leaves its displacement in screenOffset, which paint uses to aim the
 * arrow. The text box must have its final size, and regionArea, side and maxWidth their values,
 * before the layout runs.
 */
#include "gui/shell/help/DynamicHelpTip.h"

#include "gui/shell/help/HelpRegion.h"
#include "gui/toolkit/SharedFonts.h"

#include <cmath>

DynamicHelpTip::DynamicHelpTip (juce::Component& ownerComponent,
                                std::function<std::vector<juce::Rectangle<int>>()> areas)
    : owner (ownerComponent), displayAreas (std::move (areas))
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);

    textBox.setMultiLine (true, true);
    textBox.setReadOnly (true);
    textBox.setScrollbarsShown (false);
    textBox.setInterceptsMouseClicks (false, false);
    textBox.setLookAndFeel (&textLookAndFeel);
    addAndMakeVisible (textBox);
}

DynamicHelpTip::~DynamicHelpTip()
{
    textBox.setLookAndFeel (nullptr);
}

int DynamicHelpTip::rounded (double k) const noexcept
{
    return (int) std::floor (k * (double) scale + 0.5);
}

juce::Rectangle<int> DynamicHelpTip::bubbleAt (int bubbleSide, juce::Point<int> size) const
{
    const auto& r = regionArea;
    // With a region at 100, 50 of 40 by 20 and a bubble of 200 by 80 at scale 1, below gives 20,
    // 84 and left gives -114, 20.
    const int m = rounded (14);

    switch (bubbleSide)
    {
        case HelpRegion::left:
            return { r.getX() - m - size.x, r.getY() + r.getHeight() / 2 - size.y / 2, size.x, size.y };
        case HelpRegion::above:
            return { r.getX() + r.getWidth() / 2 - size.x / 2, r.getY() - m - size.y + 1, size.x, size.y };
        case HelpRegion::right:
            return { r.getRight() + m, r.getY() + r.getHeight() / 2 - size.y / 2, size.x, size.y };
        // Measured from the region's middle, not its bottom edge: the same example gives a top of
        // 74.
        case HelpRegion::centred:
            return { r.getX() + r.getWidth() / 2 - size.x / 2, r.getY() + r.getHeight() / 2 + m, size.x, size.y };
        case HelpRegion::below:
        default:
            return { r.getX() + r.getWidth() / 2 - size.x / 2, r.getBottom() + m, size.x, size.y };
    }
}

juce::Rectangle<int> DynamicHelpTip::layoutBubble()
{
    const int m = rounded (14);
    // The minimum of 180 wins over maxWidth. The height adds three gaps of 9 and a title row of
    // 20: text 60 high gives 107 at scale 1.
    const juce::Point<int> size (
        juce::jmax (juce::jmin (textBox.getWidth() + 2 * rounded (9), rounded (maxWidth)), rounded (180)),
        textBox.getHeight() + 3 * rounded (9) + rounded (20));

    textBox.setIndents (0, 0);
    // m is the window's border around the bubble; at scale 1 the text starts 38 down inside the
    // bubble and leaves 9 below it.
    textBox.setTopLeftPosition (rounded (9) + m, rounded (18) + rounded (20) + m);

    screenOffset = {};
    const int resolvedSide = side == HelpRegion::automatic ? chooseSide() : side;
    auto bubble = bubbleAt (resolvedSide, size);

    const auto areas = displayAreas != nullptr ? displayAreas() : std::vector<juce::Rectangle<int>>();
    const auto onScreen = owner.localAreaToGlobal (bubble);

    // The areas are tested together, so a bubble lying across two adjoining displays counts as on
    // screen.
    juce::RectangleList<int> screen;

    for (const auto& area : areas)
        screen.addWithoutMerging (area);

    if (areas.empty() || screen.containsRectangle (onScreen))
        return bubble;

    bool fitsHorizontally = true, fitsVertically = true;
    int dx = 0, dy = 0;

    for (const auto& area : areas)
    {
        fitsHorizontally = fitsHorizontally && onScreen.getX() >= area.getX() && onScreen.getRight() <= area.getRight();
        fitsVertically = fitsVertically && onScreen.getY() >= area.getY() && onScreen.getBottom() <= area.getBottom();

        // An area the bubble does not touch gives no displacement. One ending at 1080 under a
        // bubble ending at 1100 gives dy = -20.
        if (! area.intersects (onScreen))
            continue;

        if (onScreen.getY() < area.getY())
            dy = area.getY() - onScreen.getY();
        else if (onScreen.getBottom() > area.getBottom())
            dy = area.getBottom() - onScreen.getBottom();

        if (onScreen.getX() < area.getX())
            dx = area.getX() - onScreen.getX();
        else if (onScreen.getRight() > area.getRight())
            dx = area.getRight() - onScreen.getRight();
    }

    screenOffset = { dx, dy };

    // A bubble that flips keeps its distance from the region; each displacement is applied
    // once.
    bool movedVertically = false;

    if (! fitsHorizontally)
    {
        if (resolvedSide == HelpRegion::left || resolvedSide == HelpRegion::right)
        {
            bubble = bubbleAt (resolvedSide == HelpRegion::left ? HelpRegion::right : HelpRegion::left, size)
                         .translated (0, dy);
            movedVertically = true;
        }
        else
        {
            bubble.translate (dx, 0);
        }
    }

    if (! fitsVertically)
    {
        // Flipping keeps the bubble from sliding over its region; withX keeps a dx already
        // applied.
        if (resolvedSide == HelpRegion::below || resolvedSide == HelpRegion::above)
            bubble = bubbleAt (resolvedSide == HelpRegion::below ? HelpRegion::above : HelpRegion::below, size)
                         .withX (bubble.getX());
        else if (! movedVertically)
            bubble.translate (0, dy);
    }

    return bubble;
}

int DynamicHelpTip::chooseSide() const
{
    const auto* top = owner.getTopLevelComponent();
    const auto t = top != nullptr ? top->getBounds() : owner.getBounds();
    const auto& r = regionArea;

    // With the top-level component at 0, 0 and 1000 wide, a region starting at 100 gets left and
    // one at 900 right; from 180 to 820 the upper half gets above, the lower half below.
    if (r.getX() < (int) (0.18 * t.getWidth()) || r.getX() > (int) (0.82 * t.getWidth()))
        return r.getX() < t.getX() + t.getWidth() / 2 ? HelpRegion::left : HelpRegion::right;

    return r.getY() < t.getY() + t.getHeight() / 2 ? HelpRegion::above : HelpRegion::below;
}

void DynamicHelpTip::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float half = (float) (rounded (8) / 2);
    const auto offset = screenOffset.toFloat();

    const auto centre = owner.localPointToGlobal (regionArea.getCentre());
    const auto window = getScreenBounds();

    juce::Path bubble;

    // A region centre within the window's width puts the arrow on the top or bottom edge;
    // otherwise it goes on the left or right one.
    if (centre.x >= window.getX() && centre.x < window.getRight())
    {
        // Taking the offset away undoes the bubble's shift: moved 30 to the left, a window 228
        // wide has its arrow at 144 instead of 114.
        if (centre.y < window.getCentreY())
            bubble.addTriangle (w / 2 - half - offset.x, 14.0f, w / 2 + half - offset.x, 14.0f, w / 2 - offset.x, 0.0f);
        else
            bubble.addTriangle (w / 2 - half - offset.x, h - 14.0f, w / 2 + half - offset.x, h - 14.0f,
                                w / 2 - offset.x, h);
    }
    else if (centre.x < window.getCentreX())
    {
        bubble.addTriangle (14.0f, h / 2 - half - offset.y, 14.0f, h / 2 + half - offset.y, 0.0f, h / 2 - offset.y);
    }
    else
    {
        bubble.addTriangle (w - 14.0f, h / 2 - half - offset.y, w - 14.0f, h / 2 + half - offset.y, w,
                            h / 2 - offset.y);
    }

    // Arrow and body share one path, so the shadows follow both; jmax keeps the body from a
    // negative size.
    bubble.addRoundedRectangle (14.0f, 14.0f, juce::jmax (w - 28.0f, 0.0f), juce::jmax (h - 28.0f, 0.0f),
                                (float) rounded (4));

    // This is -1 scaled and rounded as rounded() does it: -1 at scale 1, -2 at scale 2.
    const float up = std::floor (0.5f - scale);
    const float one = (float) rounded (1), two = (float) rounded (2);
    const std::pair<juce::uint32, juce::Point<float>> shadows[] = {
        { 0x30000000, { 0.0f, up } },  { 0x30000000, { up, 0.0f } }, { 0x30000000, { one, 0.0f } },
        { 0x15000000, { 0.0f, one } }, { 0x15000000, { one, one } }, { 0x15000000, { two, two } },
    };

    // Drawn before the white bubble, which covers all but their shifted rims.
    for (const auto& [colour, shift] : shadows)
    {
        g.setColour (juce::Colour (colour));
        g.fillPath (bubble, juce::AffineTransform::translation (shift));
    }

    g.setColour (juce::Colour (0xffffffff));
    g.fillPath (bubble);

    g.setColour (juce::Colour (0xff000000));
    g.setFont (SharedFonts::getSemiboldFont ((float) rounded (16)));
    g.drawText (title, rounded (24), rounded (22), getWidth() - 2 * rounded (23), rounded (20),
                juce::Justification::centredLeft, true);
}
