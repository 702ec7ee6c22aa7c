#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace platform
{
// Work handed to the message thread without waking it for nothing: any thread, the audio
// thread included, raises the signal; the framework's event loop, which sleeps on the signals'
// file descriptor among its others, runs the callback once on the message thread for the raises
// made before the run began. Raising takes no lock and allocates nothing: the first raise after
// a run writes to an eventfd, which never blocks; the others only read a flag.
//
// Raises are kept while the signal is not listened to; listen() makes the event loop run the
// callback from then on (at once when raised before), until stopListening() or destruction.
// Without a message manager there is no event loop, and the callback never runs: whoever owns
// the work does it by hand.
//
// Listening and stopping may happen on any thread but the audio thread. Every signal of the
// process shares one descriptor, which only the message thread hands to the event loop, once for
// the loop's lifetime: the event loop tells its listeners of every change of its descriptors on
// the changing thread, and neither its listener list nor a VST3 host's run loop, which such a
// listener updates, may be reached from another thread.
//
// Stopping waits for a run under way on another thread to end, and no run begins after it: the
// event loop may have taken the signal for a round in which another descriptor's callback (a
// message-manager lock's message) let the owner go.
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
    bool isListening() const noexcept { return listening.load(); }

private:
    // The signal's part that the event loop's round reaches; the process-wide descriptor's owner.
    struct Shared;
    class Dispatcher;

    std::shared_ptr<Shared> shared;
    std::atomic<bool> listening { false };
};
} // namespace platform
