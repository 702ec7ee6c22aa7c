/*
 * Plays the host for the plug-in's extension code. Whichever route a request takes, the interface
 * from HostContext or the callback from HostCallback, it ends in lookUp for a function or parent
 * for an object. The functions handed out act on one shared State, which tests set up beforehand
 * and inspect afterwards. The lock is not recursive, and record, reset, lookUp, parent and
 * lookupCount take it themselves, so a caller must not hold it.
 */
#include "tests/processor/FakeReaperHost.h"

#include <cstring>

namespace fakeReaper
{
namespace
{
// The objects the host hands out for the track and the take; only their addresses matter.
int trackObject = 0;
int takeObject = 0;

void record (const std::string& call)
{
    const std::lock_guard<std::mutex> guard (lock());
    state().calls.push_back (call);
}

int Audio_IsRunning()
{
    const std::lock_guard<std::mutex> guard (lock());
    return state().audioRunning;
}

// The pointer refers to the string inside the shared state, so it is good only until takeName
// changes or reset runs.
const char* GetTakeName (void* take)
{
    // Anything but the take's own address sets the flag, not just null.
    if (take != &takeObject)
    {
        state().nullObjectPassed = true;
        return nullptr;
    }

    return state().takeNameIsNull ? nullptr : state().takeName.c_str();
}

bool GetSetMediaTrackInfo_String (void* track, const char* parameterName, char* buffer, bool setNewValue)
{
    // Only reading P_NAME is supported; a request to set a value fails like a wrong track does.
    if (track != &trackObject || buffer == nullptr || setNewValue || std::strcmp (parameterName, "P_NAME") != 0)
    {
        // Here only a null track sets the flag, and an earlier true is kept; other refusals leave
        // it as it was.
        state().nullObjectPassed = state().nullObjectPassed || track == nullptr;
        return false;
    }

    // The host fills at most the buffer's 2048 bytes, and leaves no terminator when the name
    // takes them all.
    const auto& name = state().trackName;
    // "Vocals" copies 7 bytes with its terminator; a name of 5000 characters copies 2048 bytes and
    // no terminator.
    std::memcpy (buffer, name.c_str(), std::min (name.size() + 1, (size_t) HostExtensionApi::trackNameBufferSize));
    return true;
}

void OnPlayButton()
{
    record ("OnPlayButton");
}
void OnStopButton()
{
    record ("OnStopButton");
}
void CSurf_OnRecord()
{
    record ("CSurf_OnRecord");
}
void CSurf_OnStop()
{
    record ("CSurf_OnStop");
}
void CSurf_GoStart()
{
    record ("CSurf_GoStart");
}

// The bools become 1 or 0, so (12.5, true, false) is recorded as "SetEditCurPos 12.5 1 0".
void SetEditCurPos (double seconds, bool moveView, bool seekPlayback)
{
    record ("SetEditCurPos " + juce::String (seconds).toStdString() + " " + std::to_string (moveView) + " "
            + std::to_string (seekPlayback));
}

double GetCursorPosition()
{
    return 0.0;
}

// The keys are the exact names lookUp is asked for. The pointers are stored as void* because both
// routes return them untyped.
const std::map<std::string, void*>& functions()
{
    static const std::map<std::string, void*> all {
        { "Audio_IsRunning", reinterpret_cast<void*> (&Audio_IsRunning) },
        { "GetTakeName", reinterpret_cast<void*> (&GetTakeName) },
        { "GetSetMediaTrackInfo_String", reinterpret_cast<void*> (&GetSetMediaTrackInfo_String) },
        { "OnPlayButton", reinterpret_cast<void*> (&OnPlayButton) },
        { "OnStopButton", reinterpret_cast<void*> (&OnStopButton) },
        { "CSurf_OnRecord", reinterpret_cast<void*> (&CSurf_OnRecord) },
        { "CSurf_OnStop", reinterpret_cast<void*> (&CSurf_OnStop) },
        { "CSurf_GoStart", reinterpret_cast<void*> (&CSurf_GoStart) },
        { "SetEditCurPos", reinterpret_cast<void*> (&SetEditCurPos) },
        { "GetCursorPosition", reinterpret_cast<void*> (&GetCursorPosition) },
    };

    return all;
}
} // namespace

State& state()
{
    static State shared;
    return shared;
}

std::mutex& lock()
{
    static std::mutex shared;
    return shared;
}

// Puts back the defaults, a track named "Vocals" and no take. The plug-in's own function table is
// not touched and keeps what an earlier connection put there.
void reset()
{
    const std::lock_guard<std::mutex> guard (lock());
    state() = State();
}

void* lookUp (const char* functionName)
{
    const std::lock_guard<std::mutex> guard (lock());
    // Counted before the check for missing functions, so a test can tell a refused lookup from one
    // never made.
    ++state().lookups[functionName];

    if (state().missing.count (functionName) != 0)
        return nullptr;

    const auto found = functions().find (functionName);
    return found != functions().end() ? found->second : nullptr;
}

void* parent (int objectIndex)
{
    const std::lock_guard<std::mutex> guard (lock());

    if (objectIndex == HostExtensionApi::trackObject && state().hasTrack)
        return &trackObject;

    if (objectIndex == HostExtensionApi::takeObject && state().hasTake)
        return &takeObject;

    return nullptr;
}

int lookupCount()
{
    const std::lock_guard<std::mutex> guard (lock());
    int count = 0;

    for (const auto& entry : state().lookups)
        count += entry.second;

    return count;
}

// One filled entry is enough to make this false.
bool isTableUnfilled()
{
    const auto& table = HostExtensionApi::functions();

    return table.Audio_IsRunning == nullptr && table.GetTakeName == nullptr
           && table.GetSetMediaTrackInfo_String == nullptr && table.OnPlayButton == nullptr
           && table.OnStopButton == nullptr && table.CSurf_OnRecord == nullptr && table.CSurf_OnStop == nullptr
           && table.CSurf_GoStart == nullptr && table.SetEditCurPos == nullptr && table.GetCursorPosition == nullptr;
}

//==============================================================================
Steinberg::tresult PLUGIN_API HostApi::queryInterface (const Steinberg::TUID queried, void** obj)
{
    if (Steinberg::FUnknownPrivate::iidEqual (queried, INLINE_UID_OF (IHostExtensionApi))
        || Steinberg::FUnknownPrivate::iidEqual (queried, INLINE_UID_OF (Steinberg::FUnknown)))
    {
        // The reference belongs to the caller, who must release it. The count deletes nothing at
        // zero; tests read it to see whether it was given back.
        addRef();
        *obj = this;
        return Steinberg::kResultOk;
    }

    *obj = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::tresult PLUGIN_API HostContext::queryInterface (const Steinberg::TUID queried, void** obj)
{
    // Counts refused queries as well.
    ++queries;

    if (offers && Steinberg::FUnknownPrivate::iidEqual (queried, INLINE_UID_OF (IHostExtensionApi)))
    {
        // The reference goes on the api, not on this context, so tests check api.references.
        api.addRef();
        *obj = &api;
        return Steinberg::kResultOk;
    }

    *obj = nullptr;
    return Steinberg::kNoInterface;
}

//==============================================================================
HostExtensionApi::VstHostCallback HostCallback::function()
{
    // The callback captures this object, which must outlive every copy of it.
    return [this] (juce::int32 opcode, juce::int32 index, juce::pointer_sized_int value, void* ptr,
                   float option) -> juce::pointer_sized_int {
        HostCallbackCall call { opcode, index, value, {}, ptr == nullptr, option };

        // The pointer is read as text only for a function lookup; for other requests nothing says
        // it points to a string.
        if (ptr != nullptr && index == HostExtensionApi::functionLookupIndex)
            call.text = static_cast<const char*> (ptr);

        {
            // The scope ends before lookUp and parent take the shared lock, so the two locks are
            // never held together.
            const std::lock_guard<std::mutex> guard (mutex);
            calls.push_back (call);
        }

        // The call is already recorded, so getCalls also shows requests with a foreign opcode.
        if (opcode != HostExtensionApi::vendorOpcode)
            return 0;

        if (index == HostExtensionApi::functionLookupIndex && ptr != nullptr)
            return reinterpret_cast<juce::pointer_sized_int> (lookUp (static_cast<const char*> (ptr)));

        // The object index travels in value, and the pointer plays no part.
        if (index == HostExtensionApi::parentQueryIndex)
            return reinterpret_cast<juce::pointer_sized_int> (parent ((int) value));

        return 0;
    };
}

std::vector<HostCallbackCall> HostCallback::getCalls() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return calls;
}
} // namespace fakeReaper
