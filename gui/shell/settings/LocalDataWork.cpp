/*
 * Wraps the export and the import of the data folder as functions that a LocalDataJob calls on its
 * thread. Each one calls into localData, hands the job's TaskControl on, and turns the outcome
 * into a Report with a title, a message and an icon. Nothing is shown from here: the job keeps the
 * report until an editor takes it.
 */
#include "gui/shell/settings/LocalDataWork.h"

#include "gui/shell/settings/LocalData.h"

namespace
{
LocalDataJob::Report warning (const juce::String& title, const juce::String& message)
{
    return { title, message, juce::MessageBoxIconType::WarningIcon, false };
}
} // namespace

LocalDataJob::Work localDataWork::exportTo (const juce::File& folder, const juce::File& target)
{
    // Both files are captured by value: the work runs on another thread, maybe after exportTo has
    // returned and what its parameters refer to is gone.
    return [folder, target] (const TaskControl& control) -> LocalDataJob::Report {
        if (const auto result = localData::exportPackage (folder, target, control); result.failed())
            return warning ("Local data export failed", result.getErrorMessage());

        return { "Local data export complete", "The local data package has been exported." };
    };
}

LocalDataJob::Work localDataWork::importFrom (const juce::File& package, const juce::File& folder)
{
    return [package, folder] (const TaskControl& control) -> LocalDataJob::Report {
        // The empty braces take the default PackageLimits, 10000 entries and 256 MiB inflated.
        switch (localData::importPackage (package, folder, {}, control))
        {
            case localData::ImportResult::imported:
                // The last value sets settingsReplaced, on which the job reloads the settings as
                // it ends. The other outcomes leave it false, since the folder still holds its old
                // content.
                return { "Local data import complete",
                         "The local data package has been imported. Note that the previous local data can be "
                         "recovered by clicking the \"revert\" button.",
                         juce::MessageBoxIconType::NoIcon, true };

            case localData::ImportResult::unreadable:
                return { "Opening file failed", "Failed to unzip the provided file." };

            case localData::ImportResult::invalid:
                return { "Invalid local data package",
                         "The file doesn't appear to be a valid local data package. Only packages created via the "
                         "export function can be imported." };

            case localData::ImportResult::backupFailed:
                return warning ("Local data import failed", "The current local data could not be saved to \""
                                                                + folder.getFileName()
                                                                + ".old\". Nothing has been changed.");

            case localData::ImportResult::replaceFailed:
                return warning ("Local data import failed",
                                "The local data folder could not be replaced. It still holds the previous local data.");

            case localData::ImportResult::busy:
                return warning (
                    "Local data import failed",
                    "The local data is in use by another instance. Nothing has been changed. Please try again.");

            // Only the instance's end stops an import, and nobody is left to tell.
            case localData::ImportResult::cancelled:
                break;
        }

        // A report with an empty title is dropped by LocalDataJob::handleSignal, so no message
        // waits for an editor.
        return {};
    };
}
