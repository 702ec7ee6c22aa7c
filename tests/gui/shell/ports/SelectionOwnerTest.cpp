#include "gui/shell/ports/SelectionOwner.h"
#include "tests/gui/shell/ports/ClipboardThreads.h"
#include "tests/gui/shell/ports/SelectionClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The selection's owner as other programs meet it: each target it offers answered with the
// exact text, everything else refused, the selection let go when another program takes it, and
// its thread and window gone with it. Each test owns a selection of its own name, so that other
// programs on the display play no part.
namespace
{
using kzvtest::SelectionClient;

// A state line with Latin-1 letters in it, and one with characters beyond Latin-1.
const juce::String latinText =
    juce::CharPointer_UTF8 ("<KZVVeskZQ bandGain_1=\"-7.5\" name=\"Caf\xc3\xa9 \xc2\xb1\"/>");
const juce::String wideText = juce::CharPointer_UTF8 ("<KZVVeskZQ name=\"\xce\xa9 \xe2\x9c\x93 \xe6\x97\xa5\"/>");

std::string utf8Of (const juce::String& text)
{
    return text.toStdString();
}

std::string latin1Of (const juce::String& text)
{
    std::string bytes;

    for (auto c : text)
        bytes.push_back ((char) c);

    return bytes;
}

bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds = 10000)
{
    for (int waited = 0; ! condition(); waited += 2)
    {
        if (waited >= timeoutMilliseconds)
            return false;

        juce::Thread::sleep (2);
    }

    return true;
}

TEST (SelectionOwner, AnswersEveryTargetItOffersAndRefusesTheRest)
{
    const auto name = SelectionClient::privateSelectionName();
    SelectionOwner owner (nullptr, name.c_str());
    SelectionClient client (name);
    ASSERT_TRUE (owner.isAvailable());
    ASSERT_TRUE (client.isConnected());

    struct Case
    {
        const char* target;
        bool latin; // whether the case's text is Latin-1
        const char* type;
        std::string bytes; // nullptr type: refused
    };

    const Case cases[] = {
        { "UTF8_STRING", true, "UTF8_STRING", utf8Of (latinText) },
        { "text/plain;charset=utf-8", true, "text/plain;charset=utf-8", utf8Of (latinText) },
        { "STRING", true, "STRING", latin1Of (latinText) },
        { "TEXT", true, "STRING", latin1Of (latinText) },
        { "UTF8_STRING", false, "UTF8_STRING", utf8Of (wideText) },
        { "text/plain;charset=utf-8", false, "text/plain;charset=utf-8", utf8Of (wideText) },
        { "STRING", false, nullptr, {} },
        { "TEXT", false, nullptr, {} },
        { "MULTIPLE", true, nullptr, {} },
        { "image/png", true, nullptr, {} },
        { "text/uri-list", false, nullptr, {} },
    };

    for (const bool latin : { true, false })
    {
        ASSERT_TRUE (owner.own (latin ? latinText : wideText));
        EXPECT_EQ (owner.heldText(), latin ? latinText : wideText);

        const auto targets = client.request ("TARGETS");
        ASSERT_TRUE (targets.answered);
        EXPECT_EQ (targets.type, "ATOM");
        std::vector<std::string> offered { "TARGETS", "TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8" };

        if (latin)
            offered.insert (offered.end(), { "STRING", "TEXT" });

        EXPECT_EQ (client.namesOf (targets.items), offered);

        const auto time = client.request ("TIMESTAMP");
        ASSERT_TRUE (time.answered && ! time.refused);
        EXPECT_EQ (time.type, "INTEGER");
        EXPECT_EQ (time.items.size(), 1u);
        EXPECT_NE (time.items[0], 0u) << "taken with the server's time, not CurrentTime";

        for (const auto& c : cases)
        {
            if (c.latin != latin)
                continue;

            SCOPED_TRACE (c.target);
            const auto answer = client.request (c.target);
            ASSERT_TRUE (answer.answered);
            EXPECT_EQ (answer.refused, c.type == nullptr);

            if (c.type != nullptr)
            {
                EXPECT_EQ (answer.type, c.type);
                EXPECT_EQ (answer.format, 8);
                EXPECT_EQ (answer.bytes, c.bytes);
            }
        }
    }
}

