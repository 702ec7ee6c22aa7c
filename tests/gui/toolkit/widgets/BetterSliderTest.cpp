/*
 * Drives a parameter-bound slider with synthetic mouse, wheel and text input and checks the
 * resulting value, the listener events and the recorded drawings. Most tests create a parameter,
 * bind it through a small fixture that lays the slider out as a knob and logs its events, then
 * send input and read the slider back. Values are mainly in the normalised range 0 to 1, so
 * expectations are converted through the same parameter. A parameter has to outlive the slider
 * bound to it, which is why it is declared first. The last test adds a wheel listener that writes
 * into the same log, so the order of the two kinds of callback can be compared.
 */
#include "gui/toolkit/widgets/BetterSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"
#include "gui/toolkit/widgets/MouseWheelNotch.h"
#include "params/kinds/BooleanParameter.h"
#include "params/kinds/DiscreteParameter.h"
#include "params/kinds/FrequencyParameter.h"
#include "params/kinds/RatioParameter.h"
#include "params/model/Parameter.h"
#include "tests/gui/toolkit/StyleTesting.h"
#include "tests/gui/toolkit/widgets/WidgetTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace widgettest;

// A rotary knob of 80 x 100 with its value box below, as the editors set it up.
void setUpKnob (BetterSlider& slider)
{
    // The box is 20 high, which leaves an 80 x 80 square for the knob. It is set read-only here,
    // yet a bound continuous parameter ends up with an editable box, so binding decides that and
    // must come after this call.
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 60, 20);
    slider.setSize (80, 100);
}

// Pairs a bound slider with a log of its events. The listener is attached after init, so
// notifications sent synchronously while binding are not logged. The log is declared after the
// slider and is therefore destroyed first, so the destructor has to detach it while both still
// exist.
struct Knob
{
    explicit Knob (Parameter& parameter, int index = 7)
    {
        setUpKnob (slider);
        slider.init (&parameter, index);
        slider.addListener (&events);
    }

    ~Knob() { slider.removeListener (&events); }

    BetterSlider slider;
    SliderEvents events;
};

// A frequency with ruler values to snap to.
struct RulerFrequency : FrequencyParameter
{
    RulerFrequency() : FrequencyParameter ("freq", "Freq", 20.0, 20000.0, 1000.0, "")
    {
        setRulerValues ("50,100,200,500,1000,2000,5000,10000");
    }
};

// Both ends of the range count as places to snap to, besides the listed ruler values. The
// tolerance absorbs rounding in the conversion to the normalised scale.
bool isRulerPosition (const Parameter& parameter, double value)
{
    if (value == 0.0 || value == 1.0)
        return true;

    for (const double x : parameter.getRulerValues())
        if (std::abs (parameter.convertToNormalised (x) - value) < 1.0e-6)
            return true;

    return false;
}

TEST (BetterSlider, AFreshSliderIsUnboundAndBufferedWithAHiddenRuler)
{
    BetterSlider slider;
    EXPECT_EQ (slider.getParameter(), nullptr);
    EXPECT_EQ (slider.getParameterIndex(), -1);
    EXPECT_EQ (slider.scale, 1.0f);
    EXPECT_FALSE (slider.stepMode);
    EXPECT_EQ (slider.wheelStep, 0.05);
    EXPECT_FALSE (slider.isOpaque());
    EXPECT_NE (slider.getCachedComponentImage(), nullptr);
    EXPECT_EQ (slider.getRuler().getParentComponent(), &slider);
    EXPECT_FALSE (slider.getRuler().isVisible());
}

TEST (BetterSlider, BindingTakesTheIntervalFromTheParametersSteps)
{
    DiscreteParameter choice ("choice", "Choice", "", 0, 4, 2, "A|B|C|D|E", 0);
    BooleanParameter toggle ("switch", "Switch", "", false, "Off|On", 0);
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0);

    struct Case
    {
        Parameter* parameter;
        double interval;
        bool editable;
    };

    // The interval is one over the number of steps between choices: five choices give 1 / 4 = 0.25
    // and two give 1 / 1 = 1. A continuous parameter has interval 0, which JUCE takes as no
    // stepping, and it is the one case here whose value can be typed.
    for (const auto& c : { Case { &choice, 0.25, false }, Case { &toggle, 1.0, false }, Case { &gain, 0.0, true } })
    {
        Knob knob (*c.parameter, 12);
        EXPECT_EQ (knob.slider.getParameter(), c.parameter);
        EXPECT_EQ (knob.slider.getParameterIndex(), 12);
        EXPECT_EQ (knob.slider.getInterval(), c.interval) << c.parameter->getId();
        EXPECT_EQ (knob.slider.isTextBoxEditable(), c.editable) << c.parameter->getId();
        EXPECT_EQ (knob.slider.getMinimum(), 0.0);
        EXPECT_EQ (knob.slider.getMaximum(), 1.0);
        EXPECT_FLOAT_EQ ((float) knob.slider.getValue(), c.parameter->getNormalisedValue());
        EXPECT_FLOAT_EQ ((float) knob.slider.wheelStep, c.parameter->getNormalisedStep (true));
        EXPECT_TRUE (knob.events.events.empty());
    }
}

