/*
 * Checks the codes of DataInterface's messages and what AudioProcessorRemoteDSP answers by itself,
 * through an endpoint that overrides nothing but the pure operations.
 */
#include "processor/DataInterface.h"

#include <gtest/gtest.h>

namespace
{
// The smallest endpoint: only the pure operations.
class MinimalEndpoint : public AudioProcessorRemoteDSP
{
public:
    int getMaxMessageSize() override { return 0; }
    void setRemoteChannel (RemoteChannel*) override {}
    bool handleMessage (int&, juce::var&) override { return false; }
};
} // namespace

TEST (AudioProcessorRemoteDSP, MessageCodesHoldTheirCharactersFromTheMostSignificantByteDown)
{
    // The whole numbers are compared, so a code with its bytes in the opposite order fails.
    EXPECT_EQ (DataInterface::commandMessageCode, 0x63747230);
    EXPECT_EQ (DataInterface::requestMessageCode, 0x72657130);
    EXPECT_EQ (DataInterface::replyMessageCode, 0x72657030);
}

TEST (AudioProcessorRemoteDSP, DefaultsOfTheOptionalOperations)
{
    MinimalEndpoint endpoint;

    EXPECT_EQ (endpoint.getNumEntries(), 0);
    // With no entries, index 0 is already out of range; the getters still have to answer with a
    // neutral value.
    EXPECT_EQ (endpoint.getEntryName (0), juce::String());
    EXPECT_EQ (endpoint.getEntryValue (0), 0.0f);
    EXPECT_EQ (endpoint.findEntry ("gain"), -1);
    EXPECT_EQ (endpoint.getEntryFlags (0), 0);
}

TEST (AudioProcessorRemoteDSP, ValueTextUsesTheShortestForm)
{
    MinimalEndpoint endpoint;

    EXPECT_EQ (endpoint.valueToText (0.25f), "0.25");
    // The expected text comes from JUCE, so the test does not settle how a whole number is
    // written.
    EXPECT_EQ (endpoint.valueToText (-3.0f), juce::String (-3.0f));
}

TEST (AudioProcessorRemoteDSP, TextToValueReadsTheLeadingNumberAndNeverFails)
{
    MinimalEndpoint endpoint;

    const struct
    {
        const char* text;
        float expected;
    } cases[] = { { "2.5 dB", 2.5f }, { "-12", -12.0f }, { "abc", 0.0f }, { "", 0.0f } };

    for (const auto& c : cases)
    {
        // A value that none of the cases expects, so a call that leaves it untouched fails, even
        // where 0 is due.
        float value = 99.0f;
        EXPECT_TRUE (endpoint.textToValue (c.text, value)) << c.text;
        EXPECT_FLOAT_EQ (value, c.expected) << c.text;
    }
}
