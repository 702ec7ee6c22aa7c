#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>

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
// Threads: fetch, stop and addListener on the message thread; run on the "url" thread, which
// calls the listeners' finished, failed and image operations under the message-manager lock
// and their progress operation without it.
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
    // must outlive every run. Only while no run is in progress: the "url" thread reads the list.
    void addListener (Listener* listener);

    // Starts a run unless one is in progress, when the call does nothing. Text mode takes
    // http and https addresses only; image mode also local files.
    void fetch (const juce::URL& address);
    void fetchImage (const juce::URL& address);

    // Ends a run in progress without telling anyone and waits until the thread has ended.
    // Not from a listener's own call.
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
    void start (const juce::URL& address, Mode newMode);

    // Reads up to limit bytes, checking for exit between chunks; false when the stream ended
    // early, the limit was passed or the run was stopped.
    bool readAll (juce::InputStream& stream, juce::MemoryBlock& into, int limit);

    // The text or image reply, or nothing when stopped.
    juce::Image loadImage();
    bool loadText();

    void notifyListeners (const juce::Image& image);

    juce::Array<Listener*> listeners;
    Mode mode = Mode::text;
    std::atomic<int> status { -1 };
    juce::URL url;
    juce::String result;
    std::atomic<bool> cancelled { false };
    int connectionTimeoutMs = defaultConnectionTimeoutMs;

    // The stream being read, reachable by stop(); guarded by streamLock.
    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncUrl)
};
