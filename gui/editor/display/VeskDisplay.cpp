/*
 * Keeps the filter handles, the curve layers and the grid of an EQ display in step. Handle setters
 * store a value and set valuesDirty; refresh then does the work in one pass: it places the
 * handles, sets highlights and threshold fades, checks that the gains fit the axis and derives the
 * wide band's selection. Curves skip this path and go straight to their layers. resized derives
 * the pixel areas from size and scale and then runs refresh, because the handle positions depend
 * on them.
 */
#include "gui/editor/display/VeskDisplay.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Distance of a frequency from 9 Hz in decades, the display's axis from 9 Hz to 44 kHz.
float decadesAbove9Hz (float hz)
{
    return std::log10 (hz) - std::log10 (9.0f);
}

// About 3.69 decades, the logarithm of 44000 / 9; dividing by it turns a distance in decades into
// a share of the graph width.
const float axisDecades = decadesAbove9Hz (44000.0f);

// trunc (v + 0.5), the display's rounding of positive sizes.
int rounded (float value)
{
    return (int) (value + 0.5f);
}

float normalisedValue (float value)
{
    // A NaN would come through unchanged, because both comparisons fail, so the setters test for
    // finite values first.
    return std::clamp (value, 0.0f, 1.0f);
}

// A layer's x position of a frequency in the graph area; 0 for a frequency of 0 or less.
float graphX (float hz, float graphWidth)
{
    if (! (hz > 0.0f))
        return 0.0f;

    // Not limited to the graph: below 9 Hz the result is negative and above 44 kHz it exceeds the
    // width, which updateHighlights limits later. On a 1000 pixel graph 1 kHz lies at about 555.
    return decadesAbove9Hz (hz) / axisDecades * graphWidth;
}

constexpr juce::uint32 responseHighlight = 0xffffeebb;
constexpr juce::uint32 thresholdHighlight = 0xff2070cc;
} // namespace

juce::Colour VeskDisplay::responseLineColour (int style)
{
    const auto base = juce::Colour (0xfffed723);
    // Style 1 shifts the hue up a little; every other style shifts it down.
    return base.withHue (base.getHue() + (style == 1 ? 0.02f : -0.01f));
}

juce::Colour VeskDisplay::responseFillColour (int style)
{
    return responseLineColour (style).withAlpha ((juce::uint8) 0x44);
}

juce::Colour VeskDisplay::thresholdLineColour()
{
    return juce::Colour (0xff0084f2).withMultipliedBrightness (0.5f);
}

juce::Colour VeskDisplay::analyserLineColour()
{
    return juce::Colour (0xff0084f2).withSaturation (0.6f).withAlpha ((juce::uint8) 0x3f);
}

juce::Colour VeskDisplay::analyserFillColour()
{
    return juce::Colour (0xff0084f2).withSaturation (0.6f).withAlpha ((juce::uint8) 0x33);
}

