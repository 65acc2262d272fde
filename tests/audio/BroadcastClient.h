#pragma once

// A plain TCP client of the broadcast listener on the loopback, for tests
// that look at the bytes a listener receives.
#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace korvo::test {

// A TCP connection to the listener on the loopback.
class Client {
public:
    explicit Client(std::uint32_t port, int receiveBuffer = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        timeval timeout{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { Close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return connected_; }
    void Send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
    // Reads until the end of the response head (or the close); the head.
    std::string ReadHead()
    {
        while (received_.find("\r\n\r\n") == std::string::npos) {
            if (!ReadSome())
                break;
        }
        auto end = received_.find("\r\n\r\n");
        std::string head = received_.substr(0, end == std::string::npos ? received_.size() : end + 4);
        received_.erase(0, head.size());
        return head;
    }
    // Reads at least `bytes` more; false when the stream ends first.
    bool ReadBody(std::size_t bytes)
    {
        while (received_.size() < bytes) {
            if (!ReadSome())
                return false;
        }
        received_.clear();
        return true;
    }
    // Reads until at least `bytes` are held (or the stream ends) and hands
    // them over; what a listener received so far.
    std::string Take(std::size_t bytes)
    {
        while (received_.size() < bytes && ReadSome()) {
        }
        return std::move(received_);
    }
    // True when the server closed the connection (bounded by the timeout).
    bool ClosedByServer()
    {
        while (ReadSome()) {
            received_.clear();
        }
        return eof_;
    }
    // Waits, without reading, until the server closes or resets the
    // connection.
    bool WaitForServerClose(std::chrono::milliseconds timeout)
    {
        pollfd p{fd_, POLLRDHUP, 0};
        return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0 &&
               (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
    }
    // Everything after the response head until the server closes.
    std::string ReadToEnd()
    {
        while (ReadSome()) {
        }
        return std::move(received_);
    }
    // Closes with a reset, as a listener that crashes does.
    void Abort()
    {
        linger hard{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        Close();
    }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    bool ReadSome()
    {
        char chunk[16384];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n == 0)
            eof_ = true;
        if (n <= 0)
            return false;
        received_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    bool eof_ = false;
    std::string received_;
};

inline std::string StatusLine(const std::string& head)
{
    return head.substr(0, head.find("\r\n"));
}

} // namespace korvo::test
