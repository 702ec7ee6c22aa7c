/*
 * Turns pointer gestures into edits of the handles' selection, frequency, gain, Q, type and on/off
 * values. A press records the handle hit, the anchor and the values of the handles; a drag
 * recomputes the selected handles from that record or stretches a lasso; the release settles the
 * selection and clears the gesture state. These values are written through setTracked, which flags
 * real changes, then valuesDirty is raised and the listeners are told. Where callListeners or
 * notifyValuesChanged returns false partway through a handler, the handler returns at once and
 * touches no member afterwards.
 */
#include "gui/editor/display/VeskDisplay.h"

#include "gui/toolkit/widgets/MouseWheelNotch.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The gestures of the EQ display: press, drag, release, double click and wheel.

namespace
{
// The gain limits of a drag while the left axis shows +/-12 dB of the +/-18 dB range.
constexpr float narrowGainMinimum = 0.166667014f;
// Gain is stored as 0 to 1 over -18 to +18 dB, so -12 dB is 6 / 36 = 0.1667 and +12 dB is 30 / 36
// = 0.8333.
constexpr float narrowGainMaximum = 0.833333015f;

bool setTracked (TrackedFloat& tracked, float value)
{
    // Only a differing value raises the flag, and nothing here lowers it, so a change stays marked
    // when a later call repeats the same value.
    if (tracked.value == value)
        return false;

    tracked.value = value;
    tracked.changed = true;
    return true;
}

void setTracked (TrackedInt& tracked, int value)
{
    if (tracked.value != value)
    {
        tracked.value = value;
        tracked.changed = true;
    }
}

void setTracked (TrackedBool& tracked, bool value)
{
    if (tracked.value != value)
    {
        tracked.value = value;
        tracked.changed = true;
    }
}
} // namespace

int VeskDisplay::getHandleAt (const juce::MouseEvent& event) const
{
    // Works from the press position, not the current one, so during a drag it still finds what
    // lies where the gesture began.
    return getHandleAt (getLocalPoint (event.eventComponent, event.getMouseDownPosition()));
}

int VeskDisplay::getHandleAt (juce::Point<int> position) const
{
    // The handle highest in the child order wins: the one selected last.
    for (int c = getNumChildComponents(); --c >= 0;)
    {
        const auto* child = getChildComponent (c);

        // Children that are not handles match nothing and are passed over. The hit area is the
        // handle's whole bounding rectangle, and a switched-off handle lets the search go on to
        // those below it.
        for (int i = 0; i < numHandles; ++i)
            if (child == &handles[(size_t) i])
                if (activeFlags[(size_t) i].value && handles[(size_t) i].getBounds().contains (position))
                    return i;
    }

    return -1;
}

bool VeskDisplay::isInLeftAxis (juce::Point<int> position) const
{
    return position.x >= 0 && position.x < scaled (39.0f) && position.y >= 0 && position.y < getHeight();
}

bool VeskDisplay::isInRightAxis (juce::Point<int> position) const
{
    const int width = getWidth();
    // Only the lower part of the right edge counts: at a height of 500 the strip covers y from 170
    // to 499.
    const int top = (int) (0.34f * (float) getHeight());
    return position.x >= width - scaled (39.0f) && position.x < width && position.y >= top
           && position.y < top + (int) (0.66f * (float) getHeight());
}

void VeskDisplay::setSelected (int handle, bool on)
{
    setTracked (selectedFlags[(size_t) handle], on);

    // Raising the handle is what makes getHandleAt prefer it where handles overlap; false leaves
    // the keyboard focus alone. Deselecting keeps the order.
    if (on)
        handles[(size_t) handle].toFront (false);
}

void VeskDisplay::selectHandle (int handle)
{
    setSelected (handle, true);
}

void VeskDisplay::takeValuesAtDown()
{
    for (int i = 0; i < numHandles; ++i)
    {
        frequencyAtDown[(size_t) i] = frequencies[(size_t) i].value;
        // The two cuts start from the centre on each press, whatever gain an earlier drag left in
        // them.
        gainAtDown[(size_t) i] = i == highPass || i == lowPass ? 0.5f : gains[(size_t) i].value;
    }
}

