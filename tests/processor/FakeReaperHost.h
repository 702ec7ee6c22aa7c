#pragma once

#include "processor/HostExtensionApi.h"
#include "processor/HostExtensionInterface.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// A stand-in for REAPER: its extension functions as plain C functions over one shared state,
// reached through a fake VST3 host context or a fake VST2 host callback.
//
// The plug-in fills its table of host functions once per process, so a test that leaves a
// function out must be the first in its process to connect (CTest runs every test in its own;
// see isTableUnfilled).
namespace fakeReaper
{
struct State
{
    // The functions the host does not offer.
    std::set<std::string> missing;

    bool hasTrack = true;
    std::string trackName = "Vocals";
    bool hasTake = false;
    bool takeNameIsNull = false;
    std::string takeName;

    int audioRunning = 0;

    // Transport calls in order, SetEditCurPos with its arguments ("SetEditCurPos 12.5 1 1").
    std::vector<std::string> calls;

    // Every name looked up, with how often, and whether a host call got a null object.
    std::map<std::string, int> lookups;
    bool nullObjectPassed = false;
};

// The shared state, cleared by reset(). Guarded by lock() where threads meet.
State& state();
std::mutex& lock();
void reset();

// The host's answers: its function by name (null when missing) and its parent objects.
void* lookUp (const char* functionName);
void* parent (int objectIndex);

// The number of times any function was looked up.
int lookupCount();

// No handle has filled the plug-in's table of host functions in this process yet. A test that
// needs to make the first connection skips itself otherwise (when the whole program runs in
// one process).
bool isTableUnfilled();

//==============================================================================
// The VST3 side: the host interface, and a host context that hands it out when it offers it.
// Their lifetime is the test's, as an interface's is its reference count's: no virtual
// destructor.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

class HostApi : public IHostExtensionApi
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    void* PLUGIN_API getFunction (const char* functionName) override { return lookUp (functionName); }
    void* PLUGIN_API getParent (Steinberg::uint32 objectIndex) override { return parent ((int) objectIndex); }

    std::atomic<int> references { 0 };
};

class HostContext final : public Steinberg::FUnknown
{
public:
    explicit HostContext (bool offersApi) : offers (offersApi) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    HostApi api;
    std::atomic<int> references { 0 };
    std::atomic<int> queries { 0 };

private:
    const bool offers;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

//==============================================================================
// The VST2 side: a host callback answering the vendor opcode and recording every call.
struct HostCallbackCall
{
    juce::int32 opcode = 0;
    juce::int32 index = 0;
    juce::pointer_sized_int value = 0;
    std::string text; // the pointer as a name, when given
    bool nullPointer = true;
    float option = 0.0f;
};

class HostCallback
{
public:
    HostExtensionApi::VstHostCallback function();

    std::vector<HostCallbackCall> getCalls() const;

private:
    mutable std::mutex mutex;
    std::vector<HostCallbackCall> calls;
};
} // namespace fakeReaper
