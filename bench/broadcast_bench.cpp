// Network broadcast under load: the WMA writers fed with live audio in the
// capture format, serving 200 loopback listeners for 60 s. The listeners
// run in a child process (one thread reading every socket), so the figure
// is the broadcast's own: its CPU as a share of one core, next to the same
// broadcast without listeners measured in the same run. Target: no listener
// dropped and under 25 % of one core.
//
// Usage: broadcast_bench [seconds, default 60] [listeners, default 200]
#include "audio/BroadcastServer.h"
#include "audio/RecordingBranch.h"
#include "bench/BenchSupport.h"
#include "wavwriter/PcmDestFactory.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>
#include <netinet/in.h>
#include <signal.h>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The listeners: connect, ask for the stream, then read everything until
// killed. Writes one byte to `ready` once every listener got its 200.
[[noreturn]] void RunListeners(int portPipe, int ready, int count)
{
    std::uint32_t port = 0;
    if (read(portPipe, &port, sizeof port) != sizeof port)
        _exit(1);
    int epoll = epoll_create1(0);
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            _exit(2);
        const char request[] = "GET / HTTP/1.1\r\nHost: bench\r\n\r\n";
        send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        char head[256];
        if (recv(fd, head, 12, MSG_WAITALL) != 12 || std::string(head, 12) != "HTTP/1.1 200")
            _exit(3);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
        fds.push_back(fd);
    }
    char one = 1;
    if (write(ready, &one, 1) != 1)
        _exit(4);
    std::vector<epoll_event> events(static_cast<std::size_t>(count));
    static char buffer[65536];
    while (true) {
        int n = epoll_wait(epoll, events.data(), count, -1);
        for (int i = 0; i < n; ++i) {
            if (recv(events[i].data.fd, buffer, sizeof buffer, 0) <= 0) {
                epoll_ctl(epoll, EPOLL_CTL_DEL, events[i].data.fd, nullptr);
            }
        }
    }
}

struct Figures {
    double percent = 0.0;
    std::size_t fewestListeners = 0;
};

// Runs a broadcast for `seconds`; with listeners > 0 they join first.
Figures Broadcast(double seconds, int listeners)
{
    int portPipe[2];
    int ready[2];
    if (pipe(portPipe) != 0 || pipe(ready) != 0)
        std::exit(1);
    pid_t child = listeners > 0 ? fork() : -1;
    if (child == 0)
        RunListeners(portPipe[0], ready[1], listeners);

    korvo::bench::LiveToneTee feed;
    korvo::CRecordingBranch branch(korvo::pcmdest::kFactoryName);
    korvo::RecordingTarget target{korvo::kFormatKindWma, {96000, 44100, 2}, {}, true, {{"Author", "Korvo"}}};
    korvo::CBroadcastServer server;
    std::uint32_t port = 0;
    if (korvo::Failed(branch.Build(feed.Pipeline(), feed.TeePad(), target)) ||
        korvo::Failed(server.Open(port))) {
        std::fprintf(stderr, "broadcast: could not start\n");
        std::exit(1);
    }
    server.SetSink(branch.Writer()->NetworkSink());
    gst_element_set_state(feed.Pipeline(), GST_STATE_PLAYING);
    if (child > 0) {
        char one = 0;
        if (write(portPipe[1], &port, sizeof port) != sizeof port || read(ready[0], &one, 1) != 1) {
            std::fprintf(stderr, "broadcast: listeners did not connect\n");
            std::exit(1);
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(1)); // settled

    Figures figures;
    figures.fewestListeners = server.ListenerCount();
    const double cpu0 = korvo::bench::CpuSeconds();
    const auto wall0 = Clock::now();
    const auto end = wall0 + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        figures.fewestListeners = std::min(figures.fewestListeners, server.ListenerCount());
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    figures.percent = 100.0 * (korvo::bench::CpuSeconds() - cpu0) / wall;

    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    branch.Finish();
    server.Close();
    server.SetSink(nullptr);
    for (int fd : {portPipe[0], portPipe[1], ready[0], ready[1]})
        close(fd);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int listeners = argc > 2 ? std::atoi(argv[2]) : 200;
    gst_init(nullptr, nullptr);
    const Figures idle = Broadcast(std::min(seconds, 10.0), 0);
    const Figures loaded = Broadcast(seconds, listeners);
    std::printf("broadcast, no listeners:   %.2f %% of one core\n", idle.percent);
    std::printf("broadcast, %d listeners: %.2f %% of one core (%.2f x the idle broadcast), "
                "fewest listeners connected %zu\n",
                listeners, loaded.percent, idle.percent > 0 ? loaded.percent / idle.percent : 0.0,
                loaded.fewestListeners);
    std::printf("ratio to the target (25 %% of one core): %.2f\n", loaded.percent / 25.0);
    const bool ok = loaded.percent < 25.0 && loaded.fewestListeners == static_cast<std::size_t>(listeners);
    return ok ? 0 : 1;
}
