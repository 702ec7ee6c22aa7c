#pragma once

#include "smartops/solver/OperationSettings.h"
#include "smartops/solver/SolverTypes.h"

#include <juce_core/juce_core.h>

// The smart operations' results as preset fragments (see FragmentText), one writer per
// operation. Each is stateless and may run on any thread; the learn controller runs them on its
// own and applies the text as one undo step. A writer returns an empty text when it has nothing
// to write: fewer than two records (or curve points) with a positive frequency, a target curve
// trimmed below two points, or a stop the stop check asked for between the passes of a fit.
// Records and points whose frequency is not a positive number, or whose levels are not finite,
// are left out.
namespace smartops
{
// "Auto HP/LP" and the cut filters of the Match operations: the cut fit of the curve; gentle
// moves both filters an octave outward and offers only the four gentler slopes.
juce::String writeAutoCutFilters (const Curve& curve, const OperationSettings& settings, bool gentle);

// "Static Match": the bands that make the learned input's shape (gated levels) the reference's.
juce::String writeStaticMatch (const BandRecords& records, const OperationSettings& settings, bool referenceIsPinkNoise,
                               const StopCheck& shouldStop = {});

// "Dynamic Match": as Static Match, then each band's dynamics set so that loud passages move
// towards the reference's distance between loud and average level.
juce::String writeDynamicMatch (const BandRecords& records, const OperationSettings& settings,
                                bool referenceIsPinkNoise, const StopCheck& shouldStop = {});

// "Static Deresonate" and "Dynamic Deresonate": a narrow cut on each prominent peak of the
// percentile levels, static, or dynamic with a threshold at the peak's level.
juce::String writeDeresonate (const BandRecords& records, bool dynamic, const OperationSettings& settings);

// "Generate Starting Point" and "Generate Multiband": bands placed on the percentile levels'
// shape at 0 dB, with dynamics prepared (on for Multiband), and gentle cut filters.
juce::String writeGenerate (const BandRecords& records, const OperationSettings& settings, bool multiband,
                            const StopCheck& shouldStop = {});

// The records a writer works on: those with a positive finite frequency and finite levels.
BandRecords usableRecords (const BandRecords& records);

// Against pink noise, the learned input above its usable range (above high) is taken to rise by
// 6 dB per octave from its values at the last record at or below high, each statistic from its
// own value there. A source that stops short (band-limited, or rolled off) is then not chased
// with a boost where it has nothing: the match falls away gently above the usable range instead,
// until the target's outlier limit (18 dB from its mean) holds it.
void reshapeAboveUsableRange (BandRecords& records, double high);
} // namespace smartops
