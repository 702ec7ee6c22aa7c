#pragma once

#include "smartops/BandStatistics.h"

#include <juce_core/juce_core.h>

#include <memory>

// Reference curve files ("*.veskzqref"): an XML document whose root "Reference" holds one
// "Entry" per analysis band in ascending frequency, with the attributes "freq" (Hz), "value1"
// (gated level), "value2" (average) and "value3" (percentile), in dB, each number written
// with at most six significant digits ("9.29068", "45254.8", "-16.317", "-200"). Written in the
// system's XML text format (UTF-8 header, CR LF).
//
// Files come from anywhere, so reading is strict and bounded (platform::readStrictXml): at most
// maximumFileSize bytes of UTF-8, elements nested at most 16 deep, no document type
// declaration, entity or processing instruction; a file that breaks any of it is refused whole
// ("Invalid file format"), and a number that is not finite counts as missing.
namespace referenceFile
{
constexpr const char* filePattern = "*.veskzqref";
constexpr juce::int64 maximumFileSize = 1 << 20;

// A number as the files write it.
juce::String formatNumber (double value);

// The document for a table at the given 49 band frequencies.
std::unique_ptr<juce::XmlElement> createDocument (const double* bandFrequencies, const BandTable& table);

// Replaces the file as a whole; false when it could not be written (the file is then as it was).
bool write (const juce::File& file, const double* bandFrequencies, const BandTable& table);

struct LoadResult
{
    bool loaded = false;
    BandTable table;    // when loaded: the file's bands, -200 for the bands it lacks
    juce::String error; // when not loaded: what was wrong, for the user
};

// Reads a file whose entries must lie within 0.1 Hz of the expected band frequencies. The
// first 49 entries count; other elements and comments are skipped.
LoadResult load (const juce::File& file, const double* expectedBandFrequencies);
} // namespace referenceFile
