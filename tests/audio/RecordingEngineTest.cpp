// Recording, broadcast and playback through the engine on the simulated
// receiver: the start and stop sequences, formats and attributes, a
// recording across rebuilds of the main graph, a full disk, the broadcast
// port, and playback of what was recorded.
#include "audio/EngineErrors.h"
#include "audio/RecordingLength.h"
#include "tests/audio/EngineFixture.h"
#include "tests/audio/RecordingRig.h"
#include "tests/support/BusyPort.h"
#include "tests/support/TempDir.h"
#include "tests/wavwriter/WavFileCheck.h"

#include <arpa/inet.h>
#include <climits>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvo::test {
namespace {

using namespace std::chrono_literals;

// The engine as the controller uses it: the end of a played file closes the
// playback and brings listening back.
class TestEngine : public CAudioEngine {
public:
    using CAudioEngine::CAudioEngine;
    // Tests either wait for this count with DrainUntil or check that it stayed 0 after a file
    // failed to open.
    int completions = 0;
    int recordingFailures = 0;
    // Playback is closed before listening is restored, so the live sound comes back only once the
    // file is gone. This also rebuilds the main graph while a recording may still be running,
    // which the test of graph changes relies on.
    void OnPlaybackComplete() override
    {
        ++completions;
        StopPlayback();
        RestoreListening();
    }
    void OnRecordingFailed() override { ++recordingFailures; }
    // Passes on the base class's writer pointer, so that a test can check that none is left after
    // a failed recording.
    const CRecordingWriter* Writer() const { return RecordingWriter(); }
};

// Binds a loopback socket with sin_port left at zero, which makes the kernel pick an unused port,
// reads the choice back and closes the socket so that the engine can bind the port itself.
std::uint32_t FreePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // getsockname takes the buffer size in through this variable and writes the address length
    // back to it.
    socklen_t length = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A bare TCP connect, with nothing sent or read, is enough to tell whether something listens on
// the port. It is used both ways: true while a broadcast runs, false once StopRecording has closed
// it.
bool CanConnect(std::uint32_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The engine handles ports as 32-bit values, while a socket address holds 16 bits in network
    // byte order.
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

class RecordingEngineTest : public EngineFixture {
protected:
    // Puts the paced factory and a TestEngine in place after the base set-up, and attaches the
    // notify window before Initialize so that events have somewhere to go from the start. A fatal
    // failure here, also when no sound arrives, makes gtest skip the test body.
    void SetUp() override
    {
        EngineFixture::SetUp();
        // A listener paced like a sound device, so files play in real time.
        factory_ = std::make_shared<sim::SimMediaFactory>(tuning_, sim::SimAudioSource::Options{}, true);
        auto engine = std::make_unique<TestEngine>(factory_, std::vector<std::string>{KORVO_PLUGIN_DIR});
        engine_ = std::move(engine);
        engine_->SetNotifyWindow(&ui_);
        ASSERT_EQ(S_OK, engine_->Initialize());
        ASSERT_TRUE(Hear(0.2));
    }
    // The static downcast holds because SetUp always stores a TestEngine in engine_; a test that
    // put another engine type there would break it.
    TestEngine& Engine() { return static_cast<TestEngine&>(*engine_); }
    // A missing format is reported without ending the test and comes back as null. StartRecording
    // takes null as a request for the default format, so a mistyped description can show up a
    // second time as a wrong codec or bit rate.
    const CodecFormat* Format(const char* description)
    {
        const CodecFormat* f = engine_->FindFormat(description);
        EXPECT_NE(nullptr, f) << description;
        return f;
    }
    // Runs graph events until `done` holds (bounded).
    bool DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 15s)
    {
        // The condition is checked before any waiting, so one that already holds returns at once.
        // The deadline is checked between rounds, so the call can overrun the bound by one round
        // of waiting.
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            ui_.waitAndDrain(50);
        }
        return true;
    }
    // Records `seconds` of the receiver into `file`.
    void Record(const std::string& file, const CodecFormat* format, double seconds)
    {
        // A failing ASSERT leaves only this helper. The test that called it goes on with the
        // failure already noted, so later checks on the file may fail as well.
        ASSERT_EQ(S_OK, engine_->StartRecording(file, format, false));
        ASSERT_TRUE(Produce(seconds));
        ASSERT_EQ(S_OK, engine_->StopRecording());
    }

