#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace shellTest
{
// A tiny HTTP server on 127.0.0.1 for the fetch and update tests: it answers one connection at
// a time as its reply says and records the request targets it saw. A stalled reply sends
// nothing and holds the connection until the server goes.
class LocalHttpServer : private juce::Thread
{
public:
    enum class Reply
    {
        text,    // status and body as set
        stalled, // accepts, reads the request, sends nothing
        huge     // 200 with a body of hugeBytes
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    int getPort() const noexcept { return port; }
    juce::String getBase() const { return "http://127.0.0.1:" + juce::String (port) + "/"; }

    void setReply (Reply kind, int status = 200, const juce::String& body = {});

    // The request targets seen, in order ("/api/version.php?p=...").
    juce::StringArray getTargets() const;
    int getConnectionCount() const noexcept { return connections.load(); }

    static constexpr int hugeBytes = 1024 * 1024;

    // A port on 127.0.0.1 that refuses connections.
    static int refusedPort();

private:
    void run() override;
    void serve (juce::StreamingSocket& client);

    juce::StreamingSocket listener;
    int port = 0;

    mutable juce::CriticalSection lock;
    Reply reply = Reply::text;
    int status = 200;
    juce::String body;
    juce::StringArray targets;
    std::atomic<int> connections { 0 };
    juce::WaitableEvent released;
};
} // namespace shellTest
