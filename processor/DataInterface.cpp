#include "processor/DataInterface.h"

#include "platform/Clock.h"

#include <algorithm>

namespace
{
// How long a reader waits for the audio thread to notice it, and then to collect.
constexpr int readyTimeoutMs = 10;
constexpr int collectTimeoutMs = 1000;

// Sends and reply waits on a remote channel: this many attempts, 1 ms apart.
constexpr int remoteAttempts = 100;
} // namespace

DataInterface::DataInterface (const platform::CriticalSection& lock, const std::vector<Entry>& entries)
    : callbackLock (&lock)
{
    for (auto& flag : dirtyFlags)
        flag.store (0);

    for (const auto& entry : entries)
        if (entry.type == 0)
            entryList.push_back (entry);
}

DataInterface::~DataInterface() = default;

int DataInterface::getMaxMessageSize()
{
    return maxMessageSize;
}

void DataInterface::setRemoteChannel (RemoteChannel* channel)
{
    remoteChannel.store (channel);
}

int DataInterface::getNumEntries()
{
    return (int) entryList.size();
}

juce::String DataInterface::getEntryName (int index)
{
    if (index < 0 || index >= getNumEntries())
        return {};

    return entryList[(size_t) index].name;
}

juce::var DataInterface::getData (int)
{
    return {};
}

void DataInterface::performCommand (int, const juce::var&) {}

bool DataInterface::isValidId (int id) noexcept
{
    return id >= 0 && id < numIds;
}

//==============================================================================
void DataInterface::requestData (int id) noexcept
{
    if (! isValidId (id))
        return;

    changedBits.fetch_and (~bitFor (id));
    dirtyFlags[id].exchange (1);
}

bool DataInterface::anyDataRequested() const noexcept
{
    return std::any_of (std::begin (dirtyFlags), std::end (dirtyFlags),
                        [] (const auto& flag) { return flag.load() != 0; });
}

bool DataInterface::pumpMessages()
{
    if (auto* channel = remoteChannel.load())
        return pumpRemote (*channel);

    if (allRequestsCollected() || tryCollectWhileIdle())
        return true;

    const platform::ScopedLock oneHandshakeAtATime (handshakeLock);

    // A reader that ran the handshake before us may have fetched our ids with its own, or
    // the block may have ended meanwhile.
    if (allRequestsCollected() || tryCollectWhileIdle())
        return true;

    if (! waitForProcessingThread())
    {
        const platform::ScopedLock processing (*callbackLock);
        collectDirtyData();
    }

    return true;
}

bool DataInterface::allRequestsCollected()
{
    if (anyDataRequested())
        return false;

    // Another thread may have taken our requests and still be storing their values; it holds
    // the cache lock until it is done.
    const platform::ScopedLock cache (localLock);
    return true;
}

bool DataInterface::tryCollectWhileIdle()
{
    const platform::ScopedTryLock processing (*callbackLock);

    if (! processing.isLocked())
        return false;

    collectDirtyData();
    return true;
}

bool DataInterface::waitForProcessingThread()
{
    // Every signal of an earlier handshake has been given by now: that reader either received
    // both, or took the callback lock, under which the audio thread serves.
    dataReady.reset();
    dataCollected.reset();

    readerWaiting.exchange (true);
    const bool ready = dataReady.wait (readyTimeoutMs);
    const bool taken = ! readerWaiting.exchange (false);

    if (! taken)
        return false;

    // The audio thread took the request, perhaps just after the first wait gave up: receive
    // its signals, so that none is left over to end the next handshake early.
    return (ready || dataReady.wait (collectTimeoutMs)) && dataCollected.wait (collectTimeoutMs);
}

bool DataInterface::clearChangedFlags()
{
    changedBits.store (0);

    auto* channel = remoteChannel.load();

    if (channel == nullptr)
        return true;

    juce::Array<juce::var> ids;

    for (int id = 0; id < numIds; ++id)
        if (dirtyFlags[id].load() != 0)
            ids.add (id);

    if (ids.isEmpty())
        return true;

    return channel->send (requestMessageCode, juce::var (std::move (ids)));
}

bool DataInterface::refreshData (int id)
{
    if (! isValidId (id))
        return false;

    if (hasRemoteChannel())
        return refreshRemote (id);

    juce::var result;

    {
        const platform::ScopedLock processing (*callbackLock);
        result = getData (id);

        if (result.isVoid())
            return false;

        const platform::ScopedLock cache (localLock);
        storeValue (id, result);
    }

    return true;
}

void DataInterface::sendCommand (int id, const juce::var& value)
{
    if (auto* channel = remoteChannel.load())
    {
        const juce::var payload (juce::Array<juce::var> { id, value });

        for (int attempt = 0; attempt < remoteAttempts; ++attempt)
        {
            if (channel->send (commandMessageCode, payload))
                return;

            platform::sleepMilliseconds (1);
            pumpMessages();
        }

        return;
    }

    const platform::ScopedLock processing (*callbackLock);
    performCommand (id, value);
}

