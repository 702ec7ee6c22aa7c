#pragma once

#include "dsp/core/Modes.h"
#include "gui/editor/display/BandHandle.h"
#include "gui/editor/display/Plot.h"
#include "gui/editor/display/PlotLayer.h"
#include "gui/editor/display/Scale.h"
#include "gui/editor/display/SelectionRect.h"
#include "gui/editor/display/TrackedValues.h"
#include "gui/editor/widgets/ScalableComp.h"

#include <algorithm>
#include <array>
#include <vector>

// The interactive frequency display of the editor: the response curve with the dynamics'
// gain change, the thresholds over frequency, the analyser spectrum and the learned and
// reference curves on a logarithmic axis from 10 Hz to 40 kHz, with nine handles: bands 0-5,
// the high-pass (6) and low-pass (7) filters and the wide band (8).
//
// The display owns no parameters. The editor pushes values and curves in through the setters
// on every frame and calls refresh; gestures change the display's own copies of the values,
// mark them changed and tell the listeners, which write them to the parameters and clear the
// marks. The display paints nothing itself: its children do, from the bottom up the Scale,
// the Plot with its five layers, the handles and the lasso. Message thread only.
class VeskDisplay : public ScalableComp, public juce::ChangeBroadcaster
{
public:
    static constexpr int numHandles = 9;
    static constexpr int bandCount = ::bandCount;
    static constexpr int highPass = 6;
    static constexpr int lowPass = 7;
    static constexpr int wideBand = 8;

    // The points of the response and threshold curves, and of the analyser curve.
    static constexpr int displayPoints = 512;
    static constexpr int analyserPoints = 400;

    enum class Layer
    {
        response,
        threshold,
        analyser,
        reference,
        learnedInput
    };

    // What the display tells its owner. Listeners are called from the most recently added to
    // the first; a call that deletes the display or empties the list ends the round.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // After every gesture that may have changed values: write each value marked changed
        // to its parameter and clear the mark.
        virtual void displayValuesChanged (VeskDisplay* display) = 0;

        // The same after a wheel step on the handle (its band's Q, a cut filter's slope), and
        // for a group of selected bands on one of theirs. The steps on a handle until the
        // pointer leaves it (displayWheelLeft) are one touch to the user.
        virtual void displayWheelTurned (VeskDisplay* display, int) { displayValuesChanged (display); }
        virtual void displayWheelLeft (VeskDisplay*, int) {}

        virtual void displayPressed (VeskDisplay*) {}
        virtual void displayReleased (VeskDisplay*) {}

        // Shift+alt press on a band or cut filter.
        virtual void bandRevertRequested (int) {}

        // Right-button press on no handle or on the wide band.
        virtual void displayRightClicked (VeskDisplay*, const juce::MouseEvent&) {}

        // Left axis (0: +/-12 dB, 1: +/-24 dB) and right axis (0: +/-48 dB, 1: +/-96 dB).
        virtual void eqRangeChanged (VeskDisplay*, int) {}
        virtual void analyserRangeChanged (VeskDisplay*, int) {}
    };

    // wheelStep: the normalised Q change per wheel notch.
    explicit VeskDisplay (float wheelStep);
    ~VeskDisplay() override;

    // Listeners are not owned; one must be removed before it is deleted.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    // Setters the editor calls. Normalised values are limited to 0..1; a handle outside 0-8
    // or a value that is not finite is ignored. They store, and the next refresh shows.

    void setHandleActive (bool on, int handle, bool markChanged);
    void setHandleSelected (bool on, int handle, bool markChanged);
    void setHandleFrequency (float normalised, int handle, bool markChanged);
    void setHandleGain (float normalised, int handle, bool markChanged);
    void setHandleQ (float normalised, int handle, bool markChanged);
    void setHandleRatio (float normalised, int handle);
    void setHandleDynamicsState (int state, int handle);
    void setHandleSplit (bool split, int handle);
    void setHandleType (int type, int handle, bool markChanged);

    // The band's edge frequencies (Hz) as x positions in the graph area, for the highlights;
    // a frequency of 0 or less is the graph's left edge.
    void setFilterRange (float lowHz, float highHz, int handle);
    void setDetectorRange (float lowHz, float highHz, int handle);

    // 0 or 1; other values are ignored. A range the active bands' gains do not fit is refused
    // and the listeners are asked for range 1 instead.
    void setEqRange (int range);
    void setAnalyserRange (int range);

    // 0 or 1: the response curve's colours. The curve is hidden until its next data.
    void setCurveStyle (int style);
    void setWideHighFade (bool wide);
    void setThresholdCutFade (bool fade);

    // Dims the response, threshold and analyser curves (while the plug-in is bypassed).
    void setDimmed (bool shouldBeDimmed);

    //==============================================================================
    // Curves: frequencies in Hz and values in dB, read during the call only. The response
    // and threshold curves take displayPoints points, the analyser analyserPoints.

    void setStaticResponse (const double* hz, const double* db);
    void setDynamicResponse (const double* hz, const double* db);
    void setThresholdCurve (const double* hz, const double* db);
    void clearThresholdCurve();
    void setAnalyserCurve (const double* hz, const double* db);
    void clearAnalyserCurve();

    // Null values hide the curve.
    void setReferenceCurve (const double* hz, const double* db, int count);
    void setLearnedInputCurve (const double* hz, const double* db, int count);

    //==============================================================================

    // Places the handles and the highlights when a value changed since the last refresh.
    void refresh();

    // The handle under the event's press position (its pointer position for wheel events);
    // -1 for none.
    int getHandleAt (const juce::MouseEvent& event) const;

    int countSelectedBands() const;
    int countSelectedDynamicBands() const;

    // Whether the active bands' gains fit the left axis' range.
    bool gainsFitRange() const;

    void deselectAll();
    void deactivateAll();

    // The wide band counts as selected while none of handles 0-7 is.
    void updateWideBandSelection();

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void resized() override;
    void paint (juce::Graphics&) override {}

    //==============================================================================
    // The tracked values, per handle; gestures mark what they change.

    std::array<TrackedBool, numHandles> activeFlags;
    std::array<TrackedBool, numHandles> selectedFlags;
    std::array<TrackedFloat, numHandles> frequencies;
    std::array<TrackedFloat, numHandles> gains;
    std::array<TrackedFloat, numHandles> qs;
    std::array<TrackedInt, numHandles> types;

    float getRatio (int handle) const { return ratios[(size_t) handle]; }
    int getDynamicsState (int handle) const { return dynamicsStates[(size_t) handle]; }
    bool getSplit (int handle) const { return splitFlags[(size_t) handle]; }
    juce::Range<float> getFilterRange (int handle) const;
    juce::Range<float> getDetectorRange (int handle) const;

    int getEqRange() const noexcept { return eqRange; }
    int getAnalyserRange() const noexcept { return analyserRange; }
    int getCurveStyle() const noexcept { return curveStyle; }
    bool isDimmed() const noexcept { return dimmed; }
    float getWheelStep() const noexcept { return wheelStep; }
    float getGainRangeDb() const noexcept { return gainRangeDb; }
    bool needsRefresh() const noexcept { return valuesDirty; }

    // The area inside the axes, and its part from 10 Hz to 40 kHz that the mouse maps to.
    juce::Rectangle<float> getGraphArea() const noexcept { return graphArea; }
    juce::Rectangle<float> getPlotArea() const noexcept { return plotArea; }

    BandHandle& getHandle (int handle) { return handles[(size_t) handle]; }
    PlotLayer& getLayer (Layer layer) { return layers[(size_t) layer]; }
    Scale& getScaleComponent() noexcept { return scaleComponent; }
    Plot& getPlot() noexcept { return plot; }
    SelectionRect& getSelectionRect() noexcept { return selectionRect; }

    // The colours of the curves.
    static juce::Colour responseLineColour (int style);
    static juce::Colour responseFillColour (int style);
    static juce::Colour thresholdLineColour();
    static juce::Colour analyserLineColour();
    static juce::Colour analyserFillColour();