TEST (SelectionOwner, LetsTheSelectionGoWhenAnotherProgramTakesItAndTakesItBack)
{
    const auto name = SelectionClient::privateSelectionName();
    SelectionOwner owner (nullptr, name.c_str());
    SelectionClient client (name);
    ASSERT_TRUE (owner.own ("ours"));

    {
        SelectionOwner other (nullptr, name.c_str());
        ASSERT_TRUE (other.own ("theirs"));
        EXPECT_TRUE (waitFor ([&] { return ! owner.heldText().has_value(); }));
        EXPECT_EQ (client.request ("UTF8_STRING").bytes, "theirs");

        ASSERT_TRUE (owner.own ("ours again"));
        EXPECT_TRUE (waitFor ([&] { return ! other.heldText().has_value(); }));
        EXPECT_EQ (owner.heldText(), juce::String ("ours again"));
        EXPECT_EQ (client.request ("UTF8_STRING").bytes, "ours again");
    }

    // A program that took the selection and went leaves it to nobody: ours stays gone.
    SelectionOwner passing (nullptr, name.c_str());
    ASSERT_TRUE (passing.own ("passing"));
    EXPECT_TRUE (waitFor ([&] { return ! owner.heldText().has_value(); }));
}

TEST (SelectionOwner, SendsTextsUpToTheServersLargestRequestAndRefusesLargerOnes)
{
    const auto name = SelectionClient::privateSelectionName();
    SelectionOwner owner (nullptr, name.c_str());
    SelectionClient client (name);
    const auto largest = client.maximumRequestBytes() - 28;

    // Larger than the framework's own reader takes, and the largest the server takes at once.
    for (const auto size : { (size_t) 1 << 20, largest })
    {
        std::string bytes (size, 'a');

        for (size_t i = 0; i < size; i += 4093)
            bytes[i] = (char) ('A' + (i / 4093) % 26);

        ASSERT_TRUE (owner.own (juce::String (bytes)));
        const auto answer = client.request ("UTF8_STRING", 30000);
        ASSERT_TRUE (answer.answered && ! answer.refused) << size;
        EXPECT_TRUE (answer.bytes == bytes) << size << " bytes sent, " << answer.bytes.size() << " received";
    }

    ASSERT_TRUE (owner.own (juce::String (std::string (largest + 1, 'b'))));
    const auto tooLarge = client.request ("UTF8_STRING");
    EXPECT_TRUE (tooLarge.answered);
    EXPECT_TRUE (tooLarge.refused);
    EXPECT_TRUE (client.request ("TARGETS").answered) << "still the owner";
}

TEST (SelectionOwner, GivesTheSelectionUpAndEndsItsThreadWhenDestroyedEvenWhileAsked)
{
    const auto name = SelectionClient::privateSelectionName();
    SelectionClient watcher (name);
    const auto threadsBefore = kzvtest::clipboardThreads(); // the process's own clipboard's, if made

    // Another program asks all the time, also while the owner is made and destroyed. Its
    // connection is made here: the X libraries read the authority file's name into one buffer
    // of the process, so connections are not made on two threads at once.
    std::atomic<bool> asking { true };
    std::atomic<int> answered { 0 };
    SelectionClient client (name);
    std::thread asker ([&] {
        while (asking)
            if (client.request ("UTF8_STRING", 50).answered)
                ++answered;
    });

    for (int round = 0; round < 20; ++round)
    {
        {
            SelectionOwner owner (nullptr, name.c_str());
            ASSERT_TRUE (owner.own ("round " + juce::String (round)));
            EXPECT_NE (watcher.owner(), 0u);
            EXPECT_EQ (kzvtest::clipboardThreads(), threadsBefore + 1);

            if (round % 2 == 0)
                juce::Thread::sleep (5);
        }

        EXPECT_EQ (watcher.owner(), 0u) << "given up";
        EXPECT_TRUE (kzvtest::clipboardThreadsComeTo (threadsBefore));
    }

    asking = false;
    asker.join();
    EXPECT_GT (answered.load(), 0);
}

TEST (SelectionOwner, WithoutADisplayStartsNothing)
{
    const auto threadsBefore = kzvtest::clipboardThreads();
    SelectionOwner owner ("/nonexistent/kzv-display:0");
    EXPECT_FALSE (owner.isAvailable());
    EXPECT_FALSE (owner.own ("text"));
    EXPECT_FALSE (owner.heldText().has_value());
    EXPECT_EQ (kzvtest::clipboardThreads(), threadsBefore);
}
} // namespace
