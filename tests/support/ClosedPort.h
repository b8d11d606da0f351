/*
 * Finds a port by binding a socket to loopback port 0, which lets the system pick a free one, then
 * reads the number back and closes the socket without listening on it.
 */
#pragma once

#ifdef _WIN32
#include <winsock2.h>
using socklen_t = int;
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace lumeto::testing {

// A loopback port that nothing listens on.
inline int closedPort() {
#ifdef _WIN32
    // Windows needs this before the first socket call.
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
#endif
    const auto fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
#ifdef _WIN32
    ::closesocket(fd);
#else
    ::close(fd);
#endif
    return ntohs(a.sin_port);
}

} // namespace lumeto::testing