TEST (BetterSlider, TheRangeIsTheLimitsLowToHighAlsoForAnInvertedParameter)
{
    Parameter inverted ("inv", "", "", 1.0, 201.0, 100.0, 0, "", ParameterStyle::inverted);
    inverted.setLimits (51.0, 151.0, 100.0, 0);

    Knob knob (inverted);
    EXPECT_LE (knob.slider.getMinimum(), knob.slider.getMaximum());
    // Inversion swaps the ends: the upper limit 151 converts to the smaller normalised value and
    // so becomes the slider's minimum. Passing the converted limits on in their original order
    // would give a range running backwards.
    EXPECT_FLOAT_EQ ((float) knob.slider.getMinimum(), inverted.convertToNormalised (151.0));
    EXPECT_FLOAT_EQ ((float) knob.slider.getMaximum(), inverted.convertToNormalised (51.0));
    EXPECT_EQ (knob.slider.getRuler().getRangeMin(), (float) knob.slider.getMinimum());
    EXPECT_EQ (knob.slider.getRuler().getRangeMax(), (float) knob.slider.getMaximum());
}

TEST (BetterSlider, DoubleClickReturnsTheDefault)
{
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 6.0, 1, "", 0);
    Knob knob (gain);

    EXPECT_TRUE (knob.slider.isDoubleClickReturnEnabled());
    EXPECT_FLOAT_EQ ((float) knob.slider.getDoubleClickReturnValue(), gain.convertToNormalised (6.0));

    // Moves the value away from the default first, so that the double click has something to
    // restore.
    knob.slider.setValue (0.1);
    knob.slider.mouseDoubleClick (mouseEvent (knob.slider, { 40, 40 }));
    EXPECT_FLOAT_EQ ((float) knob.slider.getValue(), gain.convertToNormalised (6.0));
}

// One combination of mode and modifiers with its expected outcome. Ctrl or the right button
// inverts the mode, so snapping is expected when exactly one of the two is in effect: step mode
// alone, or a modifier alone.
struct SnapCase
{
    bool stepMode;
    juce::ModifierKeys modifiers;
    bool snaps;
};

// The case's name in the test's name: the default printout would show the padding's bytes.
void PrintTo (const SnapCase& c, std::ostream* os)
{
    *os << (c.stepMode ? "step mode" : "free mode") << " with modifiers " << c.modifiers.getRawFlags();
}

class Snapping : public testing::TestWithParam<SnapCase>
{};

TEST_P (Snapping, ADragSnapsToRulerValuesWhenTheModeAndModifiersSaySo)
{
    const auto c = GetParam();
    RulerFrequency frequency;
    Knob knob (frequency);
    knob.slider.stepMode = c.stepMode;

    // Drags of several lengths from the default; each ends somewhere between ruler values
    // unless snapped.
    for (const float distance : { 7.0f, 23.0f, 37.0f, -31.0f })
    {
        // Restarts from 1000 Hz so the drags do not add up, and without notification so that the
        // reset is not logged as a change. A positive distance moves the mouse up and raises the
        // value.
        knob.slider.setValue (frequency.convertToNormalised (1000.0), juce::dontSendNotification);
        drag (knob.slider, { 40, 40 }, { { 40, 40 - distance * 0.5f }, { 40, 40 - distance } }, c.modifiers);
        // Compares in both directions: a snapped drag has to end on a ruler position, and a free
        // one has to end off it, so the distances must not land on a ruler value by chance.
        EXPECT_EQ (isRulerPosition (frequency, knob.slider.getValue()), c.snaps)
            << distance << " px gives " << knob.slider.getValue();
    }

    // With the mouse up nothing snaps.
    EXPECT_EQ (knob.slider.snapValue (0.4321, juce::Slider::notDragging), 0.4321);
}

