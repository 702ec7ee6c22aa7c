/*
 * Runs AsyncUrl against a local server that replies with text, with too much data or not at all,
 * and checks what the listeners hear. A request works on a thread of its own and its outcome
 * arrives as a message, so a test either pumps messages until the log grows or waits without
 * pumping to catch an outcome still on its way. The logs belong to the tests and can be read after
 * a request is gone. Further tests cover the picture view built on the request, its spinner's
 * opacities and the decoding of reply bytes.
 */
#include "gui/shell/network/AsyncUrl.h"
#include "gui/shell/network/CachedUrlImage.h"
#include "gui/shell/network/LoaderSpinner.h"
#include "tests/gui/shell/network/LocalHttpServer.h"
#include "tests/support/FakeShellPorts.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingGraphicsContext.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using shellTest::LocalHttpServer;

// Records what a request tells it, in order, with the listener's own tag.
struct RecordingListener : AsyncUrl::Listener
{
    // The log is held by reference, so it must outlive the listener. Several listeners can share
    // one log, and their tags then show the order in which they were told.
    explicit RecordingListener (std::vector<juce::String>& sharedLog, juce::String name = {})
        : log (sharedLog), tag (std::move (name))
    {
    }

    void asyncUrlFinished (AsyncUrl&, const juce::String& text) override { log.push_back (tag + "finished:" + text); }
    void asyncUrlFailed (AsyncUrl&, const juce::String& status) override { log.push_back (tag + "failed:" + status); }
    void asyncUrlImageLoaded (AsyncUrl&, const juce::Image& image) override
    {
        log.push_back (tag + (image.isValid() ? "image" : "no image"));
    }

    // On the "url" thread.
    void asyncUrlProgress (AsyncUrl&, int total, float fraction) override
    {
        lastTotal = total;
        lastFraction = fraction;
        ++progressCalls;
    }

    // These are atomic because the url thread writes them while the test reads them on the message
    // thread. The log needs no such care, as the other callbacks come on the message thread.
    std::atomic<int> progressCalls { 0 }, lastTotal { 0 };
    std::atomic<float> lastFraction { 0.0f };

    std::vector<juce::String>& log;
    juce::String tag;
};

// Runs one text request to the address and returns what the listener heard.
juce::String fetchOnce (AsyncUrl& request, const juce::URL& address, std::vector<juce::String>& log)
{
    // The wait is for one more entry than before, so a log that already holds earlier answers can
    // be used again. The outcome may be heard while the thread is still ending, and a fetch during
    // a run is dropped; the second wait lets the caller start another request straight away.
    const auto before = log.size();
    request.fetch (address);
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return log.size() > before; }, 20000));
    kzvtest::pumpUntil ([&] { return ! request.isThreadRunning(); }, 5000);
    // After a time-out this neither reads back() from an empty log nor returns the answer of an
    // earlier run.
    return log.size() > before ? log.back() : juce::String ("(nothing)");
}

TEST (AsyncUrl, TellsTheReplyTextOfAStatus200)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::text, 200, "2.1.10");
    std::vector<juce::String> log;
    RecordingListener listener (log);
    AsyncUrl request;
    request.addListener (&listener);

    EXPECT_EQ (fetchOnce (request, juce::URL (server.getBase() + "v"), log), "finished:2.1.10");
    EXPECT_EQ (request.getStatus(), 200);
    EXPECT_EQ (server.getTargets(), juce::StringArray ("/v"));

    // A GET reports its progress too.
    EXPECT_GE (listener.progressCalls.load(), 1);
    // "2.1.10" is six bytes long, so the total is 6 and the last fraction reported is 1.
    EXPECT_EQ (listener.lastTotal.load(), 6);
    EXPECT_EQ (listener.lastFraction.load(), 1.0f);
}

