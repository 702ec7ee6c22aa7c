/*
 * Checks the update search in two layers. The first tests feed fixed strings and a fixed clock to
 * the updateCheck functions, which compare versions, build the request address and word the
 * status. The later ones open an editor through EditorFixture, and where a request is expected
 * they first write a LocalHttpServer's address into the "web" settings. The request runs on its
 * own thread and its result arrives through the message loop, so these tests pump messages until
 * the stored settings, the editor or the open settings dialog show it.
 */
#include "gui/shell/network/UpdateCheck.h"
#include "tests/gui/shell/network/LocalHttpServer.h"
#include "tests/gui/shell/settings/SettingsTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using shellTest::EditorFixture;
using shellTest::LocalHttpServer;

// Takes the value in the parameter's own range, such as 1.0 for on, and converts it, since the
// setter works on normalised values.
void setPreference (KestruneAudioProcessor& processor, int index, double value)
{
    auto& parameter = processor.getPreferences().getParameter (index);
    parameter.setNormalisedValue (parameter.convertToNormalised (value), true, ParameterChange::allPending);
}

TEST (UpdateCheck, ComparesVersionsComponentByComponentAsIntegers)
{
    using updateCheck::Order;

    // The order is that of the first text against 2.1.6. "2.1.10" is newer because 10 > 6 as
    // integers, though as text "10" sorts before "6". A version that runs out early, such as
    // "2.1", counts as the same, while an extra component makes it newer unless it is 0. "2.x.7"
    // is older because a component without digits ranks below 1.
    const std::pair<const char*, Order> cases[] = {
        { "2.1.10", Order::newer }, { "2.2", Order::newer },     { "2.1.6.1", Order::newer }, { "3", Order::newer },
        { "2.0.9", Order::older },  { "2.1.5.9", Order::older }, { "2.1.6", Order::same },    { "2.1", Order::same },
        { "", Order::same },        { "2.x.7", Order::older },   { "2.1.6.0", Order::same },
    };

    for (const auto& [latest, order] : cases)
        EXPECT_EQ (updateCheck::compareVersions (latest, "2.1.6"), order) << latest;
}

TEST (UpdateCheck, OnlyDigitsAndDotsUpTo32CharactersCountAsAVersion)
{
    // Blanks and line ends around the text are tolerated, as in " 2.2\n". The last entry has
    // exactly 32 characters, and the last of the rejected ones below has 33.
    for (const auto* text : { "2.1.10", " 2.2\n", "1", "12345678901234567890123456789012" })
        EXPECT_TRUE (updateCheck::isVersionText (text)) << text;

    for (const auto* text :
         { "", "Unknown", "Unknown product", "2.1.10 beta", "<html>", "1-2", "123456789012345678901234567890123" })
        EXPECT_FALSE (updateCheck::isVersionText (text)) << text;
}

TEST (UpdateCheck, TheEndpointLiesBelowAnHttpBaseAndNothingElseIsAsked)
{
    // A base without a closing slash and one with it both give a single slash before "api"; blanks
    // around the base are dropped and those in the product name become %20.
    EXPECT_EQ (updateCheck::versionRequestUrl ("http://127.0.0.1:8080").toString (true),
               "http://127.0.0.1:8080/api/version.php?p=KZV%20Vesk%20ZQ");
    EXPECT_EQ (updateCheck::versionRequestUrl (" https://service.example/store/ ").toString (true),
               "https://service.example/store/api/version.php?p=KZV%20Vesk%20ZQ");

    // An empty address is the sign of refusal: it covers blank bases, other schemes, a missing
    // scheme, a missing host and a host with a space.
    for (const auto* base : { "", "   ", "ftp://service.example/", "file:///tmp/", "service.example", "http://",
                              "javascript:alert(1)", "http://a b/" })
        EXPECT_TRUE (updateCheck::versionRequestUrl (base).isEmpty())
            << base << " gave " << updateCheck::versionRequestUrl (base).toString (true);
}

