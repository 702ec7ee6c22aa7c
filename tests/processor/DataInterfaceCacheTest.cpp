/*
 * Checks the exchange with no remote channel attached. A request marks an id as wanted, a pump
 * fetches wanted ids from the processing side into the cache and raises their changed flags, and
 * the getters then read the cache. Answers are scripted with setAnswer before a fetch, and the
 * recorded calls show afterwards what was asked and in which order. Most tests stay on one thread,
 * so the pump finds the callback lock free and collects by itself. The last two tests use a plain
 * DataInterface instead of the recording one.
 */
#include "tests/processor/DataInterfaceTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <future>

namespace
{
// Elements may mix types and nest, since each becomes a var of its own. An empty list gives an
// array of size 0, which is not the same as a void var.
juce::var makeArray (std::initializer_list<juce::var> elements)
{
    return juce::var (juce::Array<juce::var> (elements));
}

// Keeps the order of the calls, so comparing the result also checks the order of fetching.
std::vector<int> calledIds (const std::vector<RecordingExchange::Call>& calls)
{
    std::vector<int> ids;

    for (const auto& call : calls)
        ids.push_back (call.id);

    return ids;
}

class DataInterfaceCache : public ::testing::Test
{
protected:
    // Must stay above the exchange, which is constructed from it: members are initialised in
    // declaration order.
    platform::CriticalSection callbackLock;
    RecordingExchange exchange { callbackLock };
};
} // namespace

TEST_F (DataInterfaceCache, StartsEmpty)
{
    for (int id = 0; id < DataInterface::numIds; ++id)
    {
        EXPECT_TRUE (exchange.getCachedData (id).isVoid()) << id;
        EXPECT_FALSE (exchange.isDataChanged (id)) << id;
    }

    EXPECT_FALSE (exchange.anyDataRequested());
    EXPECT_FALSE (exchange.isReaderWaiting());
    EXPECT_FALSE (exchange.hasRemoteChannel());
    EXPECT_EQ (exchange.getMaxMessageSize(), 8192);
    // With no channel attached there is nothing to send, so clearing succeeds even though no flag
    // is set.
    EXPECT_TRUE (exchange.clearChangedFlags());
}

// A second thread holds the callback lock for the whole pump, so a pump that tried to take it
// could not finish early.
TEST_F (DataInterfaceCache, PumpWithoutRequestsReturnsAtOnceWithoutTouchingTheLock)
{
    std::promise<void> release;
    std::atomic<bool> holding { false };

    std::thread audio ([&] {
        const platform::ScopedLock processing (callbackLock);
        holding = true;
        release.get_future().wait();
    });

    // Without this wait the pump could run before the lock is taken, and its quick return would
    // prove nothing.
    ASSERT_TRUE (waitUntil ([&] { return holding.load(); }));

    // The pump gets its own thread so that blocking shows up as a timeout of the wait instead of
    // hanging the test here.
    auto pumped = std::async (std::launch::async, [&] { return exchange.pumpMessages(); });
    const bool returnedWhileLocked = pumped.wait_for (std::chrono::seconds (2)) == std::future_status::ready;

    // The lock is released before the results are checked, so a pump stuck on it can still finish
    // and get() can return.
    release.set_value();
    audio.join();

    EXPECT_TRUE (returnedWhileLocked);
    EXPECT_TRUE (pumped.get());
    EXPECT_FALSE (exchange.isReaderWaiting());
    EXPECT_TRUE (exchange.getDataCalls().empty());
}

// Requests are a set, not a queue: asking for 12, 8, 12 leads to one fetch each, in ascending
// order 8, 12.
TEST_F (DataInterfaceCache, PumpFetchesEveryRequestedIdOnceAndMarksItChanged)
{
    exchange.setAnswer (8, 1.5);
    exchange.setAnswer (12, "twelve");

    exchange.requestData (12);
    exchange.requestData (8);
    exchange.requestData (12);
    EXPECT_TRUE (exchange.anyDataRequested());

    EXPECT_TRUE (exchange.pumpMessages());

    EXPECT_EQ (calledIds (exchange.getDataCalls()), (std::vector<int> { 8, 12 }));
    EXPECT_EQ (exchange.getCachedData (8), juce::var (1.5));
    EXPECT_EQ (exchange.getCachedData (12), juce::var ("twelve"));

    for (int id = 0; id < DataInterface::numIds; ++id)
        EXPECT_EQ (exchange.isDataChanged (id), id == 8 || id == 12) << id;

    EXPECT_FALSE (exchange.anyDataRequested());

    // The first pump used the requests up, so this one succeeds without asking for anything and
    // the count stays at 2.
    EXPECT_TRUE (exchange.pumpMessages());
    EXPECT_EQ (exchange.getDataCalls().size(), 2u);
}

