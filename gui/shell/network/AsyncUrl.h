#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>

// Fetches one URL on a thread of its own, named "url", and tells its listeners on the message
// thread: in text mode the whole reply as text, in image mode an image decoded from a local
// file or a download.
//
// Replies are outside input: a text reply is capped at maximumTextBytes, an image at
// maximumImageBytes, redirects are not followed (a request goes only to the address it was
// given) and a silent server is given up after the connection time-out. stop() ends a run at
// once, also in the middle of a transfer, and waits for the thread: the thread is never
// killed, and the destructor stops it before anything is freed.
//
// Threads: fetch, stop, addListener and the destructor on the message thread; run on the "url"
// thread, which calls the listeners' progress operation itself and posts each run's outcome to
// the message thread, where the finished, failed and image operations are called. The "url"
// thread never waits for the message thread.
class AsyncUrl : public juce::Thread, public juce::ChangeBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // A text run ended with a status of 200 to 299 and a non-empty reply.
        virtual void asyncUrlFinished (AsyncUrl& request, const juce::String& text);

        // An image run ended; the image is invalid when nothing could be read or decoded.
        virtual void asyncUrlImageLoaded (AsyncUrl& request, const juce::Image& image);

        // A text run failed: the HTTP status as decimal text, "0" when no connection was made.
        virtual void asyncUrlFailed (AsyncUrl& request, const juce::String& status) = 0;

        // Bytes arrived; total is -1 while the size is not known. Runs on the "url" thread.
        virtual void asyncUrlProgress (AsyncUrl& request, int total, float fraction);
    };

    enum class Mode
    {
        text,
        image
    };

    static constexpr int maximumTextBytes = 64 * 1024;
    static constexpr int maximumImageBytes = 16 * 1024 * 1024;
    static constexpr int defaultConnectionTimeoutMs = 10000;

    // A reply's bytes as text, or an empty text when they are not UTF-8: the framework's strings
    // trust their bytes and read past the end of a sequence cut short.
    static juce::String textOfReply (const void* data, size_t size);

    AsyncUrl();
    ~AsyncUrl() override;

    // Appends the listener unless it is there already; listeners are told last-added first and
    // must outlive every run unless the request is stopped first. Only while no run is in
    // progress: the "url" thread reads the list.
    void addListener (Listener* listener);

    // Starts a run unless one is in progress, when the call does nothing. Text mode takes
    // http and https addresses only; image mode also local files.
    void fetch (const juce::URL& address);
    void fetchImage (const juce::URL& address);

    // Whether a run is in progress: from its start until its listeners have been told, or until
    // it is stopped.
    bool isFetching() const noexcept { return fetching; }

    // Ends a run in progress without telling anyone, also when its outcome is already on its way
    // to the message thread, and waits until the thread has ended. Also from a listener's call:
    // the listeners after it are not told.
    void stop();

    // Message thread, before fetch: how long a server may stay silent.
    void setConnectionTimeout (int milliseconds) noexcept { connectionTimeoutMs = milliseconds; }

    bool isCancelled() const noexcept { return cancelled.load(); }
    Mode getMode() const noexcept { return mode; }
    const juce::URL& getUrl() const noexcept { return url; }

    // The last text run's status: -1 before any, 0 without a connection.
    int getStatus() const noexcept { return status.load(); }

    void run() override;

private:
    // What one run found, handed from the "url" thread to the message thread.
    struct Outcome
    {
        Mode mode = Mode::text;
        int status = 0;
        juce::String text;
        juce::Image image;
    };

    // How a run's posted outcome finds its request; cut by stop(), so that an outcome arriving
    // later tells nobody. Read and written on the message thread only.
    struct Link
    {
        AsyncUrl* request = nullptr;
    };

    void start (const juce::URL& address, Mode newMode);

    // Reads up to limit bytes, checking for exit between chunks; false when the stream ended
    // early, the limit was passed or the run was stopped.
    bool readAll (juce::InputStream& stream, juce::MemoryBlock& into, int limit);

    // The text or image reply, or nothing when stopped.
    juce::Image loadImage();
    bool loadText();

    void handOver (Outcome outcome);
    void tellListeners (const std::shared_ptr<Link>& link, const Outcome& outcome);

    juce::Array<Listener*> listeners;
    Mode mode = Mode::text;
    std::atomic<int> status { -1 };
    juce::URL url;
    juce::String result; // the last text read, on the "url" thread
    std::atomic<bool> cancelled { false };
    int connectionTimeoutMs = defaultConnectionTimeoutMs;

    // Message thread: whether a run is in progress, and its link, which its thread reads once it
    // has started.
    bool fetching = false;
    std::shared_ptr<Link> runLink;

    // The stream being read, reachable by stop(); guarded by streamLock.
    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncUrl)
};
