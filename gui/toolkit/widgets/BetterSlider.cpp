/*
 * Connects a JUCE slider to a parameter, with the slider's value in the parameter's normalised
 * units. init takes range, interval, value and wheel step from the parameter, and text is
 * converted through it in both directions. Drags and wheel turns can snap to the parameter's ruler
 * values, depending on stepMode and the modifiers of the latest mouse event. The backdrop is
 * painted below the child components and the knob above them, so the ruler lies between the two.
 */
#include "gui/toolkit/widgets/BetterSlider.h"

#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/widgets/MouseWheelNotch.h"
#include "gui/toolkit/widgets/ValueFieldLabel.h"
#include "params/model/Parameter.h"
#include "platform/NumberText.h"

#include <cmath>
#include <utility>

namespace
{
// The width a slider's range keeps when the parameter's limits collapse onto one value: JUCE
// needs a range above its start, and a knob on so narrow a range shows its start and barely
// moves.
constexpr double collapsedRangeWidth = 1.0e-6;

bool isInverted (const Parameter& parameter)
{
    return (parameter.getStyle() & ParameterStyle::inverted) != 0;
}
} // namespace

BetterSlider::BetterSlider (const juce::String& name) : juce::Slider (name)
{
    setRepaintsOnMouseActivity (false);
    setOpaque (false);
    setBufferedToImage (true);
    // The ruler is added invisible and stays so until showRuler is called on a rotary slider.
    addChildComponent (ruler);
}

BetterSlider::~BetterSlider() = default;

// Can be called again for the same parameter, as refreshFromParameter does. With a null parameter
// it stops after the base class call and leaves the range and value as they were.
void BetterSlider::init (Parameter* parameterToBind, int index)
{
    ParamManagerComponent::init (parameterToBind, index);

    if (parameter == nullptr)
        return;

    // The limits in normalised units, low to high also for an inverted parameter.
    float low = parameter->convertToNormalised (parameter->getLimitLow());
    float high = parameter->convertToNormalised (parameter->getLimitHigh());

    if (isInverted (*parameter) || high < low)
        std::swap (low, high);

    ruler.setRange (low, high);

    const int steps = parameter->getNumSteps();
    // Five steps give four gaps, hence an interval of 0.25. With 0 or 1 step the interval is 0,
    // which means continuous and also avoids dividing by zero.
    const double interval = steps > 1 ? 1.0 / (steps - 1) : 0.0;
    const double top = high > low ? (double) high : (double) low + collapsedRangeWidth;
    setRange (low, top, interval);

    // No notification is sent, so taking over the parameter's value does not come back to
    // listeners as a user's change.
    setValue (snapValue (parameter->getNormalisedValue(), notDragging), juce::dontSendNotification);
    wheelStep = parameter->getNormalisedStep (true);
    setDoubleClickReturnValue (true, parameter->convertToNormalised (parameter->getDefaultValue()));

    if (steps == 0)
        setTextBoxIsEditable (true);
}

void BetterSlider::refreshFromParameter()
{
    init (parameter, parameterIndex);
    // Setting an unchanged value does not refresh the text box, so the text is updated explicitly
    // in case the parameter's wording changed.
    updateText();
    repaint();
}

void BetterSlider::showRuler()
{
    if (isRotary())
        ruler.setVisible (true);
}

// Only stores the two values; they show at the next repaint, which is left to the caller.
void BetterSlider::setHighlight (bool show, juce::Colour colour)
{
    showHighlight = show;
    highlightColour = colour;
}

void BetterSlider::setBackdropColour (juce::Colour colour)
{
    if (colour == backdropColour)
        return;

    backdropColour = colour;
    repaint();
}

void BetterSlider::setValueSnapped (double value, juce::NotificationType notification)
{
    setValue (snapValue (value, notDragging), notification);
}

bool BetterSlider::hasRuler() const
{
    return parameter != nullptr && ! parameter->getRulerValues().isEmpty();
}

bool BetterSlider::snapsWith (juce::ModifierKeys modifiers) const
{
    // The comparison acts as an exclusive or: with stepMode on, Ctrl or the right button suspends
    // snapping, and with it off, either one turns snapping on.
    return stepMode != (modifiers.isCtrlDown() || modifiers.isRightButtonDown());
}

// The drag mode is ignored; what counts is whether a mouse button is held. A value set from code
// therefore passes unchanged unless a press is in progress.
double BetterSlider::snapValue (double attemptedValue, DragMode)
{
    if (mouseIsDown && hasRuler() && snapsWith (lastModifiers))
        return parameter->snapToRuler ((float) attemptedValue);

    return attemptedValue;
}

