// The open-format streams beside the WMA stream, on a live broadcast:
//  - CPU of the broadcast with 0, 1 and 200 loopback listeners of each
//    format, the growth over 0 listeners as a ratio to a bare gst-launch
//    encoder of the same format measured in the same run (target: about 1,
//    and the same for 200 listeners as for 1: each format is encoded once);
//  - connect to first audio byte for a new listener of each stream, when it
//    starts the encoder and when it joins one that runs (target: under
//    0.5 s);
//  - with --browser: a headless Chromium's play to first sound on the
//    listening page, right after the page loaded and after 4 s on it
//    (target: under 1.5 s), and, for comparison, on a broadcast that
//    started together with the browser (less audio of its own to send);
//  - with --icecast: the broadcast relayed to a real icecast2 on the
//    loopback, Korvo's CPU with no listeners there and with 500 (target:
//    flat, Icecast serves them).
//
// Usage: live_streams_bench [--browser] [--icecast] [seconds per CPU figure, default 5]
#include "audio/BroadcastServer.h"
#include "audio/IcecastRelay.h"
#include "audio/RecordingBranch.h"
#include "bench/BenchBroadcast.h"
#include "bench/BenchSupport.h"
#include "tests/audio/IcecastServer.h"
#include "wavwriter/PcmDestFactory.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gst/gst.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using korvo::LiveFormat;
using korvo::bench::LiveBroadcast;
using korvo::bench::SecondsSince;
using korvo::bench::TimeToStreamBytes;

// Listeners that read everything, on one thread.
class Listeners {
public:
    Listeners(std::uint32_t port, const std::string& path, int count)
    {
        const std::string request = korvo::bench::HttpGet(path);
        for (int i = 0; i < count; ++i) {
            const int fd = korvo::bench::ConnectLoopback(port);
            if (fd >= 0)
                send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            fds_.push_back(fd);
        }
        reader_ = std::thread([this] {
            std::vector<pollfd> polls;
            for (int fd : fds_)
                polls.push_back({fd, POLLIN, 0});
            char chunk[16384];
            while (!stop_) {
                if (poll(polls.data(), polls.size(), 100) <= 0)
                    continue;
                for (pollfd& p : polls) {
                    if (p.revents && recv(p.fd, chunk, sizeof chunk, MSG_DONTWAIT) <= 0)
                        p.fd = -1; // ended
                }
            }
        });
    }
    ~Listeners()
    {
        stop_ = true;
        reader_.join();
        for (int fd : fds_)
            if (fd >= 0)
                close(fd);
    }

private:
    std::vector<int> fds_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
};

