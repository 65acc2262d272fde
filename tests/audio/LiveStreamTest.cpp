// The open-format streams beside the WMA stream: players and GStreamer
// decode them, a listener who joins late decodes from its first byte, each
// encoder runs only while someone listens, and every stream shares the
// listener limit.
#include "tests/audio/BroadcastClient.h"
#include "tests/audio/BroadcastFixture.h"
#include "tests/wavwriter/WavFileCheck.h"
#include "wavwriter/PcmDestFactory.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace korvo::test {
namespace {

using namespace std::chrono_literals;

// One second of the captured PCM, in bytes.
constexpr std::uint64_t kPcmSecond = 176400;

struct FormatCase {
    LiveFormat format;
    const char* contentType;
    const char* codec;
    const char* sampleRate;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.codec;
}

const FormatCase kCases[] = {
    {LiveFormat::Opus, "audio/ogg", "opus", "48000"},
    {LiveFormat::Mp3, "audio/mpeg", "mp3", "44100"},
};

// The audio in a file, as ffmpeg decodes it.
double ListenerAudioSeconds(const std::string& file)
{
    const std::string bytes =
        RunCommand("ffmpeg -nostdin -v error -i '" + file + "' -f s16le -ac 1 -ar 8000 - | wc -c");
    return std::atof(bytes.c_str()) / (2 * 8000);
}

std::string Request(LiveFormat format)
{
    return "GET " + std::string(LivePathOf(format)) + " HTTP/1.1\r\nHost: radio\r\nAccept: */*\r\n\r\n";
}

// A WMA broadcast of a live stand-in capture whose audio also feeds the
// open-format streams, as the engine wires it.
class LiveStreamTest : public BroadcastFixture<::testing::TestWithParam<FormatCase>> {
protected:
    void SetUp() override { StartBroadcast(); }
    std::string Url(LiveFormat format) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(LivePathOf(format));
    }
    // Waits until the capture has delivered `seconds` more audio.
    bool RunFor(double seconds)
    {
        return rig_->WaitForBytes(rig_->BytesIntoTee() + static_cast<std::uint64_t>(seconds * kPcmSecond));
    }
};

TEST_P(LiveStreamTest, FfprobeAndGStreamerDecodeTheStream)
{
    const FormatCase& c = GetParam();
    auto probe = ProbeMedia(Url(c.format));
    EXPECT_EQ("1", probe["streams"]);
    EXPECT_EQ(c.codec, probe["stream.0.codec_name"]);
    EXPECT_EQ(c.sampleRate, probe["stream.0.sample_rate"]);
    EXPECT_EQ("2", probe["stream.0.channels"]);

    int code = -1;
    const std::string out = RunCommand("timeout 20 gst-launch-1.0 -q souphttpsrc location=" + Url(c.format) +
                                           " num-buffers=40 ! decodebin ! audioconvert ! fakesink 2>&1",
                                       &code);
    EXPECT_EQ(0, code) << out;

    Client head(port_);
    head.Send("HEAD " + std::string(LivePathOf(c.format)) + " HTTP/1.1\r\n\r\n");
    const std::string answer = head.ReadHead();
    EXPECT_EQ("HTTP/1.1 200 OK", StatusLine(answer));
    EXPECT_NE(std::string::npos, answer.find("Content-Type: " + std::string(c.contentType) + "\r\n"));
}

// A listener who comes while the stream has been running for a while gets
// the stream headers first and then whole packets: what it received decodes
// without a single error, as a file of its own.
TEST_P(LiveStreamTest, ALateListenerDecodesFromItsFirstByte)
{
    const FormatCase& c = GetParam();
    Client early(port_);
    early.Send(Request(c.format));
    ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(early.ReadHead()));
    std::atomic<bool> reading{true};
    std::thread earlyReader([&] {
        while (reading && early.ReadBody(1)) {
        }
    });
    ASSERT_TRUE(RunFor(3));

    Client late(port_);
    late.Send(Request(c.format));
    const std::string head = late.ReadHead();
    ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(head));
    EXPECT_NE(std::string::npos, head.find("Content-Type: " + std::string(c.contentType) + "\r\n"));
    std::string stream;
    std::thread lateReader([&] { stream = late.ReadToEnd(); });
    ASSERT_TRUE(RunFor(3));
    // Ending the broadcast closes both listeners' streams.
    reading = false;
    server_.Close();
    lateReader.join();
    earlyReader.join();

    const std::string file = dir_ / (std::string("late.") + (c.format == LiveFormat::Opus ? "opus" : "mp3"));
    WriteFile(file, stream);
    EXPECT_GT(stream.size(), 8000u);
    EXPECT_EQ("", DecodeErrors(file));
    EXPECT_EQ(c.codec, ProbeMedia(file)["stream.0.codec_name"]);
}

