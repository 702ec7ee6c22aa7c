/*
 * Joins one file name to the maker's data folder, testing it first because getChildFile follows
 * absolute paths and parent steps.
 */
#include "params/settings/AppDataPath.h"

#include "platform/DataFolder.h"

juce::String makeAppDataPath (const juce::String& name)
{
    const auto folder = platform::makerDataFolder();

    if (name.isEmpty())
        return folder.getFullPathName();

    if (name.containsAnyOf ("/\\") || name == "." || name == "..")
        return {};

    return folder.getChildFile (name).getFullPathName();
}
