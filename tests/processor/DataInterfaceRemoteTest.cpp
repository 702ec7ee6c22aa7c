/*
 * Joins two exchanges through a pair of in-memory queues, one for each direction, and checks the
 * messages that pass between them. A request is an array of ids, a reply is a flat array of
 * alternating ids and values, and a command is an id followed by one value. Some tests hand a
 * message straight to the processing side with handleMessage, some push a prepared reply for the
 * reader to pump, and one runs a RemoteServer so that both sides work together. The rest leave the
 * processing side silent or make the channel refuse, to pin down the retry limits.
 */
#include "tests/processor/DataInterfaceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Clock = std::chrono::steady_clock;

// Elements keep their own types, which matters here because 3, 3.0 and "3" are not equally
// acceptable as ids.
juce::var makeArray (std::initializer_list<juce::var> elements)
{
    return juce::var (juce::Array<juce::var> (elements));
}

// Comparing text is stricter than comparing vars, which convert between types: the number 3 equals
// the string "3" as a var, but not as JSON.
juce::String toJson (const juce::var& value)
{
    return juce::JSON::toString (value, true);
}

// A reading side and a processing side joined by an in-memory transport.
class DataInterfaceRemote : public ::testing::Test
{
protected:
    // Just the reader gets a channel. The processing side stays local, so it answers requests from
    // its own data.
    DataInterfaceRemote() { reader.setRemoteChannel (&readerEnd); }

    // Each channel end sends into its first queue and receives from its second, so the two ends
    // name them in opposite order. The queues come before the ends, and each lock before its
    // exchange, because the later members are built from the earlier ones.
    MessageQueue toProcessing;
    MessageQueue toReader;
    InMemoryChannel readerEnd { toProcessing, toReader };
    InMemoryChannel processingEnd { toReader, toProcessing };

    platform::CriticalSection readerLock;
    RecordingExchange reader { readerLock };

    platform::CriticalSection processingLock;
    RecordingExchange processing { processingLock };
};
} // namespace

// Both arguments are passed by reference and carry the outcome. Code 0 with a void payload means
// that the message was used up and there is no reply to send.
TEST_F (DataInterfaceRemote, CommandMessageRunsTheCommandAndIsConsumed)
{
    int code = DataInterface::commandMessageCode;
    juce::var payload = makeArray ({ 3, 1.5 });

    EXPECT_TRUE (processing.handleMessage (code, payload));
    EXPECT_EQ (code, 0);
    EXPECT_TRUE (payload.isVoid());

    const auto calls = processing.getCommandCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].id, 3);
    EXPECT_EQ (calls[0].value, juce::var (1.5));
}

// A command needs exactly two elements, the first of them an int. A refused message must come back
// with code and payload as they were.
TEST_F (DataInterfaceRemote, MalformedCommandMessagesAreRefusedUnchanged)
{
    // Even 3.0 is refused as an id, although it is a whole number, because the type is checked and
    // not just the value.
    const juce::var payloads[] = { makeArray ({ 3 }),
                                   makeArray ({ 3, 1, 2 }),
                                   makeArray ({ "3", 1 }),
                                   makeArray ({ 3.0, 1 }),
                                   makeArray ({}),
                                   juce::var (3),
                                   juce::var() };

    for (const auto& original : payloads)
    {
        int code = DataInterface::commandMessageCode;
        juce::var payload = original;

        EXPECT_FALSE (processing.handleMessage (code, payload)) << toJson (original);
        EXPECT_EQ (code, DataInterface::commandMessageCode);
        EXPECT_EQ (toJson (payload), toJson (original));
    }

    EXPECT_TRUE (processing.getCommandCalls().empty());
}

// The reply is written over the request: the code changes to the reply code and each valid id is
// followed by its value. "text", 26 and -1 leave no trace, not even a void entry.
TEST_F (DataInterfaceRemote, RequestMessageIsAnsweredInRequestOrderSkippingWhatIsNoId)
{
    processing.setAnswer (4, 0.5);
    processing.setAnswer (12, makeArray ({ 1.0, 2.0 }));

    int code = DataInterface::requestMessageCode;
    juce::var payload = makeArray ({ 4, "text", 12, 26, -1, 7 });

    EXPECT_TRUE (processing.handleMessage (code, payload));
    EXPECT_EQ (code, DataInterface::replyMessageCode);

    // Id 7 has no answer: its void value is part of the reply.
    const auto expected = makeArray ({ 4, 0.5, 12, makeArray ({ 1.0, 2.0 }), 7, juce::var() });
    EXPECT_EQ (toJson (payload), toJson (expected));

    std::vector<int> asked;

    for (const auto& call : processing.getDataCalls())
        asked.push_back (call.id);

    // 4, 12, 7 is the order of the request, unlike a local pump, which goes through the ids in
    // ascending order.
    EXPECT_EQ (asked, (std::vector<int> { 4, 12, 7 }));
}