INSTANTIATE_TEST_SUITE_P (
    Modes, Snapping,
    testing::Values (SnapCase { false, {}, false },
                     SnapCase { false, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), true },
                     SnapCase { false, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), true },
                     SnapCase { true, {}, true },
                     SnapCase { true, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), false },
                     SnapCase { true, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), false }));

TEST (BetterSlider, ADragWithoutARulerNeverSnaps)
{
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0);
    Knob knob (gain);
    knob.slider.stepMode = true;

    // The mouse goes up by 40 - 27 = 13 pixels and the full range takes 250, so the value rises by
    // 0.052 from 0.5 to 0.552. Step mode is on, but with no ruler values there is nothing to snap
    // to.
    drag (knob.slider, { 40, 40 }, { { 40, 27 } });
    EXPECT_NEAR (knob.slider.getValue(), 0.5 + 13.0 / 250.0, 1.0e-9);
}

TEST (BetterSlider, AHorizontalWheelChangesNothing)
{
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0);
    Knob knob (gain);

    // The vertical delta is 0 and only the horizontal one is 0.5. The empty log shows that no drag
    // start and end are sent around a change of nothing.
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (0.0f, false, 0.5f));
    EXPECT_EQ (knob.slider.getValue(), 0.5);
    EXPECT_TRUE (knob.events.events.empty());
}

TEST (BetterSlider, AContinuousNotchMovesOneWheelStepAndAShiftedOneATenth)
{
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0);
    Knob knob (gain);
    // Taken from the slider after binding, because init replaces the default step with the
    // parameter's own.
    const double step = knob.slider.wheelStep;
    ASSERT_GT (step, 0.0);

    struct Case
    {
        float delta;
        juce::ModifierKeys modifiers;
        bool reversed;
        double moves;
    };

    // Shift reduces a notch to a tenth of a step and adding Ctrl brings back the full step. A
    // reversed wheel flips the sign, and two notches in one event count as two steps.
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys shiftCtrl (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);

    // A notch as this platform's JUCE reports it; 60/256 where the steps were defined.
    for (const auto& c :
         { Case { platformWheelNotch, {}, false, step }, Case { -platformWheelNotch, {}, false, -step },
           Case { platformWheelNotch, {}, true, -step }, Case { platformWheelNotch, shift, false, 0.1 * step },
           Case { platformWheelNotch, shiftCtrl, false, step },
           Case { 2.0f * platformWheelNotch, {}, false, 2.0 * step } })
    {
        // Each case starts again from 0.5, so the expected value is simply 0.5 plus that case's
        // move.
        knob.slider.setValue (0.5, juce::dontSendNotification);
        knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }, c.modifiers),
                                    wheel (c.delta, false, 0.0f, c.reversed));
        EXPECT_NEAR (knob.slider.getValue(), 0.5 + c.moves, 1.0e-6) << c.delta << " " << c.modifiers.getRawFlags();
    }

    // At the end the value stays inside the range.
    knob.slider.setValue (1.0, juce::dontSendNotification);
    // Unclamped, this notch would give 1 plus one wheel step.
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (platformWheelNotch));
    EXPECT_EQ (knob.slider.getValue(), 1.0);
}

TEST (BetterSlider, OneNotchIsDefinedAsSixtyOver256)
{
    // The conversion hides the platform's own notch size: one notch becomes 60 / 256 = 0.234375
    // and three downward ones -0.703125, whatever JUCE reports here.
    EXPECT_FLOAT_EQ (definedWheelDeltaY (wheel (platformWheelNotch)), 60.0f / 256.0f);
    EXPECT_FLOAT_EQ (definedWheelDeltaY (wheel (-3.0f * platformWheelNotch)), -3.0f * 60.0f / 256.0f);

    // A trackpad's movement is taken as it is.
    EXPECT_FLOAT_EQ (definedWheelDeltaY (wheel (0.01f, true)), 0.01f);
}

TEST (BetterSlider, ASteppedParameterMovesOneIntervalPerNotchAndNotForASmoothWheel)
{
    DiscreteParameter choice ("choice", "Choice", "", 0, 4, 2, "A|B|C|D|E", 0);
    Knob knob (choice);

    // The default is the third of five choices, at 0.5. Even a delta of 0.01 moves it a whole
    // interval to 0.75, so for a stepped parameter the sign of the delta counts and its size does
    // not.
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (0.01f));
    EXPECT_EQ (knob.slider.getValue(), 0.75);

    // The smooth event has a much larger delta than the one before, so it is ignored for being
    // smooth and not for being small.
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (-0.3f, true));
    EXPECT_EQ (knob.slider.getValue(), 0.75);
}

