// The WAV writer plug-in in real pipelines: what it writes is read back by
// parsing the header here and by soxi and ffprobe.
#include "tests/support/TempDir.h"
#include "tests/support/TestPlugin.h"
#include "tests/wavwriter/PcmDestRig.h"
#include "tests/wavwriter/WavFileCheck.h"
#include "wavwriter/PcmDestFactory.h"

#include <csignal>
#include <cstdint>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <vector>

namespace korvo::test {
namespace {

// 4 bytes per frame and 176400 bytes per second; the byte counts expected for captures below
// follow from these.
constexpr char kCaptureCaps[] = "audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=44100";
// 12 bytes for RIFF, size and WAVE, 8 + 18 for the format chunk, 8 for the data chunk's id and
// size.
constexpr std::uint32_t kCaptureHeader = 46;

// Interleaved S16LE frames whose every sample is distinct: frame i, channel
// c holds first + 2i + c, so any misplaced byte shows.
std::string Ramp(std::size_t frames, std::uint16_t first = 0)
{
    std::string out;
    out.reserve(frames * 4);
    // Counts samples, two per frame: Ramp(2, 7) holds 7, 8, 9, 10, low byte first. The 16-bit
    // value wraps after 65536 samples, so the values are distinct within 32768 frames.
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const auto v = static_cast<std::uint16_t>(first + i);
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    }
    return out;
}

class WavWriterTest : public ::testing::Test {
protected:
    // Loading comes before the first test of the suite, because the tests look the writer up by
    // its factory name.
    static void SetUpTestSuite() { ASSERT_TRUE(korvo::test::LoadTestPlugin("libgstpcmdest.so")); }

    std::string FileSink(const std::string& options = "") const
    {
        // A fragment of pipeline text; options such as "buffer-mode=unbuffered" are properties set
        // along with the location.
        return "filesink " + options + " location=" + path_;
    }

    // The file as written, with its header parsed; fails the test when the
    // header is not a complete one of our layout.
    WavHeader Header()
    {
        // Also refreshes file_, so a test has to call Header() before it looks at file_, and again
        // after the file has changed.
        file_ = ReadFile(path_);
        const auto header = ParseWavHeader(file_);
        EXPECT_TRUE(header.has_value()) << "file of " << file_.size() << " bytes";
        // The empty header lets the test run on to its other checks instead of throwing on a
        // missing value.
        return header.value_or(WavHeader{});
    }

    // Must stay declared ahead of path_, whose initializer uses it.
    TempDir dir_;
    std::string path_ = dir_ / "recording.wav";
    std::string file_;
};

TEST_F(WavWriterTest, PluginFileRegistersTheWriterUnderItsFactoryName)
{
    GstElementFactory* factory = gst_element_factory_find(pcmdest::kFactoryName);
    ASSERT_NE(factory, nullptr);
    EXPECT_STREQ(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME), "Korvo WAV Out");
    // With this rank, automatic element selection passes the writer over; a pipeline has to name
    // it.
    EXPECT_EQ(gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)), GST_RANK_NONE);
    EXPECT_STREQ(gst_plugin_feature_get_plugin_name(GST_PLUGIN_FEATURE(factory)), "pcmdest");

    GstElement* writer = gst_element_factory_create(factory, nullptr);
    ASSERT_NE(writer, nullptr);
    GstPad* sink = gst_element_get_static_pad(writer, "sink");
    GstPad* src = gst_element_get_static_pad(writer, "src");
    GstCaps* capture = gst_caps_from_string(kCaptureCaps);
    GstCaps* wav = gst_caps_from_string("audio/x-wav");
    GstCaps* srcCaps = gst_pad_query_caps(src, nullptr);
    EXPECT_TRUE(gst_pad_query_accept_caps(sink, capture));
    EXPECT_TRUE(gst_caps_is_equal(srcCaps, wav));
    // The queried caps are a reference of our own, just like the two parsed ones, so all three are
    // given back.
    for (GstCaps* caps : {capture, wav, srcCaps})
        gst_caps_unref(caps);
    gst_object_unref(sink);
    gst_object_unref(src);
    gst_object_unref(writer);
    gst_object_unref(factory);
}

