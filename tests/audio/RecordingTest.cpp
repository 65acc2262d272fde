// The recording writers on a stand-in main graph: WAV and WMA files as tools
// we did not write read them, a recording that goes on across a rebuild of
// the main graph, a full disk, and names the system cannot hold.
#include "audio/FormatList.h"
#include "audio/RecordingBranch.h"
#include "audio/RecordingLength.h"
#include "tests/audio/RecordingRig.h"
#include "tests/support/TempDir.h"
#include "tests/wavwriter/WavFileCheck.h"
#include "wavwriter/PcmDestFactory.h"
#include "wavwriter/WaveHeader.h"
#include "wavwriter/WaveHeaderRepair.h"

#include <climits>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sys/resource.h>

namespace korvo::test {
namespace {

using namespace std::chrono_literals;

// googletest makes a new fixture for each test, so every test writes into a folder of its own. The
// plug-in is loaded first because the writers are given its factory name, and a failed load in
// SetUp keeps the test body from running.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadWavWriterPlugin()); }

    static RecordingTarget Wav(const std::string& file) { return {kFormatKindWav, {}, file, false, {}}; }
    static RecordingTarget Wma(const std::string& file, WmaConfig config, AttributeList attributes = {})
    {
        return {kFormatKindWma, config, file, false, std::move(attributes)};
    }

    // Records `buffers` of the rig's audio into `branch`'s writers.
    static void Feed(CRecordingBranch& branch, const RecordingTarget& target, int buffers, double hz = 440.0,
                     std::uint64_t* bytes = nullptr)
    {
        // The rig lives only as long as this call, while `branch` belongs to the caller. Calling
        // Feed twice with one branch therefore gives that branch two separate main graphs in turn.
        FeedRig rig(buffers, false, hz);
        // Built before Play, so the first buffer already reaches the writer and the rig's byte
        // count can be compared exactly with the file. An ASSERT here leaves only Feed, not the
        // test that called it.
        ASSERT_EQ(S_OK, branch.Build(rig.Pipeline(), rig.RequestTeePad(), target));
        rig.Play();
        ASSERT_TRUE(rig.WaitForEos());
        // The end has passed the tee by now, so no more audio is coming. Detach has to run before
        // the rig's destructor releases the tee pad and the pipeline.
        branch.Detach();
        // Added, not assigned, so a caller can total several feeds; the variable must start at 0.
        if (bytes)
            *bytes += rig.BytesIntoTee();
    }