TEST (BetterSlider, ASmoothWheelInSteppedModeReachesTheNearestRulerValueAndNoFurther)
{
    RulerFrequency frequency;
    Knob knob (frequency);
    knob.slider.stepMode = true;

    // 1300 Hz lies between the ruler values 1000 and 2000 and is closer to 1000.
    const double start = frequency.convertToNormalised (1300.0);
    knob.slider.setValue (start, juce::dontSendNotification);

    for (int i = 0; i < 3; ++i)
    {
        // The wheel turns upwards, yet the value settles down onto 1000 Hz, the nearest ruler
        // value. Repeating the event shows that it then stays there: the many small events of a
        // trackpad would otherwise race through the ruler.
        knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (0.2f, true));
        EXPECT_FLOAT_EQ ((float) knob.slider.getValue(), frequency.convertToNormalised (1000.0));
    }

    // A notch goes on to the next ruler value; Ctrl turns the stepping off.
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (platformWheelNotch));
    EXPECT_FLOAT_EQ ((float) knob.slider.getValue(), frequency.convertToNormalised (2000.0));

    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (-platformWheelNotch));
    EXPECT_FLOAT_EQ ((float) knob.slider.getValue(), frequency.convertToNormalised (1000.0));

    // Ctrl inverts step mode for the wheel as it does for a drag, so the value leaves 1000 Hz by
    // one plain wheel step instead of jumping to 2000 Hz.
    knob.slider.mouseWheelMove (
        mouseEvent (knob.slider, { 40, 40 }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)),
        wheel (platformWheelNotch));
    EXPECT_NEAR (knob.slider.getValue(), frequency.convertToNormalised (1000.0) + knob.slider.wheelStep, 1.0e-6);
}

TEST (BetterSlider, AWheelBetweenRulerValuesStopsAtTheNextOneInItsDirection)
{
    RulerFrequency frequency;
    Knob knob (frequency);
    knob.slider.stepMode = true;

    // Just above 1000 Hz: up goes to 2000 Hz, down back to 1000 Hz.
    knob.slider.setValue (frequency.convertToNormalised (1100.0), juce::dontSendNotification);
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (platformWheelNotch));
    EXPECT_FLOAT_EQ ((float) knob.slider.getValue(), frequency.convertToNormalised (2000.0));

    knob.slider.setValue (frequency.convertToNormalised (1100.0), juce::dontSendNotification);
    // The step is taken from the actual value and not from the nearest ruler value. Snapping 1100
    // to 1000 first and then stepping down would end at 500 Hz.
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (-platformWheelNotch));
    EXPECT_FLOAT_EQ ((float) knob.slider.getValue(), frequency.convertToNormalised (1000.0));

    // The list's ruler ends at the maximum, where the value stays.
    knob.slider.setValue (frequency.convertToNormalised (10000.0), juce::dontSendNotification);
    // 10000 is the last listed value, so the next stop is the end of the range at 20000 Hz,
    // normalised 1.0. The second notch finds no further stop.
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (platformWheelNotch));
    EXPECT_EQ (knob.slider.getValue(), 1.0);
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (platformWheelNotch));
    EXPECT_EQ (knob.slider.getValue(), 1.0);
}

TEST (BetterSlider, EveryWheelChangeReachesListenersBetweenADragStartAndEnd)
{
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0);
    RulerFrequency frequency;

    for (auto* parameter : { (Parameter*) &gain, (Parameter*) &frequency })
    {
        Knob knob (*parameter);
        // Step mode is switched on for the frequency only, so the loop covers both the plain wheel
        // step and the jump between ruler values.
        knob.slider.stepMode = parameter == &frequency;

        for (const float delta : { platformWheelNotch, -platformWheelNotch, 2.0f * platformWheelNotch })
        {
            knob.events.events.clear();
            knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (delta));
            // The log is cleared before each event, so this demands exactly one bracketed change
            // per wheel event, also when the event carries two notches. Hosts rely on such start
            // and end pairs to record a gesture.
            EXPECT_EQ (knob.events.events, (std::vector<std::string> { "start", "value", "end" }))
                << parameter->getId() << " " << delta;
        }
    }
}

TEST (BetterSlider, ADisabledSliderLeavesTheWheelAlone)
{
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0);
    Knob knob (gain);
    knob.slider.setEnabled (false);

    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (platformWheelNotch));
    EXPECT_EQ (knob.slider.getValue(), 0.5);
    EXPECT_TRUE (knob.events.events.empty());
}