// Everything else in the file stays private to it, so two plug-ins built
// from shared sources never bind to each other's copies.
TEST_F(WavWriterTest, PluginFileExportsOnlyItsDescriptor)
{
    const std::set<std::string> descriptor{"gst_plugin_pcmdest_get_desc", "gst_plugin_pcmdest_register"};
    // The sets must be equal, so one additional exported symbol fails the test as surely as a
    // missing one.
    EXPECT_EQ(ExportedPluginSymbols(pcmdest::kPluginFileName), descriptor);
}

TEST_F(WavWriterTest, CaptureRecordingIsReadByStandardToolsWithEveryHeaderField)
{
    // 20 buffers of 2205 frames are 44100 frames, exactly one second, which is the sample count
    // both tools must report.
    const std::string pipeline = std::string("audiotestsrc num-buffers=20 samplesperbuffer=2205 ! ") +
                                 kCaptureCaps + " ! " + pcmdest::kFactoryName + " ! " + FileSink();
    ASSERT_EQ(RunPipeline(pipeline), std::vector<std::string>{});

    const WavHeader h = Header();
    const std::uint32_t written = 20 * 2205 * 4;
    ASSERT_EQ(file_.size(), kCaptureHeader + written);
    // The RIFF size leaves out its own id and size field, hence 8 less than the file. The next
    // line checks the same number without the file: 46 - 8 = 38 bytes of header plus the samples.
    EXPECT_EQ(h.riffSize, file_.size() - 8);
    EXPECT_EQ(h.riffSize, 38 + written);
    EXPECT_EQ(h.fmtSize, 18u);
    EXPECT_EQ(h.formatTag, 1);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.sampleRate, 44100u);
    EXPECT_EQ(h.bytesPerSecond, 176400u);
    EXPECT_EQ(h.blockAlign, 4);
    EXPECT_EQ(h.bitsPerSample, 16);
    EXPECT_EQ(h.extraSize, 0);
    EXPECT_EQ(h.headerLength, kCaptureHeader);
    EXPECT_EQ(h.dataLength, written);

    auto soxi = Soxi(path_);
    EXPECT_EQ(soxi["Channels"], "2");
    EXPECT_EQ(soxi["Sample Rate"], "44100");
    EXPECT_EQ(soxi["Precision"], "16-bit");
    EXPECT_EQ(soxi["Sample Encoding"], "16-bit Signed Integer PCM");
    EXPECT_EQ(soxi["Samples"], "44100");
    auto probe = Ffprobe(path_);
    EXPECT_EQ(probe["codec_name"], "pcm_s16le");
    EXPECT_EQ(probe["sample_rate"], "44100");
    EXPECT_EQ(probe["channels"], "2");
    EXPECT_EQ(probe["duration_ts"], "44100");
}

TEST_F(WavWriterTest, RecordingWithoutSamplesIsAHeaderOfItsOwn)
{
    PcmDestRig rig(FileSink());
    ASSERT_TRUE(rig.Start(kCaptureCaps));
    // Nothing was pushed, so the header has to come from the end of the stream alone.
    rig.Finish();

    const WavHeader h = Header();
    EXPECT_EQ(file_.size(), kCaptureHeader);
    EXPECT_EQ(h.riffSize, 38u);
    EXPECT_EQ(h.fmtSize, 18u);
    EXPECT_EQ(h.dataLength, 0u);
    EXPECT_EQ(Soxi(path_)["Channels"], "2");
    EXPECT_EQ(Ffprobe(path_)["codec_name"], "pcm_s16le");
}

TEST_F(WavWriterTest, ConsecutiveSamplesAreContiguousBehindTheHeader)
{
    PcmDestRig rig(FileSink());
    ASSERT_TRUE(rig.Start(kCaptureCaps));
    std::string ramp;
    // Uneven lengths, among them a single frame, so that an offset rounded to some block size
    // would show.
    for (std::size_t frames : {2205u, 1u, 441u, 3000u, 17u}) {
        // Half the bytes so far is the number of samples so far, so the ramp runs on across
        // chunks: after 2205 frames (8820 bytes) the next chunk starts at 4410.
        const std::string chunk = Ramp(frames, static_cast<std::uint16_t>(ramp.size() / 2));
        ASSERT_EQ(rig.Push(chunk), GST_FLOW_OK);
        ramp += chunk;
        // A gap in time is no gap in the file.
        rig.SendEvent(gst_event_new_gap(GST_SECOND, GST_SECOND));
    }
    rig.Finish();

    const auto placed = rig.DataPlacements();
    // One buffer out for each one in: the writer neither splits nor joins them, and the gap events
    // add none.
    ASSERT_EQ(placed.size(), 5u);
    std::uint64_t next = kCaptureHeader;
    for (const Placement& p : placed) {
        EXPECT_EQ(p.offset, next);
        EXPECT_EQ(p.offsetEnd, p.offset + p.size);
        next = p.offsetEnd;
    }
    const WavHeader h = Header();
    EXPECT_EQ(h.dataLength, ramp.size());
    EXPECT_EQ(h.riffSize, file_.size() - 8);
    // Compared inside EXPECT_TRUE so that a mismatch prints the message and not the kilobytes of
    // both strings.
    EXPECT_TRUE(file_.substr(kCaptureHeader) == ramp) << "sample bytes differ from the ramp fed in";
}

