#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Snapshot pictures of what the GUI draws, written as PNG files into the build folder's
// test-artefacts/ for people to look at. Tests check snapshots only for their size and for
// pixels away from any text (text rendering differs between machines); geometry, colours and
// text are checked through the recording context instead.
namespace kzvtest
{
// <build>/test-artefacts, made when missing.
juce::File testArtefactsFolder();

// A fresh ARGB picture of the size, filled with the background, painted by the function.
juce::Image paintSnapshot (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                           juce::Colour background = juce::Colour (0xff202020));

// The component as it paints itself (with its children), at its own size.
juce::Image snapshotOf (juce::Component& component);

// Writes the picture as test-artefacts/<name>_<percent>.png (percent 100, 125 or 150 for the
// interface scale) and returns the file.
juce::File writeSnapshot (const juce::Image& image, const juce::String& name, float scale);

// The picture a snapshot file holds, read back.
juce::Image readSnapshot (const juce::File& file);

// The three interface scales the editors offer.
constexpr float interfaceScales[] = { 1.0f, 1.25f, 1.5f };
} // namespace kzvtest
