#pragma once

#include <juce_core/juce_core.h>

// The SDK's COM-style interfaces have no virtual destructor, by design.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow")

#include <pluginterfaces/base/funknown.h>

// The interface a VST3 host hands out, when asked through its host context, to reach its
// extension API: the host functions by name and the objects that host the plug-in.
//
// Declared after FUnknown's three operations in this order; the host's table of operations
// must match it. FUnknown's reference count governs its lifetime.
class IHostExtensionApi : public Steinberg::FUnknown
{
public:
    // The host function of that name, or null when the host does not offer it.
    virtual void* PLUGIN_API getFunction (const char* functionName) = 0;

    // The object hosting the plug-in: 1 its track, 2 its take; null when there is none.
    virtual void* PLUGIN_API getParent (Steinberg::uint32 objectIndex) = 0;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

DECLARE_CLASS_IID (IHostExtensionApi, 0x79655E36, 0x77EE4267, 0xA573FEF7, 0x4912C27C)
