#pragma once

#include "gui/editor/display/PlotLayerBase.h"

#include <array>
#include <vector>

// A layer that draws one curve, or two with the area between them filled, from points given
// as frequencies (Hz) and values, interpolated by a monotone cubic spline over the logarithm
// of the frequency. The line fades in and out at its ends and may carry a coloured highlight
// band; the fill fades at its ends.
//
// Layers are fed on every editor frame: each turns its points into one position per pixel
// column, keeps the previous columns, and repaints only the vertical strips in which the curve
// moved. Message thread only.
class PlotLayer : public PlotLayerBase
{
public:
    PlotLayer();

    // Gives row 0 or 1 its points; `count` frequencies (strictly rising, positive) and values,
    // read during the call only. Logarithms are taken again only when the frequency array's
    // address or the count changes, slopes only when the values change. Unless noRebuild,
    // the layer is rebuilt. Data for row 1 makes the layer a two-row layer for good.
    //
    // The call is refused whole, and the old curve stays, for a null array, a negative count,
    // a row other than 0 and 1, a value or frequency that is not finite or whose magnitude is
    // 100000 or more, a frequency of 0 or less, or frequencies that do not rise. Fewer than
    // two points draw the value 0. Returns whether the data was taken.
    bool setData (const double* hz, const double* values, int count, int row, bool noRebuild);

    // The line's thickness and colour; the line is switched on. A thickness that is negative or
    // not finite is ignored.
    void setLine (float thickness, juce::Colour colour);
    void setFill (bool on, juce::Colour colour);

    // Dash and gap both as long as the line is thick.
    void setDashed();

    // Pixels over which the fill fades in at the left and out at the right, and the margins
    // outside them. Margins wider together than the layer are shrunk.
    void setFillFades (int fadeLeft, int fadeRight, int marginLeft, int marginRight);

    // A band of the line drawn in another colour, fading in and out over the fades, between
    // the margins. Fades that do not fit between the margins shrink equally. When nothing
    // changed and force is false only the on state and colour are stored.
    void setHighlight (bool on, juce::Colour colour, int fadeLeft, int fadeRight, int marginLeft, int marginRight,
                       bool rebuildNow, bool force);

    // Forgets that data came and hides the layer until the next data.
    void clear();

    // Counts every column as moved, then rebuilds (and repaints all when asked).
    void update (bool repaintAll) override;
    void rebuild() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The line is drawn along row 1 instead of row 0.
    bool lineFollowsRow1 = false;

    // The positions of the row's columns at the last rebuild (empty before).
    const std::vector<float>& getColumns (int row) const { return current[(size_t) (row == 1 ? 1 : 0)]; }

    bool hasData() const noexcept { return ! noData; }
    bool hasTwoRows() const noexcept { return twoRows; }
    bool isLineOn() const noexcept { return lineOn; }
    juce::Colour getLineColour() const noexcept { return lineColour; }
    float getLineThickness() const noexcept { return lineThickness; }
    bool isDashed() const noexcept { return dashed; }
    bool isFillOn() const noexcept { return fillOn; }
    juce::Colour getFillColour() const noexcept { return fillColour; }
    std::array<int, 4> getFillFades() const noexcept { return { fadeLeft, fadeRight, marginLeft, marginRight }; }
    bool isHighlightOn() const noexcept { return highlightOn; }
    juce::Colour getHighlightColour() const noexcept { return highlightColour; }
    std::array<int, 4> getHighlight() const noexcept
    {
        return { highlightFadeLeft, highlightFadeRight, highlightMarginLeft, highlightMarginRight };
    }

    // The centre lines and fill outlines of the five parts, as the last paint built them.
    const std::array<juce::Path, 5>& getLinePaths() const noexcept { return linePaths; }
    const std::array<juce::Path, 5>& getFillPaths() const noexcept { return fillPaths; }

    // The fills of the line and the fill as paint uses them, for the current width.
    juce::ColourGradient makeLineGradient() const;
    juce::ColourGradient makeFillGradient() const;

    static constexpr double valueLimit = 100000.0;

private:
    struct Row
    {
        const double* frequencyAddress = nullptr; // as last passed, for change detection only
        const double* valueAddress = nullptr;
        int count = 0;
        std::vector<double> logFrequencies;
        std::vector<double> values;
        std::vector<double> slopes;
    };

    void computeColumns (const Row& row, std::vector<float>& columns) const;
    void repaintMovedStrips();
    void buildPath (juce::Path& path, int first, int endColumn, bool withFill) const;
    void shrinkHighlightFades (int fadeLeft, int fadeRight);

    bool lineOn = true;
    juce::Colour lineColour { 0xffff0000 };
    float lineThickness = 2.0f;
    bool dashed = false;
    bool fillOn = false;
    juce::Colour fillColour { 0xff008000 };
    bool twoRows = false;
    int fadeLeft = 0;
    int fadeRight = 0;
    int marginLeft = 0;
    int marginRight = 0;
    bool highlightOn = false;
    juce::Colour highlightColour { 0x00000000 };
    int highlightFadeLeft = 0;
    int highlightFadeRight = 0;
    int highlightMarginLeft = 0;
    int highlightMarginRight = 0;
    bool fadesChanged = false;
    bool highlightChanged = false;
    bool noData = true;
    float floorValue = -200.0f;
    float tolerance = 0.0001f;
    int segments = 8;

    std::array<Row, 2> rows;
    std::array<std::vector<float>, 2> current;
    std::array<std::vector<float>, 2> previous;
    std::vector<juce::Rectangle<int>> segmentBoxes;

    static constexpr int pathParts = 5;
    std::array<juce::Path, pathParts> linePaths;
    std::array<juce::Path, pathParts> fillPaths;
};