// While recording, the header on disk follows the data every
// header-interval of audio, so a writer that dies leaves a file that says
// what it holds; the interval may change (0: end only) while it plays.
TEST_F(WavWriterTest, HeaderOnDiskFollowsTheDataWhileRecording)
{
    PcmDestRig rig(FileSink());
    // 100 ms at 176400 bytes per second, which is two of the 8820-byte chunks pushed below.
    g_object_set(rig.writer(), pcmdest::kPropHeaderInterval, 100u, nullptr); // 17640 bytes
    ASSERT_TRUE(rig.Start(kCaptureCaps));
    const std::uint32_t interval = 17640;
    std::string ramp;
    // A failed ASSERT_EQ in here leaves just the lambda, not the test.
    auto pushChunks = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // All 22 chunks together hold 97020 samples, so the start value wraps once; the
            // comparison at the end still works because ramp stores the wrapped bytes.
            const std::string chunk = Ramp(2205, static_cast<std::uint16_t>(ramp.size() / 2)); // 50 ms
            ASSERT_EQ(rig.Push(chunk), GST_FLOW_OK);
            ramp += chunk;
        }
    };
    pushChunks(11);
    WavHeader h = Header();
    // 11 chunks are 97020 bytes, so the header must count at least 97020 - 17640 - 17640 = 61740.
    // Two chunks of slack are allowed on top of the interval. Adding on the left keeps the
    // unsigned arithmetic from going below zero.
    EXPECT_GE(h.dataLength + interval + 2 * 8820, ramp.size())
        << "header lags the data by more than the interval";
    EXPECT_GT(h.dataLength, 0u);
    // Both sizes in the header must belong to the same moment, even in the middle of a recording.
    EXPECT_EQ(h.riffSize, h.headerLength + h.dataLength - 8);
    EXPECT_GE(file_.size(), h.headerLength + h.dataLength) << "the header counts bytes not yet on disk";

    g_object_set(rig.writer(), pcmdest::kPropHeaderInterval, 0u, nullptr);
    pushChunks(1); // the last header due goes out behind this one
    const std::uint32_t frozen = Header().dataLength;
    // 88200 bytes are five of the former intervals, so a header still being updated would have
    // moved on.
    pushChunks(10);
    EXPECT_EQ(frozen, Header().dataLength);
    rig.Finish();

    h = Header();
    EXPECT_EQ(h.dataLength, ramp.size());
    EXPECT_TRUE(file_.substr(kCaptureHeader) == ramp) << "a header write displaced sample bytes";
    // The headers written in between go back to the start of the file; the data offsets must run
    // on as if there had been none.
    std::uint64_t next = kCaptureHeader;
    for (const Placement& p : rig.DataPlacements()) {
        EXPECT_EQ(p.offset, next);
        next = p.offsetEnd;
    }
    // Starts at 1 so that the 0 checked below can come only from the property.
    guint interval0 = 1;
    g_object_get(rig.writer(), pcmdest::kPropHeaderInterval, &interval0, nullptr);
    EXPECT_EQ(0u, interval0);
}

