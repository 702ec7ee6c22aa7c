#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// A Unix socket of the test's own, at the given path, that a client takes for a session bus
// which never says a word: one that listens and never accepts, with room in its queue for the
// client's connection or with its queue full (so that a connect has to wait for a place); one
// that accepts every connection on a thread of its own and keeps it open in silence; or one that
// accepts the first so and then fills its queue. Closed, with every connection it took, when the
// object goes.
class StalledSocket
{
public:
    enum class Kind
    {
        neverAccepts,
        queueFull,
        acceptsAndNeverAnswers,
        acceptsOneThenQueueFull
    };

    StalledSocket (const std::string& path, Kind kind);
    ~StalledSocket();

    StalledSocket (const StalledSocket&) = delete;
    StalledSocket& operator= (const StalledSocket&) = delete;

    bool isListening() const { return listening; }

    // The socket as a bus address: "unix:path=...".
    std::string address() const { return "unix:path=" + path; }

    // Connections accepted so far (the accepting kinds only).
    int connectionsAccepted() const { return accepted.load(); }

    // Whether a connection has been accepted, waiting up to twenty seconds for one.
    bool waitForAConnection() const;

private:
    const std::string path;
    int listener = -1;
    int filler = -1; // the connection that fills the queue
    int wakeFd = -1;
    bool bound = false;
    bool listening = false;
    std::atomic<int> accepted { 0 };
    std::vector<int> connections; // the accepting thread's
    std::thread acceptor;
};