    TempDir dir_;
};

// Compares the header with the rig's count and the file's size, then asks two independent readers.
// The 40 buffers make 40 * 8820 = 352800 bytes, which is 88200 frames or 2 seconds.
TEST_F(RecordingTest, WavFileHoldsExactlyWhatEnteredTheTee)
{
    const std::string file = dir_ / "take.wav";
    CRecordingBranch branch(pcmdest::kFactoryName);
    std::uint64_t bytes = 0;
    Feed(branch, Wav(file), 40, 440.0, &bytes);
    branch.Finish();

    ASSERT_EQ(40u * FeedRig::kBytesPerBuffer, bytes);
    const std::string content = ReadFile(file);
    auto header = ParseWavHeader(content);
    ASSERT_TRUE(header);
    EXPECT_EQ(1, header->formatTag);
    EXPECT_EQ(2, header->channels);
    EXPECT_EQ(44100u, header->sampleRate);
    EXPECT_EQ(16, header->bitsPerSample);
    EXPECT_EQ(bytes, header->dataLength);
    // Nothing may follow the samples: header and data together are the whole file.
    EXPECT_EQ(content.size(), header->headerLength + header->dataLength);
    // The RIFF size leaves out its own field and the four-letter id before it, 8 bytes together.
    EXPECT_EQ(content.size() - 8, header->riffSize);

    auto soxi = Soxi(file);
    EXPECT_EQ("2", soxi["Channels"]);
    EXPECT_EQ("44100", soxi["Sample Rate"]);
    EXPECT_EQ(std::to_string(bytes / 4), soxi["Samples"]);
    EXPECT_EQ("pcm_s16le", Ffprobe(file)["codec_name"]);
}

// Goes through the WMA entries of the format list and records 20 buffers (1 second) with each. The
// rate, channels and bit rate that ffprobe finds must equal the entry's own settings, although the
// rig delivers 44100 Hz stereo every time.
TEST_F(RecordingTest, EveryWmaFormatWritesOneStreamOfItsOwnSettingsWithTheTagsAndDecodesWithoutError)
{
    CFormatList formats;
    // Author is expected back as "artist" and Description as "comment". "Other" is passed along
    // with the known names, and no expectation is tied to it.
    const AttributeList attributes = {
        {"Description", "Morning show"}, {"Title", "News at nine"}, {"Author", "Korvo"}, {"Other", "unused"}};
    int index = 0;
    for (const CodecFormat* f = formats.First(); f; f = f->next) {
        if (f->kind != kFormatKindWma)
            continue;
        SCOPED_TRACE(f->description);
        const std::string file = dir_ / ("format" + std::to_string(index++) + ".wma");
        CRecordingBranch branch(pcmdest::kFactoryName);
        Feed(branch, Wma(file, f->config, attributes), 20);
        branch.Finish();

        auto probe = ProbeMedia(file);
        EXPECT_EQ("1", probe["streams"]);
        EXPECT_EQ("wmav2", probe["stream.0.codec_name"]);
        EXPECT_EQ(std::to_string(f->config.rate), probe["stream.0.sample_rate"]);
        EXPECT_EQ(std::to_string(f->config.channels), probe["stream.0.channels"]);
        EXPECT_EQ(std::to_string(f->config.bitrate), probe["stream.0.bit_rate"]);
        EXPECT_EQ("Korvo", probe["tag.artist"]);
        EXPECT_EQ("News at nine", probe["tag.title"]);
        EXPECT_EQ("Morning show", probe["tag.comment"]);
        // The last packet, mostly padding, decodes like every other one.
        EXPECT_EQ("", DecodeErrors(file));
    }
    // Guards against a loop that passes because the list held few or no WMA entries.
    EXPECT_GE(index, 8);
}

// What the recorders hand every writer: WMA's three attributes and the
// station and date the other formats carry as tags of their own.
const AttributeList kShowAttributes = {{"Date", "2027-01-03T09:30:00"},
                                       {"Station", "Jazz (101.1 FM)"},
                                       {"Description", "Event: News, Jazz (101.1 FM)"},
                                       {"Title", "News at nine"},
                                       {"Author", "Korvo"}};

// Covers the formats that are neither WAV nor WMA. Each entry records 2 seconds, and the codec,
// length and tags are read back with ffprobe before a full decode.
TEST_F(RecordingTest, EveryOpenFormatWritesItsCodecWithTheTagsAndDecodesWithoutError)
{
    struct Expected {
        std::string codec;
        std::string date; // ID3v2 as id3mux writes it holds the year
    };
    const std::map<int, Expected> expected = {
        {kFormatKindFlac, {"flac", "2027-01-03T09:30:00"}},
        {kFormatKindOpus, {"opus", "2027-01-03T09:30:00"}},
        {kFormatKindMp3, {"mp3", "2027"}},
    };
    CFormatList formats;
    int index = 0;
    for (const CodecFormat* f = formats.First(); f; f = f->next) {
        if (f->kind == kFormatKindWav || f->kind == kFormatKindWma)
            continue;
        SCOPED_TRACE(f->description);
        // The name has no extension, so ffprobe has to recognise the format by its content.
        const std::string file = dir_ / ("open" + std::to_string(index++));
        CRecordingBranch branch(pcmdest::kFactoryName);
        Feed(branch, {f->kind, f->config, file, false, kShowAttributes}, 40); // 2 s
        branch.Finish();

        auto probe = ProbeMedia(file);
        // `at` throws for a kind without an entry, so a new kind in the list fails here until its
        // codec and date are added above.
        const Expected& e = expected.at(f->kind);
        EXPECT_EQ("1", probe["streams"]);
        EXPECT_EQ(e.codec, probe["stream.0.codec_name"]);
        // Opus is reported at 48000 Hz whatever rate went in; the others keep the rig's 44100 Hz.
        EXPECT_EQ(std::to_string(f->kind == kFormatKindOpus ? 48000 : 44100), probe["stream.0.sample_rate"]);
        EXPECT_EQ("2", probe["stream.0.channels"]);
        if (f->kind == kFormatKindMp3) { // the size over the length, which the Info frame is part of
            // Two percent either way: a 192000 bit/s entry may read from 188160 to 195840.
            EXPECT_NEAR(f->config.bitrate, std::stod(probe["stream.0.bit_rate"]), f->config.bitrate * 0.02);
        }
        EXPECT_NEAR(2.0, std::stod(probe["format.duration"]), 0.1);
        EXPECT_EQ("News at nine", probe["tag.title"]);
        EXPECT_EQ("Korvo", probe["tag.artist"]);
        EXPECT_EQ("Event: News, Jazz (101.1 FM)", probe["tag.comment"]);
        EXPECT_EQ("Jazz (101.1 FM)", probe["tag.station"]);
        // Compared only over the expected length, so for MP3 just the first four characters, the
        // year, have to match.
        EXPECT_EQ(e.date, probe["tag.date"].substr(0, e.date.size()));
        EXPECT_EQ("", DecodeErrors(file));
    }
    // An exact count, so adding or removing one of these formats means changing this number as
    // well.
    EXPECT_EQ(6, index);
}

// The WAV file's text fields sit in a LIST/INFO chunk between the format
// and the samples, where every reader that walks the chunks finds them.
TEST_F(RecordingTest, AWavFileCarriesTheTagsInItsInfoListAndStaysReadable)
{
    const std::string file = dir_ / "tagged.wav";
    CRecordingBranch branch(pcmdest::kFactoryName);
    std::uint64_t bytes = 0;
    Feed(branch, {kFormatKindWav, {}, file, false, kShowAttributes}, 40, 440.0, &bytes);
    branch.Finish();

    const std::string content = ReadFile(file);
    auto header = ParseWavHeader(content);
    ASSERT_TRUE(header);
    // JUNK comes first because the header repair turns that chunk into ds64, which RF64 requires
    // directly after the WAVE id.
    EXPECT_EQ((std::vector<std::string>{"JUNK", "fmt ", "LIST", "data"}), header->chunks);
    EXPECT_EQ("News at nine", header->info.at("INAM"));
    EXPECT_EQ("Korvo", header->info.at("IART"));
    EXPECT_EQ("Jazz (101.1 FM)", header->info.at("ISRC"));
    // RIFF chunks start at even offsets, so a text of odd length in the list must be padded before
    // the data chunk follows.
    EXPECT_EQ(0u, header->headerLength % 2);
    EXPECT_EQ(bytes, header->dataLength);
    EXPECT_EQ(content.size(), header->headerLength + header->dataLength);
    EXPECT_EQ(content.size() - 8, header->riffSize);

    auto probe = ProbeMedia(file);
    EXPECT_EQ("News at nine", probe["tag.title"]);
    EXPECT_EQ("Korvo", probe["tag.artist"]);
    EXPECT_EQ("Event: News, Jazz (101.1 FM)", probe["tag.comment"]);
    EXPECT_EQ("Jazz (101.1 FM)", probe["tag.isrc"]);
    EXPECT_EQ("2027-01-03T09:30:00", probe["tag.date"].substr(0, 19));
    EXPECT_EQ(std::to_string(bytes / 4), Soxi(file)["Samples"]);
    EXPECT_EQ("", DecodeErrors(file));
    // Starts at -1 so that it cannot pass for success unless the command sets it. Python's wave
    // module is a further reader of the same file and should print "88200 44100".
    int code = -1;
    const std::string frames = RunCommand("python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
                                          "print(w.getnframes(), w.getframerate())\" '" +
                                              file + "'",
                                          &code);
    EXPECT_EQ(0, code);
    EXPECT_EQ(std::to_string(bytes / 4) + " 44100\n", frames);
}

// The main graph is torn down and built anew (time shift, recording source,
// end of a playback) while the recording runs: the file goes on.
TEST_F(RecordingTest, RecordingContinuesAcrossARebuildOfTheMainGraph)
{
    const std::string wav = dir_ / "across.wav";
    const std::string wma = dir_ / "across.wma";
    CRecordingBranch wavBranch(pcmdest::kFactoryName);
    CRecordingBranch wmaBranch(pcmdest::kFactoryName);
    std::uint64_t bytes = 0;
    std::uint64_t ignored = 0;
    // Each round is a new pipeline with its own tone, while both branches and their targets stay
    // the same. Two rounds of 20 buffers must end up as one file of 40.
    for (double hz : {440.0, 880.0}) {
        Feed(wavBranch, Wav(wav), 20, hz, &bytes);
        Feed(wmaBranch, Wma(wma, {96000, 44100, 2}), 20, hz, &ignored);
    }
    wavBranch.Finish();
    wmaBranch.Finish();

    auto header = ParseWavHeader(ReadFile(wav));
    ASSERT_TRUE(header);
    EXPECT_EQ(40u * FeedRig::kBytesPerBuffer, bytes);
    EXPECT_EQ(bytes, header->dataLength);
    EXPECT_EQ(std::to_string(bytes / 4), Soxi(wav)["Samples"]);
    // The WAV file has to match to the byte, but the compressed one may be a quarter of a second
    // off the 2 seconds.
    const double seconds = std::stod(ProbeMedia(wma)["format.duration"]);
    EXPECT_NEAR(2.0, seconds, 0.25);
}

TEST_F(RecordingTest, ANewTargetCompletesTheFirstFileAndStartsTheNext)
{
    CRecordingBranch branch(pcmdest::kFactoryName);
    // No Finish stands between the two feeds, so the change of target alone has to complete the
    // first file. Its header must show all 10 * 8820 = 88200 bytes.
    Feed(branch, Wav(dir_ / "first.wav"), 10);
    Feed(branch, Wma(dir_ / "second.wma", {64000, 44100, 2}), 10);
    branch.Finish();
    auto first = ParseWavHeader(ReadFile(dir_ / "first.wav"));
    ASSERT_TRUE(first);
    EXPECT_EQ(10u * FeedRig::kBytesPerBuffer, first->dataLength);
    EXPECT_EQ("wmav2", ProbeMedia(dir_ / "second.wma")["stream.0.codec_name"]);
}

// Carries an error report from the writer's callback to the test thread. `seen` stays set, so a
// report that arrives before Wait is not lost, and Wait gives up after 10 seconds instead of
// hanging the test.
struct ErrorWait {
    std::mutex mutex;
    std::condition_variable cv;
    bool seen = false;
    void Signal()
    {
        std::lock_guard lock(mutex);
        seen = true;
        cv.notify_all();
    }
    bool Wait()
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, 10s, [this] { return seen; });
    }
};