TEST (UpdateCheck, TheStatusTextSaysWhenTheLastSearchWas)
{
    const juce::int64 now = 1700000000000;
    // Stored times are milliseconds in text form, so 59.6 seconds ago is now - 59600. A negative
    // age lies in the future.
    const auto at = [now] (double secondsAgo) { return juce::String (now - (juce::int64) (secondsAgo * 1000.0)); };

    struct Case
    {
        juce::String time;
        const char* text;
    };

    // Seconds are rounded before they are worded: 59.6 gives 60 seconds and not a minute, and 0.4
    // gives 0, which reads as a moment ago, as does a time in the future. Larger units drop the
    // remainder, so 3 hours and 5 seconds read as 3 hours, and days are not gathered into months.
    for (const auto& c :
         { Case { at (59.6), "Product is up to date.\nSearched for updates 60 second(s) ago." },
           Case { at (0.4), "Product is up to date.\nSearched for updates just a moment ago." },
           Case { at (-30.0), "Product is up to date.\nSearched for updates just a moment ago." },
           Case { at (45.0 * 86400.0), "Product is up to date.\nSearched for updates 45 day(s) ago." },
           Case { at (3.0 * 3600.0 + 5.0), "Product is up to date.\nSearched for updates 3 hour(s) ago." },
           Case { at (61.0), "Product is up to date.\nSearched for updates 1 minute(s) ago." } })
    {
        const auto status = updateCheck::describe ({}, "2.1.6", c.time, false, now);
        EXPECT_EQ (status.text, c.text);
        EXPECT_FALSE (status.downloadEnabled);
    }

    // Without a stored time there was no search to report. An error takes precedence over the
    // stored time, and it enables the download button even when no version is known.
    EXPECT_EQ (updateCheck::describe ({}, "2.1.6", {}, false, now).text, "Haven't searched for updates yet");
    EXPECT_EQ (updateCheck::describe ("http error status: 404", "2.1.6", at (1), false, now).text,
               "Can't check update, http error status: 404\n");
    EXPECT_TRUE (updateCheck::describe ("x", {}, {}, false, now).downloadEnabled);

    // An offer replaces the up-to-date line, so the search time of 5 seconds ago does not appear
    // in the text.
    const auto offer = updateCheck::describe ({}, "2.2", at (5), true, now);
    EXPECT_EQ (offer.text, "A product update is available!\nPlease download version 2.2");
    EXPECT_TRUE (offer.downloadEnabled);
}

// Stored times far from now, and texts that are no time, give a text whose counts lie within
// int's range.
TEST (UpdateCheck, AStoredTimeFarFromNowGivesABoundedText)
{
    const juce::int64 now = 1700000000000;
    const char* const ago = "Product is up to date.\nSearched for updates ";

    // Ages are now minus the stored time, in days of 86400000 ms. A text read as 0 gives
    // 1700000000000 / 86400000 = 19675 whole days, and -99999999999999 gives 101699999999999 /
    // 86400000 = 1177083. The lowest time would give about 107 billion days, beyond int, so the
    // count stops at 2000000000.
    const std::pair<const char*, juce::String> cases[] = {
        { "-9223372036854775807", ago + juce::String ("2000000000 day(s) ago.") },
        { "9223372036854775807", ago + juce::String ("just a moment ago.") },
        { "-99999999999999", ago + juce::String ("1177083 day(s) ago.") },
        { "99999999999999999999", ago + juce::String ("19675 day(s) ago.") }, // beyond 64 bits: 0
        { "-9223372036854775808", ago + juce::String ("19675 day(s) ago.") }, // beyond int64: 0
        { "12ab", ago + juce::String ("19675 day(s) ago.") },
    };

    for (const auto& [time, text] : cases)
        EXPECT_EQ (updateCheck::describe ({}, "2.1.6", time, false, now).text, text) << time;

    // One above the lowest int64 is still taken as it stands; a plus sign and outer blanks are
    // accepted, and a sign without digits is 0.
    EXPECT_EQ (updateCheck::parseStoredTime ("-9223372036854775807"), -9223372036854775807);
    EXPECT_EQ (updateCheck::parseStoredTime (" +42 "), 42);
    EXPECT_EQ (updateCheck::parseStoredTime ("-"), 0);
}