TEST_F(WavWriterTest, FailedSampleLeavesNoGapForTheNextOne)
{
    PcmDestRig rig(FileSink());
    ASSERT_TRUE(rig.Start(kCaptureCaps));
    // The three ramps start at different values, so bytes of the lost sample would be noticed in
    // the file.
    const std::string first = Ramp(1000), lost = Ramp(500, 7), next = Ramp(300, 2000);
    ASSERT_EQ(rig.Push(first), GST_FLOW_OK);
    rig.FailNextPush();
    EXPECT_EQ(rig.Push(lost), GST_FLOW_ERROR);
    ASSERT_EQ(rig.Push(next), GST_FLOW_OK);
    rig.Finish();

    const auto placed = rig.DataPlacements();
    // The rig records the failed push as well, so three placements stand for two samples in the
    // file.
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_TRUE(placed[1].failed);
    // 46 + 4000 = 4046, and the sample after the failure has to use that same offset.
    EXPECT_EQ(placed[1].offset, kCaptureHeader + first.size());
    EXPECT_EQ(placed[2].offset, placed[1].offset) << "the good sample takes the failed one's place";

    const WavHeader h = Header();
    EXPECT_EQ(h.dataLength, first.size() + next.size());
    EXPECT_TRUE(file_.substr(kCaptureHeader) == first + next);
    // 1000 + 300 frames; the 500 lost ones are not counted.
    EXPECT_EQ(Soxi(path_)["Samples"], "1300");
}

TEST_F(WavWriterTest, RefusesSampleThatWouldPassFourGibibytes)
{
    // Samples that are never read: address space without memory behind it.
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 31;
    void* area = mmap(nullptr, kHalf, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    // Many buffers can share the one area: each covers its first size bytes and, without a release
    // function, none of them owns it.
    auto sample = [area](std::uint64_t size) {
        return gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, area, kHalf, 0, size, nullptr, nullptr);
    };
    {
        PcmDestRig rig("fakesink");
        ASSERT_TRUE(rig.Start(kCaptureCaps));
        ASSERT_EQ(rig.Push(sample(kHalf)), GST_FLOW_OK);
        // Ends exactly at the last 32-bit position.
        ASSERT_EQ(rig.Push(sample(kHalf - kCaptureHeader - 1)), GST_FLOW_OK);
        // The data now ends at 46 + 2147483648 + 2147483601 = 4294967295, the highest value 32
        // bits hold, so neither four bytes nor a single one fits.
        EXPECT_EQ(rig.Push(sample(4)), GST_FLOW_ERROR);
        EXPECT_EQ(rig.Push(sample(1)), GST_FLOW_ERROR) << "later samples meet the same limit";
        const auto errors = rig.Errors();
        ASSERT_EQ(errors.size(), 1u) << "one error for the recording, not one per sample";
        EXPECT_EQ(errors[0].first, GST_RESOURCE_ERROR);
        rig.Finish();

        const auto placed = rig.DataPlacements();
        ASSERT_EQ(placed.size(), 2u) << "refused samples go nowhere";
        EXPECT_EQ(placed[1].offsetEnd, std::uint64_t{0xFFFFFFFF});
        const auto all = rig.Placements();
        // The last buffer is the final header, written back at offset 0. The parser stops at the
        // data chunk's size, so the header bytes alone are enough for it.
        const auto h = ParseWavHeader(all.back().bytes);
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(all.back().offset, 0u);
        EXPECT_EQ(h->dataLength, 0xFFFFFFFFu - kCaptureHeader);
        EXPECT_EQ(h->riffSize, 0xFFFFFFFFu - 8);
    }
    // Comes after the block above, so the rig is gone before the memory its buffers point to.
    munmap(area, kHalf);
}

// One row of the format table: the caps to feed in, the header fields they must lead to, and what
// soxi and ffprobe must say about the file.
struct FormatCase {
    const char* name;
    const char* caps;
    std::size_t frames;
    std::uint32_t fmtSize;
    std::uint16_t formatTag;
    std::uint16_t subFormat; // extensible blocks only
    std::uint32_t channelMask;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;
    const char* soxiEncoding;
    const char* codec;
    const char* layout; // as ffprobe names it; "" to skip
};