// On Linux every write to /dev/full fails with "no space left", so each kind of writer meets the
// error without a disk being filled.
TEST_F(RecordingTest, AFullDiskIsReportedAndTheWritersStopCleanly)
{
    const RecordingTarget targets[] = {Wav("/dev/full"),
                                       Wma("/dev/full", {128000, 48000, 2}),
                                       {kFormatKindFlac, {0, 44100, 2}, "/dev/full", false, {}},
                                       {kFormatKindOpus, {64000, 48000, 2}, "/dev/full", false, {}},
                                       {kFormatKindMp3, {192000, 44100, 2}, "/dev/full", false, {}}};
    for (const RecordingTarget& target : targets) {
        SCOPED_TRACE(target.kind);
        CRecordingBranch branch(pcmdest::kFactoryName);
        // Unlimited and live, so audio keeps coming until the writer has something to write out,
        // however much it holds back first.
        FeedRig rig(-1, true);
        ASSERT_EQ(S_OK, branch.Build(rig.Pipeline(), rig.RequestTeePad(), target));
        ErrorWait error;
        // Set before Play, so that an error on the very first buffer already finds the callback.
        branch.Writer()->SetErrorCallback([&error] { error.Signal(); });
        rig.Play();
        ASSERT_TRUE(error.Wait());
        EXPECT_TRUE(branch.Writer()->HasFailed());
        EXPECT_FALSE(branch.Writer()->ErrorText().empty());
        // The callback refers to `error`, which is declared last and so destroyed first. The
        // branch is finished and the rig stopped while it still exists.
        branch.Finish();
        rig.Stop();
    }
}

