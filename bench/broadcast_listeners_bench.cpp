// Listeners that cannot hurt a broadcast, measured on a live WMA broadcast:
//  - a listener under 300 idle or half-sent connections: the time from
//    connecting to the response and the stream header (target: under 1 s),
//    and a real ffprobe's wall time against the same ffprobe with no idle
//    connections (it waits for live audio to probe, so it is a ratio);
//  - a listener that asks for the stream and then stops reading, at the
//    lowest bitrate (the slowest to fill the kernel's buffers): the seconds
//    until it is dropped (target: at most 60) and the resident memory of
//    the broadcast meanwhile (target: flat, under 4 MiB of growth).
//
// Usage: broadcast_listeners_bench [idle connections, default 300]
#include "audio/BroadcastServer.h"
#include "audio/RecordingBranch.h"
#include "bench/BenchBroadcast.h"
#include "bench/BenchSupport.h"
#include "wavwriter/PcmDestFactory.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using korvo::bench::LiveBroadcast;
using korvo::bench::SecondsSince;

// Wall time of one ffprobe of the stream; negative when it failed.
double TimeFfprobe(std::uint32_t port)
{
    const std::string command = "timeout 30 ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "
                                "http://127.0.0.1:" +
                                std::to_string(port) + "/ >/dev/null 2>&1";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    return status == 0 ? SecondsSince(start) : -1.0;
}

// Seconds from connecting to having the response head and the first bytes
// of the stream header; negative when they did not come.
double TimeToStreamHeader(std::uint32_t port)
{
    return korvo::bench::TimeToStreamBytes(port, "/", 16);
}

} // namespace

int main(int argc, char** argv)
{
    const int idleCount = argc > 1 ? std::atoi(argv[1]) : 300;
    gst_init(nullptr, nullptr);
    if (!korvo::bench::LoadPlugin(KORVO_PLUGIN_DIR "/libgstpcmdest.so"))
        return 1;
    bool ok = true;
    {
        LiveBroadcast broadcast({96000, 44100, 2});
        const double alone = TimeFfprobe(broadcast.Port());
        const double headerAlone = TimeToStreamHeader(broadcast.Port());
        std::vector<int> idle;
        for (int i = 0; i < idleCount; ++i) {
            const int fd = korvo::bench::ConnectLoopback(broadcast.Port());
            if (fd >= 0 && i % 2 == 1)
                send(fd, "GET / HTTP/1.1\r\nHo", 18, MSG_NOSIGNAL); // half a request
            idle.push_back(fd);
        }
        const double headerCrowded = TimeToStreamHeader(broadcast.Port());
        const double crowded = TimeFfprobe(broadcast.Port());
        for (int fd : idle)
            if (fd >= 0)
                close(fd);
        std::printf(
            "a listener's response and stream header: %.3f s alone, %.3f s under %d idle or half-sent "
            "connections (target under 1 s) %s\n",
            headerAlone, headerCrowded, idleCount, headerCrowded >= 0 && headerCrowded < 1.0 ? "OK" : "OVER");
        std::printf("ffprobe of the stream: %.3f s alone, %.3f s under the same connections (ratio %.2f)\n",
                    alone, crowded, alone > 0 ? crowded / alone : 0.0);
        ok = ok && headerCrowded >= 0 && headerCrowded < 1.0 && crowded >= 0;
    }
    {
        LiveBroadcast broadcast({32000, 44100, 1});
        const int fd = korvo::bench::ConnectLoopback(broadcast.Port());
        const char request[] = "GET / HTTP/1.1\r\n\r\n";
        send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        char head[12];
        recv(fd, head, sizeof head, MSG_WAITALL); // then never reads again
        const double rss0 = korvo::bench::ResidentMiB();
        double rssMax = rss0;
        const auto start = Clock::now();
        bool dropped = false;
        while (!dropped && SecondsSince(start) < 120) {
            pollfd p{fd, POLLRDHUP, 0};
            dropped = poll(&p, 1, 1000) > 0;
            rssMax = std::max(rssMax, korvo::bench::ResidentMiB());
        }
        const double seconds = SecondsSince(start);
        close(fd);
        std::printf(
            "a listener that stopped reading (32 kbps): dropped after %.1f s (target at most 60 s) %s; "
            "resident memory %.1f MiB -> at most %.1f MiB (+%.1f MiB)\n",
            seconds, dropped && seconds <= 60 ? "OK" : "OVER", rss0, rssMax, rssMax - rss0);
        ok = ok && dropped && seconds <= 60 && rssMax - rss0 < 4.0;
    }
    return ok ? 0 : 1;
}