// GoogleTest finds this by argument type and prints the row's name; otherwise it would dump the
// bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class WavWriterFormatTest : public WavWriterTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(WavWriterFormatTest, HeaderDescribesTheFormatAsToolsReadIt)
{
    const FormatCase& c = GetParam();
    PcmDestRig rig(FileSink());
    ASSERT_TRUE(rig.Start(c.caps));
    // Multiplied before dividing, in size_t: 6 channels of 16 bits give 12 bytes per frame.
    const std::size_t blockAlign = std::size_t{c.channels} * c.bits / 8;
    // Zero bytes will do, since the checks below concern the header and the counts, not the sample
    // values.
    ASSERT_EQ(rig.Push(std::string(c.frames * blockAlign, '\0')), GST_FLOW_OK);
    rig.Finish();

    const WavHeader h = Header();
    EXPECT_EQ(h.fmtSize, c.fmtSize);
    // 12 for RIFF and WAVE plus 8 each for the heads of the format and data chunks: 28 + 18 = 46,
    // or 28 + 40 = 68 for the extensible block.
    EXPECT_EQ(h.headerLength, 28 + c.fmtSize);
    EXPECT_EQ(h.formatTag, c.formatTag);
    EXPECT_EQ(h.subFormat, c.subFormat);
    EXPECT_EQ(h.channelMask, c.channelMask);
    EXPECT_EQ(h.channels, c.channels);
    EXPECT_EQ(h.sampleRate, c.rate);
    EXPECT_EQ(h.bitsPerSample, c.bits);
    EXPECT_EQ(h.blockAlign, blockAlign);
    EXPECT_EQ(h.bytesPerSecond, blockAlign * c.rate);
    EXPECT_EQ(h.dataLength, c.frames * blockAlign);
    // With the 8001 single bytes the file has 46 + 8001 = 8047 bytes and the field says 8039, so
    // no pad byte is counted.
    EXPECT_EQ(h.riffSize, file_.size() - 8);

    auto soxi = Soxi(path_);
    EXPECT_EQ(soxi["Channels"], std::to_string(c.channels));
    EXPECT_EQ(soxi["Sample Rate"], std::to_string(c.rate));
    EXPECT_EQ(soxi["Sample Encoding"], c.soxiEncoding);
    EXPECT_EQ(soxi["Samples"], std::to_string(c.frames));
    auto probe = Ffprobe(path_);
    EXPECT_EQ(probe["codec_name"], c.codec);
    EXPECT_EQ(probe["channels"], std::to_string(c.channels));
    EXPECT_EQ(probe["sample_rate"], std::to_string(c.rate));
    EXPECT_EQ(probe["duration_ts"], std::to_string(c.frames));
    if (*c.layout) {
        EXPECT_EQ(probe["channel_layout"], c.layout);
    }
}