// A void answer means there is nothing new: the request counts as served, but the earlier value
// stays and is not flagged as changed.
TEST_F (DataInterfaceCache, VoidAnswerKeepsTheSlotAndConsumesTheRequest)
{
    const auto curve = makeArray ({ 0.5, -1.0, 2.0 });
    exchange.setAnswer (15, curve);
    exchange.requestData (15);
    exchange.pumpMessages();
    // Drops the flag raised by the first fetch, so that a flag seen at the end could come only
    // from the void answer.
    exchange.clearChangedFlags();

    exchange.setAnswer (15, juce::var());
    exchange.requestData (15);
    exchange.pumpMessages();

    EXPECT_EQ (exchange.countDataCalls (15), 2);
    EXPECT_EQ (juce::JSON::toString (exchange.getCachedData (15)), juce::JSON::toString (curve));
    EXPECT_FALSE (exchange.isDataChanged (15));
    EXPECT_FALSE (exchange.anyDataRequested());
}

// Asking again withdraws the news of the earlier value, while the value itself stays readable
// until a later fetch replaces it.
TEST_F (DataInterfaceCache, RequestDataClearsTheChangedBitOfANewValueNotYetRead)
{
    exchange.setAnswer (14, 1);
    exchange.requestData (14);
    exchange.pumpMessages();
    ASSERT_TRUE (exchange.isDataChanged (14));

    exchange.requestData (14);

    EXPECT_FALSE (exchange.isDataChanged (14));
    EXPECT_EQ (exchange.getCachedData (14), juce::var (1));
    EXPECT_TRUE (exchange.anyDataRequested());
}

TEST_F (DataInterfaceCache, ClearChangedFlagsKeepsValuesAndRequests)
{
    exchange.setAnswer (2, true);
    exchange.requestData (2);
    exchange.pumpMessages();
    // Left unpumped on purpose, so that clearing the flags has a pending request it could wrongly
    // drop.
    exchange.requestData (5);

    EXPECT_TRUE (exchange.clearChangedFlags());

    EXPECT_FALSE (exchange.isDataChanged (2));
    EXPECT_TRUE (exchange.getDataBool (2));
    EXPECT_TRUE (exchange.anyDataRequested());
}

// refreshData fetches at once instead of waiting for a pump, and does not use up a pending
// request. Id 5 is therefore asked twice, once by the refresh and once by the pump.
TEST_F (DataInterfaceCache, RefreshDataFetchesOneIdAndLeavesRequestsAlone)
{
    exchange.setAnswer (5, 42);
    exchange.requestData (5);
    exchange.requestData (3);

    EXPECT_TRUE (exchange.refreshData (5));
    EXPECT_EQ (exchange.getCachedData (5), juce::var (42));
    EXPECT_TRUE (exchange.isDataChanged (5));

    // The request for 5 is still pending, as is the one for 3.
    exchange.pumpMessages();
    EXPECT_EQ (exchange.countDataCalls (5), 2);
    EXPECT_EQ (exchange.countDataCalls (3), 1);

    exchange.clearChangedFlags();
    // No answer is set for id 6, so the fetch yields void, which refreshData reports as false.
    EXPECT_FALSE (exchange.refreshData (6));
    EXPECT_TRUE (exchange.getCachedData (6).isVoid());
    EXPECT_FALSE (exchange.isDataChanged (6));
}

TEST_F (DataInterfaceCache, IdsOutsideTheCacheAreIgnored)
{
    // The extremes INT_MIN and INT_MAX matter as well as the near misses, because an unchecked id
    // would be used in index or bit arithmetic.
    for (const int id : { -1, 26, 100, INT_MIN, INT_MAX })
    {
        exchange.requestData (id);
        EXPECT_FALSE (exchange.anyDataRequested()) << id;
        EXPECT_FALSE (exchange.refreshData (id)) << id;
        EXPECT_TRUE (exchange.getCachedData (id).isVoid()) << id;
        EXPECT_FALSE (exchange.isDataChanged (id)) << id;
        EXPECT_FALSE (exchange.getDataBool (id)) << id;

        // A recognisable value that must survive, showing that a refused copy writes nothing to
        // the buffer.
        double out = 7.0;
        EXPECT_FALSE (exchange.copyDataArray (id, &out, 1)) << id;
        EXPECT_EQ (out, 7.0);
    }

    EXPECT_TRUE (exchange.getDataCalls().empty());
}

TEST_F (DataInterfaceCache, GetDataBoolConvertsTheCachedValue)
{
    // Each case has its own id, so a single pump fetches them all. Id 4 answers void, so its slot
    // stays empty and reads as false.
    const struct
    {
        int id;
        juce::var value;
        bool expected;
    } cases[] = { { 0, true, true }, { 1, false, false }, { 2, 0, false }, { 3, 2, true }, { 4, juce::var(), false } };

    for (const auto& c : cases)
    {
        exchange.setAnswer (c.id, c.value);
        exchange.requestData (c.id);
    }

    exchange.pumpMessages();

    for (const auto& c : cases)
        EXPECT_EQ (exchange.getDataBool (c.id), c.expected) << c.id;
}

