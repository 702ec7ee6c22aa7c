#include "tests/processor/ProcessorTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include "processor/InstanceRegistry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// Each plug-in deliverable carries its own copy of the processor code and must keep its own
// process-wide state: hosts load several formats (and sometimes several copies) into one
// process, some with RTLD_GLOBAL. The probe library stands in for a deliverable.
namespace
{
struct ProbeLibrary
{
    explicit ProbeLibrary (const juce::File& copy)
    {
        handle = dlopen (copy.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_GLOBAL);

        if (handle != nullptr)
        {
            create = reinterpret_cast<void* (*) ()> (dlsym (handle, "kzvProbeCreateProcessor"));
            destroy = reinterpret_cast<void (*) (void*)> (dlsym (handle, "kzvProbeDestroyProcessor"));
            count = reinterpret_cast<int (*)()> (dlsym (handle, "kzvProbeInstanceCount"));
            name = reinterpret_cast<void (*) (void*, char*, int)> (dlsym (handle, "kzvProbeInstanceName"));
        }
    }

    bool isLoaded() const { return handle != nullptr && create && destroy && count && name; }

    juce::String nameOf (void* processor) const
    {
        char buffer[256] = {};
        name (processor, buffer, (int) sizeof (buffer));
        return juce::String::fromUTF8 (buffer);
    }

    // The libraries stay loaded until the process ends: unloading a copy of the framework
    // while the process runs is not what this test is about.
    void* handle = nullptr;
    void* (*create)() = nullptr;
    void (*destroy) (void*) = nullptr;
    int (*count)() = nullptr;
    void (*name) (void*, char*, int) = nullptr;
};

juce::File copyOfProbe (const char* suffix)
{
    const juce::File probe (KZV_REGISTRY_PROBE_PATH);
    const auto copy = kzvtest::scratchFolder().getNonexistentChildFile ("kzv-probe-" + juce::String (suffix), ".so");
    EXPECT_TRUE (probe.copyFileTo (copy));
    return copy;
}
} // namespace

TEST (DeliverableIsolation, EachLoadedCopyHasItsOwnInstanceRegistry)
{
    const auto firstFile = copyOfProbe ("a");
    const auto secondFile = copyOfProbe ("b");
    ProbeLibrary first (firstFile);
    ProbeLibrary second (secondFile);
    ASSERT_TRUE (first.isLoaded()) << dlerror();
    ASSERT_TRUE (second.isLoaded()) << dlerror();

    TestProcessor here;
    void* inFirst = first.create();
    void* inSecond = second.create();
    void* alsoInFirst = first.create();

    // Every copy numbers its own instances from 1.
    EXPECT_EQ (here.getInstanceName(), "KZV Vesk ZQ (1)");
    EXPECT_EQ (first.nameOf (inFirst), "KZV Vesk ZQ (1)");
    EXPECT_EQ (second.nameOf (inSecond), "KZV Vesk ZQ (1)");
    EXPECT_EQ (first.nameOf (alsoInFirst), "KZV Vesk ZQ (2)");

    EXPECT_EQ (InstanceRegistry::getNumInstances(), 1);
    EXPECT_EQ (first.count(), 2);
    EXPECT_EQ (second.count(), 1);

    second.destroy (inSecond);
    EXPECT_EQ (second.count(), 0);
    EXPECT_EQ (first.count(), 2);

    first.destroy (inFirst);
    first.destroy (alsoInFirst);
    EXPECT_EQ (first.count(), 0);
    EXPECT_EQ (InstanceRegistry::getNumInstances(), 1);

    firstFile.deleteFile();
    secondFile.deleteFile();
}

TEST (DeliverableIsolation, TheProcessWideStateIsNotExported)
{
    const auto file = copyOfProbe ("c");
    ProbeLibrary probe (file);
    ASSERT_TRUE (probe.isLoaded()) << dlerror();

    for (const char* symbol : { "_ZN16InstanceRegistry7getLockEv", "_ZN16InstanceRegistry16getInstanceNamesEv",
                                "_ZN15ProcessSettings6sharedEv", "_Z23releaseSettingsDocumentv",
                                "_ZN22KestruneAudioProcessor28isAaxSteppedForceOldBehaviorEv" })
        EXPECT_EQ (dlsym (probe.handle, symbol), nullptr) << symbol;

    file.deleteFile();
}
