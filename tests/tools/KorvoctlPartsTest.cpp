// The pieces of korvoctl that decide on their own: reading command-line
// values, the options reader, and whole command lines that are refused,
// run in this process against the simulated receiver.
#include "audio/CodecFormat.h"
#include "tests/support/TempDir.h"
#include "tools/korvoctl/ArgReader.h"
#include "tools/korvoctl/CommandLine.h"
#include "tools/korvoctl/FormatMatch.h"
#include "tools/korvoctl/RecordOutput.h"
#include "tools/korvoctl/Values.h"

#include <QCoreApplication>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvo::ctl {
namespace {

constexpr std::int64_t k2030Jan07_1830Utc = 1894041000;

class KorvoctlTime : public ::testing::Test {
protected:
    KorvoctlTime() { ::tzset(); }
    ~KorvoctlTime() override { ::tzset(); }
    korvo::test::ScopedEnv tz{"TZ", "UTC"};
};

struct StationCase {
    const char* frequency;
    const char* band;
    bool valid;
    Band expectBand;
    int expectKHz;
};

TEST(KorvoctlValues, StationsByFrequencyAndBand)
{
    const StationCase cases[] = {
        {"98.7", "", true, kBandFM, 98700},   {"101.1", "fm", true, kBandFM, 101100},
        {"87.9", "FM", true, kBandFM, 87900}, {"107.9", "", true, kBandFM, 107900},
        {"1000", "", true, kBandAM, 1000},    {"1000", "am", true, kBandAM, 1000},
        {"1710", "AM", true, kBandAM, 1710},  {"108", "", false, kBandFM, 0},
        {"87.8", "FM", false, kBandFM, 0},    {"98.7", "AM", false, kBandFM, 0},
        {"1000", "FM", false, kBandFM, 0},    {"1711", "", false, kBandFM, 0},
        {"530", "", true, kBandAM, 530},      {"520", "AM", false, kBandFM, 0},
        {"98.7", "XM", false, kBandFM, 0},    {"abc", "", false, kBandFM, 0},
        {"-98.7", "", false, kBandFM, 0},     {"", "", false, kBandFM, 0},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto station = ParseStation(c.frequency, c.band, error);
        ASSERT_EQ(station.has_value(), c.valid) << c.frequency << " " << c.band;
        if (!c.valid) {
            EXPECT_FALSE(error.empty()) << c.frequency;
            continue;
        }
        EXPECT_EQ(station->band, c.expectBand) << c.frequency;
        EXPECT_EQ(station->kHz, c.expectKHz) << c.frequency;
    }
}

TEST_F(KorvoctlTime, StartTimes)
{
    const std::int64_t now = k2030Jan07_1830Utc;
    EXPECT_EQ(ParseStart("2030-01-07 18:30", now), k2030Jan07_1830Utc);
    EXPECT_EQ(ParseStart("2030-01-07T18:30", now), k2030Jan07_1830Utc);
    EXPECT_EQ(ParseStart("now", now), now);
    EXPECT_EQ(ParseStart("NOW", now), now);
    // A clock time means its next coming: later today, else tomorrow.
    EXPECT_EQ(ParseStart("19:00", now), now + 30 * 60);
    EXPECT_EQ(ParseStart("18:30", now), now + 86400);
    EXPECT_EQ(ParseStart("08:00", now), now + 86400 - 10 * 3600 - 30 * 60);
    for (const char* bad : {"2030-02-30 10:00", "2030-13-01 10:00", "2030-01-07 24:00", "2030-01-07 18:60",
                            "25:00", "7:30", "2030-1-7 18:30", "tomorrow", ""})
        EXPECT_FALSE(ParseStart(bad, now).has_value()) << bad;
}

TEST(KorvoctlValues, RepeatsAndLocations)
{
    EXPECT_EQ(ParseRepeat("none"), 0);
    EXPECT_EQ(ParseRepeat("Daily"), 1);
    EXPECT_EQ(ParseRepeat("WEEKLY"), 2);
    EXPECT_EQ(ParseRepeat("monthly"), 3);
    EXPECT_FALSE(ParseRepeat("hourly").has_value());

    EXPECT_EQ(ParseLocation("music").index, 0);
    EXPECT_EQ(ParseLocation("Desktop").index, 1);
    EXPECT_EQ(ParseLocation("documents").index, 2);
    const Location file = ParseLocation("/tmp/a/../show.wav");
    EXPECT_EQ(file.index, 3);
    EXPECT_EQ(file.path, "/tmp/show.wav");
    EXPECT_EQ(ParseLocation("show.wav").path.front(), '/'); // relative paths are made absolute
}

TEST(KorvoctlArgs, OptionsFlagsAndPositionals)
{
    ArgReader args({"--name=News", "add", "--duration", "1 hr", "--force", "--", "--literal"});
    EXPECT_EQ(args.TakeOption("--name"), "News");
    EXPECT_EQ(args.TakeOption("--duration"), "1 hr");
    EXPECT_FALSE(args.TakeOption("--start").has_value());
    EXPECT_TRUE(args.TakeFlag("--force"));
    EXPECT_FALSE(args.TakeFlag("--mute"));
    EXPECT_EQ(args.TakePositional(), "add");
    EXPECT_EQ(args.TakePositional(), "--literal"); // after "--" it is a word, not an option
    std::string error;
    EXPECT_TRUE(args.Finish(error)) << error;
}

TEST(KorvoctlArgs, MistakesAreReported)
{
    struct Case {
        std::vector<std::string> words;
        const char* expected;
    };
    const Case cases[] = {
        {{"--minutes"}, "--minutes needs a value"},
        {{"--minutes", "1", "--minutes", "2"}, "--minutes is given twice"},
        {{"--force=yes"}, "--force takes no value"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"extra"}, "unexpected argument extra"},
    };
    for (const auto& c : cases) {
        ArgReader args(c.words);
        args.TakeOption("--minutes");
        args.TakeFlag("--force");
        std::string error;
        EXPECT_FALSE(args.Finish(error));
        EXPECT_EQ(error, c.expected);
    }
}