TEST (AsyncUrl, FailsWithTheStatusOfAnErrorOrAnEmptyReply)
{
    struct Case
    {
        int status;
        const char* body;
        const char* heard;
    };

    // The status decides before the body does: 500 and 302 carry a text that would pass as an
    // answer and still fail. An empty body fails even with 200, and the listener then hears that
    // 200 as the status.
    for (const auto& c : { Case { 404, "not here", "failed:404" }, Case { 200, "", "failed:200" },
                           Case { 500, "2.1.10", "failed:500" }, Case { 302, "2.1.10", "failed:302" } })
    {
        LocalHttpServer server;
        server.setReply (LocalHttpServer::Reply::text, c.status, c.body);
        std::vector<juce::String> log;
        RecordingListener listener (log);
        AsyncUrl request;
        request.addListener (&listener);

        EXPECT_EQ (fetchOnce (request, juce::URL (server.getBase() + "v"), log), c.heard) << c.status;
    }
}

TEST (AsyncUrl, ARefusedConnectionFailsWithZeroAlsoAfterASuccessfulRun)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::text, 200, "2.1.10");
    std::vector<juce::String> log;
    RecordingListener listener (log);
    AsyncUrl request;
    request.addListener (&listener);

    // The first run leaves a text and the status 200 behind. If the second run kept either, it
    // would be heard as finished or as failed:200 instead of failed:0.
    ASSERT_EQ (fetchOnce (request, juce::URL (server.getBase()), log), "finished:2.1.10");

    const juce::URL refused ("http://127.0.0.1:" + juce::String (LocalHttpServer::refusedPort()) + "/");
    EXPECT_EQ (fetchOnce (request, refused, log), "failed:0") << "the last run's text is no answer";
    EXPECT_EQ (request.getStatus(), 0);
}

TEST (AsyncUrl, ARequestOtherThanHttpMakesNoConnection)
{
    std::vector<juce::String> log;
    RecordingListener listener (log);
    AsyncUrl request;
    request.addListener (&listener);

    // The first two addresses have another scheme, and the third has the right scheme but no host.
    // With no HTTP reply there is no status to tell, hence the 0.
    for (const auto* address : { "ftp://127.0.0.1/x", "file:///etc/hostname", "http://" })
        EXPECT_EQ (fetchOnce (request, juce::URL (address), log), "failed:0") << address;
}

TEST (AsyncUrl, AReplyAboveTheCapFails)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::huge);
    std::vector<juce::String> log;
    RecordingListener listener (log);
    AsyncUrl request;
    request.addListener (&listener);

    // The failure carries 200 because the status arrived before the body outgrew the cap.
    EXPECT_EQ (fetchOnce (request, juce::URL (server.getBase()), log), "failed:200");
}

TEST (AsyncUrl, ListenersAreToldLastAddedFirstAndOnce)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::text, 200, "1");
    std::vector<juce::String> log;
    RecordingListener first (log, "first "), second (log, "second "), third (log, "third ");
    AsyncUrl request;

    // The second listener is added twice. The expected log shows that the repeat neither doubles
    // it nor moves it: it is still told between the third and the first.
    for (auto* listener : { &first, &second, &third, &second })
        request.addListener (listener);

    request.fetch (juce::URL (server.getBase()));
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return log.size() == 3; }, 20000));
    // Waiting for three entries would not notice a fourth; the extra pumping gives a repeated call
    // time to show up.
    kzvtest::pumpFor (50);

    EXPECT_EQ (log, (std::vector<juce::String> { "third finished:1", "second finished:1", "first finished:1" }));
}

TEST (AsyncUrl, AFetchWhileOneRunsIsDropped)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::stalled);
    std::vector<juce::String> log;
    RecordingListener listener (log);
    auto request = std::make_unique<AsyncUrl>();
    request->addListener (&listener);

    request->fetch (juce::URL (server.getBase() + "first"));
    // The connection proves that the first request is under way, so the second fetch really meets
    // a running one. The server never answers it, which keeps the run open until the request is
    // deleted.
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return server.getConnectionCount() == 1; }, 10000));
    request->fetch (juce::URL (server.getBase() + "second"));
    EXPECT_EQ (request->getUrl().toString (true), server.getBase() + "first");

    request.reset();
    EXPECT_TRUE (log.empty());
}

