#pragma once

#include "params/settings/AppDataPath.h"
#include "params/settings/XmlFiles.h"
#include "params/state/StateController.h"

#include "tests/params/PresetTestSupport.h"

#include <atomic>
#include <memory>

// A state controller over the small preset store of PresetTestSupport.h, with factory presets,
// its undo steps stamped by a clock the test moves by hand.
namespace stateTest
{
inline const char* const settingsName = "KZV Vesk ZQ.conf";

// Slot 0 "Default", slot 1 "Minimum", slot 2 "Bright"; slots 3 to 24 keep their numbered names.
// The quality is not recalled by presets, so every preset holds the one in use: selecting a
// preset then leaves it unmodified.
inline const char* const factoryDocument = R"(<presets>
  <preset _Name_="Default">
    <Kestrune bandGain_1="0.0" bandFreq_1="1200" bandType_1="Bell" bandActive_1="On" bandQ_1="0.50"
              qualityParam="Precise-" bypass_master="Off" gain_master="0.0"/>
  </preset>
  <preset _Name_="Minimum">
    <Kestrune bandGain_1="-3.5" bandFreq_1="150" bandType_1="Low S" bandActive_1="Off" bandQ_1="0.71"
              qualityParam="Precise-" bypass_master="Off" gain_master="1.5"/>
  </preset>
  <preset _Name_="Bright">
    <Kestrune bandGain_1="4.0" bandFreq_1="6000" bandType_1="High S" bandActive_1="On" bandQ_1="0.50"
              qualityParam="Precise-" bypass_master="On" gain_master="-1.0"/>
  </preset>
</presets>)";

// A millisecond counter that moves only when told to.
struct ManualClock
{
    std::shared_ptr<std::atomic<uint32_t>> now = std::make_shared<std::atomic<uint32_t>> (1000);

    UndoHistory::Clock function() const
    {
        return [counter = now] { return counter->load(); };
    }

    void advance (uint32_t milliseconds) { now->fetch_add (milliseconds); }
};

inline std::unique_ptr<ParamManager> makeFactoryManager()
{
    auto manager = presetTest::makeManager();
    manager->loadFactoryPresets (*juce::parseXML (factoryDocument));
    return manager;
}

inline std::unique_ptr<StateController> makeController (const ManualClock& clock,
                                                        ProcessSettings& settings = ProcessSettings::shared())
{
    return std::make_unique<StateController> (makeFactoryManager(), settingsName, settings, clock.function());
}

inline juce::File settingsFile()
{
    return juce::File (makeAppDataPath (settingsName));
}

// The settings file as it is on disk; nullptr when it is missing or does not parse.
inline std::unique_ptr<juce::XmlElement> readSettingsFile()
{
    auto content = readXmlFile (settingsFile());
    return content.status == XmlFileContent::Status::parsed ? std::move (content.root) : nullptr;
}

inline juce::String settingInFile (const juce::String& section, const juce::String& key)
{
    const auto root = readSettingsFile();
    const auto* element = root != nullptr ? findChildElement (*root, section) : nullptr;
    return element != nullptr ? element->getStringAttribute (key, "<missing>") : juce::String ("<missing>");
}

inline bool fileHoldsUserPreset (int number, const juce::String& name)
{
    const auto root = readSettingsFile();
    const auto* presets = root != nullptr ? findChildElement (*root, "presets") : nullptr;

    if (presets != nullptr)
        for (const auto* preset : presets->getChildIterator())
            if (preset->getIntAttribute ("_No_") == number && preset->getStringAttribute ("_Name_") == name
                && ! preset->getBoolAttribute ("_Deleted_"))
                return true;

    return false;
}
} // namespace stateTest
