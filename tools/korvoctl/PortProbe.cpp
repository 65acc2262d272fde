/*
 * Tells whether a TCP port is taken by binding a short-lived socket to it and closing that again.
 * The first try is an IPv6 socket that covers IPv4 too, and a host without IPv6 gets a plain IPv4
 * try. Errors other than EADDRINUSE, such as lacking the right to a low port, count as not in use.
 */
#include "tools/korvoctl/PortProbe.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvo::ctl {
namespace {

// errno of binding `port` on every address of `family`; 0 when it binds.
int BindError(int family, std::uint32_t port)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    // Connections lingering in TIME_WAIT then do not make the port look taken.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int result = 0;
    if (family == AF_INET6) {
        int zero = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        sockaddr_in6 addr{};
        addr.sin6_family = AF_INET6;
        addr.sin6_addr = in6addr_any;
        addr.sin6_port = htons(static_cast<std::uint16_t>(port));
        result = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } else {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        result = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    // Read before close, which may change errno.
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

bool IsPortInUse(std::uint32_t port)
{
    // Also keeps the 16-bit cast from wrapping: 65616 would probe port 80.
    if (port == 0 || port > 65535)
        return false;
    int error = BindError(AF_INET6, port);
    if (error == EAFNOSUPPORT || error == EADDRNOTAVAIL)
        error = BindError(AF_INET, port);
    return error == EADDRINUSE;
}

} // namespace korvo::ctl
