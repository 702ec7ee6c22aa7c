#pragma once

#include "params/model/ParameterFlags.h"
#include "params/model/PendingGeneration.h"
#include "params/model/RelaxedAtomic.h"

#include <juce_core/juce_core.h>

#include <atomic>

// How many round steps (1, 2 or 5 times a power of ten) divide high - low: span is halved
// until it is at most maxSteps, and the step (high - low) / span is rounded to the nearest
// round step. The count need not be whole. Gives 1 when there is nothing to divide (an empty
// or non-finite range, a span or maxSteps that is not positive).
double niceStepCount (double span, double low, double high, int maxSteps);

// The model object behind every automatable control and every maker-wide preference: a plain
// value inside a range, its position on the normalised 0..1 scale that hosts automate and
// sliders move on, the texts that show and read it, style flags, per-consumer change flags
// and the ruler values that sliders snap to.
//
// The value, the position, the range, the limits and the change flags are read and written
// by the audio, message and worker threads without a lock, so each of them is atomic; a
// change stores the value first and then raises the change flags with release order, so a
// consumer that takes its flag sees the value that came with it. The strings are fixed once
// constructed; the ruler belongs to the thread that sets it (the message thread).
//
// A range the kind cannot map (minimum not below maximum, a non-finite end, a minimum that is
// not positive for the logarithmic kinds, ratio 2 not inside a ratio's range, an exponent that
// is not positive) is rejected: the constructor uses the kind's safe range instead and
// isValid() returns false; setRange and setMinMax ignore such a range.
class Parameter
{
public:
    // The most values a ruler holds; a ruler text asking for more gets the default ruler.
    static constexpr int maxRulerValues = 1000;

    // The id text may carry a short id after a "|" ("a|b"); an empty name shows the whole id
    // text. The label text is split at "|": one piece is the label shown at the minimum, two
    // the labels at the minimum and the maximum, three those at the minimum, the centre and
    // the maximum; more pieces are only a list (the choices of a DiscreteParameter).
    Parameter (const juce::String& id, const juce::String& name, const juce::String& unit, double minimum,
               double maximum, double defaultValue, int decimals, const juce::String& labels, int style);

    virtual ~Parameter() = default;

    virtual juce::String getTypeName() const;
    virtual juce::String getId() const;
    virtual bool hasShortId() const;
    virtual juce::String getShortId() const;
    virtual juce::String getName() const;
    virtual juce::String getUnit() const;
    virtual int getStyle() const;

    // The stored position, limited to the positions of the two limits.
    virtual float getNormalisedValue() const;

    // Moves the value to position n and raises the change flags in mask. Unless forced, an
    // unchanged position does nothing, and a stepped parameter that stays on the same step
    // stores the new position without raising any flag. A non-finite n is ignored.
    virtual void setNormalisedValue (float n, bool force, int mask);

    // The wheel and key step of the editor's sliders, as a fraction of the whole scale.
    virtual float getNormalisedStep (bool withinLimits) const;

    // floor (x * 10^d + 0.5) / 10^d, so halves round upwards; x itself with noRounding.
    virtual double roundToDecimals (double x, int decimals) const;
    virtual double roundValue (double x) const;

    // 0 for a continuous parameter, else the number of steps.
    virtual int getNumSteps() const;

    // New range, decimals and default. keepValue keeps the plain value (reads clamp it to the
    // new range); otherwise the position is kept and the value moves with it.
    virtual void setRange (double minimum, double maximum, double defaultValue, int decimals, bool keepValue);

    // Narrows the usable range inside the full range; limitDefault is the value the editor's
    // sliders return to on a double click.
    virtual void setLimits (double low, double high, double limitDefault, int decimals);

    // New full range; the limits become the whole range, the value and position stay.
    virtual void setMinMax (double minimum, double maximum);

    // Stores x as it is (reads clamp it); false when nothing changed. Non-finite x is refused.
    virtual bool setValue (double x, bool force);

    // The value handed to the signal processing.
    virtual double getProcessValue() const;
    virtual int getIntValue() const;
    virtual bool getBoolValue() const;

    // The stored value limited to the limits.
    virtual double getValue() const;

    // The value as last stored, before the limits' clamp: a narrower limit (a shelf's Q, the
    // attack of a coarser quality) hides it until the limit widens again.
    double getStoredValue() const noexcept { return value; }

    virtual bool isAtMinimum (double x) const;
    virtual bool isValueAtMinimum() const;
    virtual bool isAtMaximum (double x) const;
    virtual bool isValueAtMaximum() const;
    virtual double getMinimum() const;
    virtual double getMaximum() const;
    virtual double getDefaultValue() const;
    virtual void setDefaultNormalised (float n);

    // Raises defaultChanged when the default moves. Non-finite x is refused.
    virtual void setDefaultValue (double x);

    virtual int getIntMinimum() const;
    virtual int getIntMaximum() const;
    virtual int getIntDefault() const;

    virtual juce::String getText() const;
    virtual juce::String getTextWithUnit() const;

    // Reads the text and, when it reads, moves the value there with all consumer flags.
    virtual bool setValueFromText (const juce::String& text);