// The formatter takes precedence over the parameter, and an unbound slider without one shows two
// decimals.
juce::String BetterSlider::getTextFromValue (double value)
{
    if (textFormatter)
    {
        juce::String text;
        textFormatter (value, text);
        return text;
    }

    if (parameter != nullptr)
        return parameter->getTextWithUnitForNormalised ((float) value);

    return juce::String (value, 2);
}

double BetterSlider::getValueFromText (const juce::String& text)
{
    // Unbound, or text that does not read: the value stays.
    float position = 0.0f;

    if (parameter != nullptr && parameter->textWithUnitToNormalised (text, position))
        return position;

    return getValue();
}

bool BetterSlider::readsAsWholeValue (const juce::String& text) const
{
    float position = 0.0f;

    if (parameter == nullptr || ! parameter->textWithUnitToNormalised (text, position))
        return false;

    const auto trimmed = text.trim();
    // Replacing a comma by a point keeps the string's length, so the parsed length is also valid
    // in the trimmed original.
    const auto number = platform::parseLeadingNumber (trimmed.replaceCharacter (',', '.'));

    // No number: the parameter matched the whole text with one of its labels.
    if (! number)
        return true;

    // The ratio's own ":1" is a unit, though it holds a digit.
    auto rest = trimmed.substring (number->length).trim();
    const auto unit = parameter->getUnit().trim();

    if (unit.isNotEmpty() && rest.endsWithIgnoreCase (unit))
        rest = rest.dropLastCharacters (unit.length());

    // With the unit dB, "12,5 dB" leaves nothing after the number and is accepted, while "12 dB 3"
    // keeps "dB 3", whose digit rejects it.
    return ! rest.containsAnyOf ("0123456789.,+-");
}

void BetterSlider::paint (juce::Graphics& g)
{
    // The backdrop lies under the ruler and the knob, filling the knob's square.
    if (backdropColour.isTransparent() || ! isRotary())
        return;

    const auto bounds = getLookAndFeel().getSliderLayout (*this).sliderBounds;
    const int side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    // A wide area centres the square: 60 by 50 moves it right by (int) (10.5 * 0.5) = 5. In a tall
    // area it stays at the top.
    const int left = bounds.getWidth() > bounds.getHeight()
                         ? bounds.getX() + (int) (((float) (bounds.getWidth() - bounds.getHeight()) + 0.5f) * 0.5f)
                         : bounds.getX();

    g.setColour (backdropColour);
    g.fillEllipse (juce::Rectangle<int> (left, bounds.getY(), side, side).toFloat());
}

void BetterSlider::paintSlider (juce::Graphics& g)
{
    juce::Slider::paint (g);
}

void BetterSlider::paintRingMarker (juce::Graphics& g)
{
    // A proportion that is NaN or infinite draws no marker.
    if (showRingMarker && std::isfinite (ringMarkerProportion))
        drawRingMarker (g, getWidth(), getHeight() - getTextBoxHeight(), ringMarkerProportion, scale);
}

void BetterSlider::paintHighlight (juce::Graphics& g)
{
    if (! showHighlight || highlightColour.getAlpha() == 0)
        return;

    auto area = highlightArea;

    // An area set beforehand is used as it is; an empty one is replaced by a derived one.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
    {
        if (getWidth() == 54)
        {
            area = { 15.785714f, 14.285714f, 21.428572f, 21.428572f };
        }
        else
        {
            // With a text box of 70 by 60 and a slider 100 wide, t is 20 and the area (19, 20, 60,
            // 20). Sizes that would turn negative become 0.
            const float t = (float) getTextBoxWidth() / 3.5f;
            area = { t - 1.0f, t, juce::jmax ((float) getWidth() - 2.0f * t, 0.0f),
                     juce::jmax ((float) getTextBoxHeight() - 2.0f * t, 0.0f) };
        }
    }

    g.setColour (highlightColour);
    g.fillEllipse (area);
}

void BetterSlider::paintOverChildren (juce::Graphics& g)
{
    // The knob has to come first, since the marker and the highlight lie on top of it.
    paintSlider (g);
    paintRingMarker (g);
    paintHighlight (g);
}

void BetterSlider::resized()
{
    juce::Slider::resized();
    // The ruler gets the height left by the text box, or 0 if the box is taller than the slider.
    ruler.setBounds (0, 0, getWidth(), juce::jmax (getHeight() - getTextBoxHeight(), 0));
}

void BetterSlider::mouseEnter (const juce::MouseEvent&)
{
    mouseIsOver = true;
}