TEST (AsyncUrl, DeletingItDuringAStalledRequestEndsItsThreadWithoutTellingAnyone)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::stalled);
    std::vector<juce::String> log;
    RecordingListener listener (log);
    auto request = std::make_unique<AsyncUrl>();
    // With a time-out of 60 seconds, a deletion that finishes in under 30 cannot have been waiting
    // for the time-out to end the transfer.
    request->setConnectionTimeout (60000);
    request->addListener (&listener);

    request->fetch (juce::URL (server.getBase()));
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return server.getConnectionCount() == 1; }, 10000));
    ASSERT_TRUE (request->isThreadRunning());

    // The cancelled transfer ends the thread by itself; a thread killed by force would leave
    // the framework's thread object (and this test's process) in a broken state.
    const auto started = juce::Time::getMillisecondCounter();
    request.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 30000u) << "well before the 60 s time-out";

    kzvtest::pumpFor (50);
    EXPECT_TRUE (log.empty());
}

// An owner as the editor is one: the request and its listener in one object, whose destructor
// stops the request. It notes the thread each call came on.
struct RequestOwner : AsyncUrl::Listener
{
    explicit RequestOwner (std::vector<juce::String>& sharedLog) : log (sharedLog)
    {
        request.setConnectionTimeout (60000);
        request.addListener (this);
    }

    // Stopping in the destructor's body, while all members are still alive, keeps an outcome on
    // its way from reaching an owner that is half destroyed.
    ~RequestOwner() override { request.stop(); }

    void asyncUrlFinished (AsyncUrl&, const juce::String& text) override { note ("finished:" + text); }
    void asyncUrlFailed (AsyncUrl&, const juce::String& status) override { note ("failed:" + status); }

    void note (const juce::String& heard)
    {
        const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        // The suffix appears only for a call on the wrong thread, so a test that expects the plain
        // text checks the thread as well.
        log.push_back (heard + (onMessageThread ? "" : " off the message thread"));
    }

    std::vector<juce::String>& log;
    AsyncUrl request;
};

TEST (AsyncUrl, TheUrlThreadHandsItsOutcomeToTheMessageThreadWithoutWaitingForIt)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::text, 200, "2.1.10");
    std::vector<juce::String> log;
    RequestOwner owner (log);

    owner.request.fetch (juce::URL (server.getBase()));

    // No message is handled meanwhile: the thread ends all the same.
    ASSERT_TRUE (waitUntil ([&] { return ! owner.request.isThreadRunning(); }, 20000));
    EXPECT_TRUE (log.empty());
    EXPECT_TRUE (owner.request.isFetching()) << "a run lasts until it is told";

    // The thread is gone but its outcome is still queued, so the run counts as open and the
    // address stays the first one.
    owner.request.fetch (juce::URL (server.getBase() + "second"));
    EXPECT_EQ (owner.request.getUrl().toString (true), server.getBase()) << "a fetch before then is dropped";

    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! log.empty(); }, 10000));
    // Pumping on until nothing is left shows that the outcome is told once and that the dropped
    // fetch brings no second one.
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (log, std::vector<juce::String> { "finished:2.1.10" });
    EXPECT_FALSE (owner.request.isFetching());
}

TEST (AsyncUrl, AnOwnerDestroyedWhileItsFetchIsInFlightHearsNothing)
{
    // While the server holds the reply back, and once the reply is read and on its way to the
    // message thread.
    for (const bool replyRead : { false, true })
    {
        LocalHttpServer server;
        server.setReply (replyRead ? LocalHttpServer::Reply::text : LocalHttpServer::Reply::stalled, 200, "2.1.10");
        std::vector<juce::String> log;
        auto owner = std::make_unique<RequestOwner> (log);

        owner->request.fetch (juce::URL (server.getBase()));

        // Neither wait pumps messages, since pumping could deliver the outcome before the owner is
        // destroyed. The first branch leaves a finished thread with a queued outcome, the second a
        // thread still waiting for the server.
        if (replyRead)
            ASSERT_TRUE (waitUntil ([&] { return ! owner->request.isThreadRunning(); }, 20000));
        else
            ASSERT_TRUE (waitUntil ([&] { return server.getConnectionCount() == 1; }, 10000));

        // The owner's destructor stops the request. The pumping that follows would deliver a
        // leftover message, and the log, which outlives the owner, would show it.
        owner.reset();
        kzvtest::pumpUntilQuiet();
        EXPECT_TRUE (log.empty()) << "reply read: " << replyRead;
    }
}

