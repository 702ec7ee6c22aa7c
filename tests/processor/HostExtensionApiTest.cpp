/*
 * Checks how HostExtensionApi connects to a host and what its handle then returns, with the fake
 * host on the other end. A test sets the fake's state, connects through a VST3 context or a VST2
 * callback, then compares the handle's answers and the fake's lookup and reference counts. The
 * table of host functions belongs to the process, not to a handle, so tests that count the first
 * fill or leave functions out skip themselves once the table holds anything. State such as missing
 * functions must be set before connect.
 */
#include "tests/processor/FakeReaperHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
class HostExtensionApiTest : public ::testing::Test
{
protected:
    // Clears the fake host only; the plug-in's table survives from one test to the next in the
    // same process.
    void SetUp() override { fakeReaper::reset(); }
};

// Must list exactly the names the plug-in asks for: the tests below also use its size, 10, as the
// exact number of lookups.
const std::vector<std::string> functionsTheTableHolds {
    "Audio_IsRunning",   "GetTakeName",   "GetSetMediaTrackInfo_String",
    "OnPlayButton",      "OnStopButton",  "CSurf_OnRecord",
    "CSurf_OnStop",      "CSurf_GoStart", "SetEditCurPos",
    "GetCursorPosition",
};
} // namespace

TEST (HostExtensionApi, InterfaceIdHasTheSdkByteOrderOfThisPlatform)
{
    // Off Windows the SDK lays a class id out in the order its text reads.
    static_assert (! COM_COMPATIBLE, "a COM-compatible build swaps the first eight bytes");

    juce::MemoryBlock expected;
    // The spaces are skipped, leaving 32 hex digits, which make 16 bytes.
    expected.loadFromHexString ("79655E36 77EE 4267 A573 FEF74912C27C");
    // Stops the test on a shorter block, since memcmp below reads 16 bytes from it.
    ASSERT_EQ (expected.getSize(), 16u);

    EXPECT_EQ (std::memcmp (INLINE_UID_OF (IHostExtensionApi), expected.getData(), 16), 0);
}

TEST (HostExtensionApi, RecognisesReaperByTheExecutableFileName)
{
    struct Case
    {
        const char* path;
        bool reaper;
    };
    // Letter case, a "64" suffix and an extension do not prevent a match; a name one letter short
    // does.
    const Case cases[] = {
        { "/opt/REAPER/reaper", true },
        { "/usr/local/bin/REAPER", true },
        { "/home/user/bin/reaper64", true },
        { "C:/Program Files/REAPER (x64)/reaper.exe", true },
        { "/opt/reaper/ardour8", false }, // only the file name counts
        { "/usr/bin/bitwig-studio", false },
        { "/usr/bin/reape", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HostExtensionApi::isReaperExecutable (juce::File (c.path)), c.reaper) << c.path;
}

TEST_F (HostExtensionApiTest, Vst3HostWithoutTheInterfaceGivesNoHandle)
{
    fakeReaper::HostContext context (false);

    // The cast picks the VST3 overload, as a bare nullptr does not say which kind of host is
    // meant.
    EXPECT_EQ (HostExtensionApi::connect (static_cast<Steinberg::FUnknown*> (nullptr)), nullptr);
    EXPECT_EQ (HostExtensionApi::connect (&context), nullptr);
    // The null connect cannot have reached this context, so the one query comes from the second
    // connect.
    EXPECT_EQ (context.queries.load(), 1);
    EXPECT_EQ (fakeReaper::lookupCount(), 0);
    EXPECT_EQ (HostExtensionApi::functions().GetCursorPosition, nullptr);
}

TEST_F (HostExtensionApiTest, Vst3HandleFillsTheTableThroughTheHostInterfaceAndReleasesIt)
{
    fakeReaper::HostContext context (true);

    {
        auto handle = HostExtensionApi::connect (&context);
        ASSERT_NE (handle, nullptr);
        // The handle keeps one reference to the interface while it lives; the check after the
        // scope shows that destroying it gives that reference back.
        EXPECT_EQ (context.api.references.load(), 1);

        const auto& table = HostExtensionApi::functions();
        // These direct calls raise the lookup counts too, so the loop below asks for at least one
        // lookup, not exactly one.
        EXPECT_EQ (reinterpret_cast<void*> (table.Audio_IsRunning), fakeReaper::lookUp ("Audio_IsRunning"));
        EXPECT_EQ (reinterpret_cast<void*> (table.SetEditCurPos), fakeReaper::lookUp ("SetEditCurPos"));
        EXPECT_NE (table.GetCursorPosition, nullptr);

        for (const auto& name : functionsTheTableHolds)
            EXPECT_GE (fakeReaper::state().lookups[name], 1) << name;

        EXPECT_EQ (handle->getParent (HostExtensionApi::trackObject),
                   fakeReaper::parent (HostExtensionApi::trackObject));
    }

    EXPECT_EQ (context.api.references.load(), 0);
}

TEST_F (HostExtensionApiTest, TheTableIsFilledOnceForTheProcessWhateverTheThreads)
{
    if (! fakeReaper::isTableUnfilled())
        GTEST_SKIP() << "needs the process's first connection";

    // Declared before the handles and so destroyed after them: a handle still releases its
    // context's interface when it goes.
    std::vector<std::unique_ptr<fakeReaper::HostContext>> contexts;
    // Given its full size before the threads start, so each thread writes only its own element and
    // nothing is reallocated under them.
    std::vector<std::unique_ptr<HostExtensionApi>> handles (8);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < handles.size(); ++i)
        contexts.push_back (std::make_unique<fakeReaper::HostContext> (true));

    // The index is captured by value because the loop changes it while earlier threads may still
    // be running.
    for (size_t i = 0; i < handles.size(); ++i)
        threads.emplace_back ([&, i] { handles[i] = HostExtensionApi::connect (contexts[i].get()); });

    for (auto& thread : threads)
        thread.join();

    for (const auto& handle : handles)
        EXPECT_NE (handle, nullptr);

    // Eight connections make 10 lookups in all, not 80; the total below also rules out names
    // missing from the list.
    for (const auto& name : functionsTheTableHolds)
        EXPECT_EQ (fakeReaper::state().lookups[name], 1) << name;

    EXPECT_EQ (fakeReaper::lookupCount(), (int) functionsTheTableHolds.size());
}