    // gtest builds a new fixture for each test, so each one starts with a directory of its own.
    // The tests that expect nothing to be written check that it is still empty at the end.
    TempDir dir_;
};

TEST_F(RecordingEngineTest, AWavRecordingOfTheReceiverIsAValidFileAndListeningGoesOn)
{
    const std::string file = dir_ / "receiver.wav";
    ASSERT_EQ(S_OK, engine_->StartRecording(file, Format("WAV Format"), false));
    EXPECT_TRUE(engine_->IsRecording());
    EXPECT_EQ(file, engine_->GetRecordingFileName());
    ASSERT_TRUE(Hear(1.0)); // the listener hears while the file is written
    ASSERT_EQ(S_OK, engine_->StopRecording());
    EXPECT_FALSE(engine_->IsRecording());
    ASSERT_TRUE(Hear(0.2));

    const std::string content = ReadFile(file);
    auto header = ParseWavHeader(content);
    ASSERT_TRUE(header);
    EXPECT_EQ(2, header->channels);
    EXPECT_EQ(44100u, header->sampleRate);
    EXPECT_EQ(16, header->bitsPerSample);
    // Header and data together must account for every byte of the file, so a length field left at
    // an earlier value would fail here.
    EXPECT_EQ(content.size(), header->headerLength + header->dataLength);
    // One second is 44100 frames of 4 bytes, 176400 bytes; nine tenths of that, 158760 bytes, must
    // be there after one second of listening.
    EXPECT_GE(header->dataLength, 44100u * 4 * 9 / 10);
    // A frame is two channels of 2 bytes, so dividing by 4 gives the sample count that soxi
    // reports per channel.
    EXPECT_EQ(std::to_string(header->dataLength / 4), Soxi(file)["Samples"]);
    EXPECT_EQ("pcm_s16le", Ffprobe(file)["codec_name"]);
}

TEST_F(RecordingEngineTest, AWmaRecordingCarriesItsFormatAndTheLastValueOfEachAttribute)
{
    engine_->SetAttribute("Author", "Korvo");
    engine_->SetAttribute("Title", "First title");
    engine_->SetAttribute("Description", "Evening news");
    // Title is set a second time on purpose: the later value has to replace the earlier one, not
    // join it.
    engine_->SetAttribute("Title", "Second title");
    const std::string file = dir_ / "news.wma";
    // The leading space belongs to the description: two-digit rates are padded to the width of
    // "128 kbps".
    Record(file, Format(" 64 kbps, 44 kHz, stereo CBR"), 1.0);
    auto probe = ProbeMedia(file);
    EXPECT_EQ("1", probe["streams"]);
    EXPECT_EQ("wmav2", probe["stream.0.codec_name"]);
    EXPECT_EQ("64000", probe["stream.0.bit_rate"]);
    // ffprobe shows Author as artist and Description as comment, hence the different tag names.
    EXPECT_EQ("Korvo", probe["tag.artist"]);
    EXPECT_EQ("Second title", probe["tag.title"]);
    EXPECT_EQ("Evening news", probe["tag.comment"]);
    // The probe result is looked up by key and gives one title. The raw tag list would also show a
    // second title entry left in the file.
    const std::string out =
        RunCommand("ffprobe -v error -show_entries format_tags -of default=nw=1 '" + file + "'");
    EXPECT_EQ(std::string::npos, out.find("First title"));
}

TEST_F(RecordingEngineTest, TwoRecordingsInDifferentFormatsEachHaveOneStreamOfTheirOwn)
{
    Record(dir_ / "a.wma", Format("128 kbps, 48 kHz, stereo CBR"), 0.5);
    // Rate, channels and bit rate all differ from the first recording, so anything carried over
    // from it would appear as an extra stream or a wrong value.
    Record(dir_ / "b.wma", Format(" 32 kbps, 44 kHz, mono CBR"), 0.5);
    auto a = ProbeMedia(dir_ / "a.wma");
    auto b = ProbeMedia(dir_ / "b.wma");
    EXPECT_EQ("1", a["streams"]);
    EXPECT_EQ("48000", a["stream.0.sample_rate"]);
    EXPECT_EQ("2", a["stream.0.channels"]);
    EXPECT_EQ("128000", a["stream.0.bit_rate"]);
    EXPECT_EQ("1", b["streams"]);
    EXPECT_EQ("44100", b["stream.0.sample_rate"]);
    EXPECT_EQ("1", b["stream.0.channels"]);
    EXPECT_EQ("32000", b["stream.0.bit_rate"]);
}