// Values follow the member order of FormatCase. Tag 1 is integer PCM and 3 is floating point;
// 0xFFFE marks the extensible block, where the real tag, here 1, moves to subFormat. The mask 0x3F
// has six bits set, one for each channel. The names become part of the test names, so they have to
// be unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavWriterFormatTest,
    ::testing::Values(
        FormatCase{"FloatMono", "audio/x-raw,format=F32LE,layout=interleaved,channels=1,rate=22050", 2205, 18,
                   3, 0, 0, 1, 22050, 32, "32-bit Floating Point PCM", "pcm_f32le", ""},
        FormatCase{"DoubleStereo", "audio/x-raw,format=F64LE,layout=interleaved,channels=2,rate=44100", 4410,
                   18, 3, 0, 0, 2, 44100, 64, "64-bit Floating Point PCM", "pcm_f64le", ""},
        // An odd number of bytes: the data chunk ends the file without a pad byte.
        FormatCase{"UnsignedByteMonoOddLength",
                   "audio/x-raw,format=U8,layout=interleaved,channels=1,rate=8000", 8001, 18, 1, 0, 0, 1,
                   8000, 8, "8-bit Unsigned Integer PCM", "pcm_u8", ""},
        FormatCase{"Packed24Stereo", "audio/x-raw,format=S24LE,layout=interleaved,channels=2,rate=48000",
                   4800, 18, 1, 0, 0, 2, 48000, 24, "24-bit Signed Integer PCM", "pcm_s24le", ""},
        FormatCase{"Int32Stereo", "audio/x-raw,format=S32LE,layout=interleaved,channels=2,rate=96000", 9600,
                   18, 1, 0, 0, 2, 96000, 32, "32-bit Signed Integer PCM", "pcm_s32le", ""},
        FormatCase{
            "Surround51",
            "audio/x-raw,format=S16LE,layout=interleaved,channels=6,rate=48000,channel-mask=(bitmask)0x3f",
            4800, 40, 0xFFFE, 1, 0x3F, 6, 48000, 16, "16-bit Signed Integer PCM", "pcm_s16le", "5.1"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST_F(WavWriterTest, RefusesAudioNoWaveFormatDescribes)
{
    // In the last entry 300000000 frames of 16 bytes make 4800000000 bytes per second, above the
    // 4294967295 that fit.
    const char* refused[] = {
        "audio/x-raw,format=S16BE,layout=interleaved,channels=2,rate=44100",
        "audio/x-raw,format=S24_32LE,layout=interleaved,channels=2,rate=44100",
        "audio/x-raw,format=S16LE,layout=non-interleaved,channels=2,rate=44100",
        "audio/x-alaw,channels=1,rate=8000",
        // More bytes per second than the format block's 32-bit field holds.
        "audio/x-raw,format=F64LE,layout=interleaved,channels=2,rate=300000000",
    };
    for (const char* caps : refused) {
        // A new rig for each entry, so one refusal cannot influence the next.
        PcmDestRig rig(FileSink());
        EXPECT_FALSE(rig.Start(caps)) << caps;
    }
}

TEST_F(WavWriterTest, FormatCannotChangeDuringARecording)
{
    PcmDestRig rig(FileSink());
    ASSERT_TRUE(rig.Start(kCaptureCaps));
    ASSERT_EQ(rig.Push(Ramp(100)), GST_FLOW_OK);
    EXPECT_TRUE(rig.SendCaps(kCaptureCaps)) << "the same format again is no change";
    EXPECT_FALSE(rig.SendCaps("audio/x-raw,format=F32LE,layout=interleaved,channels=1,rate=44100"));
    const auto errors = rig.Errors();
    // Exactly one error also shows that sending the same caps again posted none.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, GST_STREAM_ERROR);
    rig.Finish();

    const WavHeader h = Header();
    EXPECT_EQ(h.formatTag, 1);
    EXPECT_EQ(h.channels, 2);
    // The 100 frames pushed before the refused change, 4 bytes each: the recording made so far
    // stays readable.
    EXPECT_EQ(h.dataLength, 400u);
}

// Makes the file writer's writes fail beyond a file size, as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error code
        // instead, so this has to happen before the limit is lowered.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Lowers the soft limit and leaves the hard one, so the old value can be restored without
        // privileges. The limit covers every file the process writes while this object lives.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Restores the limit first, so that the signal is still ignored for as long as the low
        // limit applies.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(WavWriterTest, WriteFailureIsAnErrorAndTheHeaderDescribesWhatWasWritten)
{
    const std::string a = Ramp(1000), b = Ramp(1000, 2000), c = Ramp(1000, 4000);
    {
        // Room for 10046 bytes. The first two chunks end at 46 + 8000 = 8046; the third would end
        // at 12046, so 2000 of its 4000 bytes fit. Declared before the rig, the limit outlives it
        // and also covers the final header, which lies well inside it.
        FileSizeLimit limit(kCaptureHeader + 10000);
        // Without buffering the failure belongs to the push that caused it, not to a later flush.
        PcmDestRig rig(FileSink("buffer-mode=unbuffered"));
        ASSERT_TRUE(rig.Start(kCaptureCaps));
        ASSERT_EQ(rig.Push(a), GST_FLOW_OK);
        ASSERT_EQ(rig.Push(b), GST_FLOW_OK);
        EXPECT_EQ(rig.Push(c), GST_FLOW_ERROR); // half of it fits
        EXPECT_EQ(rig.Push(c), GST_FLOW_ERROR);
        const auto errors = rig.Errors();
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].first, GST_RESOURCE_ERROR);
        rig.Finish();

        const auto placed = rig.DataPlacements();
        // The chunk that failed was pushed twice, and both attempts are recorded at offset 8046.
        ASSERT_EQ(placed.size(), 4u);
        EXPECT_EQ(placed[3].offset, placed[2].offset) << "a failed sample is placed again, not skipped";
    }
    const WavHeader h = Header();
    EXPECT_EQ(h.dataLength, a.size() + b.size());
    // Worked out from the chunks and not from the file size, because part of the failed chunk may
    // lie behind the counted data. The byte comparison below is cut to a + b for the same reason.
    EXPECT_EQ(h.riffSize, 38 + a.size() + b.size());
    EXPECT_TRUE(file_.substr(kCaptureHeader, a.size() + b.size()) == a + b);
    EXPECT_EQ(Soxi(path_)["Samples"], "2000");
}

