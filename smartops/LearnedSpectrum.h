#pragma once

#include "dsp/analysis/FrequencySmoothing.h"

#include <vector>

// The learned fine spectrum: the learn capture (per channel the analyser's real-FFT frames of
// N values summed in packed form: DC, Nyquist, then real and imaginary parts of bins 1 to
// N/2 - 1) as N/2 + 1 bin levels in dB from 0 Hz to half the sample rate, smoothed across
// frequency by a third of an octave. Two channels lie one after the other; their bin powers
// are averaged.
//
// Returns nothing when the capture cannot be such a layout (a channel of odd length or of
// fewer than four values).
std::vector<double> learnedSpectrumFromCapture (const std::vector<double>& capture, bool twoChannels,
                                                FrequencySmoothingCache& smoothingCache);