TEST (BetterSlider, TextComesFromTheParameterOrTheFormatter)
{
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0);
    Knob knob (gain);

    EXPECT_EQ (knob.slider.getTextFromValue (0.75), gain.getTextWithUnitForNormalised (0.75f));

    for (auto* child : knob.slider.getChildren())
    {
        // JUCE's slider shows its value in a Label child, so the box is found by its type. The
        // gain starts at its default of 0 dB, normalised 0.5.
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (box->getText(), gain.getTextWithUnitForNormalised (0.5f));
        }
    }

    // A formatter takes precedence over the parameter's text. Here 0.75 with one decimal becomes
    // "v0.8".
    knob.slider.textFormatter = [] (double value, juce::String& text) { text = "v" + juce::String (value, 1); };
    EXPECT_EQ (knob.slider.getTextFromValue (0.75), "v0.8");

    BetterSlider unbound;
    // With neither parameter nor formatter the number itself is shown with two decimals, so 0.126
    // reads 0.13.
    EXPECT_EQ (unbound.getTextFromValue (0.126), "0.13");
}

TEST (BetterSlider, TypedTextMovesTheValueAndUnreadableTextKeepsIt)
{
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0);
    Knob knob (gain);

    juce::Label* box = nullptr;

    for (auto* child : knob.slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;

    // Stops the test here if the slider has no text box, as the lines below dereference the
    // pointer.
    ASSERT_NE (box, nullptr);

    // The synchronous notification lets the slider react before setText returns, so the result can
    // be checked on the next line without pumping messages. Unreadable text leaves both the value
    // and the log untouched.
    box->setText ("no number", juce::sendNotificationSync);
    EXPECT_EQ (knob.slider.getValue(), 0.5);
    EXPECT_TRUE (knob.events.events.empty());

    box->setText ("9 dB", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ ((float) knob.slider.getValue(), gain.convertToNormalised (9.0));
    // Typing is reported as a complete gesture, with the same three events as a wheel step.
    EXPECT_EQ (knob.events.events, (std::vector<std::string> { "start", "value", "end" }));
}

// What typed text reads as a whole value, for parameters with a unit word, a ratio's ":1" and
// labels: one number and a unit, never a second number or a stray point or sign.
TEST (BetterSlider, TypedTextReadsAsAValueOnlyWhenNothingButAUnitFollowsTheNumber)
{
    FrequencyParameter frequency ("freq", "Frequency", 10.0, 40000.0, 50.0, "");
    RatioParameter ratio ("ratio", "Ratio", 11.0, 2.0, 0.5, true);
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "Off|", 0);

    const struct
    {
        // The table refers to the parameters declared above instead of copying them. Its rows
        // cover a comma as decimal separator, an exponent, a bare "k", labels such as "Off" and a
        // ratio's "inf"; a unit without a number, as in "Hz", does not read.
        Parameter& parameter;
        const char* text;
        bool reads;
    } cases[] = {
        { frequency, "1000", true },   { frequency, " 1.2 kHz ", true },
        { frequency, "1k", true },     { frequency, "2,5 kHz", true },
        { frequency, "1e3 Hz", true }, { frequency, "50 1000", false },
        { frequency, "0.1.2", false }, { frequency, "1.2.3 kHz", false },
        { frequency, "", false },      { frequency, "Hz", false },
        { ratio, "4:1", true },        { ratio, "4", true },
        { ratio, "inf", true },        { ratio, "4:1:1", false },
        { ratio, "4 2", false },       { gain, "-3 dB", true },
        { gain, "+6dB", true },        { gain, "Off", true },
        { gain, "6 dB-", false },      { gain, "6 - 3", false },
        { gain, "abc", false },
    };

    for (const auto& c : cases)
    {
        BetterSlider slider;
        slider.init (&c.parameter, 0);
        EXPECT_EQ (slider.readsAsWholeValue (c.text), c.reads) << c.parameter.getId() << " \"" << c.text << "\"";
    }

    BetterSlider unbound;
    // Without a parameter there is nothing to interpret the text, so even a plain number is
    // refused.
    EXPECT_FALSE (unbound.readsAsWholeValue ("7"));
}

