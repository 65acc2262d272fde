#pragma once

#include "audio/BroadcastServer.h"
#include "audio/RecordingBranch.h"
#include "bench/BenchSupport.h"
#include "wavwriter/PcmDestFactory.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// A live broadcast and the loopback clients the broadcast benchmarks time it with.
namespace korvo::bench {

using BenchClock = std::chrono::steady_clock;

inline double SecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// A connected TCP socket to `port` on the loopback, or -1.
inline int ConnectLoopback(std::uint32_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

inline std::string HttpGet(const std::string& path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: bench\r\n\r\n";
}

// Seconds from connecting to `bytes` of the stream after the response
// head; negative when they did not come.
inline double TimeToStreamBytes(std::uint32_t port, const std::string& path, std::size_t bytes)
{
    const auto start = BenchClock::now();
    const int fd = ConnectLoopback(port);
    if (fd < 0)
        return -1.0;
    const std::string request = HttpGet(path);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    char chunk[4096];
    while (received.find("\r\n\r\n") == std::string::npos ||
           received.size() < received.find("\r\n\r\n") + 4 + bytes) {
        pollfd p{fd, POLLIN, 0};
        const ssize_t n = poll(&p, 1, 10000) > 0 ? recv(fd, chunk, sizeof chunk, 0) : -1;
        if (n <= 0) {
            close(fd);
            return -1.0;
        }
        received.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return SecondsSince(start);
}

// A live WMA broadcast of a test tone on a port the system chose; with
// `openStreams` its audio also feeds the open-format streams, as the engine
// wires it.
class LiveBroadcast {
public:
    explicit LiveBroadcast(WmaConfig config, bool openStreams = false)
    {
        const RecordingTarget target{kFormatKindWma, config, {}, true, {}};
        if (Failed(branch_.Build(source_.Pipeline(), source_.TeePad(), target)) ||
            Failed(server_.Open(port_))) {
            std::fprintf(stderr, "broadcast: could not start\n");
            std::exit(1);
        }
        if (openStreams)
            branch_.SetAudioTap([this](GstSample* sample) { server_.PushAudio(sample); });
        server_.SetSink(branch_.Writer()->NetworkSink());
        gst_element_set_state(source_.Pipeline(), GST_STATE_PLAYING);
    }
    ~LiveBroadcast()
    {
        branch_.Finish();
        server_.Close();
        server_.SetSink(nullptr);
    }
    LiveBroadcast(const LiveBroadcast&) = delete;
    LiveBroadcast& operator=(const LiveBroadcast&) = delete;

    std::uint32_t Port() const { return port_; }
    CBroadcastServer& Server() { return server_; }

private:
    LiveToneTee source_;
    CRecordingBranch branch_{pcmdest::kFactoryName};
    CBroadcastServer server_;
    std::uint32_t port_ = 0;
};

} // namespace korvo::bench