VeskDisplay::VeskDisplay (float step) : wheelStep (step)
{
    setOpaque (true);
    setBufferedToImage (true);
    setPaintingIsUnclipped (true);

    deselectAll();

    // Only the wide band starts active, but every flag starts marked as changed, so the first pass
    // over the marks finds all of them.
    for (int i = 0; i < numHandles; ++i)
        activeFlags[(size_t) i] = { i == wideBand, true };

    // Children are added from back to front: the grid, the plot with its curves, the handles, then
    // the selection rectangle.
    addAndMakeVisible (scaleComponent);

    auto& response = getLayer (Layer::response);
    auto& threshold = getLayer (Layer::threshold);
    auto& analyser = getLayer (Layer::analyser);
    auto& reference = getLayer (Layer::reference);
    auto& learned = getLayer (Layer::learnedInput);

    // Layers start out negated. The setting takes effect with a rebuild, so it is turned off
    // before the setRange calls below, which rebuild.
    for (auto& layer : layers)
        layer.setNegated (false);

    response.setRange (-12.0f, 12.0f, 9.0f, 44000.0f);
    response.setLine ((float) scaled (1.9f), responseLineColour (0));
    response.setFill (true, responseFillColour (0));
    // Row 0 holds the static response and row 1 the dynamic one: the line follows the dynamic
    // curve and the fill covers the area between the two.
    response.lineFollowsRow1 = true;

    for (auto* layer : { &threshold, &analyser, &reference })
        layer->setRange (-48.0f, 48.0f, 9.0f, 44000.0f);

    // The learned curve starts at 10 Hz until the first analyser range comes.
    learned.setRange (-48.0f, 48.0f, 10.0f, 44000.0f);

    // The thicknesses here are provisional; resized sets them again for the scale in force.
    threshold.setLine ((float) scaled (1.9f), thresholdLineColour());
    analyser.setLine ((float) scaled (1.3f), analyserLineColour());
    analyser.setFill (true, analyserFillColour());
    reference.setLine (1.8f * scale, juce::Colour (0x66999999));
    reference.setDashed();
    reference.setFill (false, juce::Colour (0x1cffffff));
    learned.setLine (1.8f * scale, juce::Colour (0x66cc0066));
    learned.setFill (false, juce::Colour (0xffaa11bb));

    for (auto* layer : { &analyser, &reference, &learned, &threshold, &response })
        plot.addLayer (layer);

    plot.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (plot);

    for (int i = 0; i < numHandles; ++i)
    {
        auto& handle = handles[(size_t) i];
        handle.index = i;
        handle.active = i == wideBand;
        addAndMakeVisible (handle);
        // These are x positions in pixels, as setFilterRange stores them, not shares of the width.
        filterLow[(size_t) i] = 0.0f;
        filterHigh[(size_t) i] = 1.0f;
    }

    // setHandleSelected brings handles to the front; being always on top keeps the rectangle above
    // them.
    selectionRect.setAlwaysOnTop (true);
    addAndMakeVisible (selectionRect);
}

VeskDisplay::~VeskDisplay() = default;

