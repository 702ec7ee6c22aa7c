/*
 * Reaches the host's functions through either a VST3 interface or a VST2 callback, and reads the
 * hosting take's or track's name with them. Both connect() overloads end in keepIfUsable(), which
 * fills the shared function table once and drops the handle when a required entry is missing. From
 * then on lookUp() and getParent() take whichever route the handle was built with, and
 * getTakeOrTrackName() passes the parent objects to the table's functions.
 */
#include "processor/HostExtensionApi.h"

#include "processor/HostExtensionInterface.h"

#include <mutex>
#include <type_traits>

namespace
{
// One table per loaded deliverable (hidden like every symbol of ours), written once under
// tableFilled before anything reads it.
HostExtensionApi::Functions hostFunctions;
std::once_flag tableFilled;

void fillTable (HostExtensionApi::Functions& table, const HostExtensionApi& handle)
{
    // The cast takes its type from the entry itself, so nothing checks that the host's function
    // has that signature: name and declaration must agree.
    const auto find = [&handle] (auto& entry, const char* functionName) {
        entry = reinterpret_cast<std::remove_reference_t<decltype (entry)>> (handle.lookUp (functionName));
    };

    find (table.Audio_IsRunning, "Audio_IsRunning");
    find (table.GetTakeName, "GetTakeName");
    find (table.GetSetMediaTrackInfo_String, "GetSetMediaTrackInfo_String");
    find (table.OnPlayButton, "OnPlayButton");
    find (table.OnStopButton, "OnStopButton");
    find (table.CSurf_OnRecord, "CSurf_OnRecord");
    find (table.CSurf_OnStop, "CSurf_OnStop");
    find (table.CSurf_GoStart, "CSurf_GoStart");
    find (table.SetEditCurPos, "SetEditCurPos");
    find (table.GetCursorPosition, "GetCursorPosition");
}
} // namespace

HostExtensionApi::HostExtensionApi (IHostExtensionApi* hostInterfaceToUse, VstHostCallback hostCallbackToUse)
    : hostInterface (hostInterfaceToUse), hostCallback (std::move (hostCallbackToUse))
{
}

HostExtensionApi::~HostExtensionApi()
{
    // Gives back the reference that the successful query in connect() obtained; a VST2 handle has
    // none.
    if (hostInterface != nullptr)
        hostInterface->release();
}

std::unique_ptr<HostExtensionApi> HostExtensionApi::connect (Steinberg::FUnknown* hostContext)
{
    if (hostContext == nullptr)
        return {};

    void* answer = nullptr;

    if (hostContext->queryInterface (INLINE_UID_OF (IHostExtensionApi), &answer) != Steinberg::kResultOk
        || answer == nullptr)
        return {};

    // The handle takes over the reference before the table is checked, so a rejected handle still
    // releases it.
    return keepIfUsable (
        std::unique_ptr<HostExtensionApi> (new HostExtensionApi (static_cast<IHostExtensionApi*> (answer), {})));
}

std::unique_ptr<HostExtensionApi> HostExtensionApi::connect (VstHostCallback hostCallback)
{
    if (! hostCallback)
        return {};

    return keepIfUsable (std::unique_ptr<HostExtensionApi> (new HostExtensionApi (nullptr, std::move (hostCallback))));
}

std::unique_ptr<HostExtensionApi> HostExtensionApi::keepIfUsable (std::unique_ptr<HostExtensionApi> handle)
{
    // Later handles skip the filling and are judged by the same table, even when the first handle
    // was itself rejected.
    std::call_once (tableFilled, [&handle] { fillTable (hostFunctions, *handle); });

    if (hostFunctions.GetCursorPosition == nullptr)
        return {};

    return handle;
}

bool HostExtensionApi::isReaperExecutable (const juce::File& executable)
{
    return executable.getFileName().containsIgnoreCase ("reaper");
}

const HostExtensionApi::Functions& HostExtensionApi::functions() noexcept
{
    return hostFunctions;
}

void* HostExtensionApi::lookUp (const char* functionName) const
{
    // connect() gives each handle exactly one route, so without an interface the callback below is
    // never empty.
    if (hostInterface != nullptr)
        return hostInterface->getFunction (functionName);

    // The framework's VST2 wrapper passes the plug-in's effect record with every call, so the
    // lookup carries it too.
    return reinterpret_cast<void*> (
        hostCallback (vendorOpcode, functionLookupIndex, 0, const_cast<char*> (functionName), 0.0f));
}

void* HostExtensionApi::getParent (int objectIndex) const
{
    if (hostInterface != nullptr)
        return hostInterface->getParent ((Steinberg::uint32) objectIndex);

    return reinterpret_cast<void*> (hostCallback (vendorOpcode, parentQueryIndex, objectIndex, nullptr, 0.0f));
}

juce::String HostExtensionApi::getTakeOrTrackName() const
{
    const auto& table = functions();

    if (table.GetTakeName != nullptr)
    {
        if (auto* take = getParent (takeObject))
        {
            // A null or empty take name falls through to the track, whereas an empty track name is
            // returned as it is.
            if (const char* takeName = table.GetTakeName (take); takeName != nullptr && *takeName != 0)
                return juce::String (juce::CharPointer_UTF8 (takeName));
        }
    }

    if (table.GetSetMediaTrackInfo_String != nullptr)
    {
        if (auto* track = getParent (trackObject))
        {
            char trackName[trackNameBufferSize] = {};

            if (table.GetSetMediaTrackInfo_String (track, "P_NAME", trackName, false))
            {
                // Ends the text inside the buffer even if the host wrote all 2048 bytes without a
                // terminator.
                trackName[trackNameBufferSize - 1] = 0;
                return juce::String (juce::CharPointer_UTF8 (trackName));
            }
        }
    }

    return {};
}
