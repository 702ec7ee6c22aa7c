#pragma once

#include "params/model/RelaxedAtomic.h"

// The maths of LogScale (LogParameter, FrequencyParameter and LogTimeParameter): the
// normalised position is linear in ln x. It keeps ln of both range ends.
class LogMapping
{
public:
    // Logarithms need a positive minimum below a finite maximum.
    static bool canMap (double minimum, double maximum) noexcept;

    // The range the logarithmic kinds take when given one they cannot map.
    static constexpr double safeMinimum = 1.0;
    static constexpr double safeMaximum = 10.0;

    void setRange (double minimum, double maximum) noexcept;

    // x is clamped to [minimum, maximum] first; the inverted style does not apply.
    float toNormalised (double x, double minimum, double maximum) const noexcept;

    // The ends of the scale give the range ends exactly.
    double fromNormalised (float n, double minimum, double maximum) const noexcept;

private:
    RelaxedAtomic<double> logMinimum;
    RelaxedAtomic<double> logMaximum;
};
