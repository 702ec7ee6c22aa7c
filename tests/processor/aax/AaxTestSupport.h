#pragma once

#include "tests/processor/ProcessorTestSupport.h"

#include "processor/aax/AaxPlugInDescription.h"
#include "processor/aax/AaxRecordingHost.h"

#include <memory>

namespace aaxTest
{
using Properties = std::map<AaxProperty, juce::int32>;

// Four-character codes spelled out byte by byte, independently of the code under test.
constexpr juce::int32 jcbb = 0x6a636262, jybb = 0x6a796262; // framework IDs, mono to mono
constexpr juce::int32 jccc = 0x6a636363, jycc = 0x6a796363; // framework IDs, stereo to stereo
constexpr juce::int32 jcac = 0x6a636163, jyac = 0x6a796163; // legacy IDs, mono to mono
constexpr juce::int32 jcab = 0x6a636162, jyab = 0x6a796162; // legacy IDs, stereo to stereo
constexpr juce::int32 kstq = ('K' << 24) | ('s' << 16) | ('t' << 8) | 'q';
constexpr juce::int32 kv27 = ('K' << 24) | ('v' << 16) | ('2' << 8) | '7';

// A processor with nothing of its own, for the cases the product cannot show.
struct PlainProcessor : juce::AudioProcessor
{
    using juce::AudioProcessor::AudioProcessor;

    const juce::String getName() const override { return "Plain"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Registers the library with a recording host, as an AAX host does when it scans plug-ins.
inline std::unique_ptr<RecordingAaxCollection> registerLibrary (const AaxHostDescription* host = nullptr)
{
    auto collection = std::make_unique<RecordingAaxCollection> (host);
    getAaxEffectDescriptions (*collection);
    return collection;
}

inline const RecordingAaxEffectDescriptor& onlyEffect (const RecordingAaxCollection& collection)
{
    static const RecordingAaxEffectDescriptor none;

    if (collection.effects.size() != 1)
    {
        ADD_FAILURE() << collection.effects.size() << " effects";
        return none;
    }

    return *collection.effects.front().descriptor;
}

inline juce::int32 property (const Properties& properties, AaxProperty which)
{
    const auto found = properties.find (which);
    return found != properties.end() ? found->second : -1;
}

// Writes the two settings of section "on_load" as the settings overlay does.
inline void writeAaxSettings (const char* useLegacyPluginId, const char* steppedForceOldBehavior)
{
    processorTest::writeSettingsFile ("on_load", { { "AAX_useLegacyPluginID", useLegacyPluginId },
                                                   { "AAX_stepped_force_old_behavior", steppedForceOldBehavior } });
}
} // namespace aaxTest
