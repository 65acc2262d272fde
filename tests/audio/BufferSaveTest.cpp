// Saving what was heard: stretches of the time-shift buffer written to files
// on the simulated receiver, whose stations each play a tone of their own.
// The files are decoded with ffmpeg and their tone segments compared with
// what the listener heard: order, lengths and seams to within 50 ms.
#include "audio/AudioEngine.h"
#include "audio/TimeShiftQuality.h"
#include "tests/audio/EngineFixture.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace korvo::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = sim::ListenerSink::kRate;
constexpr int kBytesPerFrame = 4;
// Stations A, B and C of the band plan and their tones.
struct Station {
    int kHz;
    double hz;
};
constexpr Station kA{88100, 440.0};
constexpr Station kB{98700, 660.0};
constexpr Station kC{101100, 784.0};
constexpr double kTones[] = {kA.hz, kB.hz, kC.hz};
constexpr double kSeamTolerance = 0.050;
constexpr int kWindowFrames = kRate / 100; // tones are told apart in 10 ms windows

double Power(const std::int16_t* samples, std::size_t n, std::size_t stride, double hz)
{
    const double coeff = 2 * std::cos(2 * std::numbers::pi * hz / kRate);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s0 = samples[i * stride] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// The station tone that dominates, 0 for none.
double ToneOf(const std::int16_t* samples, std::size_t frames, std::size_t stride)
{
    double best = 0, bestPower = 0;
    for (double hz : kTones)
        if (const double p = Power(samples, frames, stride, hz); p > bestPower) {
            best = hz;
            bestPower = p;
        }
    // A quarter of full scale at least, so noise between stations is none.
    const double floor = std::pow(frames * 0.25 * 32767 / 2, 2);
    return bestPower > floor ? best : 0;
}

// A run of one tone: where it starts and how long it lasts, in seconds.
struct Segment {
    double hz;
    double start;
    double length;
};

std::vector<Segment> Segments(const std::vector<double>& windowTones, double windowSeconds)
{
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < windowTones.size(); ++i) {
        const double at = static_cast<double>(i) * windowSeconds;
        if (segments.empty() || segments.back().hz != windowTones[i])
            segments.push_back({windowTones[i], at, 0});
        segments.back().length = at + windowSeconds - segments.back().start;
    }
    // A window that straddles a seam may read as a third tone or none:
    // such slivers belong to the seam, not to a segment.
    std::vector<Segment> kept;
    for (const Segment& s : segments) {
        if (s.length < 2.5 * windowSeconds)
            continue;
        if (!kept.empty() && kept.back().hz == s.hz)
            kept.back().length = s.start + s.length - kept.back().start;
        else
            kept.push_back(s);
    }
    return kept;
}

// The first channel of a file as ffmpeg decodes it.
std::vector<std::int16_t> Decode(const std::string& path)
{
    const std::string command = "ffmpeg -v error -i '" + path + "' -f s16le -ac 1 -ar 44100 - 2>/dev/null";
    std::vector<std::int16_t> samples;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return samples;
    std::int16_t chunk[4096];
    size_t n;
    while ((n = fread(chunk, sizeof chunk[0], 4096, pipe)) > 0)
        samples.insert(samples.end(), chunk, chunk + n);
    pclose(pipe);
    return samples;
}

std::string Describe(const std::vector<Segment>& segments)
{
    std::string text;
    for (const Segment& s : segments)
        text += std::to_string(static_cast<int>(s.hz)) + "@" + std::to_string(s.start) + "+" +
                std::to_string(s.length) + " ";
    return text;
}

std::vector<Segment> FileSegments(const std::vector<std::int16_t>& samples)
{
    std::vector<double> tones;
    for (std::size_t at = 0; at + kWindowFrames <= samples.size(); at += kWindowFrames)
        tones.push_back(ToneOf(samples.data() + at, kWindowFrames, 1));
    return Segments(tones, static_cast<double>(kWindowFrames) / kRate);
}

// Where the continuous sine of one station breaks (a gap or a repeated
// stretch of samples), as sample indexes; tone changes are breaks too.
std::vector<std::size_t> Breaks(const std::vector<std::int16_t>& samples, double hz)
{
    const double c = 2 * std::cos(2 * std::numbers::pi * hz / kRate);
    std::vector<std::size_t> breaks;
    for (std::size_t i = 2; i < samples.size(); ++i) {
        const double predicted = c * samples[i - 1] - samples[i - 2];
        if (std::abs(predicted - samples[i]) > 200)
            breaks.push_back(i);
    }
    return breaks;
}

