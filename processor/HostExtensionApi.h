#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class IHostExtensionApi;

// REAPER's extension API, as far as this plug-in uses it: the name of the track or take that
// hosts an instance, whether the host's audio engine runs, and transport control.
//
// A processor holds one HostExtensionApi (the handle) when its host offers the API: a VST3
// host answers its host context's query for IHostExtensionApi, a VST2 host detected as REAPER
// answers the vendor form of its host callback. The host functions themselves live in one
// table per loaded deliverable, filled through the first handle ever made; a host that does
// not offer GetCursorPosition is taken not to offer the API at all, and no handle is kept.
class HostExtensionApi
{
public:
    using VstHostCallback = std::function<juce::VSTCallbackHandler::VstHostCallbackType>;

    // Pointers to the host's functions, null where the host has none. Named as the host names
    // them, since those names are what the lookup asks for.
    struct Functions
    {
        int (*Audio_IsRunning)() = nullptr;
        const char* (*GetTakeName) (void* take) = nullptr;
        bool (*GetSetMediaTrackInfo_String) (void* track, const char* parameterName, char* buffer,
                                             bool setNewValue) = nullptr;
        void (*OnPlayButton)() = nullptr;
        void (*OnStopButton)() = nullptr;
        void (*CSurf_OnRecord)() = nullptr;
        void (*CSurf_OnStop)() = nullptr;
        void (*CSurf_GoStart)() = nullptr;
        void (*SetEditCurPos) (double seconds, bool moveView, bool seekPlayback) = nullptr;
        double (*GetCursorPosition)() = nullptr; // never called: it only proves the API is there
    };

    // The VST2 host callback's vendor form of the API: a function lookup by name (the name as
    // the pointer) and a query for a parent object by index (the index as the value).
    static constexpr juce::int32 vendorOpcode = (juce::int32) 0xdeadbeef;
    static constexpr juce::int32 functionLookupIndex = (juce::int32) 0xdeadf00d;
    static constexpr juce::int32 parentQueryIndex = (juce::int32) 0xdeadf00e;

    static constexpr int trackObject = 1;
    static constexpr int takeObject = 2;

    // The bytes of the track name buffer, terminator included.
    static constexpr int trackNameBufferSize = 2048;

    // The handle for a VST3 host context; null when the context is null, does not answer the
    // query or the host lacks GetCursorPosition. The handle holds one reference to the
    // host's interface until it is destroyed.
    static std::unique_ptr<HostExtensionApi> connect (Steinberg::FUnknown* hostContext);

    // The handle for a VST2 host's callback; null when the callback is empty or the host lacks
    // GetCursorPosition. Ask only a host detected as REAPER: to any other host the vendor
    // opcode may mean something else.
    static std::unique_ptr<HostExtensionApi> connect (VstHostCallback hostCallback);

    // The host executable's file name contains "reaper", whatever its case.
    static bool isReaperExecutable (const juce::File& executable);

    // The process's table: every entry null until the first handle has filled it, and fixed
    // from then on.
    static const Functions& functions() noexcept;

    ~HostExtensionApi();

    // The host function of that name, or null.
    void* lookUp (const char* functionName) const;

    // The track (trackObject) or take (takeObject) hosting the plug-in, or null.
    void* getParent (int objectIndex) const;

    // The name of the take hosting the plug-in when it has one, otherwise that of its track;
    // empty when the host gives neither.
    juce::String getTakeOrTrackName() const;

private:
    HostExtensionApi (IHostExtensionApi* hostInterface, VstHostCallback hostCallback);

    // Fills the process's table through this handle if no handle has done so yet; the handle
    // when the table then holds GetCursorPosition, else null.
    static std::unique_ptr<HostExtensionApi> keepIfUsable (std::unique_ptr<HostExtensionApi> handle);

    IHostExtensionApi* const hostInterface; // VST3; one reference held
    const VstHostCallback hostCallback;     // VST2

    JUCE_DECLARE_NON_COPYABLE (HostExtensionApi)
};