TEST (BetterSlider, WithoutAParameterTheSliderStaysUnboundAndIgnoresText)
{
    BetterSlider slider;
    setUpKnob (slider);
    // This range and value are set before init is called with null, so the checks below show that
    // a null parameter leaves both alone and does not store the index 9.
    slider.setRange (0.0, 10.0);
    slider.setValue (4.0);

    slider.init (nullptr, 9);
    EXPECT_EQ (slider.getParameter(), nullptr);
    EXPECT_EQ (slider.getParameterIndex(), -1);
    EXPECT_EQ (slider.getMaximum(), 10.0);

    slider.refreshFromParameter();
    EXPECT_EQ (slider.getValue(), 4.0);
    // An unbound slider answers with its current value, 4, and not with the number in the text, so
    // typing cannot move it.
    EXPECT_EQ (slider.getValueFromText ("7"), 4.0);

    // Drags and the wheel still work on the plain range, without snapping.
    slider.stepMode = true;
    slider.mouseWheelMove (mouseEvent (slider, { 40, 40 }), wheel (platformWheelNotch));
    // The wheel step is added in the slider's own units and not scaled to the range: a step of
    // 0.05 would give 4.05 here, not 4.5.
    EXPECT_DOUBLE_EQ (slider.getValue(), 4.0 + slider.wheelStep);
}

TEST (BetterSlider, RefreshingFollowsNewLimits)
{
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0);
    Knob knob (gain);

    gain.setLimits (-9.0, 9.0, 0.0, 1);
    // Narrowing the limits changes the parameter; this call brings the slider's range, and the
    // ruler's with it, into line.
    knob.slider.refreshFromParameter();
    EXPECT_FLOAT_EQ ((float) knob.slider.getMinimum(), gain.convertToNormalised (-9.0));
    EXPECT_FLOAT_EQ ((float) knob.slider.getMaximum(), gain.convertToNormalised (9.0));
    EXPECT_EQ (knob.slider.getRuler().getRangeMin(), gain.convertToNormalised (-9.0));
}

// Fails at the first infinite or NaN number in a drawing's path, rectangle or transform and names
// the drawing. Such numbers come from dividing by an empty range and would otherwise pass through
// the geometry without an error.
testing::AssertionResult allFinite (const std::vector<kzvtest::RecordedDrawing>& drawings)
{
    for (const auto& drawing : drawings)
    {
        juce::Path::Iterator i (drawing.path);

        while (i.next())
            for (const float v : { i.x1, i.y1, i.x2, i.y2, i.x3, i.y3 })
                if (! std::isfinite (v))
                    return testing::AssertionFailure() << "a path holds " << v << ": " << kzvtest::describe (drawing);

        for (const float v :
             { drawing.rectangle.getX(), drawing.rectangle.getY(), drawing.rectangle.getWidth(),
               drawing.rectangle.getHeight(), drawing.transform.mat00, drawing.transform.mat01, drawing.transform.mat02,
               drawing.transform.mat10, drawing.transform.mat11, drawing.transform.mat12 })
            if (! std::isfinite (v))
                return testing::AssertionFailure() << "a drawing holds " << v << ": " << kzvtest::describe (drawing);
    }

    return testing::AssertionSuccess();
}

TEST (BetterSlider, LimitsCollapsedOntoOneValueKeepAUsableRangeAndDrawNoNumberless)
{
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0);
    gain.setRulerValues ("-12,0,12");
    // Both limits are 6, so the parameter's range has no width. Ruler values, ruler marker, ring
    // marker and backdrop are all switched on below, so that each of their drawing paths meets
    // this range.
    gain.setLimits (6.0, 6.0, 6.0, 1);

    LookAndFeelCustom lookAndFeel;
    Knob knob (gain);
    knob.slider.setLookAndFeel (&lookAndFeel);
    knob.slider.showRuler();
    knob.slider.getRuler().setMarkerValue (0.5f);
    knob.slider.showRingMarker = true;
    knob.slider.setBackdropColour (juce::Colour (0x78000000));

    // The maximum has to be strictly above the minimum: the proportion is (value - minimum) /
    // (maximum - minimum), which would be 0 / 0 for equal ends.
    EXPECT_GT (knob.slider.getMaximum(), knob.slider.getMinimum());
    EXPECT_FLOAT_EQ ((float) knob.slider.getMinimum(), gain.convertToNormalised (6.0));
    EXPECT_TRUE (std::isfinite (knob.slider.valueToProportionOfLength (knob.slider.getValue())));

    const auto drawings = styletest::recordComponent (knob.slider);
    EXPECT_FALSE (drawings.empty());
    EXPECT_TRUE (allFinite (drawings));

    // The ruler's range is empty: its end marks are drawn, no marker.
    const auto rulerDrawings = styletest::recordComponent (knob.slider.getRuler());
    EXPECT_TRUE (allFinite (rulerDrawings));
    const auto arcs = styletest::ofKind (rulerDrawings, styletest::Kind::fillPath);
    ASSERT_FALSE (arcs.empty());
    // The last filled path holds the ruler's marks. Two sub-paths are the two ends, so no listed
    // ruler value adds a mark.
    EXPECT_EQ (kzvtest::countSubPaths (arcs.back().path), 2);

    // Dragging and the wheel keep the value a number.
    drag (knob.slider, { 40, 40 }, { { 40, 10 } });
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (platformWheelNotch));
    EXPECT_TRUE (std::isfinite (knob.slider.getValue()));
    // A component does not own its look-and-feel, so it is detached before the local object goes
    // out of scope. Declaring that object before the slider also keeps it alive longer.
    knob.slider.setLookAndFeel (nullptr);
}

