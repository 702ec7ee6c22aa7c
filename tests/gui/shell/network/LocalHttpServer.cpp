/*
 * Answers HTTP requests on a loopback port the system picks, so that tests can set the reply and
 * read back what was asked. The port is bound before the thread starts; run() then accepts one
 * client at a time, and serve() notes its target and copies the reply under the lock the test's
 * own calls take. Destruction has to wake both waits of the thread, accepting and stalling.
 */
#include "tests/gui/shell/network/LocalHttpServer.h"

#include <cstdlib>

namespace shellTest
{
LocalHttpServer::LocalHttpServer() : juce::Thread ("test http")
{
    // A proxy named in the environment must not stand between the tests and this server.
    setenv ("no_proxy", "127.0.0.1", 1);
    setenv ("NO_PROXY", "127.0.0.1", 1);

    listener.createListener (0, "127.0.0.1");
    port = listener.getBoundPort();
    startThread();
}

LocalHttpServer::~LocalHttpServer()
{
    // Set before the two wake-ups, so that run() finds the flag when serve() or the accept
    // returns.
    signalThreadShouldExit();
    released.signal();
    listener.close();
    // Longer than the 5000 ms that serve() may wait for a client that sends nothing.
    stopThread (10000);
}

void LocalHttpServer::setReply (Reply kind, int newStatus, const juce::String& newBody)
{
    const juce::ScopedLock sl (lock);
    reply = kind;
    status = newStatus;
    body = newBody;
}

juce::StringArray LocalHttpServer::getTargets() const
{
    const juce::ScopedLock sl (lock);
    return targets;
}

int LocalHttpServer::refusedPort()
{
    juce::StreamingSocket socket;
    socket.createListener (0, "127.0.0.1");
    const int free = socket.getBoundPort();
    socket.close();
    return free;
}

void LocalHttpServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

        if (client == nullptr)
            return;

        // Counted before the request is read, so a stalled client counts too.
        ++connections;
        serve (*client);
    }
}

void LocalHttpServer::serve (juce::StreamingSocket& client)
{
    juce::MemoryBlock request;
    char buffer[1024];

    while (! request.toString().contains ("\r\n\r\n"))
    {
        if (client.waitUntilReady (true, 5000) != 1)
            return;

        const int read = client.read (buffer, (int) sizeof (buffer), false);

        if (read <= 0)
            return;

        request.append (buffer, (size_t) read);
    }

    const auto firstLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);

    Reply kind;
    int code;
    juce::String text;

    {
        const juce::ScopedLock sl (lock);
        // "GET /a?p=1 HTTP/1.1" gives "/a?p=1", the text between the first and the last space.
        targets.add (firstLine.fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (" ", false, false));
        kind = reply;
        code = status;
        text = body;
    }

    if (kind == Reply::stalled)
    {
        // -1 sets no time limit; the destructor's signal ends the wait.
        released.wait (-1);
        return;
    }

    juce::MemoryBlock content;

    if (kind == Reply::huge)
        content.setSize (hugeBytes, true);
    else
        content.append (text.toRawUTF8(), text.getNumBytesAsUTF8());

    const juce::String head = "HTTP/1.1 " + juce::String (code) + " Status\r\nContent-Type: text/plain\r\n"
                              + "Content-Length: " + juce::String ((juce::int64) content.getSize())
                              + "\r\nConnection: close\r\n\r\n";

    client.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());

    if (content.getSize() > 0)
        client.write (content.getData(), (int) content.getSize());
}
} // namespace shellTest
