// The broadcast listener with the recording writers on a stand-in main
// graph: ffprobe reads the stream, wrong requests get their answers, the
// listener limit holds, and a slow or broken listener disturbs nobody.
#include "audio/ListeningPage.h"
#include "tests/audio/BroadcastClient.h"
#include "tests/audio/BroadcastFixture.h"
#include "tests/support/BusyPort.h"
#include "tests/wavwriter/WavFileCheck.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvo::test {
namespace {

using namespace std::chrono_literals;

// A live broadcast (optionally also written to `file`) served on a port the
// system chose.
class BroadcastTest : public BroadcastFixture<> {
protected:
    void Start(const std::string& file = {}, WmaConfig config = {96000, 44100, 2}, int rigBuffers = -1)
    {
        StartBroadcast({.file = file,
                        .config = config,
                        .feedBuffers = rigBuffers,
                        .openFormats = false,
                        .tags = {{"Author", "Korvo"}}});
    }
    std::string Get(const std::string& request)
    {
        Client c(port_);
        c.Send(request);
        return StatusLine(c.ReadHead());
    }
};

TEST_F(BroadcastTest, FfprobeReadsTheStreamWhileTheFileIsRecorded)
{
    const std::string file = dir_ / "served.wma";
    Start(file);
    auto probe = ProbeMedia("http://127.0.0.1:" + std::to_string(port_) + "/");
    EXPECT_EQ("1", probe["streams"]);
    EXPECT_EQ("wmav2", probe["stream.0.codec_name"]);
    EXPECT_EQ("44100", probe["stream.0.sample_rate"]);
    EXPECT_EQ("2", probe["stream.0.channels"]);
    EXPECT_EQ("Korvo", probe["tag.artist"]);
    EXPECT_FALSE(branch_.Writer()->HasFailed());
    branch_.Finish();
    EXPECT_EQ("wmav2", ProbeMedia(file)["stream.0.codec_name"]);
}

TEST_F(BroadcastTest, ListenersGetTheStreamTypeAndTheAsfHeaderFirst)
{
    Start();
    Client c(port_);
    c.Send("GET / HTTP/1.1\r\nHost: radio\r\n\r\n");
    const std::string head = c.ReadHead();
    EXPECT_EQ("HTTP/1.1 200 OK", StatusLine(head));
    EXPECT_NE(std::string::npos, head.find("Content-Type: audio/x-ms-wma\r\n"));
    EXPECT_TRUE(c.ReadBody(16));
    EXPECT_EQ(1u, server_.ListenerCount());
}

TEST_F(BroadcastTest, WrongRequestsGetTheirAnswers)
{
    Start();
    struct Case {
        std::string request;
        std::string status;
    } cases[] = {
        {"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"PUT / HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"GET /other HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"GET /live.ogg HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"POST /live.opus HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"DELETE /status.json HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"HEAD /status.json HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET / SPDY/3\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"hello\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET / HTTP/1.1\r\n" + std::string(9000, 'x'), "HTTP/1.1 400 Bad Request"},
        {"HEAD / HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 30));
        EXPECT_EQ(c.status, Get(c.request));
    }
    EXPECT_EQ(0u, server_.ListenerCount());
}

TEST_F(BroadcastTest, ListenersBeyondTheLimitGet503)
{
    Start();
    std::vector<std::unique_ptr<Client>> clients;
    for (std::size_t i = 0; i < CBroadcastServer::kMaxListeners; ++i) {
        clients.push_back(std::make_unique<Client>(port_));
        clients.back()->Send("GET / HTTP/1.1\r\n\r\n");
    }
    ASSERT_TRUE(
        server_.WaitForListeners([](std::size_t n) { return n == CBroadcastServer::kMaxListeners; }, 10s));
    EXPECT_EQ("HTTP/1.1 503 Service Unavailable", Get("GET / HTTP/1.1\r\n\r\n"));
    // A place that becomes free is given to the next listener.
    clients.front()->Close();
    ASSERT_TRUE(
        server_.WaitForListeners([](std::size_t n) { return n < CBroadcastServer::kMaxListeners; }, 10s));
    EXPECT_EQ("HTTP/1.1 200 OK", Get("GET / HTTP/1.1\r\n\r\n"));
}

TEST_F(BroadcastTest, ARequestThatNeverCompletesBlocksNobodyAndIsDropped)
{
    server_.SetRequestTimeoutMs(200);
    Start();
    Client stalled(port_);
    stalled.Send("GET / HT");
    Client other(port_);
    other.Send("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ("HTTP/1.1 200 OK", StatusLine(other.ReadHead()));
    EXPECT_TRUE(other.ReadBody(100));
    EXPECT_TRUE(stalled.ClosedByServer());
}

TEST_F(BroadcastTest, ABrokenConnectionDisturbsNeitherTheRecordingNorOtherListeners)
{
    const std::string file = dir_ / "kept.wma";
    Start(file);
    Client stays(port_);
    stays.Send("GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(stays.ReadHead()));
    for (int i = 0; i < 5; ++i) {
        Client goes(port_);
        goes.Send("GET / HTTP/1.1\r\n\r\n");
        ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(goes.ReadHead()));
        ASSERT_TRUE(goes.ReadBody(10));
        goes.Abort();
    }
    ASSERT_TRUE(server_.WaitForListeners([](std::size_t n) { return n == 1; }, 10s));
    EXPECT_TRUE(stays.ReadBody(20000));
    EXPECT_FALSE(branch_.Writer()->HasFailed());
    branch_.Finish();
    EXPECT_EQ("wmav2", ProbeMedia(file)["stream.0.codec_name"]);
}

// Audio arrives far faster than real time; a listener that reads nothing is
// dropped once its backlog passes the limit, while a reading one stays.
TEST_F(BroadcastTest, AListenerThatCannotKeepUpIsDropped)
{
    Start({}, {192000, 48000, 2}, 1400); // 70 s of audio
    // A smaller backlog limit than a real broadcast's, so less audio shows it.
    g_object_set(branch_.Writer()->NetworkSink(), "units-max", static_cast<gint64>(64 * 1024), nullptr);
    Client slow(port_, 4096);
    slow.Send("GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(slow.ReadHead()));
    Client fast(port_);
    fast.Send("GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(fast.ReadHead()));
    std::atomic<bool> reading{true};
    std::thread reader([&] {
        while (reading && fast.ReadBody(1)) {
        }
    });
    const bool dropped = server_.WaitForListeners([](std::size_t n) { return n == 1; }, 60s);
    reading = false;
    branch_.Finish(); // ends the stream, so the reader's last read returns
    reader.join();
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(slow.WaitForServerClose(10s)); // reset: the stream it did not take is dropped
}

// Live audio: a listener that takes the header and then reads nothing more
// is let go once the stream could not be written to it for the stall limit
// (shortened here), while a reading listener stays.
TEST_F(BroadcastTest, AListenerThatStopsReadingIsDroppedAfterTheStallLimit)
{
    server_.SetListenerStallTimeoutMs(1000);
    Start();
    Client stopped(port_, 4096);
    stopped.Send("GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(stopped.ReadHead()));
    Client reading(port_);
    reading.Send("GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(reading.ReadHead()));
    std::atomic<bool> keepReading{true};
    std::thread reader([&] {
        while (keepReading && reading.ReadBody(1)) {
        }
    });
    const bool dropped = stopped.WaitForServerClose(60s);
    const std::size_t left = server_.ListenerCount();
    keepReading = false;
    branch_.Finish(); // ends the stream, so the reader's last read returns
    reader.join();
    EXPECT_TRUE(dropped);
    EXPECT_EQ(1u, left);
}

// Connections that never send a request, or only half of one, cannot keep
// a real listener waiting, even when there are more of them than requests
// are read at once and their deadline is far away.
TEST_F(BroadcastTest, IdleAndHalfSentConnectionsNeverDelayARealListener)
{
    server_.SetMaxPendingRequests(16);
    server_.SetRequestTimeoutMs(600000);
    Start();
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<Client>(port_));
        if (i % 4 == 0)
            idle.back()->Send("GET / HTTP/1.1\r\nHost: ");
    }
    auto probe = ProbeMedia("http://127.0.0.1:" + std::to_string(port_) + "/");
    EXPECT_EQ("wmav2", probe["stream.0.codec_name"]);
    Client listener(port_);
    listener.Send("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ("HTTP/1.1 200 OK", StatusLine(listener.ReadHead()));
    // The oldest idle connections gave way.
    EXPECT_TRUE(idle.front()->WaitForServerClose(10s));
}

// Every packet of the network stream decodes, the last one too: the stream
// a listener received until the broadcast ended is decoded as a file (ffmpeg
// reading the URL itself reports the end of any live HTTP stream).
TEST_F(BroadcastTest, TheStreamDecodesWithoutErrorToItsEnd)
{
    Start({}, {32000, 44100, 1});
    Client listener(port_);
    listener.Send("GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(listener.ReadHead()));
    std::string stream;
    std::thread reader([&] { stream = listener.ReadToEnd(); });
    const bool fed = rig_->WaitForBytes(rig_->BytesIntoTee() + 3 * 176400);
    branch_.Finish();
    server_.SetSink(nullptr);
    reader.join();
    EXPECT_TRUE(fed);
    const std::string file = dir_ / "received.wma";
    WriteFile(file, stream);
    EXPECT_GT(stream.size(), 10000u);
    EXPECT_EQ("", DecodeErrors(file));
}

constexpr const char* kBrowserAccept =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8\r\n";

// The listening page and its files come with their types and a strict
// policy; whatever the request holds, the answer is the same bytes.
TEST_F(BroadcastTest, ABrowserGetsTheListeningPageWithAStrictPolicy)
{
    Start();
    const std::string base = "GET / HTTP/1.1\r\nHost: radio\r\n" + std::string(kBrowserAccept) + "\r\n";
    Client page(port_);
    page.Send(base);
    const std::string head = page.ReadHead();
    const std::string body = page.ReadToEnd();
    EXPECT_EQ("HTTP/1.1 200 OK", StatusLine(head));
    EXPECT_NE(std::string::npos, head.find("Content-Type: text/html; charset=utf-8\r\n"));
    EXPECT_NE(std::string::npos,
              head.find("Content-Security-Policy: default-src 'none'; script-src 'self';"));
    EXPECT_NE(std::string::npos, head.find("frame-ancestors 'none'"));
    EXPECT_NE(std::string::npos, head.find("Content-Length: " + std::to_string(body.size()) + "\r\n"));
    EXPECT_NE(std::string::npos, body.find("<source src=\"/live.opus\""));
    EXPECT_NE(std::string::npos, body.find("<source src=\"/live.mp3\""));
    EXPECT_EQ(std::string::npos, body.find("http://")); // nothing from elsewhere
    EXPECT_EQ(std::string::npos, body.find("<form"));

    Client probing(port_);
    probing.Send("GET /?q=%3Cscript%3Ealert(1)%3C/script%3E HTTP/1.1\r\nHost: <script>\r\n" +
                 std::string(kBrowserAccept) + "User-Agent: <img src=x onerror=alert(1)>\r\n\r\n");
    probing.ReadHead();
    EXPECT_EQ(body, probing.ReadToEnd());

    struct Asset {
        const char* path;
        const char* type;
    } assets[] = {{"/listen.css", "text/css"}, {"/listen.js", "text/javascript"}};
    for (const Asset& a : assets) {
        Client c(port_);
        c.Send("GET " + std::string(a.path) + " HTTP/1.1\r\n\r\n");
        const std::string assetHead = c.ReadHead();
        EXPECT_EQ("HTTP/1.1 200 OK", StatusLine(assetHead)) << a.path;
        EXPECT_NE(std::string::npos, assetHead.find("Content-Type: " + std::string(a.type))) << a.path;
        EXPECT_FALSE(c.ReadToEnd().empty()) << a.path;
    }
    EXPECT_EQ(0u, server_.ListenerCount());
}

// Real players' own requests for "/" are told from a browser's: GStreamer
// (as ffprobe above) gets the WMA stream and decodes it.
TEST_F(BroadcastTest, GStreamerAskingForTheRootGetsTheWmaStream)
{
    Start();
    int code = -1;
    const std::string out = RunCommand(
        "timeout 20 gst-launch-1.0 -q souphttpsrc location=http://127.0.0.1:" + std::to_string(port_) +
            "/ num-buffers=20 ! decodebin ! audioconvert ! fakesink 2>&1",
        &code);
    EXPECT_EQ(0, code) << out;
}

// The status endpoint answers with what the receiver does now, and the
// event stream sends each change to every page that follows it.
TEST_F(BroadcastTest, PagesFollowTheStatusThroughJsonAndEvents)
{
    server_.SetStatus({"Jazz FM", "98.10 MHz", ""});
    Start();
    Client events(port_);
    events.Send("GET /events HTTP/1.1\r\nAccept: text/event-stream\r\n\r\n");
    const std::string head = events.ReadHead();
    EXPECT_EQ("HTTP/1.1 200 OK", StatusLine(head));
    EXPECT_NE(std::string::npos, head.find("Content-Type: text/event-stream\r\n"));
    const std::string first = StatusEvent({"Jazz FM", "98.10 MHz", ""});
    EXPECT_NE(std::string::npos, events.Take(first.size() + 13).find(first));

    server_.SetStatus({"News", "1010 kHz", "Morning show"});
    const std::string second = StatusEvent({"News", "1010 kHz", "Morning show"});
    EXPECT_EQ(second, events.Take(second.size()));
    EXPECT_EQ(1u, server_.EventListenerCount());

    Client status(port_);
    status.Send("GET /status.json HTTP/1.1\r\n\r\n");
    EXPECT_NE(std::string::npos, status.ReadHead().find("Content-Type: application/json\r\n"));
    EXPECT_EQ(StatusJson({"News", "1010 kHz", "Morning show"}), status.ReadToEnd());
    // The event streams end with the broadcast.
    server_.Close();
    EXPECT_TRUE(events.ClosedByServer());
}

TEST_F(BroadcastTest, EventStreamsBeyondTheirLimitGet503AndClosedOnesAreLetGo)
{
    Start();
    std::vector<std::unique_ptr<Client>> pages;
    for (std::size_t i = 0; i < CBroadcastServer::kMaxEventListeners; ++i) {
        pages.push_back(std::make_unique<Client>(port_));
        pages.back()->Send("GET /events HTTP/1.1\r\n\r\n");
        ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(pages.back()->ReadHead()));
    }
    EXPECT_EQ("HTTP/1.1 503 Service Unavailable", Get("GET /events HTTP/1.1\r\n\r\n"));
    pages.front()->Close();
    // The next page's request is served once the closed one has been seen.
    std::string answer;
    for (int attempt = 0; attempt < 100 && answer != "HTTP/1.1 200 OK"; ++attempt) {
        Client next(port_);
        next.Send("GET /events HTTP/1.1\r\n\r\n");
        answer = StatusLine(next.ReadHead());
    }
    EXPECT_EQ("HTTP/1.1 200 OK", answer);
}

TEST(BroadcastPortTest, APortInUseFailsAndAnotherPortOpens)
{
    test::BusyPort busy;
    ASSERT_TRUE(busy.Held());
    std::uint32_t port = busy.Port();

    CBroadcastServer server;
    std::uint32_t taken = port;
    EXPECT_GT(0, server.Open(taken));
    EXPECT_FALSE(server.IsOpen());
    std::uint32_t free = 0;
    ASSERT_EQ(S_OK, server.Open(free));
    EXPECT_NE(port, free);
    // Without a stream every listener is told to come back later.
    Client c(free);
    c.Send("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ("HTTP/1.1 503 Service Unavailable", StatusLine(c.ReadHead()));
    // The same port opens again right after a close.
    server.Close();
    std::uint32_t again = free;
    EXPECT_EQ(S_OK, server.Open(again));
    EXPECT_EQ(free, again);
    std::uint32_t tooLarge = 70000;
    EXPECT_EQ(E_INVALIDARG, server.Open(tooLarge));
    busy.Release();
}

} // namespace
} // namespace korvo::test