TEST_F (HostExtensionApiTest, HostWithoutGetCursorPositionGivesNoHandleAndGetsItsInterfaceBack)
{
    if (! fakeReaper::isTableUnfilled())
        GTEST_SKIP() << "needs the process's first connection";

    fakeReaper::state().missing = { "GetCursorPosition" };
    fakeReaper::HostContext context (true);

    EXPECT_EQ (HostExtensionApi::connect (&context), nullptr);
    // The interface was obtained before the lookup failed, so a connect that returns null must
    // release it as well.
    EXPECT_EQ (context.api.references.load(), 0);
    EXPECT_EQ (fakeReaper::state().lookups["GetCursorPosition"], 1);

    // The table stays as that first host left it: a later host is not asked again.
    fakeReaper::state().missing.clear();
    fakeReaper::HostContext laterContext (true);
    EXPECT_EQ (HostExtensionApi::connect (&laterContext), nullptr);
    // Still 1 although the function is now on offer: the later connect did not look it up again.
    EXPECT_EQ (fakeReaper::state().lookups["GetCursorPosition"], 1);
}

TEST_F (HostExtensionApiTest, Vst2CallbackUsesTheVendorOpcodeForLookupsAndParents)
{
    if (! fakeReaper::isTableUnfilled())
        GTEST_SKIP() << "needs the process's first connection";

    fakeReaper::HostCallback host;
    auto handle = HostExtensionApi::connect (host.function());
    ASSERT_NE (handle, nullptr);

    auto calls = host.getCalls();
    // Ten calls here and ten different names in the set below together mean that no function was
    // asked for twice.
    ASSERT_EQ (calls.size(), functionsTheTableHolds.size());

    std::set<std::string> names;

    for (const auto& call : calls)
    {
        EXPECT_EQ ((juce::uint32) call.opcode, 0xdeadbeefu);
        EXPECT_EQ ((juce::uint32) call.index, 0xdeadf00du);
        // A lookup carries only the name, in the pointer; value and option stay zero.
        EXPECT_EQ (call.value, 0);
        EXPECT_EQ (call.option, 0.0f);
        names.insert (call.text);
    }

    EXPECT_EQ (names, std::set<std::string> (functionsTheTableHolds.begin(), functionsTheTableHolds.end()));

    EXPECT_EQ (handle->getParent (HostExtensionApi::takeObject), nullptr); // the fake has no take yet
    fakeReaper::state().hasTake = true;
    EXPECT_EQ (handle->getParent (HostExtensionApi::takeObject), fakeReaper::parent (HostExtensionApi::takeObject));

    // getCalls returns a copy, so the parent queries are not in the earlier one. The comparison
    // above called fakeReaper::parent directly, past the callback, so the last entry is the
    // handle's own query.
    calls = host.getCalls();
    const auto& parentQuery = calls.back();
    EXPECT_EQ ((juce::uint32) parentQuery.opcode, 0xdeadbeefu);
    EXPECT_EQ ((juce::uint32) parentQuery.index, 0xdeadf00eu);
    // A parent query is the reverse of a lookup: the object index, 2 for the take, is in value and
    // the pointer is null.
    EXPECT_EQ (parentQuery.value, 2);
    EXPECT_TRUE (parentQuery.nullPointer);
}