TEST (BetterSlider, TheRulerShowsOnlyOnRotarySlidersAndFillsTheKnobSquare)
{
    BetterSlider slider;
    // A bar has no knob for the ruler to surround, so showRuler leaves it hidden. The same call
    // works once the style is rotary.
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.showRuler();
    EXPECT_FALSE (slider.getRuler().isVisible());

    setUpKnob (slider);
    slider.showRuler();
    EXPECT_TRUE (slider.getRuler().isVisible());
    EXPECT_EQ (slider.getRuler().getBounds(), juce::Rectangle<int> (0, 0, 80, 80));
}

TEST (BetterSlider, TheBackdropIsADiscInTheKnobsSquareBehindEverything)
{
    LookAndFeelCustom lookAndFeel;
    BetterSlider slider;
    setUpKnob (slider);
    // Wider than high, so that centring the square becomes visible; in the 80 x 100 layout the
    // square fills the whole width.
    slider.setSize (100, 80);
    slider.setLookAndFeel (&lookAndFeel);

    // Transparent by default: nothing behind the knob.
    EXPECT_TRUE (styletest::record ([&] (juce::Graphics& g) { slider.paint (g); }).empty());

    slider.setBackdropColour (juce::Colour (0x78000000));
    const auto drawings = styletest::record ([&] (juce::Graphics& g) { slider.paint (g); });
    ASSERT_EQ (drawings.size(), 1u);
    EXPECT_EQ (drawings[0].colour().getARGB(), 0x78000000u);

    // The knob's rectangle is the area above the value box: 100 x 60, the square centred.
    const auto knobArea = lookAndFeel.getSliderLayout (slider).sliderBounds;
    const int side = juce::jmin (knobArea.getWidth(), knobArea.getHeight());
    // For an area of 100 x 60 at x 0 this gives (40 + 0.5) * 0.5 = 20.25, cut to 20, with a side
    // of 60. The half pixel and the cast have to match the slider's own rounding, or the paths
    // differ.
    const int left = knobArea.getX() + (int) (((float) (knobArea.getWidth() - knobArea.getHeight()) + 0.5f) * 0.5f);
    EXPECT_TRUE (kzvtest::samePath (
        styletest::ellipse (juce::Rectangle<int> (left, knobArea.getY(), side, side).toFloat()), drawings[0].path));

    // It lies under the knob: the knob's first shadow comes later, over the children.
    const auto all = styletest::recordComponent (slider);
    // recordComponent includes the knob and the children, so the backdrop has to be first among
    // several drawings.
    ASSERT_GT (all.size(), 2u);
    EXPECT_EQ (all[0].colour().getARGB(), 0x78000000u);
    slider.setLookAndFeel (nullptr);
}