class BufferSaveTest : public EngineFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        MakeEngine();
        // Each heard buffer's tone and length: live, the listener hears the
        // buffer's stored audio sample for sample.
        factory_->Listener().SetRenderHook(
            [this](const std::int16_t* samples, std::size_t frames, std::uint64_t) {
                std::lock_guard lock(heardMutex_);
                heard_.push_back({ToneOf(samples, frames, 2), frames});
            });
        engine_->SetTimeShiftQuality(GetParam());
        ASSERT_EQ(engine_->SetTimeShift(true), S_OK);
        ASSERT_EQ(engine_->Initialize(), S_OK);
    }

    void TearDown() override
    {
        factory_->Listener().SetRenderHook({});
        EngineFixture::TearDown();
    }

    // Tunes and lets `seconds` of audio be produced; keeps where, in frames
    // produced, the station began.
    void Play(const Station& station, double seconds)
    {
        tuning_.set(true, station.kHz);
        tunedAt_.push_back(factory_->Source().FramesProduced());
        ASSERT_TRUE(Produce(seconds));
    }

    // The seams heard live: where each new tone began, in seconds of heard audio.
    std::vector<Segment> HeardSegments()
    {
        std::lock_guard lock(heardMutex_);
        std::vector<double> tones;
        std::uint64_t frames = 0;
        std::vector<Segment> segments;
        for (const auto& [hz, n] : heard_) {
            const double at = static_cast<double>(frames) / kRate;
            if (segments.empty() || segments.back().hz != hz)
                segments.push_back({hz, at, 0});
            frames += n;
            segments.back().length = static_cast<double>(frames) / kRate - segments.back().start;
        }
        return segments;
    }

    // Saves [end - seconds, end) of what is stored now and waits for the file.
    struct Saved {
        BufferSaveEnd end = BufferSaveEnd::Stopped;
        std::uint64_t bytes = 0;
        std::uint64_t from = 0;
        std::uint64_t to = 0;
    };
    std::optional<Saved> StartSave(double seconds, const std::string& format, bool follow = false)
    {
        const std::optional<TimeShiftSpan> span = engine_->GetTimeShiftSpan();
        if (!span)
            return std::nullopt;
        EXPECT_EQ(span->bytesPerSecond, kRate * kBytesPerFrame);
        const auto bytes = static_cast<std::uint64_t>(seconds * kRate) * kBytesPerFrame;
        Saved saved;
        saved.to = span->end;
        saved.from = span->end - std::min(bytes, span->end - span->first);
        BufferSaveOrder order;
        order.fileName = path_;
        order.format = engine_->FindFormat(format);
        order.stretch = {span->run, saved.from, saved.to, follow};
        order.ended = [this](BufferSaveEnd end, std::uint64_t bytes, const std::string&) {
            ended_ = end;
            endedBytes_ = bytes;
        };
        if (engine_->StartBufferSave(std::move(order)) != S_OK)
            return std::nullopt;
        return saved;
    }
    bool WaitForEnd()
    {
        for (int i = 0; i < 600 && !ended_; ++i) // a bound on a stuck save, not a clock
            ui_.waitAndDrain(100);
        return ended_.has_value();
    }

    TempDir dir_;
    std::string path_ = dir_ / "saved.wav";
    std::vector<std::uint64_t> tunedAt_;
    std::mutex heardMutex_;
    std::vector<std::pair<double, std::size_t>> heard_;
    std::optional<BufferSaveEnd> ended_;
    std::uint64_t endedBytes_ = 0;
};

// Time shift at quality 100 keeps PCM, lower qualities Opus records.
INSTANTIATE_TEST_SUITE_P(Qualities, BufferSaveTest, ::testing::Values(3, 1),
                         [](const auto& info) { return info.param == 3 ? "Pcm" : "Opus"; });