TEST (AsyncUrl, StoppingDropsAnOutcomeOnItsWayAndTheNextFetchIsTold)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::text, 200, "2.1.10");
    std::vector<juce::String> log;
    RequestOwner owner (log);

    owner.request.fetch (juce::URL (server.getBase() + "dropped"));
    ASSERT_TRUE (waitUntil ([&] { return ! owner.request.isThreadRunning(); }, 20000));
    // The thread has already ended, so stopping here concerns only the outcome waiting in the
    // message queue.
    owner.request.stop();
    kzvtest::pumpUntilQuiet();
    EXPECT_TRUE (log.empty());

    server.setReply (LocalHttpServer::Reply::text, 200, "2.1.11");
    EXPECT_EQ (fetchOnce (owner.request, juce::URL (server.getBase() + "told"), log), "finished:2.1.11");
    // Both targets reached the server, so the first fetch was really made and only its outcome was
    // dropped.
    EXPECT_EQ (server.getTargets(), juce::StringArray ({ "/dropped", "/told" }));
}

TEST (AsyncUrl, AListenerThatStopsTheRequestSilencesTheListenersAfterIt)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::text, 200, "1");
    std::vector<juce::String> log;
    RecordingListener first (log, "first "), third (log, "third ");
    AsyncUrl request;

    struct Stopping : AsyncUrl::Listener
    {
        void asyncUrlFailed (AsyncUrl&, const juce::String&) override {}
        // Stopping from inside the callback happens while the request is still going through its
        // listeners. They are told last added first: third is heard, this one stops the run, and
        // first is never reached.
        void asyncUrlFinished (AsyncUrl& url, const juce::String&) override { url.stop(); }
    } second;

    for (AsyncUrl::Listener* listener :
         { (AsyncUrl::Listener*) &first, (AsyncUrl::Listener*) &second, (AsyncUrl::Listener*) &third })
        request.addListener (listener);

    request.fetch (juce::URL (server.getBase()));
    // The end of the run is the condition, not an entry in the log, because the third listener
    // writes its entry before the stop takes place.
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! request.isFetching(); }, 20000));
    kzvtest::pumpUntilQuiet();

    EXPECT_EQ (log, std::vector<juce::String> { "third finished:1" });
}

TEST (AsyncUrl, ASilentServerIsGivenUpAfterTheConnectionTimeOut)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::stalled);
    std::vector<juce::String> log;
    RecordingListener listener (log);
    AsyncUrl request;
    // One second is far below the 20 seconds fetchOnce waits, so the request's own time-out ends
    // the run.
    request.setConnectionTimeout (1000);
    request.addListener (&listener);

    const auto heard = fetchOnce (request, juce::URL (server.getBase()), log);
    // Only the start is compared, leaving the status open. If nothing had been heard, fetchOnce
    // would return "(nothing)" and the check would fail.
    EXPECT_TRUE (heard.startsWith ("failed:")) << heard;
}

