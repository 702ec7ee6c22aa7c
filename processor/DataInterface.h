#pragma once

#include "platform/AutoResetEvent.h"
#include "platform/CriticalSection.h"
#include "processor/AudioProcessorRemoteDSP.h"
#include "processor/RemoteChannel.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The value exchange between the processing side of an instance and the code that runs on
// other threads: the editor's frame tick, worker threads and other instances.
//
// Values are addressed by id (0 to numIds - 1) and kept in a cache of one slot per id, so
// readers never touch the engine. A reader requests ids and pumps; requested values are
// fetched while the engine is idle: under the processor's callback lock, or on the audio
// thread between two sub-blocks when a reader found that lock busy. Every slot has a
// changed bit that says it received a new value since the bits were last cleared.
//
// With a RemoteChannel attached, commands and requests travel as messages instead:
// "ctr0" [id, value], "req0" [ids...] and the answer "rep0" [id0, value0, id1, value1, ...].
//
// Slots are shared by several reader threads and the collecting thread, so every slot read
// and write goes through the cache lock and readers get copies. The audio thread only ever
// tries that lock: it never waits for a reader.
class DataInterface : public AudioProcessorRemoteDSP
{
public:
    static constexpr int numIds = 26;
    static constexpr int defaultMaxMessageSize = 8192;

    static constexpr int commandMessageCode = RemoteChannel::makeCode ("ctr0");
    static constexpr int requestMessageCode = RemoteChannel::makeCode ("req0");
    static constexpr int replyMessageCode = RemoteChannel::makeCode ("rep0");

    // The processing side is asked only while callbackLock is held; it must outlive this object.
    DataInterface (const platform::CriticalSection& callbackLock, const std::vector<Entry>& entries);
    ~DataInterface() override;

    int getMaxMessageSize() override;
    void setRemoteChannel (RemoteChannel* channel) override;
    int getNumEntries() override;
    juce::String getEntryName (int index) override;

    // Processing side of a remote channel: answers "ctr0" (code becomes 0, payload void) and
    // "req0" (code becomes "rep0"); returns false and leaves both alone for anything else.
    // Call it while the engine is idle.
    bool handleMessage (int& code, juce::var& payload) override;

    // The product's answers. They run only while the engine is idle. A void value means
    // there is nothing new, and the cached value stays.
    virtual juce::var getData (int id);
    virtual void performCommand (int id, const juce::var& value);

    //==============================================================================
    // Reader side. A frame tick runs clearChangedFlags, requestData for every id it shows,
    // pumpMessages, and then reads the ids whose changed bit is set. A reader that needs one
    // value at once uses refreshData. Ids outside 0 to numIds - 1 are ignored.

    // Clears the id's changed bit and marks the id as wanted until it is fetched.
    void requestData (int id) noexcept;
    bool anyDataRequested() const noexcept;

    // Fetches what readers requested. Local: returns true once the values are in the cache,
    // after at most about one sub-block of an audio block in progress. Remote: handles one
    // incoming message; false when none was waiting.
    bool pumpMessages();

    // Clears every changed bit. Remote: also asks for every requested id; false when the
    // channel refused the request.
    bool clearChangedFlags();

    // Fetches one id now, waiting for the callback lock; true when a new value arrived.
    bool refreshData (int id);

    // Delivers a command. Remote: a command the channel refuses 100 times is dropped.
    void sendCommand (int id, const juce::var& value);
    void sendCommandArray (int id, const double* numbers, int count);

    bool isDataChanged (int id) const noexcept;

    // A copy of the cached value; void when nothing has arrived yet.
    juce::var getCachedData (int id) const;
    bool getDataBool (int id) const;

    // When the cached value is an array, writes up to `capacity` of its elements to out and
    // returns true (elements beyond the capacity are left out); otherwise leaves out alone.
    bool copyDataArray (int id, double* out, int capacity) const;

    // The same into the buffer that *buffer points to.
    bool copyDataVector (int id, double* const* buffer, int capacity) const;

    //==============================================================================
    // Processing side.

    // Fetches every requested id from getData. The caller holds the callback lock.
    void collectDirtyData();

    // Called by the audio thread after every sub-block, with the callback lock held: when a
    // reader waits, collects its values. Never waits; allocates only what getData allocates.
    void serveWaitingReader();

    bool isReaderWaiting() const noexcept;
    bool hasRemoteChannel() const noexcept;

private:
    static bool isValidId (int id) noexcept;
    static constexpr uint32_t bitFor (int id) noexcept { return uint32_t (1) << id; }

    bool allRequestsCollected();
    bool tryCollectWhileIdle();
    bool waitForProcessingThread();
    bool pumpRemote (RemoteChannel& channel);
    bool refreshRemote (int id);
    void storeValue (int id, juce::var& value) noexcept;

    const platform::CriticalSection* callbackLock;
    juce::var values[numIds];
    std::atomic<int> dirtyFlags[numIds];
    std::atomic<uint32_t> changedBits { 0 };
    platform::CriticalSection localLock;
    std::atomic<RemoteChannel*> remoteChannel { nullptr };
    int maxMessageSize = defaultMaxMessageSize;
    std::vector<Entry> entryList;

    std::atomic<bool> readerWaiting { false };
    platform::AutoResetEvent dataReady;
    platform::AutoResetEvent dataCollected;

    // Lets one reader at a time run the handshake, so that every request the audio thread
    // takes is answered by exactly one pair of signals, received by the reader that raised it.
    platform::CriticalSection handshakeLock;

    JUCE_DECLARE_NON_COPYABLE (DataInterface)
};
