/*
 * Checks what the processor does with a REAPER host: connecting to its extension API through VST3
 * or VST2, naming itself after the track or take, reading the engine state, and answering vendor
 * calls 8 and 27. A fake host stands in, and its settings live in one shared state that the
 * fixture resets before each test. Tests adjust that state, hand a context or callback to a
 * processor, and usually prepare it, since preparation is when the name is taken. Instance numbers
 * depend on which other processors are alive, so the order and scope of the objects matter.
 */
#include "tests/processor/FakeReaperHost.h"
#include "tests/processor/ProcessorTestSupport.h"

#include "processor/ProductParameterIndex.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace
{
// A processor whose host detection the test decides.
class HostedProcessor : public TestProcessor
{
public:
    // Has to be set before the host callback is handed over, because the connection is expected to
    // exist right after that call.
    bool hostIsReaper = false;

protected:
    bool isHostReaper() const override { return hostIsReaper; }
};

class ProcessorHostExtension : public ::testing::Test
{
protected:
    // The fake's state outlives a test, so a track name or engine state set by one would otherwise
    // reach the next.
    void SetUp() override { fakeReaper::reset(); }

    static void prepare (KestruneAudioProcessor& processor) { processor.prepareToPlay (48000.0, 512); }
};

const juce::String vocalsName = "KZV Vesk ZQ \"Vocals\" (1)";
} // namespace

TEST_F (ProcessorHostExtension, TakesItsNameFromTheTrackAtTheFirstPrepareAndKeepsIt)
{
    // Declared before the processor and therefore destroyed after it: the processor releases its
    // handle in its destructor and needs the host object until then.
    fakeReaper::HostContext context (true);
    TestProcessor processor;
    processor.setVST3HostContext (&context);
    ASSERT_NE (processor.getHostExtensionApi(), nullptr);

    EXPECT_EQ (processor.getInstanceName(), "KZV Vesk ZQ (1)");

    prepare (processor);
    EXPECT_EQ (processor.getInstanceName(), vocalsName);
    // Taking the track's name ends the automatic state, which is why the renamed track below has
    // no effect at the second prepare.
    EXPECT_FALSE (processor.isInstanceNameAutomatic());

    fakeReaper::state().trackName = "Lead Vocals";
    prepare (processor);
    EXPECT_EQ (processor.getInstanceName(), vocalsName);

    // A second instance on a track of the same name takes the next number.
    fakeReaper::state().trackName = "Vocals";
    TestProcessor second;
    second.setVST3HostContext (&context);
    // Numbers are counted per name. The first instance is now called after the track, so the plain
    // name is free again and starts at 1.
    EXPECT_EQ (second.getInstanceName(), "KZV Vesk ZQ (1)");
    prepare (second);
    EXPECT_EQ (second.getInstanceName(), "KZV Vesk ZQ \"Vocals\" (2)");
}

TEST_F (ProcessorHostExtension, TakeNameWinsOverTheTrackName)
{
    // The track name stays set as well, so the result shows which of the two has precedence.
    fakeReaper::state().hasTake = true;
    fakeReaper::state().takeName = "Vocals take 2";

    fakeReaper::HostContext context (true);
    TestProcessor processor;
    processor.setVST3HostContext (&context);
    prepare (processor);

    EXPECT_EQ (processor.getInstanceName(), "KZV Vesk ZQ \"Vocals take 2\" (1)");
}

TEST_F (ProcessorHostExtension, NameTheUserChoseOrNoHostNameLeavesTheNameAlone)
{
    fakeReaper::HostContext context (true);

    TestProcessor chosen;
    chosen.setVST3HostContext (&context);
    // The second argument marks the name as not automatic, which protects it from the track name
    // at prepare.
    chosen.setInstanceName ("Drums", false);
    prepare (chosen);
    EXPECT_EQ (chosen.getInstanceName(), "Drums");

    // Neither track nor take: the automatic name stays, and stays automatic.
    fakeReaper::state().hasTrack = false;
    TestProcessor unnamed;
    unnamed.setVST3HostContext (&context);
    prepare (unnamed);
    EXPECT_EQ (unnamed.getInstanceName(), "KZV Vesk ZQ (1)");
    EXPECT_TRUE (unnamed.isInstanceNameAutomatic());
    // With no track and no take there is no object to ask about; the processor must not pass a
    // null one to the API functions.
    EXPECT_FALSE (fakeReaper::state().nullObjectPassed);

    // The track appears later: the next refresh takes it.
    fakeReaper::state().hasTrack = true;
    // Called for its side effect: asking for the track name also renames an instance whose name is
    // still automatic, without another prepare.
    unnamed.getHostTrackName();
    EXPECT_EQ (unnamed.getInstanceName(), vocalsName);
}

