#pragma once

#include "smartops/solver/BandFit.h"
#include "smartops/writers/FragmentText.h"

namespace smartops
{
// The bands of a fit as preset values: each target band's state, gain, Q, frequency and type
// (with the dynamic flag also its attack and release, those of band I for the wide band too),
// the wide band's gain, the dry mix, the EQ auto gain and the output gain (the loudness gain).
void writeBandSection (FragmentText& text, const BandFitResult& fit, const BandFitOptions& options);

// The detector timing a dynamic band of this frequency (Hz) and Q gets, in seconds: attack and
// release follow the band's width. The unclamped values are those the wide band takes.
struct BandTiming
{
    double attack;
    double release;
    double unclampedAttack;
    double unclampedRelease;
};

BandTiming bandTimingOf (double frequency, double q) noexcept;
} // namespace smartops
