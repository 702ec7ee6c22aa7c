#pragma once

#include <atomic>
#include <functional>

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
// the work does it by hand. The owner listens and stops where the message thread cannot be
// running the callback: on the message thread, or under the framework's message-manager lock.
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
    void handleRaise();

    const std::function<void()> callback;
    const int fd;
    std::atomic<bool> raised { false };
    bool listening = false;
};
} // namespace platform