// A file that cannot grow any further (the process's file size limit stands
// in for a full disk): the header describes the samples that reached it.
TEST_F(RecordingTest, AWavFileCutShortByTheDiskDescribesWhatWasWritten)
{
    const std::string file = dir_ / "short.wav";
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Only the soft limit is lowered; the hard limit stays as it was, so the old value can be put
    // back without special rights.
    limited.rlim_cur = 100001; // not a whole number of frames after the header
    CRecordingBranch branch(pcmdest::kFactoryName);
    // 200 buffers are 1764000 bytes, far beyond the limit, so the writer is sure to run into it.
    FeedRig rig(200);
    ASSERT_EQ(S_OK, branch.Build(rig.Pipeline(), rig.RequestTeePad(), Wav(file)));
    ErrorWait error;
    branch.Writer()->SetErrorCallback([&error] { error.Signal(); });
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
    rig.Play();
    // Kept in a variable instead of asserted here: the limit holds for the whole process, and
    // leaving the test early would pass it on to everything that runs later.
    const bool failed = error.Wait();
    branch.Finish();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(failed);

    const std::string content = ReadFile(file);
    auto header = ParseWavHeader(content);
    ASSERT_TRUE(header);
    EXPECT_GT(header->dataLength, 0u);
    EXPECT_EQ(0u, header->dataLength % 4);
    // Rounds the samples on disk down to whole frames. At 100001 bytes, (100001 - 46) / 4 * 4 =
    // 99952, so header and data end at 99998 and the last 3 bytes are not described. The 46 stands
    // for any header length that leaves 2 when divided by 4, since the result is then the same.
    EXPECT_EQ(46 + (content.size() - 46) / 4 * 4, header->headerLength + header->dataLength);
    EXPECT_EQ(header->headerLength + header->dataLength - 8, header->riffSize);
    EXPECT_EQ(std::to_string(header->dataLength / 4), Soxi(file)["Samples"]);
}