// However many listen, the format is encoded once; nobody listening, no
// encoder runs.
TEST_P(LiveStreamTest, TheEncoderRunsOnlyWhileSomeoneListens)
{
    const FormatCase& c = GetParam();
    server_.SetLiveIdleStopMs(0);
    ASSERT_TRUE(RunFor(0.5));
    EXPECT_FALSE(server_.IsLiveStreamRunning(c.format));
    {
        std::vector<std::unique_ptr<Client>> listeners;
        for (int i = 0; i < 5; ++i) {
            listeners.push_back(std::make_unique<Client>(port_));
            listeners.back()->Send(Request(c.format));
            ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(listeners.back()->ReadHead()));
        }
        ASSERT_TRUE(server_.WaitForListeners([](std::size_t n) { return n == 5; }, 10s));
        EXPECT_TRUE(server_.IsLiveStreamRunning(c.format));
        for (auto& listener : listeners)
            EXPECT_TRUE(listener->ReadBody(2000));
        for (LiveFormat other : kLiveFormats) {
            if (other != c.format) {
                EXPECT_FALSE(server_.IsLiveStreamRunning(other));
            }
        }
    }
    ASSERT_TRUE(server_.WaitForListeners([](std::size_t n) { return n == 0; }, 20s));
    EXPECT_TRUE(server_.WaitForLiveStream(c.format, false, 10s));
    // The next listener starts it again, headers first.
    const auto probe = ProbeMedia(Url(c.format));
    EXPECT_EQ(c.codec, probe.count("stream.0.codec_name") ? probe.at("stream.0.codec_name") : "");
}

// Nobody listening, the broadcast still keeps its last seconds: the first
// listener's encoder starts with them, so that player has seconds of audio
// at once instead of one a second (a browser waits for about three before
// it sounds). The kept audio runs on into the live audio without a break.
TEST_P(LiveStreamTest, TheFirstListenerGetsTheLastSecondsAtOnce)
{
    const FormatCase& c = GetParam();
    ASSERT_TRUE(RunFor(3.5));
    ASSERT_FALSE(server_.IsLiveStreamRunning(c.format));

    Client first(port_);
    first.Send(Request(c.format));
    ASSERT_EQ("HTTP/1.1 200 OK", StatusLine(first.ReadHead()));
    std::mutex received;
    std::string stream;
    std::thread reader([&] {
        for (std::string chunk; !(chunk = first.Take(1)).empty();) {
            std::lock_guard lock(received);
            stream += chunk;
        }
    });
    // While the capture delivers one more second, the listener gets far more.
    const bool ran = RunFor(1);
    std::string soon;
    {
        std::lock_guard lock(received);
        soon = stream;
    }
    ASSERT_TRUE(RunFor(1));
    server_.Close();
    reader.join();
    ASSERT_TRUE(ran);

    const std::string extension = c.format == LiveFormat::Opus ? ".opus" : ".mp3";
    const std::string soonFile = dir_ / ("soon" + extension);
    const std::string wholeFile = dir_ / ("whole" + extension);
    WriteFile(soonFile, soon);
    WriteFile(wholeFile, stream);
    EXPECT_GE(ListenerAudioSeconds(soonFile), 2.5);
    EXPECT_EQ("", DecodeErrors(wholeFile));
}

INSTANTIATE_TEST_SUITE_P(Formats, LiveStreamTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.codec); });

// All streams share one listener limit; a request beyond it gets 503 for
// any stream, and a place that becomes free goes to the next listener of
// any stream.
TEST(LiveStreamLimitTest, EveryStreamSharesTheListenerLimit)
{
    auto rig = std::make_unique<FeedRig>(-1, true);
    CRecordingBranch branch{pcmdest::kFactoryName};
    CBroadcastServer server;
    RecordingTarget target{kFormatKindWma, {32000, 44100, 2}, {}, true, {}};
    ASSERT_EQ(S_OK, branch.Build(rig->Pipeline(), rig->RequestTeePad(), target));
    branch.SetAudioTap([&server](GstSample* sample) { server.PushAudio(sample); });
    std::uint32_t port = 0;
    server.SetMaxListeners(3);
    ASSERT_EQ(S_OK, server.Open(port));
    server.SetSink(branch.Writer()->NetworkSink());
    rig->Play();

    const auto get = [&](const std::string& path, Client& c) {
        c.Send("GET " + path + " HTTP/1.1\r\n\r\n");
        return StatusLine(c.ReadHead());
    };
    Client wma(port), opus(port), mp3(port);
    EXPECT_EQ("HTTP/1.1 200 OK", get("/", wma));
    EXPECT_EQ("HTTP/1.1 200 OK", get("/live.opus", opus));
    EXPECT_EQ("HTTP/1.1 200 OK", get("/live.mp3", mp3));
    for (const char* path : {"/", "/live.opus", "/live.mp3"}) {
        Client refused(port);
        EXPECT_EQ("HTTP/1.1 503 Service Unavailable", get(path, refused)) << path;
    }
    opus.Close();
    ASSERT_TRUE(server.WaitForListeners([](std::size_t n) { return n == 2; }, 10s));
    Client next(port);
    EXPECT_EQ("HTTP/1.1 200 OK", get("/live.mp3", next));
    EXPECT_TRUE(next.ReadBody(1000));

    branch.Finish();
    server.SetSink(nullptr);
    server.Close();
}

} // namespace
} // namespace korvo::test