// Covers a request whose payload is no array, a reply arriving at the processing side, a foreign
// code and an empty message. Each must be left untouched without fetching any data.
TEST_F (DataInterfaceRemote, OtherMessagesAreNotHandled)
{
    const std::pair<int, juce::var> messages[] = {
        { DataInterface::requestMessageCode, juce::var (4) },
        { DataInterface::replyMessageCode, makeArray ({ 4, 1.0 }) },
        { RemoteChannel::makeCode ("abcd"), makeArray ({ 4 }) },
        { 0, juce::var() },
    };

    for (const auto& [originalCode, original] : messages)
    {
        int code = originalCode;
        juce::var payload = original;

        EXPECT_FALSE (processing.handleMessage (code, payload)) << originalCode;
        EXPECT_EQ (code, originalCode);
        EXPECT_EQ (toJson (payload), toJson (original));
    }

    EXPECT_TRUE (processing.getDataCalls().empty());
}

TEST_F (DataInterfaceRemote, ReplyFillsOnlyRequestedIds)
{
    // Id 7 is left out so that the reply below contains a valid id that nobody asked for.
    for (const int id : { 4, 9, 11, 20 })
        reader.requestData (id);

    // The 13 elements are read as six pairs and a lone 11 at the end. A bad pair is skipped as a
    // whole, so the pairs after it stay aligned.
    toReader.push (DataInterface::replyMessageCode,
                   makeArray ({ 4, 1.5,         // requested: stored
                                7, "x",         // not requested: ignored
                                9, juce::var(), // void: the request is used up, nothing stored
                                30, 2.0,        // outside the cache: ignored
                                -3, 2.0,        // outside the cache: ignored
                                "20", 3.0,      // not an int id: ignored
                                11 }));         // no value follows: ignored

    EXPECT_TRUE (reader.pumpMessages());

    EXPECT_EQ (reader.getCachedData (4), juce::var (1.5));
    EXPECT_TRUE (reader.isDataChanged (4));

    for (const int id : { 7, 9, 11, 20 })
    {
        EXPECT_TRUE (reader.getCachedData (id).isVoid()) << id;
        EXPECT_FALSE (reader.isDataChanged (id)) << id;
    }

    // 11 and 20 are still wanted, 4 and 9 no longer.
    toReader.push (DataInterface::replyMessageCode, makeArray ({ 4, 8.0, 9, 8.0, 11, 8.0, 20, 8.0 }));
    EXPECT_TRUE (reader.pumpMessages());
    // The second reply offers 8.0, but the first one already used up the request for 4, so 1.5
    // stays.
    EXPECT_EQ (reader.getCachedData (4), juce::var (1.5));
    EXPECT_TRUE (reader.getCachedData (9).isVoid());
    EXPECT_EQ (reader.getCachedData (11), juce::var (8.0));
    EXPECT_EQ (reader.getCachedData (20), juce::var (8.0));
    EXPECT_FALSE (reader.anyDataRequested());
    // With a channel attached the pump reads messages and does not fall back on the reader's own
    // data.
    EXPECT_TRUE (reader.getDataCalls().empty());
}

// With a channel the result means that a message was taken, not that it was useful. An idle pump
// therefore returns false here, whereas a local one returns true.
TEST_F (DataInterfaceRemote, PumpReportsWhetherAMessageArrived)
{
    EXPECT_FALSE (reader.pumpMessages());

    reader.requestData (4);
    toReader.push (DataInterface::commandMessageCode, makeArray ({ 4, 1.0 }));
    toReader.push (DataInterface::replyMessageCode, juce::var ("not an array"));

    // Each pump takes one message. The command and the malformed reply are both dropped, which
    // gives two successes, then a failure, with the request for 4 still pending.
    EXPECT_TRUE (reader.pumpMessages());
    EXPECT_TRUE (reader.pumpMessages());
    EXPECT_FALSE (reader.pumpMessages());
    EXPECT_TRUE (reader.anyDataRequested());
    EXPECT_TRUE (reader.getCachedData (4).isVoid());
}

// With a channel, clearing the flags also sends the wanted ids, all in one message. With none
// wanted it sends nothing and still succeeds.
TEST_F (DataInterfaceRemote, ClearChangedFlagsRequestsEveryWantedIdInAscendingOrder)
{
    EXPECT_TRUE (reader.clearChangedFlags());
    EXPECT_TRUE (toProcessing.takeAll().empty());

    for (const int id : { 20, 3, 12 })
        reader.requestData (id);

    EXPECT_TRUE (reader.clearChangedFlags());

    const auto sent = toProcessing.takeAll();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].first, DataInterface::requestMessageCode);
    EXPECT_EQ (toJson (sent[0].second), toJson (makeArray ({ 3, 12, 20 })));

    // Sending did not use up the requests, so this call tries to send them again and reports the
    // refusal.
    readerEnd.refuseAll = true;
    EXPECT_FALSE (reader.clearChangedFlags());
}