// Tells names that are refused as invalid from a name that is valid but cannot be opened. The
// components are one character over NAME_MAX and exactly at it, to test both sides of the limit.
TEST_F(RecordingTest, NamesTheSystemCannotHoldAreRefusedNotCut)
{
    const std::string longComponent(NAME_MAX + 1, 'a');
    const std::string fullComponent(NAME_MAX, 'a');
    // Each added component is only 200 characters and allowed by itself, so the length of the
    // whole path is what gets this name refused.
    std::string tooLong = dir_.path();
    while (tooLong.size() < PATH_MAX)
        tooLong += "/" + std::string(200, 'b');
    struct Case {
        std::string name;
        HResult expected;
    } cases[] = {
        {"", E_INVALIDARG},
        {dir_ / longComponent, E_INVALIDARG},
        {tooLong + ".wav", E_INVALIDARG},
        {dir_ / "missing-folder/take.wav", E_FAIL},
        {dir_ / (fullComponent.substr(4) + ".wav"), S_OK},
    };
    for (const Case& c : cases) {
        // Traces the length, because the names themselves can run to thousands of characters.
        SCOPED_TRACE(c.name.size());
        for (int kind : {kFormatKindWav, kFormatKindWma}) {
            CRecordingWriter writer({kind, {64000, 44100, 2}, c.name, false, {}}, pcmdest::kFactoryName);
            EXPECT_EQ(c.expected, writer.Start());
        }
    }
    // Nothing was created under a shortened name.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_EQ(NAME_MAX, static_cast<int>(entry.path().filename().string().size()));
}

// The repair reports true only when it changed the file. A second run on a repaired header, a text
// file and a device without content must all give false.
TEST(RepairWavHeaderTest, LowersLengthsToTheWholeFramesOnDiskAndLeavesOtherFilesAlone)
{
    TempDir dir;
    // A 46-byte header claiming 1000 data bytes over 10 bytes on disk.
    std::string wav = "RIFF" + std::string("\x0e\x04\0\0", 4) + "WAVEfmt " + std::string("\x12\0\0\0", 4) +
                      std::string("\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0\0\0", 18) + "data" +
                      std::string("\xe8\x03\0\0", 4) + std::string(10, 'x');
    // The RIFF field 0x040e is 1038, the 38 header bytes it counts plus the claimed 1000, while
    // the file is only 56 bytes long. The strings with zero bytes are given explicit lengths
    // because they would otherwise end at the first zero.
    WriteFile(dir / "a.wav", wav);
    EXPECT_TRUE(RepairWavHeader(dir / "a.wav"));
    auto header = ParseWavHeader(ReadFile(dir / "a.wav"));
    ASSERT_TRUE(header);
    // Ten bytes hold two whole frames of 4, so the data length becomes 8 and the RIFF size 38 + 8
    // = 46.
    EXPECT_EQ(8u, header->dataLength);
    EXPECT_EQ(46u, header->riffSize);
    EXPECT_FALSE(RepairWavHeader(dir / "a.wav")); // already right

    WriteFile(dir / "b.txt", "not a wave file at all, just text here");
    EXPECT_FALSE(RepairWavHeader(dir / "b.txt"));
    EXPECT_EQ("not a wave file at all, just text here", ReadFile(dir / "b.txt"));
    EXPECT_FALSE(RepairWavHeader("/dev/null"));
}