TEST (BetterSlider, TheRingMarkerAndHighlightAreDrawnOverTheKnob)
{
    LookAndFeelCustom lookAndFeel;
    BetterSlider slider;
    setUpKnob (slider);
    slider.setLookAndFeel (&lookAndFeel);
    slider.scale = 1.25f;
    slider.showRingMarker = true;
    slider.ringMarkerProportion = 0.75f;

    const auto marker = styletest::record ([&] (juce::Graphics& g) { drawRingMarker (g, 80, 80, 0.75f, 1.25f); });
    const auto drawn = styletest::record ([&] (juce::Graphics& g) { slider.paintOverChildren (g); });
    // Guards the iterator arithmetic below, which steps back from the end by the marker's length.
    // Only the tail is compared, since the knob is drawn before the marker in the same call.
    ASSERT_GE (drawn.size(), marker.size());
    EXPECT_TRUE (styletest::sameDrawings (
        marker, std::vector<kzvtest::RecordedDrawing> (drawn.end() - (long) marker.size(), drawn.end())));

    // The highlight: the built-in placement from the value box width, then a given area.
    slider.showRingMarker = false;
    slider.setHighlight (true, juce::Colour (0x40ffffff));
    auto highlight = styletest::record ([&] (juce::Graphics& g) { slider.paintOverChildren (g); }).back();
    // The inset is 60 / 3.5, about 17.14. The width is then 80 - 34.29 = 45.71, but the height 20
    // - 34.29 is negative and is held at 0, so this size gives a flat ellipse.
    const float t = 60.0f / 3.5f;
    EXPECT_TRUE (kzvtest::samePath (
        styletest::ellipse ({ t - 1.0f, t, 80.0f - 2.0f * t, juce::jmax (20.0f - 2.0f * t, 0.0f) }), highlight.path));

    slider.setSize (54, 80);
    highlight = styletest::record ([&] (juce::Graphics& g) { slider.paintOverChildren (g); }).back();
    EXPECT_TRUE (
        kzvtest::samePath (styletest::ellipse ({ 15.785714f, 14.285714f, 21.428572f, 21.428572f }), highlight.path));

    // A given area replaces the built-in placement and is used as it stands.
    slider.highlightArea = { 10, 12, 30, 30 };
    highlight = styletest::record ([&] (juce::Graphics& g) { slider.paintOverChildren (g); }).back();
    EXPECT_TRUE (kzvtest::samePath (styletest::ellipse ({ 10, 12, 30, 30 }), highlight.path));
    EXPECT_EQ (highlight.colour().getARGB(), 0x40ffffffu);

    // The highlight stays switched on but its colour is fully transparent, so the last thing drawn
    // has to be something else than the ellipse.
    slider.setHighlight (true, juce::Colour (0x00ffffff));
    const auto none = styletest::record ([&] (juce::Graphics& g) { slider.paintOverChildren (g); });
    EXPECT_FALSE (kzvtest::samePath (styletest::ellipse ({ 10, 12, 30, 30 }), none.back().path));
    slider.setLookAndFeel (nullptr);
}

TEST (BetterSlider, SetValueSnappedGoesThroughTheSnapping)
{
    RulerFrequency frequency;
    Knob knob (frequency);
    // No drag is in progress, so the snapping leaves 0.31 as it is, although the parameter has
    // ruler values. The log holds the value change alone, without the drag start and end that a
    // wheel step adds.
    knob.slider.setValueSnapped (0.31, juce::sendNotificationSync);
    EXPECT_EQ (knob.slider.getValue(), 0.31);
    EXPECT_EQ (knob.events.events, (std::vector<std::string> { "value" }));
}
} // namespace

namespace
{
// The slider's listener and its wheel listener write to one log.
struct WheelEvents : BetterSlider::WheelListener
{
    // Keeps a reference to a log it does not own, so the log's owner has to outlive it. Sharing
    // one log is what makes the order between the two listeners visible.
    explicit WheelEvents (std::vector<std::string>& sharedLog) : log (sharedLog) {}

    void sliderWheelStepBegins (BetterSlider&) override { log.push_back ("wheel"); }
    void sliderWheelStepEnds (BetterSlider&) override { log.push_back ("wheel end"); }
    void sliderWheelLeft (BetterSlider&) override { log.push_back ("left"); }

    std::vector<std::string>& log;
};

// A wheel step's drag and change come between the wheel listener's begin and end, so that its
// owner can count steps one after another as one touch; the pointer leaving tells it once, and
// only after a step.
TEST (BetterSlider, TheWheelListenerHearsEachStepAroundItsDragAndThePointerLeavingAfterIt)
{
    Parameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0);
    Knob knob (gain);
    WheelEvents wheelEvents (knob.events.events);
    knob.slider.setWheelListener (&wheelEvents);

    // Nothing has been stepped yet, so this exit must not be logged. After the two steps below,
    // the first exit logs "left" and the second does not: 5 + 5 + 1 entries in all.
    knob.slider.mouseExit (mouseEvent (knob.slider, { 90, 40 }));
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (platformWheelNotch));
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 40, 40 }), wheel (platformWheelNotch));
    knob.slider.mouseExit (mouseEvent (knob.slider, { 90, 40 }));
    knob.slider.mouseExit (mouseEvent (knob.slider, { 90, 40 }));

    const std::vector<std::string> expected { "wheel", "start", "value", "end",       "wheel end", "wheel",
                                              "start", "value", "end",   "wheel end", "left" };
    EXPECT_EQ (knob.events.events, expected);
    // The wheel listener is declared after the knob and destroyed before it, so the slider must
    // let go of the pointer first.
    knob.slider.setWheelListener (nullptr);
}
} // namespace
