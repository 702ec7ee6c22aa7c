#include "tests/fuzz/doors/DoorSupport.h"

#include "params/settings/LeftoverFiles.h"
#include "params/settings/XmlFiles.h"
#include "platform/DataFolder.h"
#include "product/KestruneVeskZQAudioProcessor.h"

#include <cstdio>
#include <cstdlib>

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

namespace
{
// Goes with the framework's other objects when the framework shuts down, before the message
// manager; a process that never shuts the framework down (a fuzz target) never deletes it.
struct SharedProcessor : juce::DeletedAtShutdown
{
    SharedProcessor()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        processor.getStateInformation (initialState);
    }

    KestruneVeskZQAudioProcessor processor;
    juce::MemoryBlock initialState;
};
} // namespace

KestruneVeskZQAudioProcessor& productProcessor()
{
    static auto* shared = new SharedProcessor();

    auto& processor = shared->processor;
    processor.setStateInformation (shared->initialState.getData(), (int) shared->initialState.getSize());
    return processor;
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

void requireWholeFile (const juce::File& file, const uint8_t* input, size_t size)
{
    juce::MemoryBlock content;
    const bool unchanged = file.loadFileAsData (content) && content.matches (input, size);
    require (unchanged || readXmlFile (file).status != XmlFileContent::Status::damaged,
             "a file written by our writer reads strictly");

    for (const auto& child :
         file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        require (! isLeftoverNameOf (child.getFileName(), file.getFileName()), "no temporary file is left");
}
} // namespace doorSupport
