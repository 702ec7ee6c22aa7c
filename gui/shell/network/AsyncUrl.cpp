#include "gui/shell/network/AsyncUrl.h"

#include "platform/Utf8Check.h"

// The framework's web streams on Linux exist only with its libcurl backend.
#if ! JUCE_USE_CURL
#error "AsyncUrl needs the JUCE modules built with JUCE_USE_CURL=1"
#endif

namespace
{
bool isWebAddress (const juce::URL& address)
{
    const auto scheme = address.getScheme().toLowerCase();
    return (scheme == "http" || scheme == "https") && address.getDomain().isNotEmpty();
}
} // namespace

void AsyncUrl::Listener::asyncUrlFinished (AsyncUrl&, const juce::String&) {}
void AsyncUrl::Listener::asyncUrlImageLoaded (AsyncUrl&, const juce::Image&) {}
void AsyncUrl::Listener::asyncUrlProgress (AsyncUrl&, int, float) {}

AsyncUrl::AsyncUrl() : juce::Thread ("url") {}

AsyncUrl::~AsyncUrl()
{
    stop();
}

void AsyncUrl::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void AsyncUrl::fetch (const juce::URL& address)
{
    start (address, Mode::text);
}

void AsyncUrl::fetchImage (const juce::URL& address)
{
    start (address, Mode::image);
}

void AsyncUrl::start (const juce::URL& address, Mode newMode)
{
    if (fetching)
        return;

    // A run whose outcome has been told may not have ended its thread yet.
    waitForThreadToExit (-1);

    mode = newMode;
    status = -1;
    cancelled = false;
    url = address;
    runLink = std::make_shared<Link> (Link { this });
    fetching = true;
    startThread();
}

void AsyncUrl::stop()
{
    // From a listener's call the thread would wait for itself.
    jassert (juce::Thread::getCurrentThread() != this);

    cancelled = true;
    signalThreadShouldExit();

    {
        // The run publishes its stream under this lock after looking at the exit flag, so
        // either it sees the flag or this sees the stream.
        const juce::ScopedLock lock (streamLock);

        if (currentStream != nullptr)
            currentStream->cancel();
    }

    waitForThreadToExit (-1);

    // An outcome already posted finds the link cut and tells nobody.
    if (runLink != nullptr)
        runLink->request = nullptr;

    runLink.reset();
    fetching = false;
}

//==============================================================================
void AsyncUrl::run()
{
    status = 0;

    Outcome outcome;
    outcome.mode = mode;

    if (mode == Mode::text)
    {
        if (! loadText())
            return;

        outcome.text = result;
    }
    else
    {
        outcome.image = loadImage();

        if (threadShouldExit())
            return;
    }

    outcome.status = status.load();
    handOver (std::move (outcome));
}

bool AsyncUrl::loadText()
{
    // Cleared on every run: a run that gets no reply must not report the last one's.
    result.clear();

    if (isWebAddress (url))
    {
        juce::WebInputStream stream (url, false);
        stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

        {
            const juce::ScopedLock lock (streamLock);

            if (threadShouldExit())
                return false;

            currentStream = &stream;
        }

        juce::MemoryBlock data;
        bool complete = false;

        if (stream.connect (nullptr))
        {
            status = juce::jmax (0, stream.getStatusCode());
            complete = readAll (stream, data, maximumTextBytes);
        }

        {
            const juce::ScopedLock lock (streamLock);
            currentStream = nullptr;
        }

        if (complete)
            result = textOfReply (data.getData(), data.getSize());
    }

    return ! (threadShouldExit() || cancelled.load());
}

juce::String AsyncUrl::textOfReply (const void* data, size_t size)
{
    if (size > (size_t) maximumTextBytes || ! platform::isValidUtf8 (data, size))
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);
}

juce::Image AsyncUrl::loadImage()
{
    juce::MemoryBlock data;
    bool complete = false;

    if (url.isLocalFile())
    {
        const auto file = url.getLocalFile();

        if (file.existsAsFile() && file.getSize() <= maximumImageBytes)
            if (auto stream = file.createInputStream())
                complete = readAll (*stream, data, maximumImageBytes);
    }
    else if (isWebAddress (url))
    {
        juce::WebInputStream stream (url, false);
        stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

        {
            const juce::ScopedLock lock (streamLock);

            if (threadShouldExit())
                return {};

            currentStream = &stream;
        }

        if (stream.connect (nullptr))
        {
            const int code = stream.getStatusCode();
            complete = code >= 200 && code < 300 && readAll (stream, data, maximumImageBytes);
        }

        const juce::ScopedLock lock (streamLock);
        currentStream = nullptr;
    }

    if (! complete || data.isEmpty() || threadShouldExit())
        return {};

    return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
}

bool AsyncUrl::readAll (juce::InputStream& stream, juce::MemoryBlock& into, int limit)
{
    const auto total = stream.getTotalLength();

    if (total > limit)
        return false;

    constexpr int chunkSize = 8192;
    juce::HeapBlock<char> chunk (chunkSize);
    juce::MemoryOutputStream out (into, false);

    while (! threadShouldExit())
    {
        const int read = stream.read (chunk.get(), chunkSize);

        if (read <= 0)
            return ! threadShouldExit();

        if (out.getDataSize() + (size_t) read > (size_t) limit)
            return false;

        out.write (chunk.get(), (size_t) read);

        const int totalBytes = total > 0 ? (int) total : -1;
        const float fraction = total > 0 ? (float) out.getDataSize() / (float) total : 0.0f;

        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->asyncUrlProgress (*this, totalBytes, fraction);
    }

    return false;
}

void AsyncUrl::handOver (Outcome outcome)
{
    // Posted rather than called under the message-manager lock: this thread never waits for the
    // message thread, and the message finds this request only through the run's link, which
    // stop() and the destructor cut on the message thread before anything goes.
    juce::MessageManager::callAsync ([link = runLink, outcome = std::move (outcome)] {
        if (auto* request = link->request)
            request->tellListeners (link, outcome);
    });
}

void AsyncUrl::tellListeners (const std::shared_ptr<Link>& link, const Outcome& outcome)
{
    fetching = false;

    const bool succeeded = outcome.text.isNotEmpty() && outcome.status >= 200 && outcome.status < 300;

    // A listener may stop or delete this request: the link, cut then, is checked before each call.
    for (int i = listeners.size(); --i >= 0 && link->request != nullptr;)
    {
        auto* listener = listeners.getUnchecked (i);

        if (outcome.mode == Mode::image)
            listener->asyncUrlImageLoaded (*this, outcome.image);
        else if (succeeded)
            listener->asyncUrlFinished (*this, outcome.text);
        else
            listener->asyncUrlFailed (*this, juce::String (outcome.status));
    }
}