TEST_F(RecordingEngineTest, WithoutAFormatTheDefaultIsRecordedAndBecomesCurrent)
{
    EXPECT_EQ(engine_->GetDefaultFormat(), engine_->GetCurrentFormat());
    EXPECT_EQ(" 96 kbps, 44 kHz, stereo CBR", engine_->GetDefaultFormat()->description);
    EXPECT_EQ("WAV Format", engine_->GetFormatList()->description);
    // WAV is made current first, so the null format below can only lead to 96 kbps if the default
    // is chosen over the current format.
    engine_->SetCurrentFormat(Format("WAV Format"));
    Record(dir_ / "default.wma", nullptr, 0.5);
    EXPECT_EQ(engine_->GetDefaultFormat(), engine_->GetCurrentFormat());
    EXPECT_EQ("96000", ProbeMedia(dir_ / "default.wma")["stream.0.bit_rate"]);
}

// Changing the recording source rebuilds the main graph, and so does the
// end of a playback; the recording goes on in the same file.
TEST_F(RecordingEngineTest, NothingRecordedIsLostWhenTheMainGraphChanges)
{
    const std::string played = dir_ / "played.wav";
    // Kept to 0.3 s so that its playback ends soon and the completion brings the next change of
    // the graph.
    Record(played, Format("WAV Format"), 0.3);
    const std::string file = dir_ / "long.wav";
    ASSERT_EQ(S_OK, engine_->StartRecording(file, Format("WAV Format"), false));
    ASSERT_TRUE(Produce(1.0));
    ASSERT_EQ(S_OK, engine_->SetRecordFromTimeShift(true)); // a rebuild
    ASSERT_TRUE(Produce(1.0));
    ASSERT_EQ(S_OK, engine_->PlayFile(played));
    // The wait ends after OnPlaybackComplete has counted, and that callback also asks for
    // listening to be restored.
    ASSERT_TRUE(DrainUntil([&] { return Engine().completions == 1; }));
    ASSERT_TRUE(Hear(0.2)); // listening restored after the playback
    ASSERT_TRUE(Produce(1.0));
    EXPECT_TRUE(engine_->IsRecording());
    ASSERT_EQ(S_OK, engine_->StopRecording());

    auto header = ParseWavHeader(ReadFile(file));
    ASSERT_TRUE(header);
    // Three seconds were produced in the three stretches; a recording that
    // began anew at each change would hold one.
    EXPECT_GE(header->dataLength, 44100u * 4 * 27 / 10);
    // The header's frame count must match soxi's, so the stretches have to form one continuous
    // file and not several headers in a row.
    EXPECT_EQ(std::to_string(header->dataLength / 4), Soxi(file)["Samples"]);
}

TEST_F(RecordingEngineTest, AFullDiskStopsTheRecordingCleanlyAndListeningGoesOn)
{
    // On Linux /dev/full can be opened but every write to it fails with "no space left". The start
    // therefore succeeds and the failure arrives later, through the events.
    ASSERT_EQ(S_OK, engine_->StartRecording("/dev/full", Format("WAV Format"), false));
    // Nothing here calls StopRecording; the engine itself has to end the recording when the write
    // error reaches it.
    ASSERT_TRUE(DrainUntil([&] { return !engine_->IsRecording(); }));
    EXPECT_EQ(1, Engine().recordingFailures);
    EXPECT_EQ(nullptr, Engine().Writer());
    ASSERT_TRUE(Hear(0.3));
    // The next recording works as usual.
    Record(dir_ / "after.wav", Format("WAV Format"), 0.3);
    EXPECT_TRUE(ParseWavHeader(ReadFile(dir_ / "after.wav")));
}

