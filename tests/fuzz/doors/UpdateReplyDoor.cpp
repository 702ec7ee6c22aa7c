#include "tests/fuzz/doors/DoorSupport.h"
#include "tests/fuzz/doors/Doors.h"

#include "gui/shell/network/AsyncUrl.h"
#include "gui/shell/network/UpdateCheck.h"
#include "platform/Utf8Check.h"
#include "processor/KestruneAudioProcessor.h"

#include <algorithm>

// The update check: the version endpoint's reply, and the settings it is kept in. The bytes up
// to the first zero byte are the reply (and, as the settings' service address, the base of the
// request); the bytes after it the stored time of the last check (now when there is none).
void fuzzUpdateReply (const uint8_t* data, size_t size)
{
    const auto* end = data + size;
    const auto* zero = std::find (data, end, uint8_t (0));

    if ((size_t) (zero - data) > (size_t) AsyncUrl::maximumTextBytes)
        return;

    // The reply reaches the check as the fetch makes it text; the stored time comes from the
    // settings, whose reader takes UTF-8 only.
    const auto reply = AsyncUrl::textOfReply (data, (size_t) (zero - data));
    const auto* timeBytes = zero != end ? zero + 1 : end;

    if (! platform::isValidUtf8 (timeBytes, (size_t) (end - timeBytes)))
        return;

    const auto storedTime = zero != end ? doorSupport::textFromBytes (timeBytes, (size_t) (end - timeBytes))
                                        : juce::String (juce::Time::currentTimeMillis());

    updateCheck::versionRequestUrl (reply);

    const juce::String build (KestruneAudioProcessor::version);
    const auto stored = updateCheck::isVersionText (reply) ? reply.trim() : juce::String();
    const bool available = updateCheck::compareVersions (stored, build) == updateCheck::Order::newer;

    const auto now = juce::Time::currentTimeMillis();
    updateCheck::describe ({}, stored, storedTime, available, now);
    updateCheck::describe ("http error status: " + reply, stored, storedTime, available, now);
}