void DataInterface::sendCommandArray (int id, const double* numbers, int count)
{
    juce::Array<juce::var> elements;

    if (count > 0)
    {
        elements.ensureStorageAllocated (count);

        for (int i = 0; i < count; ++i)
            elements.add (numbers[i]);
    }

    sendCommand (id, juce::var (std::move (elements)));
}

bool DataInterface::isDataChanged (int id) const noexcept
{
    return isValidId (id) && (changedBits.load() & bitFor (id)) != 0;
}

juce::var DataInterface::getCachedData (int id) const
{
    if (! isValidId (id))
        return {};

    const platform::ScopedLock cache (localLock);
    return values[id];
}

bool DataInterface::getDataBool (int id) const
{
    return (bool) getCachedData (id);
}

bool DataInterface::copyDataArray (int id, double* out, int capacity) const
{
    const auto value = getCachedData (id);
    const auto* elements = value.getArray();

    if (elements == nullptr)
        return false;

    const int count = std::min (elements->size(), std::max (capacity, 0));
    jassert (count == 0 || out != nullptr);

    for (int i = 0; i < count; ++i)
        out[i] = (double) elements->getReference (i);

    return true;
}

bool DataInterface::copyDataVector (int id, double* const* buffer, int capacity) const
{
    jassert (buffer != nullptr);
    return copyDataArray (id, *buffer, capacity);
}

//==============================================================================
void DataInterface::collectDirtyData()
{
    const platform::ScopedLock cache (localLock);

    for (int id = 0; id < numIds; ++id)
    {
        int expected = 1;

        if (dirtyFlags[id].compare_exchange_strong (expected, 0))
        {
            auto result = getData (id);

            if (! result.isVoid())
                storeValue (id, result);
        }
    }
}

void DataInterface::serveWaitingReader()
{
    if (! readerWaiting.load())
        return;

    // A reader copying a slot holds the cache for a moment: rather than wait for it, serve
    // after the next sub-block. The reader's wait for dataReady covers many sub-blocks.
    const platform::ScopedTryLock cache (localLock);

    if (! cache.isLocked() || ! readerWaiting.exchange (false))
        return;

    dataReady.signal();
    collectDirtyData();
    dataCollected.signal();
}

bool DataInterface::isReaderWaiting() const noexcept
{
    return readerWaiting.load();
}

bool DataInterface::hasRemoteChannel() const noexcept
{
    return remoteChannel.load() != nullptr;
}

// The caller holds the cache lock. The old value ends up in `value`, so that its storage is
// released by the caller rather than inside the slot assignment.
void DataInterface::storeValue (int id, juce::var& value) noexcept
{
    values[id].swapWith (value);
    changedBits.fetch_or (bitFor (id));
}

//==============================================================================
bool DataInterface::pumpRemote (RemoteChannel& channel)
{
    int code = 0;
    juce::var payload;

    if (! channel.receive (code, payload))
        return false;

    const auto* reply = payload.getArray();

    if (code != replyMessageCode || reply == nullptr)
        return true;

    const platform::ScopedLock cache (localLock);

    for (int i = 0; i + 1 < reply->size(); i += 2)
    {
        const auto& idElement = reply->getReference (i);

        if (! idElement.isInt())
            continue;

        const int id = idElement;
        int expected = 1;

        if (! isValidId (id) || ! dirtyFlags[id].compare_exchange_strong (expected, 0))
            continue;

        auto value = reply->getReference (i + 1);

        if (! value.isVoid())
            storeValue (id, value);
    }

    return true;
}

bool DataInterface::refreshRemote (int id)
{
    requestData (id);

    bool requested = false;

    for (int attempt = 0; attempt < remoteAttempts && ! requested; ++attempt)
    {
        requested = clearChangedFlags();

        if (! requested)
        {
            platform::sleepMilliseconds (1);
            pumpMessages();
        }
    }

    if (! requested)
        return false;

    for (int attempt = 0; attempt < remoteAttempts; ++attempt)
    {
        if (pumpMessages())
            return true;

        clearChangedFlags();
        platform::sleepMilliseconds (1);
    }

    return false;
}

bool DataInterface::handleMessage (int& code, juce::var& payload)
{
    if (code == commandMessageCode)
    {
        const auto* command = payload.getArray();

        if (command == nullptr || command->size() != 2 || ! command->getReference (0).isInt())
            return false;

        performCommand ((int) command->getReference (0), command->getReference (1));
        code = 0;
        payload = juce::var();
        return true;
    }

    if (code == requestMessageCode)
    {
        const auto* ids = payload.getArray();

        if (ids == nullptr)
            return false;

        juce::Array<juce::var> answer;

        for (const auto& element : *ids)
        {
            if (! element.isInt() || ! isValidId ((int) element))
                continue;

            answer.add (element);
            answer.add (getData ((int) element));
        }

        code = replyMessageCode;
        payload = juce::var (std::move (answer));
        return true;
    }

    return false;
}