TEST_F(WavWriterTest, FullDiskIsAnErrorOnTheBusAndStopStillCompletes)
{
    PcmDestRig rig("filesink location=/dev/full");
    ASSERT_TRUE(rig.Start(kCaptureCaps));
    GstFlowReturn ret = GST_FLOW_OK;
    // The sink may hold data back before it writes, so the error need not come with the first
    // push. The bound of 100 pushes keeps the test finite should no error come.
    for (int i = 0; i < 100 && ret == GST_FLOW_OK; ++i)
        ret = rig.Push(Ramp(2205));
    EXPECT_EQ(ret, GST_FLOW_ERROR);
    const auto errors = rig.Errors();
    ASSERT_FALSE(errors.empty());
    // The exact code matters here: a full disk must be distinguishable from other write errors.
    EXPECT_EQ(errors[0],
              std::make_pair(GST_RESOURCE_ERROR, static_cast<int>(GST_RESOURCE_ERROR_NO_SPACE_LEFT)));
    rig.Finish(); // writes the header as best it can; nothing more to see on /dev/full
}

TEST_F(WavWriterTest, NewRunStartsItsDataRightAfterTheHeader)
{
    PcmDestRig rig(FileSink());
    ASSERT_TRUE(rig.Start(kCaptureCaps));
    ASSERT_EQ(rig.Push(Ramp(2000)), GST_FLOW_OK);
    rig.Finish();
    // The same writer starts again, so its position and byte count from the first run must have
    // been reset.
    ASSERT_TRUE(rig.Start(kCaptureCaps));
    const std::string second = Ramp(100, 999);
    ASSERT_EQ(rig.Push(second), GST_FLOW_OK);
    rig.Finish();

    // back() picks the newest placement, the one buffer of the second run.
    EXPECT_EQ(rig.DataPlacements().back().offset, kCaptureHeader);
    const WavHeader h = Header();
    EXPECT_EQ(h.dataLength, second.size());
    // The first run left 8000 sample bytes, so equality with these 400 also shows that nothing of
    // the old file remains.
    EXPECT_TRUE(file_.substr(kCaptureHeader) == second);
}

// With large-file on, the header keeps 36 bytes for RF64 sizes in a JUNK
// chunk and the samples may pass 4 GiB: the header then turns RF64, its
// ds64 chunk holding the 64-bit sizes.
TEST_F(WavWriterTest, ALargeFilePassesFourGibibytesAsRf64)
{
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 31;
    // 46 + 36 = 82 bytes; the 36 are a chunk head of 8 and the 28 bytes of a ds64 body.
    constexpr std::uint32_t kLargeHeader = kCaptureHeader + 36;
    void* area = mmap(nullptr, kHalf, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    auto sample = [area](std::uint64_t size) {
        return gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, area, kHalf, 0, size, nullptr, nullptr);
    };
    {
        PcmDestRig rig("fakesink");
        // Set before Start, so that the room for the 64-bit sizes is there ahead of the first
        // sample.
        g_object_set(rig.writer(), pcmdest::kPropLargeFile, TRUE, nullptr);
        ASSERT_TRUE(rig.Start(kCaptureCaps));
        // Three times 2 GiB makes 6 GiB; with the header in front, the second buffer already
        // passes the 32-bit range.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(rig.Push(sample(kHalf)), GST_FLOW_OK) << i;
        EXPECT_TRUE(rig.Errors().empty());
        rig.Finish();

        const auto placed = rig.DataPlacements();
        ASSERT_EQ(placed.size(), 3u);
        EXPECT_EQ(placed[0].offset, kLargeHeader);
        EXPECT_EQ(placed[2].offsetEnd, kLargeHeader + 3 * kHalf);
        const auto all = rig.Placements();
        const auto h = ParseWavHeader(all.back().bytes + std::string(8, '\0'));
        ASSERT_TRUE(h.has_value());
        EXPECT_TRUE(h->rf64);
        // The ds64 chunk takes the place of the JUNK chunk at the same length, so the samples need
        // not move when the header changes its kind.
        EXPECT_EQ((std::vector<std::string>{"ds64", "fmt ", "data"}), h->chunks);
        // Both 32-bit sizes hold all ones, which in RF64 sends the reader to the ds64 chunk.
        EXPECT_EQ(h->riffSize, 0xFFFFFFFFu);
        EXPECT_EQ(h->dataLength, 0xFFFFFFFFu);
        EXPECT_EQ(h->dataLength64, 3 * kHalf);
        // 82 + 6442450944 - 8 = 6442451018 bytes. The sample count on the next line is in frames:
        // 6442450944 / 4 = 1610612736.
        EXPECT_EQ(h->riffSize64, kLargeHeader + 3 * kHalf - 8);
        EXPECT_EQ(h->sampleCount64, 3 * kHalf / 4);
        EXPECT_EQ(h->headerLength, kLargeHeader);
    }
    munmap(area, kHalf);
}

