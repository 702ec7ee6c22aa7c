#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace platform
{
// Work handed to the message thread without waking it for nothing: any thread, the audio
// thread included, raises the signal; the framework's event loop, which sleeps on the signal's
// file descriptor among its others, runs the callback once on the message thread for the raises
// made before the run began. Raising takes no lock and allocates nothing: the first raise after
// a run writes to an eventfd, which never blocks; the others only read a flag.
//
// Raises are kept while the signal is not listened to; listen() makes the event loop run the
// callback from then on (at once when raised before), until stopListening() or destruction.
// Without a message manager there is no event loop, and the callback never runs: whoever owns
// the work does it by hand. The callback neither listens nor stops listening.
//
// Stopping waits for a run under way on another thread to end, and no run begins after it: the
// event loop may still hold the callback it took for a round in which another descriptor's
// callback (a message-manager lock's message) let the owner go, and the descriptor outlives the
// signal for as long as it does.
class MessageThreadSignal
{
public:
    explicit MessageThreadSignal (std::function<void()> callback);
    ~MessageThreadSignal();

    MessageThreadSignal (const MessageThreadSignal&) = delete;
    MessageThreadSignal& operator= (const MessageThreadSignal&) = delete;

    void raise() noexcept;

    void listen();
    void stopListening();
    bool isListening() const noexcept { return listening; }

private:
    // What the event loop's callback reaches, shared with it.
    struct Shared
    {
        explicit Shared (std::function<void()> callbackToRun);
        ~Shared();

        // Runs the callback unless stopped; the event loop's thread.
        void run();

        const std::function<void()> callback;
        const int fd;
        std::atomic<bool> raised { false };
        std::mutex running;  // held by a run, and by stopping
        bool active = false; // guarded by running
    };

    std::shared_ptr<Shared> shared;
    bool listening = false;
};
} // namespace platform