TEST (AsyncUrl, ImageModeDecodesALocalFileAndGivesAnInvalidImageForOtherBytes)
{
    const auto folder = kzvtest::scratchFolder().getNonexistentChildFile ("img", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto picture = folder.getChildFile ("p.png");
    // The name ends in .png although the content is plain text, so the extension alone cannot make
    // it count as a picture.
    const auto text = folder.getChildFile ("t.png");

    {
        // The inner scope closes the stream, so the whole file is written before the request reads
        // it.
        juce::Image image (juce::Image::ARGB, 6, 4, true);
        juce::FileOutputStream out (picture);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    ASSERT_TRUE (text.replaceWithText ("no picture"));

    // A picture file above the cap is not read at all.
    const auto oversized = folder.getChildFile ("big.png");
    {
        juce::FileOutputStream out (oversized);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 6, 4, true), out));
        // The file begins with a proper picture, and the zeros after it alone fill the cap, so the
        // total exceeds the cap by the length of that picture.
        out.writeRepeatedByte (0, (size_t) AsyncUrl::maximumImageBytes);
    }

    std::vector<juce::String> log;
    RecordingListener listener (log);
    AsyncUrl request;
    request.addListener (&listener);

    // In image mode a missing, oversized or undecodable file is not told as a failure: the
    // listener gets the image callback each time, with an invalid image.
    for (const auto& [file, heard] :
         { std::pair { picture, "image" }, std::pair { text, "no image" }, std::pair { oversized, "no image" },
           std::pair { folder.getChildFile ("missing.png"), "no image" } })
    {
        const auto before = log.size();
        request.fetchImage (juce::URL (file));
        ASSERT_TRUE (kzvtest::pumpUntil ([&] { return log.size() > before; }, 10000));
        EXPECT_EQ (log.back(), heard) << file.getFileName();
        // The thread has to end before the next round, or its fetchImage could be dropped as a
        // request made during a run.
        kzvtest::pumpUntil ([&] { return ! request.isThreadRunning(); }, 5000);
    }

    folder.deleteRecursively();
}

TEST (CachedUrlImage, CoversTheViewAndShowsNothingForAnEmptyImageOrView)
{
    const juce::Image wide (juce::Image::ARGB, 400, 100, true);

    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };

    // Equal proportions keep the picture's own size; the view's placement fills it.
    for (const auto& c : { Case { 100, 100, 400, 100 }, Case { 200, 50, 400, 100 }, Case { 100, 400, 1600, 400 },
                           Case { 300, 30, 300, 75 } })
    {
        // The larger of the two ratios is used, so the picture covers the view both ways. For 300
        // x 30 the ratios are 300 / 400 = 0.75 and 30 / 100 = 0.3, which gives 300 x 75; for 100 x
        // 400 the height's ratio of 4 gives 1600 x 400. The 200 x 50 view has the picture's 4 to 1
        // shape, so the picture stays 400 x 100 and is not reduced.
        const auto shown = CachedUrlImage::scaleToCover (wide, c.width, c.height);
        EXPECT_EQ (shown.getWidth(), c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ (shown.getHeight(), c.expectedHeight) << c.width << " x " << c.height;
    }

    EXPECT_FALSE (CachedUrlImage::scaleToCover ({}, 100, 100).isValid());
    EXPECT_FALSE (CachedUrlImage::scaleToCover (wide, 0, 100).isValid());
    EXPECT_FALSE (CachedUrlImage::scaleToCover (wide, 100, 0).isValid());
}

TEST (CachedUrlImage, AFailedDownloadStopsTheSpinnerAndSaysSo)
{
    auto boxes = std::make_shared<kzvtest::FakeMessageBoxes>();
    CachedUrlImage view (boxes);
    view.setSize (120, 80);

    // The spinner is 40 x 40 and centred: (120 - 40) / 2 = 40 and (80 - 40) / 2 = 20.
    EXPECT_EQ (view.getSpinner().getBounds(), juce::Rectangle<int> (40, 20, 40, 40));

    // The listener method is called directly, so the view's reaction is tested without any
    // network.
    view.asyncUrlFailed (view.getRequest(), "404");
    EXPECT_FALSE (view.getSpinner().isVisible());
    ASSERT_EQ (boxes->shown.size(), 1u);
    EXPECT_EQ (boxes->shown[0].box.title, "Image data not accessible");
    EXPECT_EQ (boxes->shown[0].box.message, "");
}

