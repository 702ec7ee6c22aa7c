#include "platform/MessageThreadSignal.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform
{
MessageThreadSignal::MessageThreadSignal (std::function<void()> callbackToRun)
    : callback (std::move (callbackToRun)), fd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

MessageThreadSignal::~MessageThreadSignal()
{
    stopListening();

    if (fd >= 0)
        ::close (fd);
}

void MessageThreadSignal::raise() noexcept
{
    if (raised.exchange (true, std::memory_order_acq_rel))
        return;

    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
}

void MessageThreadSignal::listen()
{
    if (listening || fd < 0 || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { handleRaise(); });
    listening = true;
}

void MessageThreadSignal::stopListening()
{
    if (! std::exchange (listening, false))
        return;

    juce::LinuxEventLoop::unregisterFdCallback (fd);
}

void MessageThreadSignal::handleRaise()
{
    // Emptied before the flag is cleared, and the flag before the work: a raise made from here
    // on writes again and brings another run.
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read (fd, &count, sizeof (count));
    raised.store (false, std::memory_order_release);
    callback();
}
} // namespace platform
