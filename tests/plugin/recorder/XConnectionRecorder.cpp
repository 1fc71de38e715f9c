#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

// Preloaded into a program (LD_PRELOAD), this library refuses every connection the program
// tries to an X server, local or over TCP, and writes a line for each to the file named by
// QVN_X_CONNECTIONS: a display the program reaches for shows there, and no server is reached.

namespace
{
bool isXServer (const sockaddr* address, socklen_t length)
{
    if (address == nullptr)
        return false;

    if (address->sa_family == AF_UNIX && length > offsetof (sockaddr_un, sun_path))
    {
        // An abstract name starts with a zero byte: the whole length is searched.
        const auto* local = reinterpret_cast<const sockaddr_un*> (address);
        const auto pathLength = (size_t) length - offsetof (sockaddr_un, sun_path);
        return memmem (local->sun_path, pathLength, ".X11-unix", 9) != nullptr;
    }

    in_port_t port = 0;

    if (address->sa_family == AF_INET && length >= sizeof (sockaddr_in))
        port = reinterpret_cast<const sockaddr_in*> (address)->sin_port;
    else if (address->sa_family == AF_INET6 && length >= sizeof (sockaddr_in6))
        port = reinterpret_cast<const sockaddr_in6*> (address)->sin6_port;

    return ntohs (port) >= 6000 && ntohs (port) < 6064;
}

void record (const sockaddr* address)
{
    const auto* path = getenv ("QVN_X_CONNECTIONS");

    if (path == nullptr)
        return;

    if (auto* file = fopen (path, "a"))
    {
        fprintf (file, "connection to an X server (family %d)\n", (int) address->sa_family);
        fclose (file);
    }
}
} // namespace

// Visible, although the build hides every symbol: the program's calls must find it first.
extern "C" __attribute__ ((visibility ("default"))) int connect (int socket, const sockaddr* address, socklen_t length)
{
    if (isXServer (address, length))
    {
        record (address);
        errno = ECONNREFUSED;
        return -1;
    }

    using Connect = int (*) (int, const sockaddr*, socklen_t);
    static const auto next = reinterpret_cast<Connect> (dlsym (RTLD_NEXT, "connect"));
    return next (socket, address, length);
}