//==============================================================================
TEST (EditorUpdateCheck, WithoutAServiceAddressNoRequestIsMade)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::text, 200, "9.9.9");

    EditorFixture fixture;
    setPreference (fixture.processor(), GlobalParamList::checkForUpdate, 1.0);
    auto& editor = fixture.open();
    editor.stopClock();

    // Goes past the thirtieth frame, on which an allowed check starts, so the missing address is
    // what holds the request back.
    editor.tick (40);
    EXPECT_FALSE (editor.getUpdateRequest().isThreadRunning());
    EXPECT_EQ (editor.getUpdateRequest().getStatus(), -1) << "no run at all";

    editor.openSettingsDialog();
    auto* overlay = dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay());
    ASSERT_NE (overlay, nullptr);
    // triggerClick() posts the click as a message, so nothing happens until the loop is pumped.
    overlay->checkNowButton.triggerClick();
    EXPECT_TRUE (kzvtest::pumpUntil (
        [&] { return overlay->updateStatus.getText() == "Can't check update, no update service address is set\n"; },
        5000))
        << overlay->updateStatus.getText();
    // The manual check reports the missing address before a request starts, which leaves the
    // status at its initial -1.
    EXPECT_EQ (editor.getUpdateRequest().getStatus(), -1);
    EXPECT_EQ (server.getConnectionCount(), 0);
}

TEST (EditorUpdateCheck, TheThirtiethFrameAsksTheServiceWhenTheUserAllowsIt)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::text, 200, "2.1.10");

    EditorFixture fixture;
    fixture.setSetting ("web", "update_service", server.getBase());
    setPreference (fixture.processor(), GlobalParamList::checkForUpdate, 0.0);
    {
        auto& editor = fixture.open();
        editor.tick (40);
        EXPECT_EQ (editor.getUpdateRequest().getStatus(), -1) << "the user does not allow it";
        fixture.close();
    }

    setPreference (fixture.processor(), GlobalParamList::checkForUpdate, 1.0);
    auto& editor = fixture.open();
    // The count begins anew with each opened editor: the 40 frames of the closed one do not bring
    // this check forward. After 29 frames nothing has run, and the next tick starts it.
    editor.tick (29);
    EXPECT_EQ (editor.getUpdateRequest().getStatus(), -1);
    editor.tick();
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return editor.isUpdateAvailable(); }, 20000));

    // Comparing the whole list also shows that the service was asked once and not again.
    EXPECT_EQ (server.getTargets(), juce::StringArray ("/api/version.php?p=KZV%20Vesk%20ZQ"));
    EXPECT_EQ (fixture.setting ("last_update_check", "version"), "2.1.10");
    EXPECT_EQ (editor.getLatestVersion(), "2.1.10");
    // The stored time is in milliseconds, so this allows a minute either way.
    EXPECT_NEAR ((double) fixture.setting ("last_update_check", "time").getLargeIntValue(),
                 (double) juce::Time::currentTimeMillis(), 60000.0);
}

TEST (EditorUpdateCheck, NewerVersionsAreOfferedAndOlderOnesRemembered)
{
    struct Case
    {
        const char* reply;
        bool offered;
        const char* latest;
    };

    // The reply is remembered whether or not it is offered: 2.0.9 ranks below the running 2.1.6
    // and lights no offer, yet it becomes the latest version known.
    for (const auto& c :
         { Case { "2.1.10", true, "2.1.10" }, Case { "2.2", true, "2.2" }, Case { "2.1.6.1", true, "2.1.6.1" },
           Case { "2.0.9", false, "2.0.9" }, Case { "2.1.6", false, "2.1.6" } })
    {
        LocalHttpServer server;
        server.setReply (LocalHttpServer::Reply::text, 200, c.reply);

        // A new fixture for each reply keeps the answer stored by one case out of the next.
        EditorFixture fixture;
        fixture.setSetting ("web", "update_service", server.getBase());
        auto& editor = fixture.open();

        editor.checkForUpdate();
        ASSERT_TRUE (
            kzvtest::pumpUntil ([&] { return fixture.setting ("last_update_check", "version") == c.reply; }, 20000))
            << c.reply;

        EXPECT_EQ (editor.isUpdateAvailable(), c.offered) << c.reply;
        EXPECT_EQ (editor.getLatestVersion(), c.latest) << c.reply;
    }
}

TEST (EditorUpdateCheck, AnUnknownReplyWritesNothing)
{
    for (const auto* reply : { "Unknown", "Unknown product", "<html>oops</html>" })
    {
        LocalHttpServer server;
        server.setReply (LocalHttpServer::Reply::text, 200, reply);

        EditorFixture fixture;
        fixture.setSetting ("web", "update_service", server.getBase());
        auto& editor = fixture.open();
        // Set by hand so that the check below has an earlier offer to withdraw.
        editor.updateAvailable = true;

        editor.checkForUpdate();
        ASSERT_TRUE (kzvtest::pumpUntil (
            [&] {
                // An unknown reply leaves no trace in the settings to wait for, so the end of the
                // request itself is awaited: status 200 and its thread gone.
                return editor.getUpdateRequest().getStatus() == 200 && ! editor.getUpdateRequest().isThreadRunning();
            },
            20000));
        // The thread may end before its result is handled on the message thread, so the loop runs
        // on until it is quiet; otherwise the checks below could pass too early.
        kzvtest::pumpUntilQuiet (20, 2000);

        EXPECT_FALSE (editor.isUpdateAvailable()) << reply;
        // 2.1.6 is what opening the editor stored, and the empty time means that an unknown reply
        // does not count as a search.
        EXPECT_EQ (fixture.setting ("last_update_check", "version"), "2.1.6") << reply;
        EXPECT_EQ (fixture.setting ("last_update_check", "time"), "") << reply;
    }
}

