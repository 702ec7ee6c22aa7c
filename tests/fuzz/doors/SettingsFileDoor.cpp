#include "tests/fuzz/doors/DoorSupport.h"
#include "tests/fuzz/doors/Doors.h"

#include "params/settings/GlobalParamList.h"
#include "params/settings/ProcessSettings.h"
#include "platform/DataFolder.h"
#include "processor/KestruneAudioProcessor.h"
#include "processor/ProductParameterIndex.h"
#include "product/ProductParameters.h"

#include <memory>

namespace
{
// The product's parameters, for the display rulers a new instance stores in the settings.
const ParamList& rulerParameters()
{
    static const auto parameters = [] {
        auto list = std::make_unique<ParamList> (ProductParam::numParameters);
        ProductParameters::addParameters (*list);
        return list;
    }();

    return *parameters;
}
} // namespace

// The product's settings file and the maker's preferences file, as an instance reads and then
// writes them: a setting read, a setting written, the display rulers stored; the preferences
// loaded and saved. After each write the file is the input or a document that reads strictly.
void fuzzSettingsFile (const uint8_t* data, size_t size)
{
    doorSupport::freshDataFolder();

    {
        const juce::String fileName (KestruneAudioProcessor::settingsFileName);
        const auto file = doorSupport::writeDataFile (fileName, data, size);
        const auto check = [&] { doorSupport::requireWholeFile (file, data, size); };

        ProcessSettings settings;
        juce::String path, value;
        settings.getSetting (fileName, path, "web", "update_service", value);
        settings.setSetting (fileName, path, "last_update_check", "time", "1");
        check();
        settings.storeRulerSettings (rulerParameters(), fileName, path);
        check();
        settings.getSetting (fileName, path, ProcessSettings::rulerSection, "bandGain_1", value);
    }

    {
        const juce::String fileName (KestruneAudioProcessor::preferencesFileName);
        const auto file = doorSupport::writeDataFile (fileName, data, size);

        GlobalParamList preferences;
        preferences.setFileName (fileName);
        preferences.saveAndStamp();
        doorSupport::requireWholeFile (file, data, size);
    }
}