TEST_F (DataInterfaceRemote, RefreshDataAndCommandsTravelThroughTheChannel)
{
    processing.setAnswer (14, makeArray ({ -200.0, 3.0 }));
    // Created after the answer is set, so a request can't be served before there is a value for
    // it.
    RemoteServer server (processing, processingEnd);

    EXPECT_TRUE (reader.refreshData (14));
    EXPECT_EQ (toJson (reader.getCachedData (14)), toJson (makeArray ({ -200.0, 3.0 })));
    EXPECT_TRUE (reader.isDataChanged (14));

    reader.sendCommand (7, true);
    // A command gets no reply, so the test has to poll until the other side has run it. The
    // refresh above needs no such wait, because it returns once its reply is stored.
    ASSERT_TRUE (waitUntil ([&] { return processing.getCommandCalls().size() == 1; }));
    EXPECT_EQ (processing.getCommandCalls()[0].id, 7);
    EXPECT_EQ (processing.getCommandCalls()[0].value, juce::var (true));

    // The reading side's own processing is never asked.
    EXPECT_TRUE (reader.getDataCalls().empty());
    EXPECT_TRUE (reader.getCommandCalls().empty());
}

// No server runs here, so requests pile up in the queue and nothing comes back.
TEST_F (DataInterfaceRemote, RefreshDataWithoutAReplyGivesUpAfterItsAttempts)
{
    EXPECT_FALSE (reader.refreshData (14));

    // The request and one repeat of it for each of the 100 attempts to receive a reply.
    const auto sent = toProcessing.takeAll();
    EXPECT_EQ (sent.size(), 101u);

    for (const auto& [code, payload] : sent)
    {
        EXPECT_EQ (code, DataInterface::requestMessageCode);
        EXPECT_EQ (toJson (payload), toJson (makeArray ({ 14 })));
    }

    readerEnd.refuseAll = true;
    EXPECT_FALSE (reader.refreshData (14));
    // The counter still holds the 101 sends of the first call. The refused call adds 100 rather
    // than 101, as its request never gets out and there is no reply to wait for.
    EXPECT_EQ (readerEnd.sendAttempts.load(), 101 + 100);
}

TEST_F (DataInterfaceRemote, CommandRefusedAHundredTimesIsDroppedAfterAbout100ms)
{
    readerEnd.refuseAll = true;

    const auto start = Clock::now();
    reader.sendCommand (5, makeArray ({ 100.0 }));
    const auto elapsed = std::chrono::duration<double, std::milli> (Clock::now() - start).count();

    EXPECT_EQ (readerEnd.sendAttempts.load(), 100);
    EXPECT_TRUE (toProcessing.takeAll().empty());
    // 100 tries in at least 100 ms means an average of 1 ms or more for each. The upper limit is
    // loose because sleeps can run long on a busy machine.
    EXPECT_GE (elapsed, 100.0);
    EXPECT_LT (elapsed, 5000.0);
}

TEST_F (DataInterfaceRemote, CommandAcceptedOnTheLastAttemptIsDelivered)
{
    // The boundary case: 99 refusals leave exactly the hundredth and last try to succeed.
    readerEnd.refusalsLeft = 99;
    reader.sendCommand (5, makeArray ({ 100.0 }));

    EXPECT_EQ (readerEnd.sendAttempts.load(), 100);

    const auto sent = toProcessing.takeAll();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].first, DataInterface::commandMessageCode);
    // The array travels as one nested value, so the message keeps its two elements, id and value,
    // whatever the length of the array.
    EXPECT_EQ (toJson (sent[0].second), toJson (makeArray ({ 5, makeArray ({ 100.0 }) })));
}

TEST_F (DataInterfaceRemote, DetachingReturnsToTheLocalExchange)
{
    EXPECT_TRUE (reader.hasRemoteChannel());
    // The fixture owns the channel end, so null merely unhooks it. From here on a refresh asks the
    // reader's own data and sends nothing.
    reader.setRemoteChannel (nullptr);
    EXPECT_FALSE (reader.hasRemoteChannel());

    reader.setAnswer (2, 5);
    EXPECT_TRUE (reader.refreshData (2));
    EXPECT_EQ (reader.countDataCalls (2), 1);
    EXPECT_TRUE (toProcessing.takeAll().empty());
}
