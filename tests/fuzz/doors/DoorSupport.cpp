#include "tests/fuzz/doors/DoorSupport.h"

#include "platform/DataFolder.h"
#include "processor/KestruneVeskZQAudioProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace juce
{
// The framework's own step of its message loop (not in its headers): dispatches one message, or
// returns false at once when none waits.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace doorSupport
{
namespace
{
juce::File writeFile (const juce::File& file, const uint8_t* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
    return file;
}
} // namespace

juce::File freshDataFolder()
{
    const auto folder = platform::makerDataFolder();

    for (const auto* suffix : { "", ".old", ".temp", ".replaced" })
        folder.getSiblingFile (folder.getFileName() + suffix).deleteRecursively (false);

    folder.createDirectory();
    return folder;
}

juce::File writeDataFile (const juce::String& name, const uint8_t* data, size_t size)
{
    return writeFile (platform::makerDataFolder().getChildFile (name), data, size);
}

juce::File writeScratchFile (const juce::String& name, const uint8_t* data, size_t size)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return writeFile (home.getChildFile ("fuzz-scratch").getChildFile (name), data, size);
}

juce::String textFromBytes (const uint8_t* data, size_t size)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
}

KestruneVeskZQAudioProcessor& productProcessor()
{
    static const auto processor = [] {
        auto made = std::make_unique<KestruneVeskZQAudioProcessor>();
        made->setRateAndBufferSizeDetails (48000.0, 512);
        made->prepareToPlay (48000.0, 512);
        return made;
    }();

    static const auto initialState = [] {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state;
    }();

    processor->setStateInformation (initialState.getData(), (int) initialState.getSize());
    return *processor;
}

void dispatchPendingMessages()
{
    // Bounded: a message that posts another must not keep a door here.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void require (bool condition, const char* promise)
{
    if (condition)
        return;

    std::fprintf (stderr, "Broken promise: %s\n", promise);
    std::abort();
}
} // namespace doorSupport
