// Recordings whose process died: a WAV file keeps a header that covers all
// but the last seconds, and RepairRecording makes files of every format whole.
// The recording runs in a child process the test kills with SIGKILL once
// the file holds five seconds of audio.
#include "audio/RecordingRepair.h"

#include "audio/RecordingLength.h"
#include "tests/audio/RecordingRig.h"
#include "tests/support/TempDir.h"
#include "tests/wavwriter/WavFileCheck.h"

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korvo::test {
namespace {

using namespace std::chrono_literals;

constexpr double kRecordedSeconds = 5.0;

// Starts the recording child, waits until `file` holds `bytes`, kills it.
void RecordAndKill(const char* kind, const std::string& file, std::uint64_t bytes)
{
    const std::string child = KORVO_RECORDING_CHILD;
    char* args[] = {const_cast<char*>(child.c_str()), const_cast<char*>(kind),
                    const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(0, ::posix_spawn(&pid, child.c_str(), nullptr, nullptr, args, environ));
    const bool grown = WaitForFileSize(file, bytes, 30s);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(grown) << file << " never reached " << bytes << " bytes";
    ASSERT_TRUE(WIFSIGNALED(status));
}

// The last whole line's number in what the child reported so far.
std::uint64_t LastReported(const std::string& report)
{
    const std::size_t end = report.rfind('\n');
    if (end == std::string::npos)
        return 0;
    const std::size_t start = report.rfind('\n', end - 1);
    return std::strtoull(report.c_str() + (start == std::string::npos ? 0 : start + 1), nullptr, 10);
}

// Starts the recording child with its report of the bytes that entered its
// tee and lets it record `seconds`; then stops every one of its threads at
// once (SIGSTOP), reads how much audio it had been given and kills it.
// Returns those bytes (0 when the child never got that far).
std::uint64_t RecordStopAndKill(const char* kind, const std::string& file, double seconds)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string child = KORVO_RECORDING_CHILD;
    char report[] = "report";
    char* args[] = {const_cast<char*>(child.c_str()), const_cast<char*>(kind),
                    const_cast<char*>(file.c_str()), report, nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, child.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return 0;
    }
    const auto target = static_cast<std::uint64_t>(seconds * 176400);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::string text;
    char chunk[4096];
    while (LastReported(text) < target && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            continue;
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0)
            break; // the child ended
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::kill(pid, SIGSTOP);
    int status = 0;
    ::waitpid(pid, &status, WUNTRACED);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    const std::uint64_t given = LastReported(text);
    return given >= target ? given : 0;
}

double PythonWaveSeconds(const std::string& file)
{
    int code = 0;
    const std::string out = RunCommand(
        "python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); print(w.getnframes()/w.getframerate())\" '" +
            file + "' 2>&1",
        &code);
    return code == 0 ? std::atof(out.c_str()) : -1.0;
}

// Seconds of audio ffmpeg decodes from the file, whatever its header says.
double DecodedSeconds(const std::string& file)
{
    const std::string out =
        RunCommand("ffmpeg -nostdin -v error -i '" + file + "' -f s16le -ac 2 -ar 44100 - | wc -c");
    return std::atof(out.c_str()) / 176400.0;
}

TEST(RecordingRepairTest, AKilledWavRecordingLosesAtMostTheLastTwoSecondsAndRepairRestoresTheRest)
{
    TempDir dir;
    const std::string file = dir / "killed.wav";
    RecordAndKill("wav", file, 46 + static_cast<std::uint64_t>(kRecordedSeconds * 176400));

    // Before any repair: the header the writer kept up to date.
    const double readable = PythonWaveSeconds(file);
    EXPECT_GE(readable, kRecordedSeconds - 2.0);
    auto header = ParseWavHeader(ReadFile(file));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->riffSize, header->headerLength + header->dataLength - 8);

    EXPECT_EQ(RepairResult::Repaired, RepairRecording(file));
    const double repaired = PythonWaveSeconds(file);
    ::testing::Test::RecordProperty("seconds_in_header_before_repair", std::to_string(readable));
    ::testing::Test::RecordProperty("seconds_after_repair", std::to_string(repaired));
    EXPECT_GE(repaired, kRecordedSeconds);
    EXPECT_GE(repaired, readable);
    EXPECT_EQ(RepairResult::Intact, RepairRecording(file));
}

TEST(RecordingRepairTest, AKilledWmaRecordingGetsItsDurationBack)
{
    TempDir dir;
    const std::string file = dir / "killed.wma";
    RecordAndKill("wma", file, 424 + static_cast<std::uint64_t>(kRecordedSeconds * 12000));

    EXPECT_EQ(RepairResult::Repaired, RepairRecording(file));
    const double duration = std::atof(ProbeMedia(file)["format.duration"].c_str());
    const double decoded = DecodedSeconds(file);
    ::testing::Test::RecordProperty("ffprobe_seconds_after_repair", std::to_string(duration));
    ::testing::Test::RecordProperty("decoded_seconds", std::to_string(decoded));
    EXPECT_GE(decoded, kRecordedSeconds - 1.0);
    EXPECT_NEAR(decoded, duration, 0.25);
    EXPECT_EQ("", DecodeErrors(file));
    EXPECT_EQ(RepairResult::Intact, RepairRecording(file));
}

// FLAC, Ogg Opus and MP3 killed while recording, and cut once more inside
// their last frame or page (as a write the disk could not finish leaves
// them): the repair cuts the torn end, completes the length the writer
// leaves for the end (STREAMINFO's total, the end-of-stream page, the Xing
// counts) and the file decodes to its end without an error.
TEST(RecordingRepairTest, AKilledRecordingInAnOpenFormatIsCutToItsWholeFramesAndGetsItsLength)
{
    struct Case {
        const char* kind;
        std::uint64_t bytes; // about three seconds
    } cases[] = {{"flac", 40000}, {"opus", 36000}, {"mp3", 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TempDir dir;
        const std::string file = dir / (std::string("killed.") + c.kind);
        RecordAndKill(c.kind, file, c.bytes);
        const auto size = std::filesystem::file_size(file);
        std::filesystem::resize_file(file, size - 77);

        EXPECT_EQ(RepairResult::Repaired, RepairRecording(file));
        EXPECT_EQ("", DecodeErrors(file));
        const std::optional<double> stated = RecordingSeconds(file);
        ASSERT_TRUE(stated.has_value());
        const double decoded = DecodedSeconds(file);
        ::testing::Test::RecordProperty(std::string(c.kind) + "_decoded_seconds", std::to_string(decoded));
        EXPECT_GE(decoded, 2.0);
        EXPECT_NEAR(decoded, *stated, 0.1);
        EXPECT_NEAR(decoded, std::atof(ProbeMedia(file)["format.duration"].c_str()), 0.1);
        EXPECT_EQ(RepairResult::Intact, RepairRecording(file));
    }
}

// What a kill takes from a recording: the audio the writers had been given
// but not yet passed to the system, measured against what entered the tee
// when every thread stopped, decoded from the repaired file. Each format
// holds some audio of its own (WAV the file writer's 32 KiB, WMA its
// 4800-byte packets, 0.4 s at 96 kbps, Opus its Ogg pages of up to 0.5 s,
// FLAC a 4608-sample block, MP3 the encoder's look-ahead) on top of the
// 0.5 s the feed hands over at once; each bound leaves room for a writer
// thread a loaded machine runs late. Two stops, five buffers apart, catch
// the hand-over at different points.
TEST(RecordingRepairTest, AKilledRecordingLosesLittleMoreThanItsFormatHoldsAndTheFeedHandsOverAtOnce)
{
    struct Case {
        const char* kind;
        double boundSeconds;
    } cases[] = {{"wav", 0.8}, {"wma", 1.2}, {"flac", 0.8}, {"opus", 1.1}, {"mp3", 0.8}};
    for (double stopAt : {1.0, 1.25}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.kind) + " stopped after " + std::to_string(stopAt) + " s");
            TempDir dir;
            const std::string file = dir / (std::string("killed.") + c.kind);
            const std::uint64_t given = RecordStopAndKill(c.kind, file, stopAt);
            ASSERT_GT(given, 0u);
            RepairRecording(file);
            const double lost = static_cast<double>(given) / 176400.0 - DecodedSeconds(file);
            ::testing::Test::RecordProperty(std::string(c.kind) + "_seconds_lost_after_" +
                                                std::to_string(static_cast<int>(stopAt * 1000)) + "_ms",
                                            std::to_string(lost));
            EXPECT_LE(lost, c.boundSeconds);
            EXPECT_GE(lost, -0.05); // never more audio than was given
        }
    }
}

TEST(RecordingRepairTest, CompleteFilesAndOtherFilesAreLeftAlone)
{
    TempDir dir;
    const std::string text = dir / "notes.txt";
    WriteFile(text, "not a recording");
    EXPECT_EQ(RepairResult::Unrecognised, RepairRecording(text));
    EXPECT_EQ("not a recording", ReadFile(text));
    EXPECT_EQ(RepairResult::Failed, RepairRecording(dir / "missing.wma"));

    // An ASF header without its data object is not touched.
    const std::string cut = dir / "cut.wma";
    const std::string asfHeader("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    WriteFile(cut, asfHeader + std::string(14, '\0'));
    EXPECT_EQ(RepairResult::Unrecognised, RepairRecording(cut));
    EXPECT_STREQ("repaired", DescribeRepairResult(RepairResult::Repaired));
}

} // namespace
} // namespace korvo::test
