// The Icecast relay against a real icecast2 on the loopback: the relayed
// stream plays from Icecast, a wrong password or an absent server is a
// clear message and never a hang, and after Icecast is killed and started
// again the relay is back by itself while the recording made at the same
// time loses nothing.
#include "audio/IcecastRelay.h"

#include "tests/audio/BroadcastClient.h"
#include "tests/audio/BroadcastFixture.h"
#include "tests/audio/IcecastServer.h"
#include "tests/support/BusyPort.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace korvo::test {
namespace {

using namespace std::chrono_literals;
using State = CIcecastRelay::State;

constexpr const char* kPassword = "hackme-in-tests-only";

// A live broadcast that also records a WMA file, and a relay of it.
class IcecastRelayTest : public BroadcastFixture<> {
protected:
    void SetUp() override
    {
        BroadcastSetup setup;
        setup.file = recording_;
        StartBroadcast(setup);
    }
    void TearDown() override
    {
        relay_.Stop(); // the relay lets go of its listener place before the broadcast ends
        BroadcastFixture::TearDown();
    }
    IcecastTarget Target(std::uint16_t port, const std::string& mount = "/radio.opus")
    {
        IcecastTarget target;
        std::string error;
        EXPECT_TRUE(
            ParseIcecastUrl("icecast://source@127.0.0.1:" + std::to_string(port) + mount, target, error))
            << error;
        return target;
    }

    const std::string recording_ = dir_ / "kept.wma";
    CIcecastRelay relay_{server_};
};

TEST_F(IcecastRelayTest, ListenersOfIcecastGetTheRelayedStream)
{
    IcecastServer icecast(dir_ / "icecast", kPassword);
    ASSERT_TRUE(icecast.Start());
    for (const char* mount : {"/radio.opus", "/radio.mp3"}) {
        SCOPED_TRACE(mount);
        relay_.Start(Target(icecast.Port(), mount), kPassword, "Jazz FM");
        ASSERT_TRUE(relay_.WaitForState(State::Connected, 30s))
            << DescribeRelayStatus(relay_.CurrentStatus());
        const auto probe = ProbeMedia("http://127.0.0.1:" + std::to_string(icecast.Port()) + mount);
        EXPECT_EQ(std::string(mount).ends_with(".mp3") ? "mp3" : "opus",
                  probe.count("stream.0.codec_name") ? probe.at("stream.0.codec_name") : "");
        // Korvo sends one stream to Icecast, however many listen there.
        EXPECT_EQ(1u, server_.ListenerCount());
        relay_.Stop();
        EXPECT_EQ(State::Off, relay_.CurrentStatus().state);
        EXPECT_TRUE(server_.WaitForListeners([](std::size_t n) { return n == 0; }, 10s));
    }
}

TEST_F(IcecastRelayTest, AWrongPasswordOrNoServerIsAClearMessageAndTheRecordingGoesOn)
{
    IcecastServer icecast(dir_ / "icecast", kPassword);
    ASSERT_TRUE(icecast.Start());
    BusyPort closed;
    const std::uint16_t nobodyThere = closed.Port();
    closed.Release();
    struct Case {
        std::uint16_t port;
        std::string password;
        std::string message;
    } cases[] = {
        {icecast.Port(), "wrong", "the Icecast server refused the user name or password"},
        {nobodyThere, kPassword, "refused the connection"},
    };
    for (const Case& c : cases) {
        relay_.Start(Target(c.port), c.password, "Jazz FM");
        ASSERT_TRUE(relay_.WaitForState(State::Failed, 30s)) << c.message;
        EXPECT_NE(std::string::npos, relay_.CurrentStatus().message.find(c.message))
            << relay_.CurrentStatus().message;
        // Stopping never waits for a server that is not there.
        relay_.Stop();
    }
    EXPECT_FALSE(branch_.Writer()->HasFailed());
    ASSERT_TRUE(rig_->WaitForBytes(rig_->BytesIntoTee() + 176400));
    branch_.Finish();
    EXPECT_EQ("wmav2", ProbeMedia(recording_)["stream.0.codec_name"]);
}

// The relay takes one of the broadcast's listener places: with every place
// in use it says so (not that the connection was lost), and connects once a
// listener leaves.
TEST_F(IcecastRelayTest, WithEveryListenerPlaceInUseTheRelaySaysSoAndWaitsForOne)
{
    IcecastServer icecast(dir_ / "icecast", kPassword);
    ASSERT_TRUE(icecast.Start());
    server_.SetMaxListeners(1);
    auto listener = std::make_unique<Client>(port_);
    listener->Send("GET /live.mp3 HTTP/1.1\r\nHost: radio\r\n\r\n");
    ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(listener->ReadHead()));
    ASSERT_TRUE(server_.WaitForListeners([](std::size_t n) { return n == 1; }, 10s));