void VeskDisplay::addListener (Listener* listener)
{
    // Null and repeated listeners are ignored, so each one is called once per event and a single
    // removeListener is enough.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void VeskDisplay::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

bool VeskDisplay::notifyValuesChanged()
{
    return callListeners ([this] (Listener& l) { l.displayValuesChanged (this); });
}

bool VeskDisplay::notifyWheelTurned (int handle)
{
    // Remembered before the listeners run, so that leaveWheelHandle can later name the handle that
    // was left.
    wheelHandle = handle;
    return callListeners ([this, handle] (Listener& l) { l.displayWheelTurned (this, handle); });
}

void VeskDisplay::leaveWheelHandle()
{
    // The stored handle is cleared before the call, so a listener that comes back here finds -1
    // and the leaving is reported once.
    const int left = std::exchange (wheelHandle, -1);

    if (left >= 0)
        callListeners ([this, left] (Listener& l) { l.displayWheelLeft (this, left); });
}

int VeskDisplay::scaled (float value) const
{
    return rounded (value * scale);
}

float VeskDisplay::gainScale() const
{
    // Ratio of the full gain range to half the axis. A gain range of 24 dB would give 2 on the 12
    // dB axis and 1 on the 24 dB axis, which keeps the handles in line with the grid.
    return gainRangeDb / (12.0f * (float) (eqRange + 1));
}

//==============================================================================

void VeskDisplay::setHandleActive (bool on, int handle, bool markChanged)
{
    if (! isHandle (handle))
        return;

    auto& flag = activeFlags[(size_t) handle];

    if (flag.value != on)
    {
        flag.value = on;
        // Combined with the old mark, so an update that does not mark leaves a change the listener
        // has yet to take in place.
        flag.changed = flag.changed || markChanged;
        valuesDirty = true;
    }
}

void VeskDisplay::setHandleSelected (bool on, int handle, bool markChanged)
{
    if (! isHandle (handle))
        return;

    auto& flag = selectedFlags[(size_t) handle];

    if (flag.value != on)
    {
        flag.value = on;
        flag.changed = flag.changed || markChanged;

        // Raises the handle above those it overlaps without taking the keyboard focus.
        if (on)
            handles[(size_t) handle].toFront (false);
    }

    // Set even when the flag did not change, so each call with a valid handle makes the next
    // refresh do its full pass.
    valuesDirty = true;
}

namespace
{
// Stores a finite normalised value when it differs; true when it changed.
bool storeNormalised (TrackedFloat& tracked, float value, bool markChanged)
{
    if (! std::isfinite (value))
        return false;

    // Clamped before the comparison: 1.2 sent to a value already at 1 counts as no change and sets
    // no mark.
    value = normalisedValue (value);

    if (tracked.value == value)
        return false;

    tracked.value = value;
    tracked.changed = tracked.changed || markChanged;
    return true;
}
} // namespace

void VeskDisplay::setHandleFrequency (float normalised, int handle, bool markChanged)
{
    // The index test comes first and guards the array access; the dirty flag is set only when the
    // stored value really changed.
    if (isHandle (handle) && storeNormalised (frequencies[(size_t) handle], normalised, markChanged))
        valuesDirty = true;
}

void VeskDisplay::setHandleGain (float normalised, int handle, bool markChanged)
{
    if (isHandle (handle) && storeNormalised (gains[(size_t) handle], normalised, markChanged))
        valuesDirty = true;
}

void VeskDisplay::setHandleQ (float normalised, int handle, bool markChanged)
{
    if (isHandle (handle) && storeNormalised (qs[(size_t) handle], normalised, markChanged))
        valuesDirty = true;
}

void VeskDisplay::setHandleRatio (float normalised, int handle)
{
    if (! isHandle (handle) || ! std::isfinite (normalised))
        return;

    normalised = normalisedValue (normalised);

    if (ratios[(size_t) handle] != normalised)
    {
        // Ratios carry no change mark, so only the drawing follows them. The wide band's ratio is
        // also handed to every other handle by placeHandles.
        ratios[(size_t) handle] = normalised;
        valuesDirty = true;
    }
}

void VeskDisplay::setHandleDynamicsState (int state, int handle)
{
    if (isHandle (handle) && dynamicsStates[(size_t) handle] != state)
    {
        // Any number is stored. updateHighlights treats every state but 0 as having a detector
        // range, while countSelectedDynamicBands counts only state 1.
        dynamicsStates[(size_t) handle] = state;
        valuesDirty = true;
    }
}

void VeskDisplay::setHandleSplit (bool split, int handle)
{
    if (isHandle (handle) && splitFlags[(size_t) handle] != split)
    {
        splitFlags[(size_t) handle] = split;
        valuesDirty = true;
    }
}

void VeskDisplay::setHandleType (int type, int handle, bool markChanged)
{
    if (! isHandle (handle))
        return;

    auto& tracked = types[(size_t) handle];

    if (tracked.value != type)
    {
        tracked.value = type;
        tracked.changed = tracked.changed || markChanged;
        valuesDirty = true;
    }
}

void VeskDisplay::setFilterRange (float lowHz, float highHz, int handle)
{
    if (! isHandle (handle) || ! std::isfinite (lowHz) || ! std::isfinite (highHz))
        return;

    // Converted with the present graph width and kept as pixels; resized does not convert them
    // again, so the range has to be sent anew after the width changes.
    const float low = graphX (lowHz, graphArea.getWidth());
    const float high = graphX (highHz, graphArea.getWidth());

    if (low != filterLow[(size_t) handle] || high != filterHigh[(size_t) handle])
    {
        filterLow[(size_t) handle] = low;
        filterHigh[(size_t) handle] = high;
        valuesDirty = true;
    }
}

void VeskDisplay::setDetectorRange (float lowHz, float highHz, int handle)
{
    if (! isHandle (handle) || ! std::isfinite (lowHz) || ! std::isfinite (highHz))
        return;

    const float low = graphX (lowHz, graphArea.getWidth());
    const float high = graphX (highHz, graphArea.getWidth());

    if (low != detectorLow[(size_t) handle] || high != detectorHigh[(size_t) handle])
    {
        detectorLow[(size_t) handle] = low;
        detectorHigh[(size_t) handle] = high;
        valuesDirty = true;
    }
}

juce::Range<float> VeskDisplay::getFilterRange (int handle) const
{
    // In pixels from the graph's left edge, not in Hz. The index is not checked, so the caller
    // must pass a valid handle.
    return { filterLow[(size_t) handle], filterHigh[(size_t) handle] };
}

juce::Range<float> VeskDisplay::getDetectorRange (int handle) const
{
    return { detectorLow[(size_t) handle], detectorHigh[(size_t) handle] };
}

void VeskDisplay::setEqRange (int range)
{
    if (range != 0 && range != 1)
        return;

    const int previous = eqRange;
    // Stored before the check because gainsFitRange reads eqRange. If an active band needs more
    // than 12 dB, range 0 is refused, the old value returns and the listeners are told that 1 is
    // needed.
    eqRange = range;

    if (! gainsFitRange())
    {
        // The axis keeps the wider range, and so do the handles' positions.
        eqRange = previous;
        callListeners ([this] (Listener& l) { l.eqRangeChanged (this, 1); });
        return;
    }

    scaleComponent.eqRange = range;
    scaleComponent.repaint();
    const auto extent = 12.0f * (float) (range + 1);
    // The layer gets its new range before refresh moves the handles, which use the new eqRange
    // through gainScale.
    getLayer (Layer::response).setRange (-extent, extent, 9.0f, 44000.0f);
    valuesDirty = true;
    refresh();
}

void VeskDisplay::setAnalyserRange (int range)
{
    if (range != 0 && range != 1)
        return;

    analyserRange = range;
    scaleComponent.analyserRange = range;
    scaleComponent.repaint();
    applyRangeToLayers();
}

void VeskDisplay::applyRangeToLayers()
{
    const auto extent = 48.0f * (float) (analyserRange + 1);

    // These four curves share the right-hand axis and must change together; setRange rebuilds each
    // of them.
    for (auto layer : { Layer::threshold, Layer::analyser, Layer::reference, Layer::learnedInput })
        getLayer (layer).setRange (-extent, extent, 9.0f, 44000.0f);
}

void VeskDisplay::setCurveStyle (int style)
{
    if (style == curveStyle)
        return;

    curveStyle = style;
    auto& response = getLayer (Layer::response);
    response.setFill (true, responseFillColour (style));
    response.setLine ((float) scaled (1.9f), responseLineColour (style));
    // Hides the response until new data comes, so the old curve is not shown in the new style.
    response.clear();
}

void VeskDisplay::setWideHighFade (bool wide)
{
    wideHighFade = wide;
    // Applies the new right margin of the response fill, which is worked out there from
    // wideHighFade.
    resized();
    valuesDirty = true;
}

void VeskDisplay::setThresholdCutFade (bool fade)
{
    // Only stored: updateHighlights reads it during the next refresh that finds valuesDirty set.
    thresholdCutFade = fade;
}

void VeskDisplay::setDimmed (bool shouldBeDimmed)
{
    if (shouldBeDimmed == dimmed)
        return;

    dimmed = shouldBeDimmed;

    for (auto layer : { Layer::response, Layer::threshold, Layer::analyser })
    {
        // setDimmed only stores the setting, so each layer needs the rebuild that follows.
        getLayer (layer).setDimmed (dimmed);
        getLayer (layer).rebuild();
    }
}

//==============================================================================

void VeskDisplay::setStaticResponse (const double* hz, const double* db)
{
    // Loaded without a rebuild. Send this row first and the dynamic row second, whose call then
    // rebuilds the layer once with both.
    getLayer (Layer::response).setData (hz, db, displayPoints, 0, true);
}

void VeskDisplay::setDynamicResponse (const double* hz, const double* db)
{
    getLayer (Layer::response).setData (hz, db, displayPoints, 1, false);
}

void VeskDisplay::setThresholdCurve (const double* hz, const double* db)
{
    getLayer (Layer::threshold).setData (hz, db, displayPoints, 0, false);
}

void VeskDisplay::clearThresholdCurve()
{
    getLayer (Layer::threshold).clear();
}

void VeskDisplay::setAnalyserCurve (const double* hz, const double* db)
{
    getLayer (Layer::analyser).setData (hz, db, analyserPoints, 0, false);
}

void VeskDisplay::clearAnalyserCurve()
{
    getLayer (Layer::analyser).clear();
}

void VeskDisplay::setReferenceCurve (const double* hz, const double* db, int count)
{
    // Null values mean that there is no curve to show, and the layer is hidden instead of keeping
    // the old one.
    if (db == nullptr)
        getLayer (Layer::reference).clear();
    else
        getLayer (Layer::reference).setData (hz, db, count, 0, false);
}

void VeskDisplay::setLearnedInputCurve (const double* hz, const double* db, int count)
{
    if (db == nullptr)
        getLayer (Layer::learnedInput).clear();
    else
        getLayer (Layer::learnedInput).setData (hz, db, count, 0, false);
}

//==============================================================================

int VeskDisplay::countSelectedBands() const
{
    int count = 0;

    // The loop stops before the wide band, whose own selection is derived from this count.
    // Selected bands count even when inactive.
    for (int i = 0; i < wideBand; ++i)
        count += selectedFlags[(size_t) i].value ? 1 : 0;

    return count;
}

int VeskDisplay::countSelectedDynamicBands() const
{
    int count = 0;

    for (int i = 0; i < wideBand; ++i)
        count += selectedFlags[(size_t) i].value && dynamicsStates[(size_t) i] == 1 ? 1 : 0;

    return count;
}

bool VeskDisplay::gainsFitRange() const
{
    // The wide range is taken to fit any gain, so only range 0 can fail.
    if (eqRange != 0)
        return true;

    float largest = 0.0f;

    for (int i = 0; i < bandCount; ++i)
        if (activeFlags[(size_t) i].value)
            largest = std::max (largest, std::abs ((gains[(size_t) i].value - 0.5f) * 2.0f) * gainRangeDb);

    return largest <= 12.0f;
}

void VeskDisplay::deselectAll()
{
    // Covers the wide band too and marks only flags that were on. valuesDirty is left alone, so a
    // caller that wants the handles to follow must set it.
    for (auto& flag : selectedFlags)
    {
        if (flag.value)
        {
            flag.value = false;
            flag.changed = true;
        }
    }
}

void VeskDisplay::deactivateAll()
{
    for (auto& flag : activeFlags)
    {
        if (flag.value)
        {
            flag.value = false;
            flag.changed = true;
        }
    }
}

void VeskDisplay::updateWideBandSelection()
{
    // The wide band is selected exactly when no other band is.
    const bool wideSelected = countSelectedBands() == 0;
    auto& flag = selectedFlags[wideBand];

    if (flag.value != wideSelected)
    {
        flag.value = wideSelected;
        flag.changed = true;
    }

    auto& handle = handles[wideBand];

    // Compared apart from the flag, because setHandleSelected may have changed the flag already
    // while the handle still shows the old state.
    if (handle.selected != wideSelected)
    {
        handle.selected = wideSelected;
        handle.repaint();
    }
}

//==============================================================================

void VeskDisplay::resized()
{
    const float s = scale;
    const int width = getWidth();
    const int height = getHeight();
    const auto previousGraph = graphArea;

    // At scale 1 an 800 by 400 display gets a graph of 724 by 354 at (39, 14), leaving 37 pixels
    // on the right and 32 below for labels.
    graphArea = { (float) scaled (39.0f), (float) scaled (14.0f), (float) (width - scaled (76.0f)),
                  (float) (height - scaled (46.0f)) };
    const auto& G = graphArea;
    plotArea = { G.getX() + G.getWidth() * decadesAbove9Hz (10.0f) / axisDecades, G.getY(),
                 G.getWidth() * decadesAbove9Hz (40000.0f) / axisDecades, G.getHeight() };

    // On a very small display the margins exceed the size; the plot then gets an empty area
    // instead of a negative one.
    plot.setBounds ((int) G.getX(), (int) G.getY(), std::max ((int) G.getWidth(), 0),
                    std::max ((int) G.getHeight(), 0));

    scaleComponent.graphArea = G;
    scaleComponent.setScale (s);
    scaleComponent.setBounds (0, 0, width, height);

    // A change of scale can move the graph while the bounds stay equal, so the buffered grid is
    // repainted explicitly.
    if (previousGraph != G)
        scaleComponent.repaint();

    const auto graphWidth = (int) G.getWidth();
    // For a graph 1100 pixels wide these are 55, 100 and 18; wideHighFade thus widens the right
    // margin of the response from 18 to 55.
    const int analyserFade = graphWidth / 20;
    const int responseFade = graphWidth / 11;
    const int responseMargin = analyserFade / 3;

    getLayer (Layer::analyser).setFillFades (analyserFade, analyserFade, 0, 0);
    getLayer (Layer::response)
        .setFillFades (responseFade, responseFade, responseMargin, wideHighFade ? analyserFade : responseMargin);
    getLayer (Layer::reference).setFillFades (scaled (50.0f), scaled (70.0f), 0, 0);
    getLayer (Layer::learnedInput).setFillFades (scaled (50.0f), scaled (70.0f), 0, 0);

    getLayer (Layer::response).setLine ((float) scaled (1.9f), responseLineColour (curveStyle));
    getLayer (Layer::threshold).setLine ((float) scaled (1.9f), thresholdLineColour());
    getLayer (Layer::analyser).setLine ((float) scaled (1.3f), analyserLineColour());
    getLayer (Layer::reference).setLine (1.8f * s, juce::Colour (0x66999999));
    getLayer (Layer::learnedInput).setLine (1.8f * s, juce::Colour (0x66cc0066));

    for (auto& handle : handles)
        handle.setScale (s);

    // Forces the pass even if no value changed, since every handle position depends on the new
    // areas. It runs before the rebuilds below because it sets the highlights and the threshold's
    // fades.
    valuesDirty = true;
    refresh();

    for (auto layer : { Layer::response, Layer::threshold, Layer::analyser })
        getLayer (layer).rebuild();
}

void VeskDisplay::refresh()
{
    if (! valuesDirty)
        return;

    // Cleared before the work, so a value that a listener sets during this pass marks the display
    // dirty again for the next one.
    valuesDirty = false;
    placeHandles();
    updateHighlights();

    if (! gainsFitRange())
    {
        // The axis zooms out; a drag in progress goes on from where the pointer is now.
        if (pressedHandle >= 0)
        {
            dragAnchor = { lastPointer.x - (int) plotArea.getX(), lastPointer.y - (int) plotArea.getY() };
            takeValuesAtDown();
        }

        // Only range 0 can fail to fit, so this asks for range 1. A listener may answer with
        // setEqRange, which enters refresh again. When the call returns false, nothing more of the
        // display is touched.
        if (! callListeners ([this] (Listener& l) { l.eqRangeChanged (this, eqRange + 1); }))
            return;
    }

    updateWideBandSelection();
}

void VeskDisplay::placeHandles()
{
    const auto& G = graphArea;
    const auto& P = plotArea;
    const int size = scaled (40.0f);
    const int half = size / 2;
    // On a graph 1000 pixels wide the plot area is about 989 wide and this about 978, the distance
    // from the handle position for 0 to the one for 1.
    const float frequencySpan = P.getWidth() * decadesAbove9Hz (39990.0f) / axisDecades;
    // With a gain range of 24 dB, the 12 dB axis and a height of 400 this is 800, so a gain of
    // 0.75, which is 12 dB, moves the handle up by 200 to the top edge.
    const float gainToPixels = gainScale() * G.getHeight();

    for (int i = 0; i < wideBand; ++i)
    {
        auto& handle = handles[(size_t) i];
        const auto index = (size_t) i;
        const bool active = activeFlags[index].value;

        // A handle repaints when anything it draws changes.
        const bool looksDifferent = handle.active != active || handle.selected != selectedFlags[index].value
                                    || handle.ratio != ratios[index] || handle.wideRatio != ratios[wideBand]
                                    || handle.dynamicsState != dynamicsStates[index]
                                    || handle.split != splitFlags[index] || handle.type != types[index].value;

        // Copied only after the comparison above, which needs the old values to see a difference.
        handle.active = active;
        handle.setVisible (active);
        handle.selected = selectedFlags[index].value;
        handle.ratio = ratios[index];
        handle.wideRatio = ratios[wideBand];
        handle.dynamicsState = dynamicsStates[index];
        handle.split = splitFlags[index];
        handle.type = types[index].value;

        const float xo = frequencies[index].value * frequencySpan;
        // Handles from bandCount on have no gain here and stay on the centre line.
        const float yo = i < bandCount ? (gains[index].value - 0.5f) * gainToPixels : 0.0f;
        const juce::Rectangle<int> bounds ((int) (P.getX() + xo - (float) half),
                                           (int) (P.getY() + P.getHeight() / 2.0f) - half - (int) (yo + 0.5f), size,
                                           size);

        // Moving and repainting are decided apart: a drag moves a handle without drawing it anew,
        // and a changed look repaints it in place.
        if (handle.getBounds() != bounds)
            handle.setBounds (bounds);

        if (looksDifferent)
            handle.repaint();
    }

    // The wide band has no frequency, so only its height varies. At scale 1 it is 32 pixels wide
    // and starts about 35 to the left of the plot area.
    const float yo = (gains[wideBand].value - 0.5f) * gainToPixels;
    const juce::Rectangle<int> wideBounds ((int) (P.getX() - (float) half) - scaled (15.0f),
                                           (int) (P.getY() + P.getHeight() / 2.0f - (float) half - yo),
                                           size - scaled (8.0f), size);
    auto& wide = handles[wideBand];

    if (wide.getBounds() != wideBounds)
    {
        wide.setBounds (wideBounds);
        wide.repaint();
    }
}

void VeskDisplay::updateHighlights()
{
    const auto& G = graphArea;
    const int graphWidth = (int) G.getWidth();
    // The ranges may reach about 20 scaled pixels past either side of the graph, so a band near
    // the edge still has room for its fade.
    const int lowest = (int) (0.5f - 20.0f * scale);
    const int highest = scaled (20.0f) + graphWidth;

    // The spans start reversed, low at the right edge and high at the left, so the first selected
    // band sets both ends and later ones only widen them.
    int loF = graphWidth, hiF = 0, loD = graphWidth, hiD = 0, countF = 0;

    for (int i = 0; i < wideBand; ++i)
    {
        const auto index = (size_t) i;

        if (! activeFlags[index].value || ! selectedFlags[index].value)
            continue;

        loF = std::max (lowest, std::min (loF, (int) filterLow[index]));
        hiF = std::min (std::max (hiF, (int) filterHigh[index]), highest);
        ++countF;

        if (dynamicsStates[index] != 0)
        {
            loD = std::max (lowest, std::min (loD, (int) detectorLow[index]));
            hiD = std::min (std::max (hiD, (int) detectorHigh[index]), highest);
        }
    }

    const int fadeLimit = scaled (100.0f);
    const auto fadeOver = [fadeLimit] (int low, int high) {
        // Half the span, with the span limited to 100 scaled pixels: at scale 1 a span of 60 fades
        // over 30 and one of 400 over 50. An empty or reversed span gives 0.
        return std::max (std::min (std::max (high - low, 0), fadeLimit), 1) / 2;
    };

    const int fadeF = fadeOver (loF, hiF);
    // The margins leave the highlight over the joint span. Bands at 200 to 350 and 300 to 600 on a
    // 1000 pixel graph give margins of 200 and 400. Parts beyond the graph become a margin of 0.
    getLayer (Layer::response)
        .setHighlight (countF > 0, juce::Colour (responseHighlight), fadeF, fadeF, std::max (loF, 0),
                       std::max (graphWidth - hiF, 0), true, false);

    const int fadeD = fadeOver (loD, hiD);
    getLayer (Layer::threshold)
        .setHighlight (countSelectedDynamicBands() > 0, juce::Colour (thresholdHighlight), fadeD, fadeD,
                       std::max (loD, 0), std::max (graphWidth - hiD, 0), true, false);

    const int thresholdFade = scaled (30.0f);
    auto& threshold = getLayer (Layer::threshold);

    if (! thresholdCutFade)
    {
        threshold.setFillFades (thresholdFade, thresholdFade, scaled (20.0f), scaled (20.0f));
        return;
    }

    // The threshold curve fades out where the cut filters cut.
    float lo = frequencies[highPass].value;
    float hi = frequencies[lowPass].value;
    const bool highPassOn = activeFlags[highPass].value;
    const bool lowPassOn = activeFlags[lowPass].value;

    // When the cuts cross, the lower position becomes the left end: a high pass at 0.7 and a low
    // pass at 0.3 leave the stretch from 0.3 to 0.7. With only one of them on there is nothing to
    // order.
    if (hi < lo && highPassOn && lowPassOn)
        std::swap (lo, hi);

    // A cut that is off gives a margin of 0, so the fill reaches that edge and only its fade
    // remains.
    const int left = highPassOn ? (int) (lo * G.getWidth()) : 0;
    const int right = lowPassOn ? (int) ((1.0f - hi) * (float) graphWidth) : 0;
    threshold.setFillFades (thresholdFade, thresholdFade, left, right);
}