TEST_F (ProcessorHostExtension, Vst3HostWithoutTheInterfaceLeavesEverythingOff)
{
    fakeReaper::HostContext context (false);
    TestProcessor processor;
    processor.setVST3HostContext (&context);
    // A host may also hand over a null context, which has to leave the processor unconnected as
    // well.
    processor.setVST3HostContext (nullptr);

    EXPECT_EQ (processor.getHostExtensionApi(), nullptr);
    EXPECT_EQ (fakeReaper::lookupCount(), 0);

    prepare (processor);
    EXPECT_EQ (processor.getInstanceName(), "KZV Vesk ZQ (1)");
    // With no API to ask, the engine state follows prepareToPlay and releaseResources.
    EXPECT_TRUE (processor.isAudioEngineRunning());

    processor.releaseResources();
    EXPECT_FALSE (processor.isAudioEngineRunning());
}

TEST_F (ProcessorHostExtension, HostsEngineStateWinsOverThePreparedState)
{
    fakeReaper::HostContext context (true);
    TestProcessor processor;
    processor.setVST3HostContext (&context);

    fakeReaper::state().audioRunning = 1;
    EXPECT_TRUE (processor.isAudioEngineRunning()); // not prepared, yet the host plays

    prepare (processor);
    fakeReaper::state().audioRunning = 0;
    EXPECT_FALSE (processor.isAudioEngineRunning()); // prepared, yet the host is stopped
}

TEST_F (ProcessorHostExtension, WithoutAudioIsRunningTheEngineStateIsThePreparedState)
{
    // A connection made earlier in the same process has already filled the function table, and a
    // function declared missing now would still be found there.
    if (! fakeReaper::isTableUnfilled())
        GTEST_SKIP() << "needs the process's first connection";

    fakeReaper::state().missing = { "Audio_IsRunning" };
    // Set to running so that the first check below fails if the host's value is used after all.
    fakeReaper::state().audioRunning = 1;

    fakeReaper::HostContext context (true);
    TestProcessor processor;
    processor.setVST3HostContext (&context);
    ASSERT_NE (processor.getHostExtensionApi(), nullptr);

    EXPECT_FALSE (processor.isAudioEngineRunning());
    prepare (processor);
    EXPECT_TRUE (processor.isAudioEngineRunning());
}

TEST_F (ProcessorHostExtension, KeepsTheFirstHandleAndReleasesItWhenDestroyed)
{
    fakeReaper::HostContext first (true);
    fakeReaper::HostContext second (true);

    {
        TestProcessor processor;
        processor.setVST3HostContext (&first);
        const auto* handle = processor.getHostExtensionApi();
        ASSERT_NE (handle, nullptr);

        processor.setVST3HostContext (&second);
        // The first connection is kept, and the second context is not even queried, so no further
        // reference needs releasing.
        EXPECT_EQ (processor.getHostExtensionApi(), handle);
        EXPECT_EQ (second.queries.load(), 0);
        EXPECT_EQ (first.api.references.load(), 1);
    }

    // Checked after the inner scope has destroyed the processor: its single reference is given
    // back.
    EXPECT_EQ (first.api.references.load(), 0);
}

TEST_F (ProcessorHostExtension, Vst2HostOtherThanReaperIsNeverAskedForTheApi)
{
    // The test program's own executable is no REAPER: the real detection says so.
    fakeReaper::HostCallback host;
    TestProcessor processor;
    processor.handleVstHostCallbackAvailable (host.function());

    EXPECT_EQ (processor.getHostExtensionApi(), nullptr);
    EXPECT_TRUE (host.getCalls().empty());

    HostedProcessor other;
    // The same refusal through the other entry point, this time with the detection overridden to
    // say no.
    other.setVST2HostCallback (host.function());
    EXPECT_EQ (other.getHostExtensionApi(), nullptr);
    EXPECT_TRUE (host.getCalls().empty());

    prepare (other);
    // The first processor is still alive and holds number 1.
    EXPECT_EQ (other.getInstanceName(), "KZV Vesk ZQ (2)");
}

TEST_F (ProcessorHostExtension, Vst2ReaperGivesTheTrackName)
{
    fakeReaper::HostCallback host;
    HostedProcessor processor;
    processor.hostIsReaper = true;
    processor.handleVstHostCallbackAvailable (host.function());
    ASSERT_NE (processor.getHostExtensionApi(), nullptr);

    prepare (processor);
    EXPECT_EQ (processor.getInstanceName(), vocalsName);
}

//==============================================================================
// REAPER's vendor calls