void VeskDisplay::mouseDown (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    const auto position = e.getMouseDownPosition();
    const auto& mods = e.mods;
    const bool shift = mods.isShiftDown();
    // This is Ctrl on Windows and Linux and Command on macOS.
    const bool ctrl = mods.isCommandDown();
    const bool alt = mods.isAltDown();

    lastPointer = position;
    // Kept relative to the plot's origin, truncated as in mouseDrag, so that the origin cancels
    // out and only the pointer's travel counts.
    dragAnchor = { position.x - (int) plotArea.getX(), position.y - (int) plotArea.getY() };
    pressedHandle = getHandleAt (position);
    menuRequested = false;
    const int k = pressedHandle;

    if (mods.isRightButtonDown())
    {
        if (k < 0 || k == wideBand)
        {
            // Until the release this makes mouseDrag do nothing and mouseUp skip its selection
            // step.
            menuRequested = true;
            callListeners ([this, &e] (Listener& l) { l.displayRightClicked (this, e); });
            return;
        }

        auto& type = types[(size_t) k];

        if (k < bandCount)
        {
            setTracked (type, (type.value + 1) % 3);
        }
        else
        {
            const int next = type.value + (alt ? -1 : 1);
            // Runs from 0 to 7: stepping on from 7 wraps to 0, while stepping back from 0 stays at
            // 0.
            setTracked (type, next < 0 || next > 7 ? 0 : next);
        }

        valuesDirty = true;
    }

    // The wide band's handle is exempt, so it can still be pressed where it lies over the left
    // axis.
    if (isInLeftAxis (position) && k != wideBand)
    {
        eqRange = eqRange == 0 ? 1 : eqRange - 1;

        if (! callListeners ([this] (Listener& l) { l.eqRangeChanged (this, eqRange); }))
            return;
    }
    else if (isInRightAxis (position))
    {
        analyserRange = analyserRange == 0 ? 1 : analyserRange - 1;

        if (! callListeners ([this] (Listener& l) { l.analyserRangeChanged (this, analyserRange); }))
            return;
    }
    else
    {
        if (k == wideBand)
        {
            deselectAll();

            if (alt)
                setTracked (gains[wideBand], 0.5f);
        }
        else if (k < 0)
        {
            // With shift the selection survives the press, so that the lasso can add to it or take
            // from it.
            lassoAnchor = position;

            if (! shift)
                deselectAll();
        }
        else
        {
            // With shift and ctrl together the toggle waits for mouseUp, which does it only if no
            // drag took place, so the same press can also start moving a multiple selection.
            const bool toggle = shift && ! ctrl;

            if (countSelectedBands() < 2)
            {
                if (toggle)
                {
                    setSelected (k, ! selectedFlags[(size_t) k].value);
                }
                else
                {
                    deselectAll();
                    selectHandle (k);
                }
            }
            else
            {
                if (toggle)
                    setSelected (k, ! selectedFlags[(size_t) k].value);

                // A plain press on a member of a multiple selection keeps the selection.
                if (! selectedFlags[(size_t) k].value && ! shift && ! ctrl)
                {
                    deselectAll();
                    selectHandle (k);
                }
            }

            if (alt && shift)
            {
                valuesDirty = true;

                if (! callListeners ([k] (Listener& l) { l.bandRevertRequested (k); }))
                    return;

                deselectAll();
                selectHandle (k);

                // A drag after the revert starts from where the handles are now.
                dragging = lassoActive = handleDragged = false;
                takeValuesAtDown();
                updateWideBandSelection();
                return;
            }

            // Alt centres the gain of the selected bands, not of the cuts. It has to come before
            // takeValuesAtDown, or the drag that follows would start from the old gains.
            if (alt)
                for (int i = 0; i < bandCount; ++i)
                    if (selectedFlags[(size_t) i].value)
                        setTracked (gains[(size_t) i], 0.5f);
        }

        valuesDirty = true;
    }

    dragging = lassoActive = handleDragged = false;
    takeValuesAtDown();

    if (! callListeners ([this] (Listener& l) { l.displayPressed (this); }) || ! notifyValuesChanged())
        return;

    updateWideBandSelection();
}