TEST (CachedUrlImage, ClosingTheViewMidDownloadStopsItsRequest)
{
    LocalHttpServer server;
    server.setReply (LocalHttpServer::Reply::stalled);

    auto view = std::make_unique<CachedUrlImage>();
    view->setSize (50, 50);
    view->getRequest().setConnectionTimeout (60000);
    view->load (juce::URL (server.getBase() + "picture.png"));
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return server.getConnectionCount() == 1; }, 10000));
    EXPECT_TRUE (view->getSpinner().isVisible());

    // Destroying the view while the server holds its reply back is the step under test. Nothing is
    // left to inspect afterwards, so getting past this line is the result.
    view.reset();
    SUCCEED();
}

TEST (LoaderSpinner, FourSquaresTenPixelsApartWhoseOpacitiesFollowEachOtherThreeFramesLater)
{
    // For the later frames, frame + 3 goes up to 32, so this also checks that the opacities repeat
    // without a jump after 30 frames.
    for (int frame = 0; frame < 30; ++frame)
        for (int square = 0; square < 3; ++square)
            EXPECT_NEAR (LoaderSpinner::opacityOf (square + 1, frame), LoaderSpinner::opacityOf (square, frame + 3),
                         1.0e-6f);

    EXPECT_NEAR (LoaderSpinner::opacityOf (0, 0), 0.5f, 1.0e-4f);
    // The opacity is a sine over 30 frames, moved from the range -1 to 1 into 0 to 1: frame 0
    // gives 0.5 and frame 7, close to the peak, about 0.997.
    EXPECT_NEAR (LoaderSpinner::opacityOf (0, 7), (std::sin (2.0 * 3.141562 * 7.0 / 30.0) + 1.0) / 2.0, 1.0e-6);

    LoaderSpinner spinner (juce::Colour (0xff112233));
    spinner.setSize (40, 40);
    spinner.setFrame (5);

    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    spinner.paint (g);

    const auto fills = context.getDrawings (kzvtest::RecordedDrawing::Kind::fillRect);
    ASSERT_EQ (fills.size(), 4u);

    for (int i = 0; i < 4; ++i)
    {
        // The squares start at x = 0, 10, 20 and 30 and are 8 wide, which leaves gaps of 2 and
        // ends at 38 within the width of 40.
        EXPECT_EQ (fills[(size_t) i].rectangle, juce::Rectangle<float> (10.0f * i, 0.0f, 8.0f, 8.0f));
        // A colour stores its alpha in eight bits, so the drawn value may differ from the computed
        // one by up to a step of 1 / 255.
        EXPECT_NEAR (fills[(size_t) i].colour().getFloatAlpha(), LoaderSpinner::opacityOf (i, 5), 1.0f / 255.0f);
    }
}
} // namespace

// A reply is text only when its bytes are UTF-8: a sequence cut short, a stray continuation byte
// or an overlong form gives no text, which the listeners hear as a failed request.
TEST (AsyncUrl, AReplyIsTextOnlyWhenItsBytesAreUtf8)
{
    // C3 A9 is a complete two-byte character. EC and E0 B2 each begin a three-byte one that is cut
    // short, and the good text "2.1." before the latter is given up with it. AA can only continue
    // a sequence, and C0 AE is a two-byte form of the full stop, which must be written as the
    // single byte 2E.
    const std::pair<std::string, const char*> cases[] = {
        { "2.1.10", "2.1.10" },
        { "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9" },
        { "\xec", "" },
        { "2.1.\xe0\xb2", "" },
        { "\xaa\xaa.", "" },
        { "\xc0\xae", "" },
        { "", "" },
    };

    for (const auto& [bytes, text] : cases)
        EXPECT_EQ (AsyncUrl::textOfReply (bytes.data(), bytes.size()), juce::String::fromUTF8 (text))
            << testing::PrintToString (bytes);

    // These are plain digits and therefore valid UTF-8; only the one byte above maximumTextBytes
    // makes the result empty.
    const std::string tooLong ((size_t) AsyncUrl::maximumTextBytes + 1, '1');
    EXPECT_EQ (AsyncUrl::textOfReply (tooLong.data(), tooLong.size()), juce::String());
}
