/*
 * Sets up a Unix stream socket that stalls its clients in one of four ways. The constructor goes
 * through socket, bind and listen, then for some kinds connects a filler to its own socket or
 * starts an accepting thread; a step that fails stops the ones after it and leaves the listening
 * flag false instead of throwing. The thread reports to the caller through the atomic count, and
 * the destructor wakes it through an eventfd and joins it before closing any descriptor.
 */
#include "tests/support/StalledSocket.h"

#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

StalledSocket::StalledSocket (const std::string& pathToUse, Kind kind) : path (pathToUse)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;

    // The path needs room for its closing zero: with the 108 bytes of sun_path on Linux, 107
    // characters pass and 108 return here, not listening.
    if (path.size() >= sizeof (address.sun_path))
        return;

    path.copy (address.sun_path, sizeof (address.sun_path) - 1);
    const auto* socketAddress = reinterpret_cast<const sockaddr*> (&address);

    // A backlog of 0 leaves room for one connection that is not accepted.
    listener = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bound = listener >= 0 && ::bind (listener, socketAddress, sizeof (address)) == 0;
    listening = bound && ::listen (listener, kind == Kind::acceptsAndNeverAnswers ? 16 : 0) == 0;

    if (listening && kind == Kind::queueFull)
    {
        filler = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        listening = filler >= 0 && ::connect (filler, socketAddress, sizeof (address)) == 0;
    }

    if (listening && (kind == Kind::acceptsAndNeverAnswers || kind == Kind::acceptsOneThenQueueFull))
    {
        wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
        listening = wakeFd >= 0;

        if (listening)
            acceptor = std::thread ([this, kind, address] {
                pollfd watched[] = { { listener, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };

                // Without a timeout, poll sleeps until a client connects or the destructor writes
                // to wakeFd.
                while (::poll (watched, 2, -1) >= 0 && watched[1].revents == 0)
                    if ((watched[0].revents & POLLIN) != 0)
                    {
                        const auto connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

                        if (connection < 0)
                            continue;

                        // Only this thread touches the vector until it is joined, so it needs no
                        // lock.
                        connections.push_back (connection);

                        // The queue is full before the connection is counted; poll passes over
                        // a negative descriptor.
                        if (kind == Kind::acceptsOneThenQueueFull)
                        {
                            filler = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                            ::connect (filler, reinterpret_cast<const sockaddr*> (&address), sizeof (address));
                            watched[0].fd = -1;
                        }

                        ++accepted;
                    }
            });
    }
}

StalledSocket::~StalledSocket()
{
    if (acceptor.joinable())
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
        // Joined before anything is closed, since the thread still polls listener and wakeFd and
        // may write filler and connections.
        acceptor.join();
    }

    for (const auto fd : connections)
        ::close (fd);

    for (const auto fd : { filler, wakeFd, listener })
        if (fd >= 0)
            ::close (fd);

    // Only a successful bind made the file; after a failed one, whatever lies at the path is not
    // this object's to delete.
    if (bound)
        ::unlink (path.c_str());
}

bool StalledSocket::waitForAConnection() const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (accepted.load() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    return accepted.load() > 0;
}
