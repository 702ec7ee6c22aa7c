#pragma once

#include "params/state/ParamSnapshot.h"

#include <juce_core/juce_core.h>

#include <optional>

// What the smart-operations panel must keep while the plug-in instance lives, because editors
// (and with them panels) come and go meanwhile: the values to go back to while a panel is open,
// and the audio file whose analysis runs or waits to be finished. Message thread only.
struct PanelSession
{
    // Between opening and closing or applying: a reopened panel resumes, so CANCEL still goes
    // back to the values of the first opening.
    bool open = false;

    // Made by the first panel at the product's parameter count (a snapshot keeps its count).
    std::optional<ParamSnapshot> openingSnapshot;

    // The audio file of the analysis started last: its name without extension (the reference's
    // name) and its full path (where its companion reference file goes).
    juce::String analysedFileName;
    juce::String analysedFilePath;

    // The user stopped the analysis: the reference holds only part of the file.
    bool analysisStopped = false;
};
