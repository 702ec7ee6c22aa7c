#include "platform/MessageThreadSignal.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform
{
struct MessageThreadSignal::Shared
{
    explicit Shared (std::function<void()> callbackToRun) : callback (std::move (callbackToRun)) {}

    // Runs the callback unless stopped; the message thread.
    void run()
    {
        const std::lock_guard<std::mutex> guard (running);

        if (! active)
            return;

        // Cleared before the work: a raise made from here on writes again and brings another run.
        // An exchange, not a store: a raise that found the flag still set wrote nothing, and the
        // work must then see what that raise announced. Reading the raise's own write orders it
        // before the work; a plain store lets the work's reads go first (a store may wait in the
        // processor's buffer while later loads are served).
        raised.exchange (false, std::memory_order_acq_rel);
        callback();
    }

    const std::function<void()> callback;
    std::atomic<bool> raised { false };
    std::mutex running;  // held by a run, and by stopping
    bool active = false; // guarded by running
};

// The descriptor every signal of the process writes to, and the signals listened to. Made on
// first use and never destroyed: the event loop holds its callback for as long as it lives.
class MessageThreadSignal::Dispatcher
{
public:
    static Dispatcher& instance()
    {
        static auto* const dispatcher = new Dispatcher();
        return *dispatcher;
    }

    bool isUsable() const noexcept { return fd >= 0; }

    void wake() const noexcept
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
    }

    void add (std::shared_ptr<Shared> signal)
    {
        const std::lock_guard<std::mutex> guard (lock);
        signals.push_back (std::move (signal));
    }

    void remove (const std::shared_ptr<Shared>& signal)
    {
        const std::lock_guard<std::mutex> guard (lock);
        signals.erase (std::remove (signals.begin(), signals.end(), signal), signals.end());
    }

    // Makes the framework's event loop watch the descriptor: at once on the message thread,
    // otherwise through a message to it. A loop made after an earlier one ended (the framework
    // shut down and started again) does not know the descriptor yet.
    void attach()
    {
        auto* const messageManager = juce::MessageManager::getInstanceWithoutCreating();

        if (messageManager == nullptr || isAttached())
            return;

        if (messageManager->isThisTheMessageThread())
            attachOnMessageThread();
        else
            juce::MessageManager::callAsync ([] { instance().attachOnMessageThread(); });
    }

private:
    Dispatcher() : fd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    bool isAttached() const
    {
        const auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
        return std::find (fds.begin(), fds.end(), fd) != fds.end();
    }

    // Several messages may have been posted before the first one ran.
    void attachOnMessageThread()
    {
        if (! isAttached())
            juce::LinuxEventLoop::registerFdCallback (fd, [] (int) { instance().dispatch(); });
    }

    // The message thread: runs every signal raised since the descriptor was last emptied.
    void dispatch()
    {
        // Emptied before the flags are read: a raise made after this writes again.
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read (fd, &count, sizeof (count));

        std::vector<std::shared_ptr<Shared>> due;

        {
            const std::lock_guard<std::mutex> guard (lock);

            for (const auto& signal : signals)
                if (signal->raised.load (std::memory_order_acquire))
                    due.push_back (signal);
        }

        // Without the lock: a callback may let a signal go, or listen to another.
        for (const auto& signal : due)
            signal->run();
    }

    const int fd;
    std::mutex lock;
    std::vector<std::shared_ptr<Shared>> signals; // listened to; guarded by lock
};

MessageThreadSignal::MessageThreadSignal (std::function<void()> callback)
    : shared (std::make_shared<Shared> (std::move (callback)))
{
    // Made here, never by a first raise on the audio thread.
    Dispatcher::instance();
}

MessageThreadSignal::~MessageThreadSignal()
{
    stopListening();
}

void MessageThreadSignal::raise() noexcept
{
    if (! shared->raised.exchange (true, std::memory_order_acq_rel))
        Dispatcher::instance().wake();
}

void MessageThreadSignal::listen()
{
    auto& dispatcher = Dispatcher::instance();

    if (! dispatcher.isUsable() || juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || listening.exchange (true))
        return;

    {
        const std::lock_guard<std::mutex> guard (shared->running);
        shared->active = true;
    }

    dispatcher.add (shared);
    dispatcher.attach();

    // A raise made before the signal was listened to woke a round that passed it by.
    if (shared->raised.load (std::memory_order_acquire))
        dispatcher.wake();
}

void MessageThreadSignal::stopListening()
{
    if (! listening.exchange (false))
        return;

    {
        const std::lock_guard<std::mutex> guard (shared->running);
        shared->active = false;
    }

    Dispatcher::instance().remove (shared);
}
} // namespace platform
