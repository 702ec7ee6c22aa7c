#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <dlfcn.h>

// The files a user installs, checked as a host's loader sees them: by name, and by the entry
// points the dynamic loader finds in them.
namespace
{
const juce::File vst3Bundle { KZV_VST3_PLUGIN_PATH };
const juce::File vst3Binary { KZV_VST3_PLUGIN_BINARY };
const juce::File vst2Library { KZV_VST2_PLUGIN_PATH };

// The libraries stay loaded until the process ends, as hosts keep them.
void* openLibrary (const juce::File& file)
{
    void* handle = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE (handle, nullptr) << dlerror();
    return handle;
}
} // namespace

TEST (PluginFiles, CarryTheProductName)
{
    EXPECT_EQ (vst3Bundle.getFileName(), "KZV Vesk ZQ.vst3");
    EXPECT_TRUE (vst3Bundle.isDirectory());
    EXPECT_EQ (vst3Binary, vst3Bundle.getChildFile ("Contents/x86_64-linux/KZV Vesk ZQ.so"));
    EXPECT_TRUE (vst3Binary.existsAsFile());

    EXPECT_EQ (vst2Library.getFileName(), "KZV Vesk ZQ.so");
    EXPECT_TRUE (vst2Library.existsAsFile());
}

TEST (PluginFiles, Vst3LibraryExportsTheModuleEntryPoints)
{
    void* library = openLibrary (vst3Binary);
    ASSERT_NE (library, nullptr);

    for (const char* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (dlsym (library, name), nullptr) << name;

    EXPECT_EQ (dlsym (library, "VSTPluginMain"), nullptr);
}

TEST (PluginFiles, Vst2LibraryExportsTheEffectEntryPoints)
{
    void* library = openLibrary (vst2Library);
    ASSERT_NE (library, nullptr);

    for (const char* name : { "VSTPluginMain", "main" })
        EXPECT_NE (dlsym (library, name), nullptr) << name;

    EXPECT_EQ (dlsym (library, "GetPluginFactory"), nullptr);
}