TEST_F (HostExtensionApiTest, EmptyVst2CallbackGivesNoHandle)
{
    EXPECT_EQ (HostExtensionApi::connect (HostExtensionApi::VstHostCallback()), nullptr);
    EXPECT_EQ (fakeReaper::lookupCount(), 0);
}

TEST_F (HostExtensionApiTest, TakeNameWinsOverTrackNameAndMissingObjectsAreNeverPassedOn)
{
    fakeReaper::HostContext context (true);
    auto handle = HostExtensionApi::connect (&context);
    ASSERT_NE (handle, nullptr);

    // A reference to the one shared state, so changes made through it reach the handle connected
    // above.
    auto& host = fakeReaper::state();

    struct Case
    {
        bool hasTrack, hasTake, takeNameIsNull;
        std::string takeName, trackName, expected;
    };

    // With a take named "Vocals take 3" the track name is not used; with an empty or null take
    // name it is, and without a track either the result is empty.
    const Case cases[] = {
        { true, false, false, "", "Vocals", "Vocals" },
        { true, true, false, "Vocals take 3", "Vocals", "Vocals take 3" },
        { true, true, false, "", "Vocals", "Vocals" }, // an empty take name falls back
        { true, true, true, "", "Vocals", "Vocals" },  // so does a null one
        { false, false, false, "", "Vocals", "" },     // no track, no take
        { false, true, false, "Solo", "Vocals", "Solo" },
        { true, false, false, "", "", "" },
        { true, false, false, "", "B\xc3\xa4sse", "B\xc3\xa4sse" }, // UTF-8 kept
    };

    for (const auto& c : cases)
    {
        // Each row sets all five fields, so nothing carries over from the row before.
        host.hasTrack = c.hasTrack;
        host.hasTake = c.hasTake;
        host.takeNameIsNull = c.takeNameIsNull;
        host.takeName = c.takeName;
        host.trackName = c.trackName;

        EXPECT_EQ (handle->getTakeOrTrackName(), juce::String::fromUTF8 (c.expected.c_str()))
            << c.takeName << "/" << c.trackName;
        // Nothing resets this flag between rows, so once a null object is passed on, the later
        // rows fail too.
        EXPECT_FALSE (host.nullObjectPassed);
    }
}

TEST_F (HostExtensionApiTest, TrackNameFillingTheWholeBufferIsCutBeforeItsLastByte)
{
    fakeReaper::HostContext context (true);
    auto handle = HostExtensionApi::connect (&context);
    ASSERT_NE (handle, nullptr);

    // The fake fills all 2048 bytes with 'x' and adds no terminator, so the last byte has to give
    // way to one and 2047 characters remain.
    fakeReaper::state().trackName = std::string (5000, 'x');

    EXPECT_EQ (handle->getTakeOrTrackName(),
               juce::String::repeatedString ("x", HostExtensionApi::trackNameBufferSize - 1));
}

TEST_F (HostExtensionApiTest, HostWithoutTheNameFunctionsGivesNoName)
{
    if (! fakeReaper::isTableUnfilled())
        GTEST_SKIP() << "needs the process's first connection";

    // GetCursorPosition stays on offer, since connect gives no handle without it.
    fakeReaper::state().missing = { "GetTakeName", "GetSetMediaTrackInfo_String" };
    // Take and track both have names here, so an empty result can only come from the functions
    // left out.
    fakeReaper::state().hasTake = true;
    fakeReaper::state().takeName = "Take";

    fakeReaper::HostContext context (true);
    auto handle = HostExtensionApi::connect (&context);
    ASSERT_NE (handle, nullptr);

    EXPECT_EQ (handle->getTakeOrTrackName(), juce::String());
}