    virtual double convertFromNormalised (float n) const;
    virtual float convertToNormalised (double x) const;
    virtual juce::String getTextForNormalised (float n) const;
    virtual juce::String getTextWithUnitForNormalised (float n) const;
    virtual juce::String valueToText (double x) const;
    virtual juce::String valueToTextWithUnit (double x) const;

    // Reads a number (a "," counts as ".", trailing text is ignored) or one of the labels.
    // On failure x is the current value and the result false. The number is neither clamped
    // nor rounded, and never NaN or infinite.
    virtual bool textToValue (const juce::String& text, double& x) const;
    virtual bool textWithUnitToValue (const juce::String& text, double& x) const;

    // As the text-to-value reads, then n is the position of the value read (or of the
    // current value on failure).
    virtual bool textToNormalised (const juce::String& text, float& n) const;
    virtual bool textWithUnitToNormalised (const juce::String& text, float& n) const;

    virtual bool hasChangeFlags (int mask) const;

    // Clears the bits of mask in one atomic step; true when any of them was set.
    virtual bool consumeChangeFlags (int mask);

    // Raises the bits of mask; a dspPending bit then advances the list's pending generation.
    virtual void setChangeFlags (int mask);

    // The count that every dspPending flag of this parameter advances (its list's); null for a
    // parameter in no list. Set before any other thread sees the parameter.
    void setPendingGeneration (PendingGeneration* generation) noexcept { pendingGeneration = generation; }

    // Rulers, defined in ParameterRuler.cpp.
    virtual void buildDefaultRuler();

    // Linear kinds step rulers in value, the others in normalised position.
    virtual bool isLinear() const;

    // A ruler text is either ":low:high:step" (step "<n>S" for n equal normalised steps,
    // "<h>L" for value steps, a plain number for value steps on linear kinds and the matching
    // normalised steps on the others; empty ends stand for the limits) or a list of values
    // separated by "," to which the minimum and maximum are added when missing. A text that
    // would give more than maxRulerValues values (or never ends) gives the default ruler.
    void setRulerValues (const juce::String& rulerText);
    juce::String getRulerText() const;

    // The nearest of position 0, the ruler positions in ruler order and position 1; a later
    // candidate wins only when strictly nearer.
    float snapToRuler (float n) const;

    // The index of the ruler value at snapToRuler (n); at an end without a ruler value, the
    // first index for n < 0.5, else the last (-1 for an empty ruler).
    int getNearestRulerIndex (float n) const;

    const juce::Array<double>& getRulerValues() const noexcept { return rulerValues; }

    double getLimitLow() const noexcept { return limitLow; }
    double getLimitHigh() const noexcept { return limitHigh; }
    double getLimitDefault() const noexcept { return limitDefault; }
    double getCentre() const noexcept { return centre; }
    int getDecimals() const noexcept { return decimals; }
    const juce::StringArray& getLabels() const noexcept { return labels; }
    const juce::String& getMinLabel() const noexcept { return minLabel; }
    const juce::String& getMaxLabel() const noexcept { return maxLabel; }
    const juce::String& getCentreLabel() const noexcept { return centreLabel; }
    int getChangeFlags() const noexcept { return changeFlags.load (std::memory_order_acquire); }

    // False when the constructor had to replace a range (or exponent) it cannot map.
    bool isValid() const noexcept { return valid; }

protected:
    // Whether this kind's mapping works over [minimum, maximum].
    virtual bool canMapRange (double minimum, double maximum) const;

    // Used by constructors when canMapRange fails: takes the safe range instead, clamps the
    // value into it and marks the parameter invalid. The default value is left as given.
    void replaceRange (double safeMinimum, double safeMaximum);

    // The minimum's label at or below the minimum, the maximum's at or above the maximum;
    // empty when that end has no label or x is inside the range.
    juce::String getEndLabel (double x) const;

    // Compares the whole text with the minimum's and then the maximum's label.
    bool matchEndLabels (const juce::String& text, double& x) const;

    juce::String typeName;
    juce::String id;
    juce::String shortId;
    juce::String name;
    juce::String unit;
    RelaxedAtomic<double> minimum;
    RelaxedAtomic<double> maximum;
    double centre;
    RelaxedAtomic<double> defaultValue;
    RelaxedAtomic<double> limitDefault;
    RelaxedAtomic<double> limitLow;
    RelaxedAtomic<double> limitHigh;
    RelaxedAtomic<int> decimals;
    juce::StringArray labels;
    juce::String minLabel;
    juce::String maxLabel;
    juce::String centreLabel;
    const int style;
    RelaxedAtomic<float> normalisedValue;
    std::atomic<int> changeFlags { 0 };
    PendingGeneration* pendingGeneration = nullptr;
    juce::Array<double> rulerValues;
    RelaxedAtomic<double> value;
    bool valid = true;

private:
    // Fills the ruler from a text; false when it would hold more than maxRulerValues values.
    bool fillRuler (const juce::String& rulerText);
    bool fillRulerFromRange (const juce::String& fieldText);
    bool fillRulerFromList (const juce::String& rulerText);

    JUCE_DECLARE_NON_COPYABLE (Parameter)
};
