#pragma once

#include "params/kinds/BooleanParameter.h"
#include "params/kinds/DecibelParameter.h"
#include "params/kinds/DiscreteParameter.h"
#include "params/kinds/FrequencyParameter.h"
#include "params/kinds/LogParameter.h"
#include "params/state/ParamManager.h"
#include "platform/DataFolder.h"

#include <memory>

// A small preset store over parameters of the product's kinds and styles, for tests that
// need readable ids and texts rather than all 139 product parameters.
namespace presetTest
{
enum Index : int
{
    gain,       // "bandGain_1", -18..18 dB, default 0.0
    freq,       // "bandFreq_1", 10..40000 Hz, default 1000
    type,       // "bandType_1", "Low S|Bell|High S", default Bell
    active,     // "bandActive_1", "Off|On", default On
    q,          // "bandQ_1", 0.1..10, default 0.50
    quality,    // "qualityParam", notRecalledByPresets, "Eco|Precise|Insane|Precise-|Insane-"
    bypass,     // "bypass_master", notStored
    outputGain, // "gain_master" (short id "outGain"), -18..18 dB, default 0.0
    count
};

inline std::unique_ptr<ParamManager> makeManager (const ExtraValues& extraValues = {})
{
    auto manager = std::make_unique<ParamManager> (count);
    manager->setParameter (gain, new DecibelParameter ("bandGain_1", "Band 1 gain", "dB", -18.0, 18.0, 0.0, ""));
    manager->setParameter (freq, new FrequencyParameter ("bandFreq_1", "Band 1 frequency", 10.0, 40000.0, 1000.0, ""));
    manager->setParameter (type,
                           new DiscreteParameter ("bandType_1", "Band 1 type", "", 0, 2, 1, "Low S|Bell|High S", 0));
    manager->setParameter (active, new BooleanParameter ("bandActive_1", "Band 1 active", "", true, "Off|On", 0));
    manager->setParameter (q, new LogParameter ("bandQ_1", "Band 1 Q", "", 0.1, 10.0, 0.5, ""));
    manager->setParameter (
        quality, new DiscreteParameter ("qualityParam", "Quality", "", 0, 4, 3, "Eco|Precise|Insane|Precise-|Insane-",
                                        ParameterStyle::notRecalledByPresets | ParameterStyle::appliedEveryBlock));
    manager->setParameter (
        bypass, new BooleanParameter ("bypass_master", "Bypass", "", false, "Off|On", ParameterStyle::notStored));
    manager->setParameter (outputGain,
                           new DecibelParameter ("gain_master|outGain", "Output gain", "dB", -18.0, 18.0, 0.0, ""));
    manager->mergeExtraValues (extraValues);
    manager->initialisePresetSlots();
    return manager;
}

inline void clearChangeFlags (ParamList& list)
{
    for (int i = 0; i < list.getNumParameters(); ++i)
        list.getParameter (i).consumeChangeFlags (-1);
}

// The maker folder of this test process (under the temporary XDG_CONFIG_HOME), emptied.
inline juce::File freshMakerFolder()
{
    auto folder = platform::makerDataFolder();
    folder.deleteRecursively();
    return folder;
}
} // namespace presetTest