void VeskDisplay::mouseDrag (const juce::MouseEvent& event)
{
    if (menuRequested)
        return;

    const auto e = event.getEventRelativeTo (this);
    const auto position = e.getPosition();
    lastPointer = position;
    const auto& P = plotArea;

    if (pressedHandle >= 0)
    {
        // A hidden display area has no size to map to.
        if (! (P.getWidth() > 0.0f) || ! (P.getHeight() > 0.0f))
            return;

        // Set only past the size check, so a drag over a hidden plot still ends as a plain click.
        // Once set, the release leaves the selection as it is.
        handleDragged = dragging = true;
        const float dxn = (float) (position.x - (int) P.getX() - dragAnchor.x) / P.getWidth();
        // Screen y grows downwards, hence the minus. With a plot 300 high, 30 pixels up add 0.1 at
        // a gain scale of 1 and 0.05 at a scale of 2.
        const float dyn = -((float) (position.y - (int) P.getY() - dragAnchor.y) / P.getHeight()) / gainScale();
        const float gainMinimum = eqRange == 0 ? narrowGainMinimum : 0.0f;
        const float gainMaximum = eqRange == 0 ? narrowGainMaximum : 1.0f;

        for (int i = 0; i < numHandles; ++i)
        {
            const auto index = (size_t) i;

            // The offset goes to the whole selection, not just to the pressed handle.
            if (! selectedFlags[index].value)
                continue;

            // Computed from the value at the press, not the last one, so clamping loses nothing:
            // from 0.95, an offset of 0.1 gives 1.0, and moving back to 0.02 gives 0.97.
            setTracked (frequencies[index], std::clamp (frequencyAtDown[index] + dxn, 0.0f, 1.0f));
            // In the narrow view even a sideways drag pulls a gain of 0.95 in to 0.8333.
            setTracked (gains[index], std::clamp (gainAtDown[index] + dyn, gainMinimum, gainMaximum));
        }

        valuesDirty = true;
        notifyValuesChanged();
        return;
    }

    lassoActive = true;
    const auto& G = graphArea;
    const juce::Rectangle<int> graph ((int) G.getX(), (int) G.getY(), (int) G.getWidth(), (int) G.getHeight());
    const auto lasso = juce::Rectangle<int> (lassoAnchor, position).getIntersection (graph);
    // A lasso without width or height, or wholly outside the graph, becomes an empty rectangle
    // that touches no handle in mouseUp.
    selectionRect.setBounds (lasso.isEmpty() ? juce::Rectangle<int>() : lasso);
}

void VeskDisplay::mouseUp (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    const auto position = e.getPosition();
    const auto& mods = e.mods;
    const bool shift = mods.isShiftDown();
    const bool ctrl = mods.isCommandDown();

    // The release of a menu request changes nothing: the menu has the click.
    if (! menuRequested && ! isInLeftAxis (position) && ! isInRightAxis (position))
    {
        bool changed = false;

        if (lassoActive)
        {
            const auto lasso = selectionRect.getBounds();

            for (int i = 0; i < wideBand; ++i)
            {
                const auto& bounds = handles[(size_t) i].getBounds();
                const bool touched = activeFlags[(size_t) i].value && bounds.getWidth() >= 1 && bounds.getHeight() >= 1
                                     && lasso.getWidth() >= 1 && lasso.getHeight() >= 1 && bounds.intersects (lasso);

                // Without shift the press has already cleared the selection, so toggling selects.
                // With shift, a touched handle that was selected drops out and untouched ones keep
                // their state.
                if (touched)
                    setSelected (i, ! selectedFlags[(size_t) i].value);
                else if (! shift)
                    setSelected (i, false);
            }

            changed = true;
        }
        else if (pressedHandle < 0)
        {
            // A click on empty ground clears the selection even with shift held.
            deselectAll();
            changed = true;
        }
        else if (! handleDragged)
        {
            // Ctrl alone narrows a multiple selection to the pressed handle only now, since at the
            // press it was not yet known whether a drag would move them all.
            if (ctrl && ! shift && ! mods.isRightButtonDown())
            {
                deselectAll();
                selectHandle (pressedHandle);
                changed = true;
            }
            else if (shift && ctrl && countSelectedBands() > 1)
            {
                setSelected (pressedHandle, ! selectedFlags[(size_t) pressedHandle].value);
                changed = true;
            }
        }

        if (changed)
        {
            valuesDirty = true;

            if (! notifyValuesChanged())
                return;
        }
    }

    // Releases over an axis and those of a menu request come here too, so the gesture state is
    // cleared for them as well.
    updateWideBandSelection();
    pressedHandle = -1;
    selectionRect.setBounds ({});
    dragging = lassoActive = handleDragged = menuRequested = false;
    // Comes last, so the listeners find the display idle and no member is used after the call.
    callListeners ([this] (Listener& l) { l.displayReleased (this); });
}