TEST_F (ProcessorHostExtension, VendorCall8AnswersForSteppedParameters)
{
    TestProcessor processor;

    struct Case
    {
        juce::pointer_sized_int index;
        juce::pointer_sized_int answer;
    };
    // Stepped parameters answer 0xbeef; continuous ones and indices outside 0 to numParameters - 1
    // answer 0. The last two would slip through if cut to 32 bits: 1 << 40 would become parameter
    // 0, and (1 << 32) + quality would become quality and answer 0xbeef.
    const Case cases[] = {
        { ProductParam::bandIndex (0, ProductParam::bandType), 0xbeef },
        { ProductParam::bandIndex (5, ProductParam::bandActive), 0xbeef },
        { ProductParam::quality, 0xbeef },
        { ProductParam::bandIndex (0, ProductParam::bandGain), 0 },
        { ProductParam::masterDryMix, 0 },
        { -1, 0 },
        { ProductParam::numParameters, 0 },
        { (juce::pointer_sized_int) 1 << 40, 0 }, // beyond int: out of range, not wrapped
        { ((juce::pointer_sized_int) 1 << 32) + ProductParam::quality, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.handleVstManufacturerSpecific (8, c.index, nullptr, 0.0f), c.answer) << c.index;

    // The index is a stepped parameter, so the 0 comes from the unknown call number.
    EXPECT_EQ (processor.handleVstManufacturerSpecific (9, ProductParam::quality, nullptr, 0.0f), 0);
}

TEST_F (ProcessorHostExtension, VendorCall27ReplacesAValueTextByItsNormalisedValue)
{
    TestProcessor processor;
    const int bandType = ProductParam::bandIndex (0, ProductParam::bandType);

    struct Case
    {
        int index;
        const char* text;
        const char* result;
    };
    // The answer has six decimals: 25 of 100 gives 0.250000. A label's place counts from 0 to 1,
    // so the middle one of three gives 1 / 2 and the last gives 1. Text that cannot be read gives
    // an empty string.
    const Case cases[] = {
        { ProductParam::masterDryMix, "25", "0.250000" }, // 0 to 100 %, linear
        { ProductParam::masterDryMix, "12.5 %", "0.125000" },
        { ProductParam::masterDryMix, "100", "1.000000" },
        { bandType, "Bell", "0.500000" }, // one of three labels
        { bandType, "High S", "1.000000" },
        { ProductParam::masterDryMix, "loud", "" }, // neither number nor label
        { bandType, "Notch", "" },
        { ProductParam::masterDryMix, "", "" },
        { ProductParam::masterDryMix, "\xff\xfe junk", "" }, // no UTF-8 at all
    };

    for (const auto& c : cases)
    {
        char buffer[512];
        // Filled before the text is copied in, so any byte written beyond the answer shows as a
        // missing '#'.
        std::memset (buffer, '#', sizeof (buffer));
        std::strcpy (buffer, c.text);

        // 0xbeef means the call was handled; it is returned even when the text could not be
        // converted, and the empty buffer tells the difference.
        EXPECT_EQ (processor.handleVstManufacturerSpecific (27, c.index, buffer, 0.0f), 0xbeef) << c.text;
        EXPECT_STREQ (buffer, c.result) << c.text;

        // Nothing written past the answer's terminator.
        const auto written = std::max (std::strlen (c.text), std::strlen (c.result)) + 1;
        // The longer of the two texts sets the limit, since a short answer leaves the tail of the
        // input behind. For "25" the answer's 8 characters and terminator take 9 bytes, and the
        // next 16 must still be '#'.
        EXPECT_EQ (std::string (buffer + written, 16), std::string (16, '#')) << c.text;
    }
}

TEST_F (ProcessorHostExtension, VendorCall27StaysInsideTheHostsBufferAndChecksItsPointer)
{
    TestProcessor processor;

    EXPECT_EQ (processor.handleVstManufacturerSpecific (27, ProductParam::masterDryMix, nullptr, 0.0f), 0);

    // A number after 255 spaces lies beyond what may be read: the text is blank.
    char buffer[1024] = {};
    std::memset (buffer, ' ', 255);
    // The digits start at offset 255, just past the last space, and strcpy ends them with a
    // terminator. Reading one character too many would find the 5 and give a number.
    std::strcpy (buffer + 255, "50");

    EXPECT_EQ (processor.handleVstManufacturerSpecific (27, ProductParam::masterDryMix, buffer, 0.0f), 0xbeef);
    EXPECT_STREQ (buffer, "");
    // An empty answer writes its terminator at offset 0 and nothing more, so the space after it
    // and the digits at 255 survive.
    EXPECT_EQ (buffer[1], ' ');
    EXPECT_STREQ (buffer + 255, "50");
}

TEST_F (ProcessorHostExtension, VendorCall27WritesAPointWhateverTheLocale)
{
    TestProcessor processor;

    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string the pointer refers
    // to.
    const std::string saved = previous != nullptr ? previous : "C";
    // Both locales write a decimal comma; the French one is tried only when the German one is not
    // installed.
    const bool switched =
        std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale (LC_NUMERIC, "fr_FR.UTF-8") != nullptr;

    char buffer[256] = "25";
    processor.handleVstManufacturerSpecific (27, ProductParam::masterDryMix, buffer, 0.0f);

    // The locale belongs to the whole process, so it is put back before anything else runs.
    std::setlocale (LC_NUMERIC, saved.c_str());
    EXPECT_STREQ (buffer, "0.250000");

    // Comes after the check, so a wrong result still fails on a machine without these locales.
    if (! switched)
        GTEST_SKIP() << "no decimal-comma locale installed; the point form was still checked";
}