private:
    static bool isHandle (int handle) noexcept { return handle >= 0 && handle < numHandles; }

    int getHandleAt (juce::Point<int> position) const;
    bool isInLeftAxis (juce::Point<int> position) const;
    bool isInRightAxis (juce::Point<int> position) const;
    float gainScale() const;
    int scaled (float value) const;

    void selectHandle (int handle);
    void setSelected (int handle, bool on);
    void takeValuesAtDown();
    void placeHandles();
    void updateHighlights();
    void applyRangeToLayers();

    // Each returns false when a listener deleted the display.
    template <typename Call>
    bool callListeners (Call&& call);
    bool notifyValuesChanged();

    // A wheel step changed values on the handle; the pointer left the handle it was on.
    bool notifyWheelTurned (int handle);
    void leaveWheelHandle();

    void handleWheelOnAxis (float deltaY, bool reversed, int& range, bool leftAxis);

    std::array<float, numHandles> ratios {};
    std::array<int, numHandles> dynamicsStates {};
    std::array<bool, numHandles> splitFlags {};
    std::array<float, numHandles> filterLow {};
    std::array<float, numHandles> filterHigh {};
    std::array<float, numHandles> detectorLow {};
    std::array<float, numHandles> detectorHigh {};
    std::array<float, numHandles> frequencyAtDown {};
    std::array<float, numHandles> gainAtDown {};

    float gainRangeDb = 18.0f;
    int eqRange = 0;
    int analyserRange = 0;
    bool valuesDirty = true;
    juce::Rectangle<float> graphArea;
    juce::Rectangle<float> plotArea;
    int pressedHandle = -1;
    juce::Point<int> dragAnchor;
    juce::Point<int> lassoAnchor;
    juce::Point<int> lastPointer;
    bool handleDragged = false;
    bool lassoActive = false;
    bool dragging = false;
    bool menuRequested = false;
    float wheelStep;
    int wheelHandle = -1; // the handle of the last wheel step, while the pointer is on it
    bool dimmed = false;
    bool thresholdCutFade = false;
    bool wideHighFade = false;
    int curveStyle = 0;
    std::vector<Listener*> listeners;

    // Children, from the bottom up; the lasso stays on top.
    SelectionRect selectionRect;
    std::array<BandHandle, numHandles> handles;
    Scale scaleComponent;
    std::array<PlotLayer, 5> layers;
    Plot plot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskDisplay)
};

template <typename Call>
inline bool VeskDisplay::callListeners (Call&& call)
{
    const juce::Component::SafePointer<VeskDisplay> alive (this);

    for (int i = (int) listeners.size(); --i >= 0;)
    {
        call (*listeners[(size_t) i]);

        if (alive == nullptr)
            return false;

        // A listener removed during the call moves the rest down; an empty list ends here.
        i = std::min (i, (int) listeners.size());
    }

    return true;
}