TEST (EditorUpdateCheck, AFailureShowsInTheOpenSettingsAndKeepsTheStoredAnswer)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::text, 404, "missing");

    EditorFixture fixture;
    fixture.setSetting ("web", "update_service", server.getBase());
    auto& editor = fixture.open();
    editor.openSettingsDialog();
    auto* overlay = dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay());
    ASSERT_NE (overlay, nullptr);

    overlay->checkNowButton.triggerClick();
    ASSERT_TRUE (kzvtest::pumpUntil (
        [&] { return overlay->updateStatus.getText() == "Can't check update, http error status: 404\n"; }, 20000))
        << overlay->updateStatus.getText();

    // As in describe(), an error leaves the download open to the user, though no newer version is
    // known.
    EXPECT_TRUE (overlay->downloadButton.isEnabled());
    EXPECT_EQ (fixture.setting ("last_update_check", "version"), "2.1.6");
}

TEST (EditorUpdateCheck, AnOfferLightsTheMarkerAndTheStatusOfTheOpenSettings)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::text, 200, "2.2");

    EditorFixture fixture;
    fixture.setSetting ("web", "update_service", server.getBase());
    auto& editor = fixture.open();
    editor.openSettingsDialog();
    auto* overlay = dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay());
    ASSERT_NE (overlay, nullptr);
    // The state before the click is checked first, so that the marker and the text below can be
    // put down to the reply.
    EXPECT_FALSE (overlay->getUpdateMarker().isVisible());
    EXPECT_EQ (overlay->updateStatus.getText(), "Haven't searched for updates yet");

    overlay->checkNowButton.triggerClick();
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return overlay->getUpdateMarker().isVisible(); }, 20000));
    EXPECT_EQ (overlay->updateStatus.getText(), "A product update is available!\nPlease download version 2.2");
}

TEST (EditorUpdateCheck, ClosingTheEditorDuringAStalledCheckEndsTheRequest)
{
    // Declared before the fixture and so destroyed after it: the stalled connection is still held
    // while the editor closes.
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::stalled);

    EditorFixture fixture;
    fixture.setSetting ("web", "update_service", server.getBase());
    auto& editor = fixture.open();
    // A minute is longer than the wait below, so the request does not time out by itself before
    // the editor is closed.
    editor.getUpdateRequest().setConnectionTimeout (60000);
    editor.checkForUpdate();
    // The server counts a connection as it accepts it, so at 1 the request is under way and its
    // thread is part of the count taken next.
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return server.getConnectionCount() == 1; }, 10000));

    const int threadsWithRequest = shellTest::countThreads();
    fixture.close();
    // Less than, not one less, because closing the editor may end more threads than the one of the
    // request.
    EXPECT_LT (shellTest::countThreads(), threadsWithRequest) << "the url thread (and the clock) ended";
    EXPECT_EQ (fixture.processor().getActiveEditor(), nullptr);
}

TEST (EditorUpdateCheck, ANewBuildResetsTheStoredVersion)
{
    EditorFixture fixture;
    // The stored build differs from the running 2.1.6, so opening overwrites both versions. Had
    // the old answer 3.0 survived, it would rank above 2.1.6 and show as an offer.
    fixture.setSetting ("current_version", "version", "2.0.1");
    fixture.setSetting ("last_update_check", "version", "3.0");

    auto& editor = fixture.open();
    EXPECT_EQ (fixture.setting ("current_version", "version"), "2.1.6");
    EXPECT_EQ (fixture.setting ("last_update_check", "version"), "2.1.6");
    EXPECT_EQ (editor.getLatestVersion(), "2.1.6");
    EXPECT_FALSE (editor.isUpdateAvailable());
}
} // namespace
