#include "platform/MessageThreadSignal.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform
{
MessageThreadSignal::Shared::Shared (std::function<void()> callbackToRun)
    : callback (std::move (callbackToRun)), fd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

MessageThreadSignal::Shared::~Shared()
{
    if (fd >= 0)
        ::close (fd);
}

void MessageThreadSignal::Shared::run()
{
    const std::lock_guard<std::mutex> guard (running);

    if (! active)
        return;

    // Emptied before the flag is cleared, and the flag before the work: a raise made from here
    // on writes again and brings another run.
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read (fd, &count, sizeof (count));
    raised.store (false, std::memory_order_release);
    callback();
}

MessageThreadSignal::MessageThreadSignal (std::function<void()> callback)
    : shared (std::make_shared<Shared> (std::move (callback)))
{
}

MessageThreadSignal::~MessageThreadSignal()
{
    stopListening();
}

void MessageThreadSignal::raise() noexcept
{
    if (shared->raised.exchange (true, std::memory_order_acq_rel))
        return;

    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (shared->fd, &one, sizeof (one));
}

void MessageThreadSignal::listen()
{
    if (listening || shared->fd < 0 || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> guard (shared->running);
        shared->active = true;
    }

    juce::LinuxEventLoop::registerFdCallback (shared->fd, [state = shared] (int) { state->run(); });
    listening = true;
}

void MessageThreadSignal::stopListening()
{
    if (! std::exchange (listening, false))
        return;

    {
        const std::lock_guard<std::mutex> guard (shared->running);
        shared->active = false;
    }

    juce::LinuxEventLoop::unregisterFdCallback (shared->fd);
}
} // namespace platform