// korvoctl run in this process; its folders are the test's own.
class KorvoctlCommandLine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "korvoctl";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv); // lives as long as the test program
    }

    struct Result {
        int code;
        std::string out;
        std::string err;
    };

    // korvoctl --simulated --no-sound WORDS.
    Result Run(const std::vector<std::string>& words)
    {
        std::vector<std::string> line{"korvoctl", "--simulated", "--no-sound"};
        line.insert(line.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& word : line)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = RunKorvoctl(static_cast<int>(line.size()), argv.data());
        std::string out = ::testing::internal::GetCapturedStdout();
        return {code, std::move(out), ::testing::internal::GetCapturedStderr()};
    }

    test::TempDir home;
    test::ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
    test::ScopedEnv runtime{"XDG_RUNTIME_DIR", home.path()};
    test::ScopedEnv temp{"TMPDIR", home.path()};
};

TEST_F(KorvoctlCommandLine, BadArgumentsGiveTheUsageExitCode)
{
    constexpr int kUsage = 2;
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"fly"},
        {"--bogus", "status"},
        {"status", "now"},
        {"tune"},
        {"tune", "abc"},
        {"tune", "150", "FM"},
        {"tune", "98.7", "XM"},
        {"tune", "98.7", "AM"},
        {"seek", "sideways"},
        {"record", "--seconds", "0"},
        {"record", "--seconds", "x"},
        {"record", "--seconds"},
        {"record", "--minutes", "1", "--minutes", "2"},
        {"record", "--format", "Nope"},
        {"broadcast", "--port", "70000"},
        {"schedule"},
        {"schedule", "add", "--name", "A"},
        {"schedule", "add", "--name", "A", "--start", "2099-02-30 10:00", "--station", "98.7"},
        {"schedule", "add", "--name", "A", "--start", "2099-01-07 10:00", "--station", "98.7", "--repeat",
         "hourly"},
        {"schedule", "add", "--name", "Say \"hi\"", "--start", "2099-01-07 10:00", "--station", "98.7"},
        {"schedule", "add", "--name", "A", "--start", "2099-01-07 10:00", "--station", "98.7", "--duration",
         "soon"},
        {"schedule", "add", "--name", "A", "--start", "2099-01-07 10:00", "--station", "98.7", "--duration",
         "99999999999"},
        {"schedule", "add", "--name", std::string(300, 'n'), "--start", "2099-01-07 10:00", "--station",
         "98.7"},
        {"recordings", "remove"},
    };
    for (const auto& words : cases) {
        std::string line;
        for (const auto& word : words)
            line += word + " ";
        const Result r = Run(words);
        EXPECT_EQ(r.code, kUsage) << line << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find("korvoctl: "), std::string::npos) << line;
    }
    // Nothing was scheduled by the refused additions.
    EXPECT_NE(Run({"schedule", "list"}).out.find("Next Event: none"), std::string::npos);
}

