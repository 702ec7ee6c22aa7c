/*
 * Draws one curve, or the area between two, over a logarithmic frequency axis, and asks for
 * repaints strip by strip. setData checks and stores the points and their slopes; rebuild turns
 * each row into one y position per pixel column, compares these with the previous columns and
 * requests repaints; paint later builds paths from the current columns and fills them through
 * gradients that fade at the sides. Changes of line, fill, fades and size go through rebuild too.
 * While noData is set, rebuild does nothing and paint draws nothing.
 */
#include "gui/editor/display/PlotLayer.h"

#include "gui/editor/display/MonotoneSpline.h"
#include "gui/toolkit/ColourAlpha.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Room for the points of one path part, reserved once.
constexpr int reservedPathCoordinates = 9852;

// A position inside [low, high]; NaN goes to low.
double clampPosition (double position, double low, double high)
{
    if (position > high)
        return high;

    return position >= low ? position : low;
}

double limitedProportion (double proportion)
{
    return std::clamp (proportion, 0.0, 1.0);
}
} // namespace

PlotLayer::PlotLayer()
{
    setVisible (false);

    for (auto& path : linePaths)
        path.preallocateSpace (reservedPathCoordinates);

    for (auto& path : fillPaths)
        path.preallocateSpace (reservedPathCoordinates);
}

// Replaces one row's points, or returns false and leaves the layer unchanged when they are
// refused. A count of 0 or 1 is accepted and gives a level line, because the spline then evaluates
// to 0. noRebuild leaves the columns as they are, so both rows can be set before a single rebuild.
bool PlotLayer::setData (const double* hz, const double* values, int count, int row, bool noRebuild)
{
    if ((row != 0 && row != 1) || hz == nullptr || values == nullptr || count < 0)
        return false;

    for (int i = 0; i < count; ++i)
    {
        // Written so that NaN fails every test.
        if (! (hz[i] > 0.0) || ! (hz[i] < valueLimit) || ! (std::abs (values[i]) < valueLimit))
            return false;

        if (i > 0 && ! (hz[i] > hz[i - 1]))
            return false;
    }

    auto& r = rows[(size_t) row];
    // Frequencies are recognised by address and count, not by content, so plain value updates need
    // no new logarithms. An array changed in place would keep its old logarithms: new frequencies
    // have to come at another address or with another count.
    const bool newFrequencies = hz != r.frequencyAddress || count != r.count;

    if (newFrequencies)
    {
        std::vector<double> logs ((size_t) count);

        for (int i = 0; i < count; ++i)
        {
            logs[(size_t) i] = std::log (hz[i]);

            // Neighbours too close for their logarithms to differ would divide by zero.
            if (i > 0 && ! (logs[(size_t) i] > logs[(size_t) i - 1]))
                return false;
        }

        r.logFrequencies.swap (logs);
        r.values.resize ((size_t) count);
        r.slopes.resize ((size_t) count);
    }

    r.frequencyAddress = hz;
    r.valueAddress = values;
    r.count = count;

    // From here on the layer works with two rows; neither data for row 0 nor clear goes back to
    // one.
    if (row == 1)
        twoRows = true;

    const bool valuesDiffer = count > 0 && std::memcmp (r.values.data(), values, sizeof (double) * (size_t) count) != 0;

    // noData is tested too, so that a cleared layer shows itself again even when the same values
    // return.
    if (newFrequencies || valuesDiffer || noData)
    {
        std::copy (values, values + count, r.values.begin());
        computeMonotoneSlopes (r.logFrequencies.data(), r.values.data(), r.slopes.data(), count);
        noData = false;
        setVisible (true);
    }

    if (! noRebuild)
        rebuild();

    return true;
}

void PlotLayer::setLine (float thickness, juce::Colour colour)
{
    // A dashed stroke steps by the thickness: it must be a number, and not negative.
    if (! (thickness >= 0.0f) || ! std::isfinite (thickness))
        return;

    if (lineOn && thickness == lineThickness && colour == lineColour)
        return;

    lineThickness = thickness;
    lineColour = colour;
    lineOn = true;
    // The columns do not change with the look, so update resets the comparison base to get the
    // strips repainted.
    update (false);
}

