#pragma once

#include "gui/shell/settings/LocalDataJob.h"

// The export and the import of the "Local Data" page as the work of a LocalDataJob, each
// ending in the report the user is shown.
namespace localDataWork
{
// Exports the data folder into the package file target.
LocalDataJob::Work exportTo (const juce::File& folder, const juce::File& target);

// Imports the package file into the data folder; one that was told to stop reports nothing.
LocalDataJob::Work importFrom (const juce::File& package, const juce::File& folder);
} // namespace localDataWork