// The same on disk without writing 4 GiB: a RIFF limit lowered to a few
// kilobytes makes a short recording RF64, which ffprobe and sox read.
TEST_F(WavWriterTest, AnRf64FileIsReadByStandardTools)
{
    // The recording has 176400 bytes of samples, far above the limit of 8000, so it must end up as
    // RF64.
    const std::string pipeline = std::string("audiotestsrc num-buffers=20 samplesperbuffer=2205 ! ") +
                                 kCaptureCaps + " ! " + pcmdest::kFactoryName +
                                 " large-file=true riff-limit=8000 ! " + FileSink();
    ASSERT_EQ(RunPipeline(pipeline), std::vector<std::string>{});
    const WavHeader h = Header();
    EXPECT_TRUE(h.rf64);
    EXPECT_EQ(h.dataLength64, 20u * 2205 * 4);
    // The 64-bit length is the one to use here, as the 32-bit field no longer carries the size in
    // an RF64 header.
    EXPECT_EQ(file_.size(), h.headerLength + h.dataLength64);
    EXPECT_EQ(Soxi(path_)["Samples"], "44100");
    auto probe = Ffprobe(path_);
    EXPECT_EQ(probe["codec_name"], "pcm_s16le");
    EXPECT_EQ(probe["duration_ts"], "44100");
}

// Tags set on the writer (it is a tag setter) become the text fields of a
// LIST/INFO chunk between the format and the samples.
TEST_F(WavWriterTest, TagsBecomeInfoFieldsBeforeTheSamples)
{
    // Built by hand and not through RunPipeline, because the tags have to be set on the writer
    // before the pipeline plays; the name w is how it is found again.
    GstElement* pipeline =
        gst_parse_launch((std::string("audiotestsrc num-buffers=10 samplesperbuffer=2205 ! ") + kCaptureCaps +
                          " ! " + pcmdest::kFactoryName + " name=w ! " + FileSink())
                             .c_str(),
                         nullptr);
    ASSERT_NE(pipeline, nullptr);
    GstElement* writer = gst_bin_get_by_name(GST_BIN(pipeline), "w");
    ASSERT_TRUE(GST_IS_TAG_SETTER(writer));
    GstDateTime* when = gst_date_time_new(0.0, 2027, 1, 3, 9, 30, 0.0);
    gst_tag_setter_add_tags(GST_TAG_SETTER(writer), GST_TAG_MERGE_REPLACE, GST_TAG_TITLE, "Odd",
                            GST_TAG_ARTIST, "Korvo", GST_TAG_ORGANIZATION, "Jazz (101.1 FM)",
                            GST_TAG_DATE_TIME, when, nullptr);
    // The tag list keeps its own hold on the date, so ours can be given up here.
    gst_date_time_unref(when);
    gst_object_unref(writer);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits for an error as well as the end, so a failing pipeline is reported at once and not
    // after the 20 seconds.
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
    gst_message_unref(end);
    gst_object_unref(bus);
    // Stopping makes the file sink close its file, so this has to come before the file is read. An
    // element must also be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);

    const WavHeader h = Header();
    EXPECT_EQ((std::vector<std::string>{"fmt ", "LIST", "data"}), h.chunks);
    EXPECT_EQ(h.info.at("INAM"), "Odd"); // three letters and the zero: no padding byte
    EXPECT_EQ(h.info.at("IART"), "Korvo");
    EXPECT_EQ(h.info.at("ISRC"), "Jazz (101.1 FM)");
    // Compares date, hour and minute, the first 16 characters; what follows them is left open.
    EXPECT_EQ(h.info.at("ICRD").substr(0, 16), "2027-01-03T09:30");
    EXPECT_EQ(h.dataLength, 10u * 2205 * 4);
    // The LIST chunk makes the header longer than 46 bytes, so its length is taken from the parsed
    // header.
    EXPECT_EQ(file_.size(), h.headerLength + h.dataLength);
    EXPECT_EQ(Soxi(path_)["Samples"], "22050");
    EXPECT_EQ(Ffprobe(path_)["duration_ts"], "22050");
}

} // namespace
} // namespace korvo::test