void PlotLayer::setFill (bool on, juce::Colour colour)
{
    if (on == fillOn && colour == fillColour)
        return;

    fillOn = on;
    fillColour = colour;
    update (false);
}

void PlotLayer::setDashed()
{
    dashed = true;
}

void PlotLayer::setFillFades (int newFadeLeft, int newFadeRight, int newMarginLeft, int newMarginRight)
{
    if (newFadeLeft == fadeLeft && newFadeRight == fadeRight && newMarginLeft == marginLeft
        && newMarginRight == marginRight)
        return;

    const int width = getWidth();
    fadeLeft = std::max (newFadeLeft, 0);
    fadeRight = std::max (newFadeRight, 0);

    // Margins that do not fit are replaced by one value for both sides, which keeps their sum
    // within the width: width 100 with margins 80 and 60 gives 100 - 70 = 30 each.
    if (newMarginLeft + newMarginRight <= width)
    {
        marginLeft = newMarginLeft;
        marginRight = newMarginRight;
    }
    else
    {
        marginLeft = std::max (width - (newMarginLeft + newMarginRight) / 2, 0);
        marginRight = marginLeft;
    }

    if (highlightOn)
        shrinkHighlightFades (highlightFadeLeft, highlightFadeRight);

    // The columns stay equal when only the fades move; the flag makes repaintMovedStrips take
    // every strip.
    fadesChanged = true;
    rebuild();
}

void PlotLayer::setHighlight (bool on, juce::Colour colour, int newFadeLeft, int newFadeRight, int newMarginLeft,
                              int newMarginRight, bool rebuildNow, bool force)
{
    // A band switched on or off, or recoloured, must be redrawn even where the curve stays.
    const bool lookChanged = on != highlightOn || colour != highlightColour;
    highlightOn = on;
    highlightColour = colour;

    const bool sameSizes = newFadeLeft == highlightFadeLeft && newFadeRight == highlightFadeRight
                           && newMarginLeft == highlightMarginLeft && newMarginRight == highlightMarginRight;

    // force recomputes the fades for equal sizes, which matters after a change of width because
    // their shrinking depends on it.
    if (sameSizes && ! force)
    {
        if (lookChanged)
        {
            // Without rebuildNow the flag stays set and the next rebuild picks it up.
            highlightChanged = true;

            if (rebuildNow)
                rebuild();
        }

        return;
    }

    // The margins must be stored first, as shrinkHighlightFades reads them.
    highlightMarginLeft = newMarginLeft;
    highlightMarginRight = newMarginRight;
    shrinkHighlightFades (newFadeLeft, newFadeRight);
    highlightChanged = true;

    if (rebuildNow)
        rebuild();
}

void PlotLayer::shrinkHighlightFades (int newFadeLeft, int newFadeRight)
{
    // Shares a shortage equally between both fades: width 100, fades of 40 and margins of 20 make
    // excess -20, so each fade drops to 30. The margins are left alone, and a fade stops at 0.
    const int excess = getWidth() - newFadeLeft - newFadeRight - highlightMarginLeft - highlightMarginRight;
    const int shrink = std::min (excess, 0) / 2;
    highlightFadeLeft = std::max (newFadeLeft + shrink, 0);
    highlightFadeRight = std::max (newFadeRight + shrink, 0);
}

void PlotLayer::clear()
{
    // The rows keep their points and logarithms. The update below skips the rebuild but resets the
    // comparison base for the next data.
    noData = true;
    setVisible (false);
    update (false);
}

void PlotLayer::update (bool repaintAll)
{
    const auto width = (size_t) std::max (getWidth(), 0);
    // Baselines at opposite edges, the bottom for row 0 and the top for row 1, make a strip count
    // as moved unless the curve lies right on them.
    previous[0].assign (width, (float) getHeight());
    previous[1].assign (width, 0.0f);
    rebuild();

    if (repaintAll)
        repaint();
}

