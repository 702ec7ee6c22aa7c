#include "tests/fuzz/doors/DoorSupport.h"
#include "tests/fuzz/doors/Doors.h"

#include "gui/shell/settings/LocalData.h"
#include "params/settings/GlobalParamList.h"
#include "params/settings/ProcessSettings.h"
#include "processor/KestruneAudioProcessor.h"

// A local data package imported from the settings panel over a data folder that holds a
// settings and a preferences file; an imported folder is then read as the next instance reads
// it.
void fuzzZipImport (const uint8_t* data, size_t size)
{
    const auto folder = doorSupport::freshDataFolder();
    const juce::String settingsFile (KestruneAudioProcessor::settingsFileName);
    const juce::String preferencesFile (KestruneAudioProcessor::preferencesFileName);

    {
        ProcessSettings settings;
        juce::String path;
        settings.setSetting (settingsFile, path, "web", "update_service", "http://127.0.0.1/");

        GlobalParamList preferences;
        preferences.setFileName (preferencesFile);
    }

    const auto package = doorSupport::writeScratchFile ("package.zip", data, size);

    if (localData::importPackage (package, folder) != localData::ImportResult::imported)
        return;

    ProcessSettings settings;
    juce::String path, value;
    settings.getSetting (settingsFile, path, "web", "update_service", value);

    GlobalParamList preferences;
    preferences.setFileName (preferencesFile);
}