// The first 4 KiB of a file: the header of a large sparse recording.
std::string ReadHead(const std::string& path)
{
    // Reading only the start keeps a file of several gigabytes out of memory.
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than 4096 bytes makes the read fail, but gcount still tells how much arrived,
    // and the string is cut to that.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

// A recording past 4 GiB, without writing 4 GiB: a sparse file behind the
// header our writer starts with. The repair makes it RF64 (its JUNK chunk
// becomes ds64), which ffprobe and sox read to the whole length.
TEST(RepairWavHeaderTest, AFilePastFourGibibytesBecomesRf64)
{
    TempDir dir;
    const std::string file = dir / "long.wav";
    GstAudioInfo info;
    gst_audio_info_set_format(&info, GST_AUDIO_FORMAT_S16LE, 44100, 2, nullptr);
    const WaveHeaderLayout layout{BuildWaveFormat(info), BuildInfoList({{"INAM", "Long"}}), true};
    // The header is built with 0, so the repair has to work out the length from the size of the
    // file.
    const ByteBlock header = BuildWaveHeader(layout, 0);
    WriteFile(dir / "long.wav", std::string(header.begin(), header.end()));
    const std::uint64_t data = (std::uint64_t{5} << 30) + 2; // 5 GiB and half a frame
    // Growing the file this way adds a hole that reads as zeros, so on a file system with sparse
    // files it takes up almost no space.
    std::filesystem::resize_file(file, header.size() + data);

    EXPECT_TRUE(RepairWavHeader(file));
    const auto h = ParseWavHeader(ReadHead(file));
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->rf64);
    EXPECT_EQ((std::vector<std::string>{"ds64", "fmt ", "LIST", "data"}), h->chunks);
    // The half frame is dropped: 5368709122 bytes become 5368709120, or 1342177280 frames.
    EXPECT_EQ(data - 2, h->dataLength64);
    EXPECT_EQ(header.size() + data - 2 - 8, h->riffSize64);
    EXPECT_EQ((data - 2) / 4, h->sampleCount64);
    EXPECT_EQ("Long", h->info.at("INAM"));
    EXPECT_EQ(std::to_string((data - 2) / 4), Soxi(file)["Samples"]);
    EXPECT_EQ(std::to_string((data - 2) / 4), Ffprobe(file)["duration_ts"]);
    // 176400 is the bytes per second (44100 frames of 4 bytes), which makes about 30435 seconds.
    // If no length can be read, the 0 fails the comparison.
    EXPECT_NEAR(static_cast<double>(data - 2) / 176400, RecordingSeconds(file).value_or(0), 0.01);
    EXPECT_FALSE(RepairWavHeader(file)); // already right

    // Without the reserved room the header describes what 32 bits can.
    WriteFile(dir / "plain.wav", std::string(header.begin(), header.end()).replace(12, 4, "JUNQ"));
    // Bytes 12 to 15 are the id of the first chunk after "WAVE". With the id changed, the repair
    // finds no JUNK chunk to turn into ds64 and has to stay with plain RIFF.
    std::filesystem::resize_file(dir / "plain.wav", header.size() + data);
    EXPECT_TRUE(RepairWavHeader(dir / "plain.wav"));
    const auto plain = ParseWavHeader(ReadHead(dir / "plain.wav"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->rf64);
    EXPECT_EQ(0u, plain->dataLength % 4);
    // The length must stop just below the 32-bit limit. Cutting 5 GiB to its low 32 bits would
    // leave only 1 GiB and fail here. The sum is done in 64 bits so that it cannot wrap itself.
    EXPECT_GT(std::uint64_t{plain->headerLength} + plain->dataLength, 0xFFFFFFFFull - 4);
    EXPECT_LE(std::uint64_t{plain->riffSize}, 0xFFFFFFFFull);
}

} // namespace
} // namespace korvo::test