void PlotLayer::resized()
{
    update (false);
}

void PlotLayer::computeColumns (const Row& row, std::vector<float>& columns) const
{
    const int width = getWidth();
    const double height = getHeight();
    const double step = ((double) logXMax - (double) logXMin) / width;
    const double range = (double) yMax - (double) yMin;
    int k = 0;

    for (int j = 0; j < width; ++j)
    {
        // Column 0 falls on logXMin, and a column at width would fall on logXMax. Both limits must
        // be natural logarithms, like logFrequencies.
        const double lx = (double) logXMin + j * step;
        k = findSegment (row.logFrequencies.data(), row.count, lx, k);
        const double value =
            evaluateMonotoneSpline (row.logFrequencies.data(), row.values.data(), row.slopes.data(), row.count, k, lx);

        // With height 200, a range of 40 and no offset, a centred value of 10 gives 50, then 100 -
        // 50 = 50, and 51 with the 1 added below.
        double position = value * height / range;

        if (centred)
            position = height / 2.0 - position;

        // The extended end pieces may run far off; within this band the drawing is the same.
        position = clampPosition (position + yOffset + 1.0, -height, 2.0 * height);
        columns[(size_t) j] = (float) (negated ? -position : position);
    }
}

void PlotLayer::rebuild()
{
    // Leaving early keeps fadesChanged and highlightChanged set, so a change made without data is
    // still repainted when data comes.
    if (noData)
        return;

    if (getAlpha() != dimmedOpacity)
        setAlpha (dimmedOpacity);

    const int width = std::max (getWidth(), 0);
    const int rowCount = twoRows ? 2 : 1;

    for (int r = 0; r < rowCount; ++r)
    {
        auto& columns = current[(size_t) r];
        columns.resize ((size_t) width);

        if (previous[(size_t) r].size() != (size_t) width)
            previous[(size_t) r].assign ((size_t) width, r == 0 ? (float) getHeight() : 0.0f);

        computeColumns (rows[(size_t) r], columns);
    }

    // Has to come before the copy to previous and the clearing of the flags, since it reads both.
    repaintMovedStrips();

    for (int r = 0; r < rowCount; ++r)
        previous[(size_t) r] = current[(size_t) r];

    fadesChanged = false;
    highlightChanged = false;
}

void PlotLayer::repaintMovedStrips()
{
    const int width = getWidth();

    if (width <= 0 || segments <= 0)
        return;

    const int stripWidth = width / segments;
    const bool alwaysMoved = (! twoRows && fillOn) || fadesChanged || highlightChanged;
    // Shifts of up to 0.05 pixel are ignored, except with two rows, no line and lineFollowsRow1
    // off, where any difference counts.
    const float threshold = twoRows && ! lineOn && ! lineFollowsRow1 ? 0.0f : 0.05f;
    const auto& row0 = current[0];
    const auto& row1 = current[1];
    segmentBoxes.resize ((size_t) segments);

    for (int s = 0; s < segments; ++s)
    {
        // Neighbouring strips share a column, so each piece of the line between two columns lies
        // whole in one strip: width 100 in 8 segments makes strips over columns 0 to 12, 12 to 24
        // and so on, the last from 84 to 99.
        const int first = s * stripWidth;
        // The last strip runs to the width, whatever is left over by the division.
        const int last = s == segments - 1 ? width - 1 : std::min ((s + 1) * stripWidth, width - 1);

        if (first > last)
            continue;

        float top = std::numeric_limits<float>::max();
        float bottom = std::numeric_limits<float>::lowest();
        bool moved = alwaysMoved;

        for (int c = first; c <= last; ++c)
        {
            const float p0 = row0[(size_t) c];
            moved = moved || std::abs (p0 - previous[0][(size_t) c]) > threshold;

            if (twoRows)
            {
                const float p1 = row1[(size_t) c];
                moved = moved || std::abs (p1 - previous[1][(size_t) c]) > threshold;
                top = std::min (top, std::min (p0, p1) - lineThickness);
                bottom = std::max (bottom, std::max (p0, p1) + lineThickness);
            }
            else
            {
                top = std::min (top, p0 - lineThickness);
                bottom = std::max (bottom, fillOn ? (float) getHeight() + 1.0f : p0 + lineThickness);
            }
        }

        if (! moved)
            continue;

        const auto extent = juce::Rectangle<int>::leftTopRightBottom (first, (int) std::floor (top), last + 1,
                                                                      (int) std::ceil (bottom));
        const auto area = extent.expanded (1, 3);
        const auto box = area.withY (area.getY() - 1).withHeight (area.getHeight() + 2);
        auto& stored = segmentBoxes[(size_t) s];

        if (stored.isEmpty() && area.isEmpty())
            continue;

        repaint (area);

        // Repaints the place the curve has left, or its old pixels would remain.
        if (stored != box && ! stored.isEmpty())
            repaint (stored);

        stored = box;
    }
}

