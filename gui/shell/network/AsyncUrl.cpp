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
    if (isThreadRunning())
        return;

    // A finished run's thread may not have been joined yet.
    waitForThreadToExit (-1);

    mode = newMode;
    status = -1;
    cancelled = false;
    url = address;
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
}

//==============================================================================
void AsyncUrl::run()
{
    status = 0;

    if (mode == Mode::text)
    {
        if (loadText())
            notifyListeners ({});

        return;
    }

    const auto image = loadImage();

    if (! threadShouldExit())
        notifyListeners (image);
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

void AsyncUrl::notifyListeners (const juce::Image& image)
{
    // Stopping the thread while it waits for the lock ends the wait: nobody is told.
    const juce::MessageManagerLock lock (this);

    if (! lock.lockWasGained())
        return;

    const int code = status.load();
    const bool succeeded = result.isNotEmpty() && code >= 200 && code < 300;

    for (int i = listeners.size(); --i >= 0;)
    {
        auto* listener = listeners.getUnchecked (i);

        if (mode == Mode::image)
            listener->asyncUrlImageLoaded (*this, image);
        else if (succeeded)
            listener->asyncUrlFinished (*this, result);
        else
            listener->asyncUrlFailed (*this, juce::String (code));
    }
}