void VeskDisplay::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    const auto& mods = e.mods;

    if (mods.isRightButtonDown() || (mods.isCommandDown() && mods.isShiftDown()))
        return;

    const auto position = e.getPosition();
    const int k = getHandleAt (position);

    if (k >= 0 && k < wideBand)
    {
        // Its frequency, gain and selection are left as they are.
        setTracked (activeFlags[(size_t) k], false);
        valuesDirty = true;
        notifyValuesChanged();
        return;
    }

    if (k == wideBand)
    {
        setTracked (gains[wideBand], 0.5f);
        valuesDirty = true;
        notifyValuesChanged();
        return;
    }

    const auto& P = plotArea;

    // A hidden display area has no size to map to.
    if (! (P.getWidth() > 0.0f) || ! (P.getHeight() > 0.0f) || ! P.contains (position.toFloat()))
        return;

    const float xr = (float) position.x - P.getX();
    // The plot's width covers 10 to 44000 on a logarithmic scale, while a frequency value of 1
    // stands for 40000. The span is thus 3.602 / 3.643 = 0.989 of the width: at 1000 pixels wide,
    // x = 500 gives about 0.506.
    const float span = P.getWidth() * std::log10 (40000.0f / 10.0f) / std::log10 (44000.0f / 10.0f);
    const float frequency = std::clamp (xr / span, 0.0f, 1.0f);

    int placed = -1;

    // Near an edge the matching cut is switched on first; if it is already on, the click places a
    // band instead.
    if (xr < (float) scaled (60.0f) && ! activeFlags[highPass].value)
    {
        placed = highPass;
    }
    else if (xr > P.getWidth() - (float) scaled (70.0f) && ! activeFlags[lowPass].value)
    {
        placed = lowPass;
    }
    else
    {
        int nearestDistance = std::numeric_limits<int>::max();

        for (int i = 0; i < bandCount; ++i)
        {
            if (activeFlags[(size_t) i].value)
                continue;

            // Measured from the handle's left edge. On a tie the lower band index wins.
            const int distance = std::abs (handles[(size_t) i].getX() - position.x);

            if (distance < nearestDistance)
            {
                nearestDistance = distance;
                placed = i;
            }
        }

        // With all bands in use, nothing changes.
        if (placed < 0)
            return;

        // The band's gain is the one the display shows at the pointer.
        const float centreOffset = P.getY() + P.getHeight() / 2.0f - (float) position.y;
        // Pixels above the plot's middle raise the gain: 100 above it, with a graph 400 high, give
        // 0.75 at a gain scale of 1 and 0.625 at 2.
        setTracked (gains[(size_t) placed],
                    std::clamp (0.5f + centreOffset / (gainScale() * graphArea.getHeight()), 0.0f, 1.0f));
    }

    setTracked (activeFlags[(size_t) placed], true);
    // Adds to the selection and raises the handle; it does not deselect the others.
    selectHandle (placed);
    setTracked (frequencies[(size_t) placed], frequency);
    valuesDirty = true;
    notifyValuesChanged();
}