// The receiver pulled out in the middle of a recording in each open
// format: the capture reports its error, the recording is stopped as the
// window stops it, and the file decodes to its end with its real length.
TEST_F(RecordingEngineTest, ARemovedReceiverLeavesAValidFileInEveryOpenFormat)
{
    struct Case {
        const char* description;
        const char* file;
    } cases[] = {{"FLAC Format (lossless)", "pulled.flac"},
                 {"Ogg Opus  64 kbps, 48 kHz, stereo", "pulled.opus"},
                 {"MP3 128 kbps, 44 kHz, stereo CBR", "pulled.mp3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const std::string file = dir_ / c.file;
        ASSERT_EQ(S_OK, engine_->StartRecording(file, Format(c.description), false));
        ASSERT_TRUE(Produce(1.0));
        factory_->Source().Unplug();
        // This wait only means something if the error text is empty when a round begins, which is
        // why the engine is shut down and initialized again between formats.
        ASSERT_TRUE(DrainUntil([&] { return !engine_->LastGraphError().empty(); }));
        EXPECT_EQ(S_OK, engine_->StopRecording());
        EXPECT_EQ("", DecodeErrors(file));
        const std::optional<double> seconds = RecordingSeconds(file);
        ASSERT_TRUE(seconds.has_value());
        // One second was produced before the receiver went; up to 0.2 s may be missing.
        EXPECT_GE(*seconds, 0.8);
        // The length read by RecordingSeconds is checked against ffprobe's, so both must find the
        // same duration in the finished file.
        EXPECT_NEAR(*seconds, std::atof(ProbeMedia(file)["format.duration"].c_str()), 0.1);

        // The engine is down before the receiver returns, so the next format starts on a newly
        // built graph.
        engine_->Shutdown();
        factory_->Source().Replug();
        ASSERT_EQ(S_OK, engine_->Initialize());
    }
}

TEST_F(RecordingEngineTest, FileNamesTheSystemCannotHoldAreRefused)
{
    // The name is 256 letters plus ".wav", 260 characters, which is over NAME_MAX by itself while
    // the whole path stays short.
    const std::string longName = dir_ / (std::string(NAME_MAX + 1, 'n') + ".wav");
    std::string longPath = dir_.path();
    // Each round adds 101 characters, and each component of 100 is within NAME_MAX, so only the
    // total length is too long.
    while (longPath.size() < PATH_MAX)
        longPath += "/" + std::string(100, 'p');
    for (const std::string& name : {std::string(), longName, longPath}) {
        for (const char* format : {"WAV Format", " 96 kbps, 44 kHz, stereo CBR"}) {
            SCOPED_TRACE(format);
            EXPECT_EQ(E_INVALIDARG, engine_->StartRecording(name, Format(format), false));
            EXPECT_FALSE(engine_->IsRecording());
            // A refused start must leave the engine usable: listening can be asked for again and
            // sound follows.
            EXPECT_EQ(S_OK, engine_->RestoreListening());
            ASSERT_TRUE(Hear(0.1));
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(RecordingEngineTest, ABroadcastAloneServesTheStreamAndWritesNoFile)
{
    TempDir temp;
    // Temporary files are sent to a directory of the test's own, so any that the broadcast left
    // behind would be seen in the last checks.
    ScopedEnv tmpdir("TMPDIR", temp.path());
    engine_->SetRecordingFileName(dir_ / "never.wma");
    // Port 0 leaves the choice to the system; once the broadcast has started, GetBroadcastPort
    // gives the real number.
    engine_->SetBroadcastPort(0);
    ASSERT_EQ(S_OK, engine_->StartBroadcast(nullptr));
    const std::uint32_t port = engine_->GetBroadcastPort();
    ASSERT_NE(0u, port);
    EXPECT_FALSE(engine_->IsRecording());
    auto probe = ProbeMedia("http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ("wmav2", probe["stream.0.codec_name"]);
    EXPECT_EQ("96000", probe["stream.0.bit_rate"]);
    ASSERT_TRUE(Hear(0.2));
    // StopRecording also ends a broadcast that has no file.
    ASSERT_EQ(S_OK, engine_->StopRecording());
    EXPECT_FALSE(CanConnect(port));

    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
    EXPECT_EQ(dir_ / "never.wma", engine_->GetRecordingFileName());
}

// WAV has nothing to serve: refused with its reason rather than reported as
// a broadcast, and nothing starts.
TEST_F(RecordingEngineTest, ABroadcastInWavIsRefusedWithItsReason)
{
    const std::string file = dir_ / "wav-broadcast.wav";
    engine_->SetBroadcastPort(0);
    EXPECT_EQ(E_BROADCAST_NEEDS_WMA, engine_->StartBroadcast(Format("WAV Format")));
    // The same format is accepted when the flag is false; it is the broadcast that causes the
    // refusal, and it comes before the file is created.
    EXPECT_EQ(E_BROADCAST_NEEDS_WMA, engine_->StartRecording(file, Format("WAV Format"), true));
    EXPECT_FALSE(engine_->IsRecording());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(0u, engine_->GetBroadcastPort());
    EXPECT_STREQ("WAV recordings cannot be broadcast: the network stream is WMA only; choose a WMA format.",
                 DescribeEngineError(E_BROADCAST_NEEDS_WMA));
    // Codes without a text of their own give null, so a caller has to be ready for that.
    EXPECT_EQ(nullptr, DescribeEngineError(E_FAIL));
    // Listening was never interrupted.
    ASSERT_TRUE(Hear(0.2));
}

TEST_F(RecordingEngineTest, ARecordingWithTheBroadcastFlagWritesTheFileAndServesTheStream)
{
    const std::string file = dir_ / "both.wma";
    engine_->SetBroadcastPort(0);
    ASSERT_EQ(S_OK, engine_->StartRecording(file, Format(" 64 kbps, 44 kHz, stereo CBR"), true));
    // The stream is probed while the recording runs, and the file only after the stop, when it is
    // complete.
    auto probe = ProbeMedia("http://127.0.0.1:" + std::to_string(engine_->GetBroadcastPort()) + "/");
    EXPECT_EQ("64000", probe["stream.0.bit_rate"]);
    ASSERT_EQ(S_OK, engine_->StopRecording());
    EXPECT_EQ("64000", ProbeMedia(file)["stream.0.bit_rate"]);
}

TEST_F(RecordingEngineTest, APortInUseFailsTheBroadcastAndTheNextBroadcastOpensTheNewPort)
{
    test::BusyPort busy;
    ASSERT_TRUE(busy.Held());

    const std::string file = dir_ / "untouched.wma";
    // The file exists beforehand with known content, so the check below shows that a failed
    // broadcast start does not truncate it.
    WriteFile(file, "keep");
    engine_->SetBroadcastPort(busy.Port());
    // Failure codes are negative HRESULTs, so any failure passes here, whichever code the bind
    // gives.
    EXPECT_GT(0, engine_->StartBroadcast(nullptr));
    EXPECT_GT(0, engine_->StartRecording(file, nullptr, true));
    EXPECT_EQ("keep", ReadFile(file));
    EXPECT_FALSE(engine_->IsRecording());
    EXPECT_EQ(S_OK, engine_->RestoreListening());
    ASSERT_TRUE(Hear(0.2));
    busy.Release();

    // The second round asks for a port again after a broadcast has already run, to show that the
    // engine takes up the new setting and closes the port each time.
    for (int i = 0; i < 2; ++i) {
        const std::uint32_t port = FreePort();
        engine_->SetBroadcastPort(port);
        ASSERT_EQ(S_OK, engine_->StartBroadcast(nullptr));
        EXPECT_EQ(port, engine_->GetBroadcastPort());
        EXPECT_TRUE(CanConnect(port));
        ASSERT_EQ(S_OK, engine_->StopRecording());
        EXPECT_FALSE(CanConnect(port));
    }
}

TEST_F(RecordingEngineTest, PlaysWavAndWmaFilesToTheEndAndListeningResumes)
{
    for (const char* format : {"WAV Format", " 96 kbps, 44 kHz, stereo CBR"}) {
        SCOPED_TRACE(format);
        const std::string file = dir_ / (std::string(format[0] == 'W' ? "p.wav" : "p.wma"));
        Record(file, Format(format), 1.0);
        // Both formats run on one engine, so the count is compared with its value before this
        // playback.
        const int before = Engine().completions;
        tuning_.set(true, 101100); // the receiver moves on; the file keeps the old station
        ASSERT_EQ(S_OK, engine_->PlayFile(file));
        EXPECT_TRUE(engine_->IsPlaybackOpen());
        // While a file plays, the listening part is gone from the graph, so what is heard can only
        // come from the file.
        EXPECT_EQ(nullptr, Find(CAudioEngine::kListeningName));
        ASSERT_TRUE(Hear(0.3));
        // The tone tells the source: the home tone was recorded into the file, while the receiver
        // is now on the station with the pop tone.
        EXPECT_GT(Tone(kHomeHz), 0.2);
        EXPECT_LT(Tone(kPopHz), 0.05);
        ASSERT_TRUE(DrainUntil([&] { return Engine().completions == before + 1; }));
        EXPECT_FALSE(engine_->IsPlaybackOpen());
        ASSERT_TRUE(Hear(0.3));
        EXPECT_GT(Tone(kPopHz), 0.2);
        // Goes back to the home station, since the next round's recording must hold the home tone
        // again.
        tuning_.set(true, 98700);
        ASSERT_TRUE(Hear(0.2));
    }
}

// With time shift on, a file that plays is what Pause stops; the live
// buffer behind it is left running.
TEST_F(RecordingEngineTest, WithTimeShiftOnPauseGoesToThePlayedFile)
{
    ASSERT_EQ(S_OK, engine_->SetTimeShift(true));
    const std::string file = dir_ / "paused.wav";
    // Three seconds is well over the roughly 1.3 s the steps below let pass, so the file cannot
    // end during the test.
    Record(file, Format("WAV Format"), 3.0);
    ASSERT_EQ(S_OK, engine_->PlayFile(file));
    ASSERT_TRUE(Hear(0.3));
    ASSERT_EQ(S_OK, engine_->Pause(true));
    if (GstElement* buffer = Find(CAudioEngine::kTimeShiftName)) {
        // Starts as TRUE so that the check fails if the property is not written.
        gboolean paused = TRUE;
        g_object_get(buffer, "paused", &paused, nullptr);
        EXPECT_FALSE(paused);
        // Find hands its caller a reference, which has to be given back.
        gst_object_unref(buffer);
    }
    std::int64_t length = 0, atPause = 0, later = 0;
    ASSERT_TRUE(Produce(0.2)); // what was on its way has arrived
    ASSERT_EQ(S_OK, engine_->GetPositions(length, atPause));
    ASSERT_TRUE(Produce(0.6));
    ASSERT_EQ(S_OK, engine_->GetPositions(length, later));
    // Positions count units of 100 ns. Had the file gone on, the 0.6 s produced in between would
    // have moved it by about 6000000.
    EXPECT_LT(later - atPause, 1000000) << "the played file went on"; // under 0.1 s
    ASSERT_EQ(S_OK, engine_->Pause(false));
    ASSERT_TRUE(Hear(0.2));
    ASSERT_EQ(S_OK, engine_->GetPositions(length, later));
    EXPECT_GT(later, atPause);
}

TEST_F(RecordingEngineTest, PositionsLengthAndPercentFollowThePlayedFile)
{
    const std::string file = dir_ / "three.wav";
    Record(file, Format("WAV Format"), 3.0);
    auto header = ParseWavHeader(ReadFile(file));
    ASSERT_TRUE(header);
    // Frames are turned into units of 100 ns: three seconds are 132300 frames, and 132300 *
    // 10000000 / 44100 gives 30000000. The product needs 64 bits.
    const std::int64_t fileLength = std::int64_t{header->dataLength} / 4 * 10000000 / 44100;

    ASSERT_EQ(S_OK, engine_->PlayFile(file));
    std::int64_t length = 0;
    std::int64_t current = 0;
    ASSERT_EQ(S_OK, engine_->GetPositions(length, current));
    EXPECT_NEAR(fileLength, length, 200000);
    EXPECT_FALSE(engine_->IsPlayingOtherFile()); // nothing is being recorded

    // Paused before the seek, so that the position stays at the target while it is compared.
    ASSERT_EQ(S_OK, engine_->Pause(true));
    engine_->SetPositionPercent(50.0);
    ASSERT_TRUE(DrainUntil([&] {
        engine_->GetPositions(length, current);
        // The seek may take effect after the call returns, so the position is polled until it is
        // within 50 ms below the middle, about 14500000 for three seconds.
        return current >= fileLength / 2 - 500000;
    }));
    EXPECT_NEAR(fileLength / 2, current, 500000);
    EXPECT_NEAR(50.0, engine_->GetPositionPercent(), 5.0);
    ASSERT_EQ(S_OK, engine_->Pause(false));
    ASSERT_TRUE(Hear(0.2));

    // A second, shorter file: its own length, asked anew.
    const std::string shorter = dir_ / "one.wav";
    ASSERT_EQ(S_OK, engine_->StopPlayback());
    ASSERT_EQ(S_OK, engine_->RestoreListening());
    Record(shorter, Format("WAV Format"), 1.0);
    ASSERT_EQ(S_OK, engine_->PlayFile(shorter));
    engine_->GetPositions(length, current);
    // The first file lasts about 3 s, so the limit is about 2 s; a length kept from that file
    // would fail, the new 1 s passes.
    EXPECT_LT(length, fileLength * 2 / 3);
    EXPECT_EQ(S_OK, engine_->SetPosition(0));
}

TEST_F(RecordingEngineTest, TheWmaBeingRecordedGrowsWhileItPlaysAndOtherFilesKeepTheirLength)
{
    const std::string other = dir_ / "other.wav";
    Record(other, Format("WAV Format"), 1.0);
    const std::string growing = dir_ / "growing.wma";
    ASSERT_EQ(S_OK, engine_->StartRecording(growing, Format(" 96 kbps, 44 kHz, stereo CBR"), false));
    ASSERT_TRUE(Produce(2.0));

    ASSERT_EQ(S_OK, engine_->PlayFile(growing));
    // False because the file played is the one being recorded; further down, the same call gives
    // true for a finished file during the same recording.
    EXPECT_FALSE(engine_->IsPlayingOtherFile());
    std::int64_t first = 0;
    std::int64_t current = 0;
    ASSERT_EQ(S_OK, engine_->GetPositions(first, current));
    ASSERT_TRUE(Produce(0.5));
    std::int64_t second = 0;
    ASSERT_EQ(S_OK, engine_->GetPositions(second, current));
    // With 2 s produced, more than 1.5 s must already be readable; 0.5 s later the length must
    // have grown by over 0.3 s.
    EXPECT_GT(first, 15000000);
    EXPECT_GT(second, first + 3000000);

    ASSERT_EQ(S_OK, engine_->PlayFile(other));
    EXPECT_TRUE(engine_->IsPlayingOtherFile());
    std::int64_t length = 0;
    ASSERT_EQ(S_OK, engine_->GetPositions(length, current));
    ASSERT_TRUE(Produce(0.5));
    std::int64_t again = 0;
    ASSERT_EQ(S_OK, engine_->GetPositions(again, current));
    // Exactly equal: the recording still runs in the background, but its growth must not show in
    // the length of another file.
    EXPECT_EQ(length, again);
    EXPECT_NEAR(10000000, length, 1000000);
    ASSERT_EQ(S_OK, engine_->StopPlayback());
    ASSERT_EQ(S_OK, engine_->StopRecording());
    EXPECT_EQ("wmav2", ProbeMedia(growing)["stream.0.codec_name"]);
}

TEST_F(RecordingEngineTest, AFileThatCannotBePlayedFailsAndListeningCanBeRestored)
{
    // The content has no RIFF header, so this file can be opened but not recognised, unlike the
    // missing one.
    WriteFile(dir_ / "noise.wav", std::string(5000, 'x'));
    for (const std::string& file : {dir_ / "missing.wav", dir_ / "noise.wav"}) {
        SCOPED_TRACE(file);
        EXPECT_GT(0, engine_->PlayFile(file));
        // A failed PlayFile still leaves the playback open, so StopPlayback is needed even after
        // an error.
        EXPECT_TRUE(engine_->IsPlaybackOpen());
        EXPECT_EQ(S_OK, engine_->RestoreListening());
        ASSERT_TRUE(Hear(0.2));
        EXPECT_EQ(S_OK, engine_->StopPlayback());
        EXPECT_FALSE(engine_->IsPlaybackOpen());
    }
    // Handles what is still queued first, so that a late completion from a failed file would be
    // counted before the check.
    ui_.drain();
    EXPECT_EQ(0, Engine().completions);
}

} // namespace
} // namespace korvo::test