TEST_P(BufferSaveTest, TheSavedStretchHoldsTheStationsInTheOrderAndLengthsHeard)
{
    Play(kA, 1.0);
    Play(kB, 1.2);
    Play(kC, 0.9);
    ASSERT_TRUE(Hear(0.2));
    const std::optional<Saved> saved = StartSave(2.6, "WAV Format");
    ASSERT_TRUE(saved);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*ended_, BufferSaveEnd::Completed);
    EXPECT_EQ(endedBytes_, saved->to - saved->from);

    const std::vector<std::int16_t> samples = Decode(path_);
    EXPECT_NEAR(static_cast<double>(samples.size()) / kRate, 2.6, 0.001);
    const std::vector<Segment> file = FileSegments(samples);
    const std::vector<Segment> heard = HeardSegments();
    ASSERT_EQ(file.size(), 3u) << Describe(file) << " heard " << Describe(heard);
    EXPECT_EQ(file[0].hz, kA.hz);
    EXPECT_EQ(file[1].hz, kB.hz);
    EXPECT_EQ(file[2].hz, kC.hz);

    // What was heard live, placed on the file's timeline: the stretch ends
    // with the newest stored audio, which the listener heard last.
    ASSERT_GE(heard.size(), 3u) << Describe(heard); // A, B, C
    const Segment& heardB = heard[heard.size() - 2];
    ASSERT_EQ(heardB.hz, kB.hz);
    const double fileStart = static_cast<double>(saved->from / kBytesPerFrame) / kRate;
    EXPECT_NEAR(file[1].start, heardB.start - fileStart, kSeamTolerance);
    EXPECT_NEAR(file[1].length, heardB.length, 2 * kSeamTolerance); // two seams
    EXPECT_NEAR(file[2].start, heard.back().start - fileStart, kSeamTolerance);
    EXPECT_NEAR(file[1].length, 1.2, 2 * kSeamTolerance);
}

TEST_P(BufferSaveTest, PauseAndRewindChangeWhatIsHeardButNotWhatIsSaved)
{
    Play(kA, 0.8);
    Play(kB, 0.5);
    engine_->Pause(true); // B goes on into the buffer, unheard
    ASSERT_TRUE(Produce(0.5));
    Play(kC, 0.8);
    engine_->Pause(false);
    engine_->SetPositionPercent(0.0); // the listener goes back to the oldest audio
    ASSERT_TRUE(Hear(0.3));
    Play(kA, 0.6);
    // A, B (with the pause), C (with the rewind), A: 3.5 s; all but the
    // first 0.3 s of A.
    const std::optional<Saved> saved = StartSave(3.2, "WAV Format");
    ASSERT_TRUE(saved);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*ended_, BufferSaveEnd::Completed);

    const std::vector<Segment> file = FileSegments(Decode(path_));
    ASSERT_EQ(file.size(), 4u) << Describe(file) << " heard " << Describe(HeardSegments());
    EXPECT_EQ(file[0].hz, kA.hz);
    EXPECT_EQ(file[1].hz, kB.hz);
    EXPECT_EQ(file[2].hz, kC.hz);
    EXPECT_EQ(file[3].hz, kA.hz);
    EXPECT_NEAR(file[3].start + file[3].length, 3.2, kSeamTolerance);
    // The lengths are those the receiver played: B before and during the
    // pause, C, then A again to the end, as tuned (frames produced).
    const auto lengthOf = [&](std::size_t i) {
        return static_cast<double>(tunedAt_[i + 1] - tunedAt_[i]) / kRate;
    };
    EXPECT_NEAR(file[1].length, lengthOf(1), 2 * kSeamTolerance);
    EXPECT_NEAR(file[2].length, lengthOf(2), 2 * kSeamTolerance);
    // B began where the listener heard it begin, before the pause.
    const std::vector<Segment> heard = HeardSegments();
    const auto heardB =
        std::find_if(heard.begin(), heard.end(), [](const Segment& s) { return s.hz == kB.hz; });
    ASSERT_NE(heardB, heard.end());
    const double fileStart = static_cast<double>(saved->from / kBytesPerFrame) / kRate;
    EXPECT_NEAR(file[1].start, heardB->start - fileStart, kSeamTolerance)
        << Describe(file) << " heard " << Describe(heard);
}

// "Save and keep recording": the stored stretch and the audio after it join
// without a gap or a repeated sample. PCM only: a sine must run on sample
// for sample across the join.
TEST_P(BufferSaveTest, KeepRecordingContinuesTheSameFileWithoutAGapOrARepeat)
{
    if (GetParam() != 3)
        GTEST_SKIP() << "compressed storage changes the samples";
    Play(kB, 1.0);
    const std::optional<Saved> saved = StartSave(0.8, "WAV Format", true);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(Produce(1.0)); // the live audio goes on into the file
    EXPECT_TRUE(engine_->GetBufferSaveProgress().following);
    engine_->StopBufferSave();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*ended_, BufferSaveEnd::Completed);
    EXPECT_GE(endedBytes_,
              saved->to - saved->from + static_cast<std::uint64_t>(0.9 * kRate) * kBytesPerFrame);

    const std::vector<std::int16_t> samples = Decode(path_);
    EXPECT_EQ(samples.size() * kBytesPerFrame, endedBytes_);
    EXPECT_EQ(Breaks(samples, kB.hz), std::vector<std::size_t>{});
}