// Listeners in a process of their own, so their reading is not counted as
// the broadcast's CPU; they stay until this object goes.
class ListenerProcess {
public:
    ListenerProcess(std::uint32_t port, const std::string& path, int count)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[1]);
            {
                Listeners listeners(port, path, count);
                char c;
                [[maybe_unused]] auto n = read(fds[0], &c, 1); // until the parent lets go
            }
            _exit(0);
        }
        close(fds[0]);
        stop_ = fds[1];
    }
    ~ListenerProcess()
    {
        if (stop_ >= 0)
            close(stop_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
};

double CpuOfThisProcessFor(double seconds)
{
    const double before = korvo::bench::CpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return korvo::bench::CpuSeconds() - before;
}

// CPU seconds a bare gst-launch encoder of `format` takes for `seconds` of
// live audio (read from its CPU clock while it runs).
double BareEncoderCpu(LiveFormat format, double seconds)
{
    const std::string encoder = format == LiveFormat::Opus ? "opusenc bitrate=96000 ! oggmux"
                                                           : "lamemp3enc target=bitrate bitrate=128 cbr=true";
    const pid_t pid = korvo::bench::SpawnGstLaunch({"-q"}, std::string(korvo::bench::kLiveTone) +
                                                               " ! audioconvert ! audioresample ! " +
                                                               encoder + " ! fakesink sync=false");
    if (pid < 0)
        return -1.0;
    std::this_thread::sleep_for(std::chrono::seconds(1)); // past its start
    const double before = korvo::bench::ProcessCpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double used = korvo::bench::ProcessCpuSeconds(pid) - before;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return used;
}

// The browser driver's "playing" line: milliseconds from play to sound.
double BrowserFirstSoundMs(std::uint32_t port, double waitBeforePlay)
{
    const std::string command = "printf '' | timeout 120 /usr/bin/python3 " KORVO_SOURCE_DIR
                                "/tests/audio/listening_page_browser.py http://127.0.0.1:" +
                                std::to_string(port) + "/ /dev/null " + std::to_string(waitBeforePlay);
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return -1.0;
    char line[1024];
    double ms = -1.0;
    while (std::fgets(line, sizeof line, out)) {
        double seconds = 0;
        if (std::sscanf(line, "playing %lf %lf", &seconds, &ms) == 2)
            break;
    }
    pclose(out);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    bool browser = false;
    bool icecast = false;
    double seconds = 5.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--browser") == 0)
            browser = true;
        else if (std::strcmp(argv[i], "--icecast") == 0)
            icecast = true;
        else
            seconds = std::atof(argv[i]);
    }
    gst_init(nullptr, nullptr);
    if (!korvo::bench::LoadPlugin(KORVO_PLUGIN_DIR "/libgstpcmdest.so"))
        return 1;
    bool ok = true;
    struct Stream {
        const char* name;
        std::string path;
        LiveFormat format;
    };
    const Stream streams[] = {{"WMA 32 kbps", "/", LiveFormat::Opus},
                              {"Ogg Opus", "/live.opus", LiveFormat::Opus},
                              {"MP3", "/live.mp3", LiveFormat::Mp3}};
    {
        LiveBroadcast broadcast({32000, 44100, 1}, true); // the slowest WMA packets
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (const Stream& s : streams) {
            // The encoder of an open format starts for this listener.
            const double cold = TimeToStreamBytes(broadcast.Port(), s.path, 1);
            Listeners running(broadcast.Port(), s.path, 1);
            std::this_thread::sleep_for(std::chrono::seconds(4));
            const double warm = TimeToStreamBytes(broadcast.Port(), s.path, 1);
            std::printf("%s: connect to first audio byte %.3f s as its first listener, %.3f s joining "
                        "(target under 0.5 s) %s\n",
                        s.name, cold, warm,
                        cold >= 0 && cold < 0.5 && warm >= 0 && warm < 0.5 ? "OK" : "OVER");
            ok = ok && cold >= 0 && cold < 0.5 && warm >= 0 && warm < 0.5;
        }
    }
    {
        LiveBroadcast broadcast({32000, 44100, 1}, true); // the slowest WMA packets
        for (const Stream& s : streams) {
            if (s.path == "/")
                continue;
            while (broadcast.Server().IsLiveStreamRunning(s.format))
                std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the idle stop of the last
            const double idle = CpuOfThisProcessFor(seconds);
            const double bare = BareEncoderCpu(s.format, seconds);
            double with[2] = {0, 0};
            const int counts[2] = {1, 200};
            for (int k = 0; k < 2; ++k) {
                ListenerProcess listeners(broadcast.Port(), s.path, counts[k]);
                std::this_thread::sleep_for(std::chrono::seconds(1));
                with[k] = CpuOfThisProcessFor(seconds);
            }
            std::printf("%s: broadcast CPU %.1f %% of a core with 0 listeners, %.1f %% with 1, %.1f %% with "
                        "200; over 0 listeners: %.2f x (1) and %.2f x (200) a bare gst-launch encoder "
                        "(%.1f %%)\n",
                        s.name, 100 * idle / seconds, 100 * with[0] / seconds, 100 * with[1] / seconds,
                        bare > 0 ? (with[0] - idle) / bare : 0.0, bare > 0 ? (with[1] - idle) / bare : 0.0,
                        100 * bare / seconds);
        }
    }
    if (browser) {
        LiveBroadcast broadcast({32000, 44100, 1}, true);           // the slowest WMA packets
        broadcast.Server().SetStatus({"Bench FM", "98.7 MHz", ""}); // the page waits for a station
        // The broadcast and the browser start together: it has only the
        // second or so of audio the browser's start took.
        const double fresh = BrowserFirstSoundMs(broadcast.Port(), 0);
        // The page opens on a broadcast that has run a while, its Opus
        // encoder stopped since the last listener went.
        while (broadcast.Server().IsLiveStreamRunning(LiveFormat::Opus))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double cold = BrowserFirstSoundMs(broadcast.Port(), 0);
        const double warm = BrowserFirstSoundMs(broadcast.Port(), 4);
        const bool fast = cold >= 0 && cold < 1500 && warm >= 0 && warm < 1500;
        std::printf("browser play to first sound: %.0f ms right after the page loaded, %.0f ms after 4 s on "
                    "it, %.0f ms when the broadcast started with the browser (target under 1500 ms) %s\n",
                    cold, warm, fresh, fast ? "OK" : "OVER");
    }
    if (icecast) {
        char folder[] = "/tmp/korvo-bench-icecast-XXXXXX";
        if (!mkdtemp(folder))
            return 1;
        korvo::test::IcecastServer server(std::string(folder) + "/icecast", "bench-only-pass");
        if (!server.Start()) {
            std::printf("icecast2 did not start\n");
            return 1;
        }
        LiveBroadcast broadcast({32000, 44100, 1}, true); // the slowest WMA packets
        korvo::CIcecastRelay relay(broadcast.Server());
        korvo::IcecastTarget target{"127.0.0.1", server.Port(), "/korvo.opus", "source", LiveFormat::Opus};
        relay.Start(target, "bench-only-pass", "Bench FM");
        if (!relay.WaitForState(korvo::CIcecastRelay::State::Connected, std::chrono::seconds(30))) {
            std::printf("the relay did not connect: %s\n",
                        korvo::DescribeRelayStatus(relay.CurrentStatus()).c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double alone = CpuOfThisProcessFor(seconds);
        double crowded = 0;
        {
            ListenerProcess listeners(server.Port(), "/korvo.opus", 500);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            crowded = CpuOfThisProcessFor(seconds);
        }
        relay.Stop();
        std::printf(
            "relayed to Icecast: Korvo CPU %.1f %% of a core with no listeners there, %.1f %% with 500 "
            "(ratio %.2f, target flat) %s\n",
            100 * alone / seconds, 100 * crowded / seconds, alone > 0 ? crowded / alone : 0.0,
            crowded < alone * 1.5 + 0.01 * seconds ? "OK" : "OVER");
        std::filesystem::remove_all(folder);
    }
    return ok ? 0 : 1;
}