void PlotLayer::buildPath (juce::Path& path, int first, int endColumn, bool withFill) const
{
    path.clear();
    const int last = endColumn - 1;

    if (last < first)
        return;

    // Compares the steps before and after a column: 10, 12, 14 gives 0 and the point is left out,
    // as a straight piece passes through it; 10, 12, 15 gives 1.
    const auto bends = [this, first, last] (const std::vector<float>& v, int c) {
        const float before = c > first ? v[(size_t) c - 1] : floorValue;
        const float after = c < last ? v[(size_t) c + 1] : floorValue;
        const float here = v[(size_t) c];
        return std::abs ((before - here) - (here - after)) > tolerance;
    };

    const bool lineOnRow1 = lineFollowsRow1 && twoRows && ! withFill;
    const auto& forward = lineOnRow1 ? current[1] : current[0];
    // For a layer that is not negated, this takes off the 1 added in computeColumns.
    path.startNewSubPath ((float) first, forward[(size_t) first] - 1.0f);

    for (int c = first + 1; c <= last; ++c)
        if (c == last || bends (forward, c))
            path.lineTo ((float) c, forward[(size_t) c] - 1.0f);

    if (! withFill)
        return;

    if (twoRows)
    {
        // Row 1 is walked from right to left, so the closed path encloses the area between the
        // rows.
        const auto& back = current[1];

        for (int c = last; c >= first; --c)
            if (c == last || c == first || bends (back, c))
                path.lineTo ((float) c, back[(size_t) c] - 1.0f);
    }
    else
    {
        const auto height = (float) getHeight();
        path.lineTo ((float) last, height);
        path.lineTo ((float) first, height);
    }

    path.closeSubPath();
}

juce::ColourGradient PlotLayer::makeFillGradient() const
{
    const auto width = (double) getWidth();
    const auto clear = fillColour.withAlpha ((juce::uint8) 0);
    juce::ColourGradient gradient (clear, (float) marginLeft, 0.0f, clear, (float) (getWidth() - marginRight), 0.0f,
                                   false);
    gradient.addColour (limitedProportion ((fadeLeft + marginLeft) / width), fillColour);
    gradient.addColour (limitedProportion ((width - marginRight - fadeRight) / width), fillColour);
    return gradient;
}