// The result tells whether the slot holds an array, not whether anything was copied. Capacity 3 on
// the five elements of id 10 writes 1.0, 2.0, 2.5 and leaves the other five places at -1.0.
TEST_F (DataInterfaceCache, CopyDataArrayCopiesAtMostTheCapacity)
{
    // The integer and the numeric string must come out as the doubles 2.0 and 2.5.
    exchange.setAnswer (10, makeArray ({ 1.0, 2, "2.5", -4.0, 8.0 }));
    exchange.setAnswer (11, 3.0);
    exchange.setAnswer (12, "not an array");
    exchange.setAnswer (13, makeArray ({}));

    for (const int id : { 10, 11, 12, 13 })
        exchange.requestData (id);

    exchange.pumpMessages();

    // A capacity of 0 or -5 copies nothing yet still succeeds, as does the empty array of id 13. A
    // number, a string and the never requested id 20 fail.
    const struct
    {
        int id;
        int capacity;
        bool expectedResult;
        std::vector<double> expectedBuffer;
    } cases[] = {
        { 10, 8, true, { 1.0, 2.0, 2.5, -4.0, 8.0, -1.0, -1.0, -1.0 } },
        { 10, 3, true, { 1.0, 2.0, 2.5, -1.0, -1.0, -1.0, -1.0, -1.0 } },
        { 10, 0, true, { -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0 } },
        { 10, -5, true, { -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0 } },
        { 11, 8, false, { -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0 } },
        { 12, 8, false, { -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0 } },
        { 13, 8, true, { -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0 } },
        { 20, 8, false, { -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0 } },
    };

    for (const auto& c : cases)
    {
        // The filler -1.0 occurs in none of the answers, so any place still holding it was not
        // written.
        std::vector<double> buffer (8, -1.0);
        EXPECT_EQ (exchange.copyDataArray (c.id, buffer.data(), c.capacity), c.expectedResult)
            << c.id << " " << c.capacity;
        EXPECT_EQ (buffer, c.expectedBuffer) << c.id << " " << c.capacity;

        std::vector<double> vectorBuffer (8, -1.0);
        // copyDataVector takes the address of the data pointer rather than the pointer itself, and
        // must otherwise behave exactly like copyDataArray.
        double* const target = vectorBuffer.data();
        EXPECT_EQ (exchange.copyDataVector (c.id, &target, c.capacity), c.expectedResult) << c.id << " " << c.capacity;
        EXPECT_EQ (vectorBuffer, c.expectedBuffer) << c.id << " " << c.capacity;
    }
}

TEST_F (DataInterfaceCache, SendCommandDeliversItToTheProcessingSide)
{
    exchange.sendCommand (7, true);

    const double frequencies[] = { 20.0, 1000.5, -3.0 };
    exchange.sendCommandArray (5, frequencies, 3);
    // A count of zero or less still sends a command, with an empty array as its value. The null
    // pointer is acceptable in the next call because there are no elements to read.
    exchange.sendCommandArray (6, frequencies, 0);
    exchange.sendCommandArray (6, nullptr, -2);

    const auto calls = exchange.getCommandCalls();
    ASSERT_EQ (calls.size(), 4u);

    EXPECT_EQ (calls[0].id, 7);
    EXPECT_EQ (calls[0].value, juce::var (true));

    EXPECT_EQ (calls[1].id, 5);
    ASSERT_TRUE (calls[1].value.isArray());
    ASSERT_EQ (calls[1].value.size(), 3);

    for (int i = 0; i < 3; ++i)
    {
        // The type is checked as well as the number, so that 20.0 does not arrive as an integer.
        EXPECT_TRUE (calls[1].value[i].isDouble());
        EXPECT_EQ ((double) calls[1].value[i], frequencies[i]);
    }

    for (const int i : { 2, 3 })
    {
        EXPECT_EQ (calls[(size_t) i].id, 6);
        EXPECT_TRUE (calls[(size_t) i].value.isArray());
        EXPECT_EQ (calls[(size_t) i].value.size(), 0);
    }
}

TEST (DataInterfaceEntries, KeepsOnlyEntriesOfTypeZeroInOrder)
{
    platform::CriticalSection lock;
    // The entry of type 1 is dropped and the rest close up, so "frequency" moves from position 2
    // to index 1. Indexes beyond either end give a default string.
    DataInterface exchange (lock, { { 0, "gain", 0, 10 }, { 1, "hidden", 0, 1 }, { 0, "frequency", 20, 20000 } });

    EXPECT_EQ (exchange.getNumEntries(), 2);
    EXPECT_EQ (exchange.getEntryName (0), "gain");
    EXPECT_EQ (exchange.getEntryName (1), "frequency");
    EXPECT_EQ (exchange.getEntryName (2), juce::String());
    EXPECT_EQ (exchange.getEntryName (-1), juce::String());
}

// The base class answers void. The pump still uses up the request, but nothing reaches the cache
// and a refresh fails.
TEST (DataInterfaceBase, AnswersNothingAndIgnoresCommands)
{
    platform::CriticalSection lock;
    DataInterface exchange (lock, {});

    exchange.requestData (3);
    EXPECT_TRUE (exchange.pumpMessages());
    EXPECT_FALSE (exchange.anyDataRequested());
    EXPECT_TRUE (exchange.getCachedData (3).isVoid());
    EXPECT_FALSE (exchange.refreshData (3));

    // Has no visible result to check: the call just has to return.
    exchange.sendCommand (0, 1);
}