void VeskDisplay::handleWheelOnAxis (float deltaY, bool reversed, int& range, bool leftAxis)
{
    if (deltaY == 0.0f)
        return;

    // Only the sign of the delta counts, so a fast turn still moves one step.
    int direction = deltaY > 0.0f ? 1 : -1;

    if (! reversed)
        direction = -direction;

    // At either end the method returns without a callback. An unreversed positive delta takes 0 to
    // 1, a negative one takes 1 back to 0.
    if (direction < 0 && range == 0)
        range = 1;
    else if (direction > 0 && range >= 1)
        --range;
    else
        return;

    // The range argument refers to the member itself, so the listeners get the updated value.
    if (leftAxis)
        callListeners ([this] (Listener& l) { l.eqRangeChanged (this, eqRange); });
    else
        callListeners ([this] (Listener& l) { l.analyserRangeChanged (this, analyserRange); });
}

void VeskDisplay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto e = event.getEventRelativeTo (this);
    const auto position = e.getPosition();

    if (isInLeftAxis (position))
    {
        handleWheelOnAxis (wheel.deltaY, wheel.isReversed, eqRange, true);
        return;
    }

    if (isInRightAxis (position))
    {
        handleWheelOnAxis (wheel.deltaY, wheel.isReversed, analyserRange, false);
        return;
    }

    const int k = getHandleAt (position);

    // A sideways scroll carries no vertical delta: it changes nothing.
    if (k < 0 || k >= wideBand || wheel.deltaY == 0.0f)
        return;

    // One notch's worth of movement amounts to wheelStep.
    float delta = definedWheelDeltaY (wheel) / definedWheelNotch * wheelStep;

    if (e.mods.isShiftDown() && ! e.mods.isCommandDown())
        delta *= 0.1f;

    if (wheel.isReversed)
        delta = -delta;

    int selectedCount = 0;

    // Counts the cuts as well as the bands.
    for (const auto& flag : selectedFlags)
        selectedCount += flag.value ? 1 : 0;

    // An unselected handle under the pointer is turned alone, even while several others are
    // selected.
    if (selectedCount < 2 || ! selectedFlags[(size_t) k].value)
    {
        if (! activeFlags[(size_t) k].value)
            return;

        // A band's Q takes the scaled delta. A cut moves one type per event whatever the delta's
        // size, downwards for a positive one, and stops at 0 and 7 instead of wrapping.
        if (k < bandCount)
            setTracked (qs[(size_t) k], std::clamp (qs[(size_t) k].value + delta, 0.0f, 1.0f));
        else
            setTracked (types[(size_t) k], std::clamp (types[(size_t) k].value + (delta > 0.0f ? -1 : 1), 0, 7));

        deselectAll();
        selectHandle (k);
        valuesDirty = true;
        notifyWheelTurned (k);
        return;
    }

    bool anyBand = false;

    for (int i = 0; i < bandCount; ++i)
    {
        if (selectedFlags[(size_t) i].value)
        {
            anyBand = true;
            setTracked (qs[(size_t) i], std::clamp (qs[(size_t) i].value + delta, 0.0f, 1.0f));
        }
    }

    // A selection made up only of cuts changes nothing and reports nothing.
    if (anyBand)
    {
        valuesDirty = true;
        notifyWheelTurned (k);
    }
}

// The hit test runs only while a wheel handle is set.
void VeskDisplay::mouseMove (const juce::MouseEvent& event)
{
    // Off the handle the wheel turned on: its steps are over.
    if (wheelHandle >= 0 && getHandleAt (event.getEventRelativeTo (this).getPosition()) != wheelHandle)
        leaveWheelHandle();
}

void VeskDisplay::mouseExit (const juce::MouseEvent&)
{
    // Called without the check made in mouseMove, so also when no wheel handle is set.
    leaveWheelHandle();
}