TEST_P(BufferSaveTest, AStretchTheBufferDoesNotHoldIsRefused)
{
    ASSERT_TRUE(Hear(0.3));
    const std::optional<TimeShiftSpan> span = engine_->GetTimeShiftSpan();
    ASSERT_TRUE(span);
    BufferSaveOrder order;
    order.fileName = path_;
    // An hour past the stored end: the live edge moves on while the test runs,
    // so a stretch only just past it could be stored by the time it is asked for.
    const std::uint64_t anHour = std::uint64_t{3600} * kRate * kBytesPerFrame;
    order.stretch = {span->run, span->first, span->end + anHour, false};
    EXPECT_EQ(engine_->StartBufferSave(order), E_INVALIDARG);
    order.stretch = {span->run + 1000, span->first, span->end, false};
    EXPECT_EQ(engine_->StartBufferSave(order), E_INVALIDARG);
    order.stretch = {span->run, span->first, span->end, false};
    order.fileName = "";
    EXPECT_EQ(engine_->StartBufferSave(order), E_INVALIDARG);
    EXPECT_FALSE(engine_->IsBufferSaving());
}

// A full buffer keeps overwriting its oldest audio: a save of all it holds
// still completes, with what the buffer held.
TEST_P(BufferSaveTest, EverythingInAFullBufferThatKeepsOverwritingIsSaved)
{
    engine_->SetTimeShiftBufferSize(360); // 1024-byte units: about 2 s of PCM, 45 s of Opus
    ASSERT_TRUE(Produce(GetParam() == 3 ? 3.0 : 1.0));
    const std::optional<TimeShiftSpan> span = engine_->GetTimeShiftSpan();
    ASSERT_TRUE(span);
    const std::uint64_t held = span->end - span->first;
    const std::optional<Saved> saved = StartSave(3600, "WAV Format");
    ASSERT_TRUE(saved);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*ended_, BufferSaveEnd::Completed);
    EXPECT_GE(endedBytes_ + 4410 * kBytesPerFrame, held); // at most 100 ms lost to overwriting at the start
    EXPECT_EQ(Decode(path_).size() * kBytesPerFrame, endedBytes_);
}

// Every built-in format takes a save: the file decodes to the stretch's
// length and carries the station and date tags.
TEST_P(BufferSaveTest, EveryFormatTakesASaveWithItsTags)
{
    if (GetParam() != 1)
        GTEST_SKIP() << "the formats do not depend on the storage";
    Play(kB, 1.2);
    for (const CodecFormat* format = engine_->GetFormatList(); format; format = format->next) {
        SCOPED_TRACE(format->description);
        ended_.reset();
        path_ =
            dir_ / ("saved-" + std::to_string(format->kind) + "-" + std::to_string(format->config.bitrate));
        const std::optional<TimeShiftSpan> span = engine_->GetTimeShiftSpan();
        ASSERT_TRUE(span);
        BufferSaveOrder order;
        order.fileName = path_;
        order.format = format;
        order.stretch = {span->run, span->end - kRate * kBytesPerFrame, span->end, false};
        order.attributes = {{"Station", "Sim Home (98.7 FM)"},
                            {"Date", "2027-01-03T21:45:07"},
                            {"Description", "Sim Home (98.7 FM) from 21:45:07"}};
        order.ended = [this](BufferSaveEnd end, std::uint64_t bytes, const std::string&) {
            ended_ = end;
            endedBytes_ = bytes;
        };
        ASSERT_EQ(engine_->StartBufferSave(std::move(order)), S_OK);
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(*ended_, BufferSaveEnd::Completed);
        EXPECT_NEAR(static_cast<double>(Decode(path_).size()) / kRate, 1.0, 0.08);
        const std::string probe =
            "ffprobe -v error -show_entries format_tags:stream_tags -of default=noprint_wrappers=1 '" +
            path_ + "' 2>&1";
        std::string tags;
        if (FILE* pipe = popen(probe.c_str(), "r")) {
            char line[512];
            while (fgets(line, sizeof line, pipe))
                tags += line;
            pclose(pipe);
        }
        EXPECT_NE(tags.find("98.7 FM"), std::string::npos) << tags;
    }
}

// The file is made on the save's thread: one that cannot be made ends the
// save at once, with nothing saved and the reason.
TEST_P(BufferSaveTest, AFileThatCannotBeMadeEndsTheSaveAsFailed)
{
    ASSERT_TRUE(Hear(0.3));
    path_ = dir_ / "missing-folder/saved.wav";
    ASSERT_TRUE(StartSave(0.2, "WAV Format"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*ended_, BufferSaveEnd::WriteFailed);
    EXPECT_EQ(endedBytes_, 0u);
    EXPECT_FALSE(engine_->IsBufferSaving());
}

} // namespace
} // namespace korvo::test