juce::ColourGradient PlotLayer::makeLineGradient() const
{
    const auto width = (double) getWidth();
    juce::ColourGradient gradient (lineColour, 0.0f, 0.0f, lineColour, (float) width, 0.0f, false);

    // The edges of the line's fades as shares of the width: width 200, margins of 10 and fades of
    // 30 give a 0.05, b 0.2, c 0.8 and d 0.95. e to h are the same edges for the highlight.
    const double a = marginLeft / width;
    const double b = (fadeLeft + marginLeft) / width;
    const double c = (width - marginRight - fadeRight) / width;
    const double d = (width - marginRight) / width;
    const double e = highlightMarginLeft / width;
    const double f = (highlightFadeLeft + highlightMarginLeft) / width;
    const double g = (width - highlightMarginRight - highlightFadeRight) / width;
    const double h = (width - highlightMarginRight) / width;

    const auto addInside = [&gradient] (double position, juce::Colour colour) {
        if (position > 0.0 && position < 1.0)
            gradient.addColour (position, colour);
    };

    if (highlightOn && width - marginLeft - marginRight > 0 && e <= 1.0 && h >= 0.0)
    {
        // The band fades in from the line's colour and back to it.
        const auto band = highlightColour.withAlpha (lineColour.getAlpha());
        addInside (e, lineColour);
        addInside (f, band);
        addInside (g, band);
        addInside (h, lineColour);
    }

    // Sampled before any stop is made clear, so the fade stops take the colour the highlight gives
    // at those places.
    const auto atA = gradient.getColourAtPosition (limitedProportion (a));
    const auto atB = gradient.getColourAtPosition (limitedProportion (b));
    const auto atC = gradient.getColourAtPosition (limitedProportion (c));
    const auto atD = gradient.getColourAtPosition (limitedProportion (d));
    const auto clearAtA = atA.withAlpha ((juce::uint8) 0);
    gradient.setColour (0, clearAtA);
    gradient.setColour (gradient.getNumColours() - 1, clearAtA);
    gradient.addColour (limitedProportion (b), atB);
    gradient.addColour (limitedProportion (c), atC);
    gradient.addColour (limitedProportion (a), atA.withAlpha ((juce::uint8) 0));
    gradient.addColour (limitedProportion (d), atD.withAlpha ((juce::uint8) 0));

    // The fades: stops outside the margins are clear, stops inside a fade take its share.
    for (int i = 0; i < gradient.getNumColours(); ++i)
    {
        const double p = gradient.getColourPosition (i);
        const auto colour = gradient.getColour (i);

        // The second branch is reached with a <= p < b and the third with c < p <= d, so neither
        // divides by zero. With a 0.05 and b 0.2, p 0.125 gives one half.
        if (p < a || p > d)
            gradient.setColour (i, colour.withAlpha ((juce::uint8) 0));
        else if (p < b)
            gradient.setColour (i, colour.withAlpha (alphaFromFraction ((float) ((p - a) / (b - a)))));
        else if (p > c)
            gradient.setColour (i, colour.withAlpha (alphaFromFraction ((float) ((p - d) / (c - d)))));
    }

    return gradient;
}

void PlotLayer::paint (juce::Graphics& g)
{
    const int width = getWidth();

    // Columns whose number does not match the width, as before a first rebuild, would be read out
    // of range.
    if (! isVisible() || noData || width <= 0 || current[0].size() != (size_t) width
        || (twoRows && current[1].size() != (size_t) width))
        return;

    const int partWidth = width / pathParts;

    if (fillOn && width - marginLeft - marginRight > 0)
    {
        for (int k = 0; k < pathParts; ++k)
        {
            // The extra column makes each part end on the one where the next begins, so no gap
            // opens between them: with partWidth 25, the first covers columns 0 to 25 and the
            // second starts at 25.
            const int end = k < pathParts - 1 ? std::min ((k + 1) * partWidth + 1, width) : width;
            buildPath (fillPaths[(size_t) k], k * partWidth, end, true);
        }

        g.setGradientFill (makeFillGradient());

        for (const auto& path : fillPaths)
            g.fillPath (path);
    }

    if (! lineOn)
        return;

    const juce::PathStrokeType stroke (lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const float dashes[] = { lineThickness, lineThickness };
    g.setGradientFill (makeLineGradient());

    for (int k = 0; k < pathParts; ++k)
    {
        const int end = k < pathParts - 1 ? std::min ((k + 1) * partWidth + 1, width) : width - 1;
        auto& path = linePaths[(size_t) k];
        buildPath (path, k * partWidth, end, false);

        juce::Path outline;

        if (dashed)
            stroke.createDashedStroke (outline, path, dashes, 2);
        else
            stroke.createStrokedPath (outline, path);

        g.fillPath (outline);
    }
}