void BetterSlider::mouseExit (const juce::MouseEvent&)
{
    mouseIsOver = false;

    // The flag is cleared even without a listener, so one visit with wheel turns is reported at
    // most once.
    if (std::exchange (wheelTurned, false) && wheelListener != nullptr)
        wheelListener->sliderWheelLeft (*this);
}

void BetterSlider::mouseDown (const juce::MouseEvent& e)
{
    // A press starts a drag at once, which would drop the typed text of this slider's own field.
    ValueFieldLabel::finishEditsOutside (*e.eventComponent);

    // The state is set before the base class handles the press, because snapValue reads it if the
    // press changes the value.
    mouseIsDown = true;
    mouseWasDragged = false;
    lastModifiers = e.mods;
    juce::Slider::mouseDown (e);
}

void BetterSlider::mouseDrag (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    mouseWasDragged = true;
    lastModifiers = e.mods;

    // A disabled slider still records the drag state but does not move.
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void BetterSlider::mouseUp (const juce::MouseEvent& e)
{
    // The base class runs while mouseIsDown still holds, so a value it sets on release snaps like
    // the rest of the drag.
    juce::Slider::mouseUp (e);
    mouseIsDown = false;
    mouseWasDragged = false;
}

void BetterSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A disabled slider leaves the wheel to its parents, as JUCE's sliders do.
    if (! isEnabled())
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    if (wheel.deltaY == 0.0f)
        return;

    const double current = getValue();
    const bool inverted = parameter != nullptr && isInverted (*parameter);
    double next = current;

    // Unlike a drag, the wheel looks only at Ctrl, not at the right button. hasRuler also
    // guarantees a parameter and at least one value for the code below.
    if (hasRuler() && stepMode != e.mods.isCtrlDown())
    {
        // From ruler value to ruler value; a smooth wheel only reaches the nearest one.
        const auto& values = parameter->getRulerValues();
        int index = parameter->getNearestRulerIndex ((float) current);
        const double nearest = parameter->convertToNormalised (values[index]);
        int direction = wheel.isSmooth ? 0 : (wheel.deltaY > 0.0f ? 1 : -1);

        if (inverted && stepMode)
            direction = -direction;

        if (wheel.isReversed)
            direction = -direction;

        // The index moves only if the nearest value does not already lie in the wanted direction.
        // With values at 0.25, 0.5 and 0.75, turning up from 0.55 goes to 0.75, but from 0.45 only
        // to 0.5.
        if (direction > 0 && current >= nearest)
            ++index;
        else if (direction < 0 && nearest >= current)
            --index;

        // Past either end the index stays on the last value there.
        next = parameter->convertToNormalised (values[juce::jlimit (0, values.size() - 1, index)]);
    }
    else
    {
        double delta = 0.0;

        if (getInterval() == 0.0)
        {
            // One notch of 60/256 moves one wheelStep.
            delta = definedWheelDeltaY (wheel) * 2.0 * 256.0 / 120.0 * wheelStep;

            // Shift makes the step ten times finer, unless Ctrl is held too.
            if (e.mods.isShiftDown() && ! e.mods.isCtrlDown())
                delta *= 0.1;
        }
        else if (! wheel.isSmooth)
        {
            // A stepped slider moves one interval per event, however large the turn; a smooth
            // wheel leaves delta at 0.
            delta = wheel.deltaY > 0.0f ? getInterval() : -getInterval();
        }

        if (inverted && stepMode)
            delta = -delta;

        // Both sign changes can apply, in which case they cancel out.
        if (wheel.isReversed)
            delta = -delta;

        next = current + delta;
    }

    next = juce::jlimit (getMinimum(), getMaximum(), next);

    // Listeners see the change between a drag start and a drag end, as for a drag.
    hideTextBox (true);
    // Remembered until the mouse leaves, when mouseExit tells the wheel listener.
    wheelTurned = true;

    if (wheelListener != nullptr)
        wheelListener->sliderWheelStepBegins (*this);

    {
        // The inner scope ends the drag notification before sliderWheelStepEnds is called, and the
        // synchronous setValue delivers the change inside it.
        const ScopedDragNotification drag (*this);
        setValue (snapValue (next, notDragging), juce::sendNotificationSync);
    }

    if (wheelListener != nullptr)
        wheelListener->sliderWheelStepEnds (*this);
}

// Switches off JUCE's own reaction to modifier changes; the modifiers are taken from the mouse
// events instead.
void BetterSlider::modifierKeysChanged (const juce::ModifierKeys&) {}
