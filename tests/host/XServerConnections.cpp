/*
 * Stands in front of the C library's connect() for the whole process and decides by address what
 * happens to a call. Unix socket paths that begin with the X server's folder and TCP ports 6000 to
 * 6063 count as attempts; other addresses pass through unchanged. Until sendTo() is called the
 * attempts are only counted. After it they go to the target display's socket or fail with
 * ECONNREFUSED. The atomics carry the count and the chosen target between threads.
 */
#include "tests/host/XServerConnections.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace
{
constexpr const char* socketFolder = "/tmp/.X11-unix/X";
constexpr int firstTcpPort = 6000;
constexpr int lastTcpPort = 6063;

std::atomic<int> attemptCount { 0 };
std::atomic<bool> redirecting { false };
std::atomic<int> target { -1 };

using Connect = int (*) (int, const sockaddr*, socklen_t);

int connectForReal (int fd, const sockaddr* address, socklen_t length)
{
    // RTLD_NEXT finds the definition after this program's own; calling connect() by name here
    // would recurse without end.
    static const auto next = reinterpret_cast<Connect> (dlsym (RTLD_NEXT, "connect"));
    return next (fd, address, length);
}

// The path of a Unix socket address, the abstract namespace's leading zero byte left out.
std::string unixPath (const sockaddr* address, socklen_t length, bool& isAbstract)
{
    const auto* unixAddress = reinterpret_cast<const sockaddr_un*> (address);
    const auto offset = offsetof (sockaddr_un, sun_path);

    // An unnamed socket's address stops before sun_path, so there is no path to read.
    if (length <= offset)
        return {};

    const auto size = (size_t) length - offset;
    isAbstract = unixAddress->sun_path[0] == '\0';
    const char* start = unixAddress->sun_path + (isAbstract ? 1 : 0);
    // The path need not end in a zero byte, so the given length bounds the search for one.
    const auto available = size - (isAbstract ? 1 : 0);
    return std::string (start, strnlen (start, available));
}

bool isXServerPort (const sockaddr* address)
{
    int port = 0;

    if (address->sa_family == AF_INET)
        port = ntohs (reinterpret_cast<const sockaddr_in*> (address)->sin_port);
    else if (address->sa_family == AF_INET6)
        port = ntohs (reinterpret_cast<const sockaddr_in6*> (address)->sin6_port);

    return port >= firstTcpPort && port <= lastTcpPort;
}
} // namespace

// Seen by the libraries whatever visibility the program's symbols have by default.
extern "C" __attribute__ ((visibility ("default"))) int connect (int fd, const sockaddr* address, socklen_t length)
{
    if (address == nullptr)
        return connectForReal (fd, address, length);

    if (address->sa_family == AF_UNIX)
    {
        bool isAbstract = false;
        const auto path = unixPath (address, length, isAbstract);

        if (path.rfind (socketFolder, 0) != 0)
            return connectForReal (fd, address, length);

        attemptCount.fetch_add (1);

        if (! redirecting.load())
            return connectForReal (fd, address, length);

        if (target.load() < 0)
        {
            errno = ECONNREFUSED;
            return -1;
        }

        const auto redirected = std::string (socketFolder) + std::to_string (target.load());
        sockaddr_un replacement {};
        replacement.sun_family = AF_UNIX;
        const auto start = isAbstract ? 1 : 0;
        std::memcpy (replacement.sun_path + start, redirected.c_str(), redirected.size());
        // A file path counts its closing zero byte, but in an abstract name each counted byte is
        // part of the name. With target 5 both forms add one byte to the 17 of /tmp/.X11-unix/X5.
        const auto replacementLength =
            (socklen_t) (offsetof (sockaddr_un, sun_path) + (size_t) start + redirected.size() + (isAbstract ? 0 : 1));
        return connectForReal (fd, reinterpret_cast<const sockaddr*> (&replacement), replacementLength);
    }

    if (isXServerPort (address))
    {
        attemptCount.fetch_add (1);

        // A TCP socket cannot take a Unix address, so redirecting refuses here whatever the
        // target.
        if (redirecting.load())
        {
            errno = ECONNREFUSED;
            return -1;
        }
    }

    return connectForReal (fd, address, length);
}

namespace xserverconnections
{
int attempts()
{
    return attemptCount.load();
}

void sendTo (int displayNumber)
{
    // Set before the flag, so that a thread which sees redirecting also sees the target.
    target = displayNumber;
    redirecting = true;
}
} // namespace xserverconnections