    // What the status line showed, kept beyond this test's body: the relay
    // runs until the fixture stops it.
    struct Seen {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> lines;
    };
    auto seen = std::make_shared<Seen>();
    relay_.SetStatusCallback([seen](const CIcecastRelay::Status& status) {
        std::lock_guard lock(seen->mutex);
        seen->lines.push_back(DescribeRelayStatus(status));
        seen->changed.notify_all();
    });
    const std::string full =
        "not connected: the broadcast's listener limit is reached; connecting again once a listener leaves";
    relay_.Start(Target(icecast.Port()), kPassword, "Jazz FM");
    {
        // Turned away, and not shown as connected first.
        std::unique_lock lock(seen->mutex);
        const auto& lines = seen->lines;
        ASSERT_TRUE(seen->changed.wait_for(lock, 30s, [&] {
            return std::find(lines.begin(), lines.end(), full) != lines.end();
        })) << (lines.empty() ? "" : lines.back());
        EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "connected"));
    }

    listener.reset();
    ASSERT_TRUE(server_.WaitForListeners([](std::size_t n) { return n == 0; }, 10s));
    // The place that came free is the relay's.
    ASSERT_TRUE(server_.WaitForListeners([](std::size_t n) { return n == 1; }, 30s))
        << DescribeRelayStatus(relay_.CurrentStatus());
    EXPECT_TRUE(relay_.WaitForState(State::Connected, 10s));
}

TEST_F(IcecastRelayTest, AfterIcecastRestartsTheRelayResumesAndTheRecordingLosesNothing)
{
    IcecastServer icecast(dir_ / "icecast", kPassword);
    ASSERT_TRUE(icecast.Start());
    const std::uint64_t startBytes = rig_->BytesIntoTee();
    relay_.Start(Target(icecast.Port()), kPassword, "Jazz FM");
    ASSERT_TRUE(relay_.WaitForState(State::Connected, 30s)) << DescribeRelayStatus(relay_.CurrentStatus());
    ASSERT_TRUE(rig_->WaitForBytes(rig_->BytesIntoTee() + 176400));

    icecast.Stop(true);
    ASSERT_TRUE(relay_.WaitForState(State::Failed, 30s));
    ASSERT_TRUE(icecast.Start());
    const auto restarted = std::chrono::steady_clock::now();
    ASSERT_TRUE(relay_.WaitForState(State::Connected, 60s)) << DescribeRelayStatus(relay_.CurrentStatus());
    const auto resumedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - restarted)
            .count();
    std::printf("relay resumed %lld ms after Icecast came back\n", static_cast<long long>(resumedMs));
    const auto probe = ProbeMedia("http://127.0.0.1:" + std::to_string(icecast.Port()) + "/radio.opus");
    EXPECT_EQ("opus", probe.count("stream.0.codec_name") ? probe.at("stream.0.codec_name") : "");

    relay_.Stop();
    const double fedSeconds = static_cast<double>(rig_->BytesIntoTee() - startBytes) / 176400.0;
    branch_.Finish();
    EXPECT_FALSE(branch_.Writer() && branch_.Writer()->HasFailed());
    const double recorded = std::stod(ProbeMedia(recording_)["format.duration"]);
    // Everything fed while the relay came and went is in the file (the file
    // started a moment before the count did).
    EXPECT_GE(recorded + 0.5, fedSeconds);
}

