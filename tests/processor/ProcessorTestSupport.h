#pragma once

#include "params/settings/AppDataPath.h"
#include "params/settings/XmlFiles.h"
#include "processor/KestruneAudioProcessor.h"
#include "processor/KestruneAudioProcessorParameter.h"
#include "product/ProductParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A product stand-in over the product's 139 parameters and factory presets: it records which
// parameters reached its "engine", processes double blocks in sub-blocks of 32 frames, and
// answers the data exchange from a table.
class TestProcessor : public KestruneAudioProcessor
{
public:
    explicit TestProcessor (const std::vector<int>& hostOrder = {})
        : KestruneAudioProcessor (ProductParameters::createParameters(), {}, stereoBuses(), hostOrder)
    {
    }

    static BusesProperties stereoBuses()
    {
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    }

    void applyParameter (int modelIndex) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        applied.push_back (modelIndex);
    }

    void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool) override
    {
        propagateParameterChanges();

        for (int offset = 0; offset < buffer.getNumSamples(); offset += subBlockSize)
        {
            if (subBlockWork)
                subBlockWork (subBlocksDone.load());

            ++subBlocksDone;
            afterSubBlock (std::min (subBlockSize, buffer.getNumSamples() - offset));
        }
    }

    juce::var getData (int id) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        dataCalls.push_back ({ id, std::this_thread::get_id(), subBlocksDone.load() });
        const auto found = answers.find (id);
        return found != answers.end() ? found->second : juce::var();
    }

    // Processes one double block of the given length as the host's audio thread does: under
    // the callback lock.
    void runBlock (int frames = 512)
    {
        juce::AudioBuffer<double> buffer (2, frames);
        buffer.clear();
        juce::MidiBuffer midi;
        const platform::ScopedLock processing (getCallbackLock());
        processBlock (buffer, midi);
    }

    void setAnswer (int id, const juce::var& value)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        answers[id] = value;
    }

    std::vector<int> takeApplied()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return std::exchange (applied, {});
    }

    struct DataCall
    {
        int id = 0;
        std::thread::id thread;
        int subBlock = 0;
    };

    std::vector<DataCall> getDataCalls() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return dataCalls;
    }

    // Runs before each sub-block with its running number; set before any block runs.
    std::function<void (int subBlock)> subBlockWork;
    std::atomic<int> subBlocksDone { 0 };

private:
    mutable std::mutex mutex;
    std::vector<int> applied;
    std::map<int, juce::var> answers;
    std::vector<DataCall> dataCalls;
};

namespace processorTest
{
inline juce::File settingsFile()
{
    return juce::File (makeAppDataPath (KestruneAudioProcessor::settingsFileName));
}

// A setting as the file on disk holds it; "<missing>" when the file, section or key is absent.
inline juce::String settingInFile (const juce::String& section, const juce::String& key)
{
    const auto content = readXmlFile (settingsFile());
    const auto* element = content.root != nullptr ? findChildElement (*content.root, section) : nullptr;
    return element != nullptr ? element->getStringAttribute (key, "<missing>") : juce::String ("<missing>");
}

// Replaces the settings file with one holding the given attributes of one section.
inline void writeSettingsFile (const juce::String& section, const std::map<juce::String, juce::String>& attributes)
{
    juce::XmlElement root ("Kestrune");
    auto* element = root.createNewChildElement (section);

    for (const auto& [key, value] : attributes)
        element->setAttribute (key, value);

    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (writeXmlFile (root, settingsFile()));
}

// The processor's state block, as a host saves it.
inline juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Hands the block back to the processor, as a host restores a session.
inline void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Holds a processor's callback lock on another thread, as an audio thread inside a block does.
class CallbackLockHolder
{
public:
    explicit CallbackLockHolder (const juce::CriticalSection& lockToHold)
        : lock (lockToHold), thread ([this] { run(); })
    {
        std::unique_lock<std::mutex> guard (mutex);
        changed.wait (guard, [this] { return holding; });
    }

    ~CallbackLockHolder()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            releaseRequested = true;
        }

        changed.notify_all();
        thread.join();
    }

private:
    void run()
    {
        const platform::ScopedLock held (lock);
        std::unique_lock<std::mutex> guard (mutex);
        holding = true;
        changed.notify_all();
        changed.wait (guard, [this] { return releaseRequested; });
    }

    const juce::CriticalSection& lock;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool releaseRequested = false;
    std::thread thread;
};
} // namespace processorTest