struct CommandLineCase {
    std::vector<std::string> words;
    const char* command;
    std::vector<std::string> rest;
    bool simulated;
    bool unplugged;
    bool soundOff;
    bool help;
    bool version;
    const char* error;
};

TEST(KorvoctlParse, GlobalOptionsStandAnywhere)
{
    const CommandLineCase cases[] = {
        {{"--simulated", "--no-sound", "status"}, "status", {}, true, false, true, false, false, ""},
        {{"status", "--simulated", "--no-sound"}, "status", {}, true, false, true, false, false, ""},
        {{"record", "--seconds", "2", "--simulated=unplugged"},
         "record",
         {"--seconds", "2"},
         true,
         true,
         false,
         false,
         false,
         ""},
        {{"record", "--", "--no-sound"},
         "record",
         {"--", "--no-sound"},
         false,
         false,
         false,
         false,
         false,
         ""},
        {{"tune", "98.7", "--help"}, "tune", {"98.7"}, false, false, false, true, false, ""},
        {{"--version"}, "", {}, false, false, false, false, true, ""},
        {{"-V"}, "", {}, false, false, false, false, true, ""},
        // The command judges its own options; before it, a word is named as typed.
        {{"status", "--bogus"}, "status", {"--bogus"}, false, false, false, false, false, ""},
        {{"--bogus=1", "status"},
         "status",
         {},
         false,
         false,
         false,
         false,
         false,
         "unknown option --bogus=1"},
        {{"-q", "status"}, "status", {}, false, false, false, false, false, "unknown option -q"},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.words);
        const std::string label = c.words.empty() ? "" : c.words.front() + " ...";
        EXPECT_EQ(line.command, c.command) << label;
        EXPECT_EQ(line.rest, c.rest) << label;
        EXPECT_EQ(line.options.simulated, c.simulated) << label;
        EXPECT_EQ(line.options.simulatedUnplugged, c.unplugged) << label;
        EXPECT_EQ(line.options.soundOff, c.soundOff) << label;
        EXPECT_EQ(line.help, c.help) << label;
        EXPECT_EQ(line.version, c.version) << label;
        EXPECT_EQ(line.error, c.error) << label;
    }
    EXPECT_EQ(VersionText(), std::string("korvoctl ") + KORVO_VERSION);
}
TEST(KorvoctlFormats, NamesInAnyCaseAndUniquePrefixes)
{
    const std::vector<RecordFormat> formats = CPreferences::BuiltInFormats();
    const std::pair<const char*, const char*> cases[] = {
        {"WAV (Uncompressed)", "WAV (Uncompressed)"},
        {"wav (uncompressed)", "WAV (Uncompressed)"},
        {"wav", "WAV (Uncompressed)"},
        {"WAV format", "WAV (Uncompressed)"},
        {"best", "Best (WMA 128 kbps)"},
        {"BETTER", "Better (WMA 96 kbps)"},
        {"g", "Good (WMA 64 kbps)"},
        {"96 kbps, 44 kHz, stereo CBR", "Better (WMA 96 kbps)"},
        {"be", nullptr}, // Better or Best
        {"mp3", nullptr},
        {"", nullptr},
    };
    for (const auto& [asked, expected] : cases) {
        const auto found = MatchFormatMnemonic(formats, asked);
        if (!expected) {
            EXPECT_FALSE(found.has_value()) << asked;
            continue;
        }
        ASSERT_TRUE(found.has_value()) << asked;
        EXPECT_EQ(*found, expected) << asked;
    }
}
TEST(KorvoctlOutput, TheFileNamesItsKindAndGetsOneExtension)
{
    EXPECT_EQ(KindOfOutput("/r/show.wav"), kFormatKindWav);
    EXPECT_EQ(KindOfOutput("/r/show.wma"), kFormatKindWma);
    EXPECT_FALSE(KindOfOutput("/r/show").has_value());
    EXPECT_FALSE(KindOfOutput("/r/show.mp3").has_value());
    EXPECT_FALSE(KindOfOutput(".wav").has_value()); // a name, not an extension

    EXPECT_EQ(OutputFile("/r/show.wav", "wav"), "/r/show.wav");
    EXPECT_EQ(OutputFile("/r/show.wma", "wma"), "/r/show.wma");
    EXPECT_EQ(OutputFile("/r/show", "wav"), "/r/show.wav");
    EXPECT_EQ(OutputFile("/r/show.2024", "wma"), "/r/show.2024.wma");
    EXPECT_EQ(OutputFile("/r/show", ""), "/r/show");
}

} // namespace
} // namespace korvo::ctl