TEST(IcecastUrlTest, UrlsAreReadAndPasswordsInThemRefused)
{
    struct Case {
        std::string url;
        bool ok;
        IcecastTarget target;
    } cases[] = {
        {"icecast://source@radio.lan:8000/korvo.opus",
         true,
         {"radio.lan", 8000, "/korvo.opus", "source", LiveFormat::Opus}},
        {"http://dj@127.0.0.1:8010/live.mp3", true, {"127.0.0.1", 8010, "/live.mp3", "dj", LiveFormat::Mp3}},
        {"icecast://[::1]:9000/a", true, {"::1", 9000, "/a", "source", LiveFormat::Opus}},
        {"icecast://radio.lan/korvo.opus",
         true,
         {"radio.lan", 8000, "/korvo.opus", "source", LiveFormat::Opus}},
        {"icecast://source:secret@radio.lan:8000/korvo.opus", false, {}},
        {"icecast://radio.lan:0/a", false, {}},
        {"icecast://radio.lan:99999/a", false, {}},
        {"icecast://radio.lan", false, {}},
        {"icecast://radio.lan/", false, {}},
        {"icecast://radio.lan/a b", false, {}},
        {"icecast://radio.lan/a\r\nX: y", false, {}},
        {"https://radio.lan/a", false, {}},
    };
    for (const Case& c : cases) {
        IcecastTarget target;
        std::string error;
        EXPECT_EQ(c.ok, ParseIcecastUrl(c.url, target, error)) << c.url;
        if (c.ok)
            EXPECT_EQ(c.target, target) << c.url;
        else
            EXPECT_FALSE(error.empty()) << c.url;
    }
    std::string error;
    IcecastTarget target;
    ParseIcecastUrl("icecast://source:pw@h/a", target, error);
    EXPECT_EQ(std::string::npos, error.find("pw@")); // the refusal does not repeat the password
}

TEST(IcecastUrlTest, TheSourceRequestAndTheServersAnswers)
{
    const IcecastTarget target{"127.0.0.1", 8000, "/radio.mp3", "source", LiveFormat::Mp3};
    const std::string request = IcecastSourceRequest(target, "hackme", "News\r\nX-Injected: 1");
    EXPECT_TRUE(request.starts_with("PUT /radio.mp3 HTTP/1.1\r\n"));
    EXPECT_NE(std::string::npos, request.find("Authorization: Basic c291cmNlOmhhY2ttZQ==\r\n"));
    EXPECT_NE(std::string::npos, request.find("Content-Type: audio/mpeg\r\n"));
    EXPECT_NE(std::string::npos, request.find("Ice-Name: News  X-Injected: 1\r\n"));
    EXPECT_TRUE(request.ends_with("\r\n\r\n"));

    struct Case {
        std::string received;
        IcecastAnswer::State state;
        std::string reasonPart;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\n", IcecastAnswer::State::Accepted, ""},
        {"HTTP/1.1 100 Continue\r\n\r\n", IcecastAnswer::State::Accepted, ""},
        {"HTTP/1.0 401 Authentication Required\r\nWWW-Authenticate: Basic\r\n\r\n",
         IcecastAnswer::State::Refused, "user name or password"},
        {"HTTP/1.0 403 Forbidden\r\n\r\n", IcecastAnswer::State::Refused, "mount point"},
        {"HTTP/1.1 200", IcecastAnswer::State::Incomplete, ""},
        {"SSH-2.0-OpenSSH\r\n\r\n", IcecastAnswer::State::Refused, "not HTTP"},
        {std::string(9000, 'x'), IcecastAnswer::State::Refused, "not HTTP"},
    };
    for (const Case& c : cases) {
        const IcecastAnswer answer = ReadIcecastAnswer(c.received);
        EXPECT_EQ(c.state, answer.state) << c.received.substr(0, 30);
        EXPECT_NE(std::string::npos, answer.reason.find(c.reasonPart)) << answer.reason;
    }
    ReconnectBackoff backoff;
    std::vector<long long> waits;
    for (int i = 0; i < 6; ++i)
        waits.push_back(backoff.Next().count());
    EXPECT_EQ((std::vector<long long>{500, 1000, 2000, 4000, 4000, 4000}), waits);
    backoff.Reset();
    EXPECT_EQ(500, backoff.Next().count());
}

} // namespace
} // namespace korvo::test
