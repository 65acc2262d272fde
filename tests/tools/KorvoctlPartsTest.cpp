// The pieces of korvoctl that decide on their own: reading command-line
// values, the options reader, and whole command lines that are refused,
// run in this process against the simulated receiver.
#include "audio/CodecFormat.h"
#include "tests/support/TempDir.h"
#include "tools/korvoctl/ArgReader.h"
#include "tools/korvoctl/CommandLine.h"
#include "tools/korvoctl/EventLength.h"
#include "tools/korvoctl/EventLoop.h"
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

// Seconds since 1970 for 2030-01-07 18:30 UTC: 1893456000 for the start of 2030, plus 6 days
// (518400) and 18.5 hours (66600).
constexpr std::int64_t k2030Jan07_1830Utc = 1894041000;

class KorvoctlTime : public ::testing::Test {
protected:
    // Members are built before the constructor body runs, so TZ already says UTC when tzset()
    // reads it. The expected seconds in the tests hold only in that zone.
    KorvoctlTime() { ::tzset(); }
    ~KorvoctlTime() override { ::tzset(); }
    korvo::test::ScopedEnv tz{"TZ", "UTC"};
};

// One row of input and outcome. The last two fields are compared only when `valid` is true;
// refused rows carry kBandFM and 0 as fillers.
struct StationCase {
    const char* frequency;
    const char* band;
    bool valid;
    Band expectBand;
    int expectKHz;
};

TEST(KorvoctlValues, StationsByFrequencyAndBand)
{
    // With no band given, the number chooses it: 98.7 is read as MHz and becomes 98700 kHz, 1000
    // is already kHz and means AM. The rows sit on the edges of the ranges: 87.9 and 108 pass
    // where 87.8 and 108.1 fail, and 530 and 1710 pass where 520 and 1711 fail. A band that
    // contradicts the number is refused, not corrected.
    const StationCase cases[] = {
        {"98.7", "", true, kBandFM, 98700},   {"101.1", "fm", true, kBandFM, 101100},
        {"87.9", "FM", true, kBandFM, 87900}, {"107.9", "", true, kBandFM, 107900},
        {"1000", "", true, kBandAM, 1000},    {"1000", "am", true, kBandAM, 1000},
        {"1710", "AM", true, kBandAM, 1710},  {"108", "", true, kBandFM, 108000},
        {"108.1", "", false, kBandFM, 0},     {"87.8", "FM", false, kBandFM, 0},
        {"98.7", "AM", false, kBandFM, 0},    {"1000", "FM", false, kBandFM, 0},
        {"1711", "", false, kBandFM, 0},      {"530", "", true, kBandAM, 530},
        {"520", "AM", false, kBandFM, 0},     {"98.7", "XM", false, kBandFM, 0},
        {"abc", "", false, kBandFM, 0},       {"-98.7", "", false, kBandFM, 0},
        {"", "", false, kBandFM, 0},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto station = ParseStation(c.frequency, c.band, error);
        // ASSERT ends the test on a mismatch, so `station` is dereferenced below only when it
        // holds a value.
        ASSERT_EQ(station.has_value(), c.valid) << c.frequency << " " << c.band;
        if (!c.valid) {
            // A refusal must come with a text, since the empty optional alone does not say what
            // was wrong.
            EXPECT_FALSE(error.empty()) << c.frequency;
            continue;
        }
        EXPECT_EQ(station->band, c.expectBand) << c.frequency;
        EXPECT_EQ(station->kHz, c.expectKHz) << c.frequency;
    }
}

TEST_F(KorvoctlTime, StartTimes)
{
    // The present is exactly 18:30, which lets the clock times below fall before, on and after it.
    const std::int64_t now = k2030Jan07_1830Utc;
    EXPECT_EQ(ParseStart("2030-01-07 18:30", now), k2030Jan07_1830Utc);
    EXPECT_EQ(ParseStart("2030-01-07T18:30", now), k2030Jan07_1830Utc);
    EXPECT_EQ(ParseStart("now", now), now);
    EXPECT_EQ(ParseStart("NOW", now), now);
    // A clock time means its next coming: later today, else tomorrow.
    EXPECT_EQ(ParseStart("19:00", now), now + 30 * 60);
    // A clock time equal to the present counts as gone, so it means the same time tomorrow, not
    // now.
    EXPECT_EQ(ParseStart("18:30", now), now + 86400);
    // 08:00 is 10 hours 30 minutes before 18:30, so its next coming is 86400 - 37800 = 48600
    // seconds ahead.
    EXPECT_EQ(ParseStart("08:00", now), now + 86400 - 10 * 3600 - 30 * 60);
    // Dates and times out of range are refused instead of rolling over into the next month or day.
    // Hours, months and days need two digits, so "7:30" and "2030-1-7" fail too.
    for (const char* bad : {"2030-02-30 10:00", "2030-13-01 10:00", "2030-01-07 24:00", "2030-01-07 18:60",
                            "25:00", "7:30", "2030-1-7 18:30", "tomorrow", ""})
        EXPECT_FALSE(ParseStart(bad, now).has_value()) << bad;
}

TEST(KorvoctlValues, RepeatsAndLocations)
{
    // The numbers are pinned one by one because callers get the repeat as a plain int; the names
    // are accepted in any case.
    EXPECT_EQ(ParseRepeat("none"), 0);
    EXPECT_EQ(ParseRepeat("Daily"), 1);
    EXPECT_EQ(ParseRepeat("WEEKLY"), 2);
    EXPECT_EQ(ParseRepeat("monthly"), 3);
    EXPECT_FALSE(ParseRepeat("hourly").has_value());

    EXPECT_EQ(ParseLocation("music").index, 0);
    EXPECT_EQ(ParseLocation("Desktop").index, 1);
    EXPECT_EQ(ParseLocation("documents").index, 2);
    // Text that is none of the three folder names is taken as a file path and gets index 3. The
    // ".." is resolved in the text: "/tmp/a/.." collapses to "/tmp", and the test creates no such
    // folder.
    const Location file = ParseLocation("/tmp/a/../show.wav");
    EXPECT_EQ(file.index, 3);
    EXPECT_EQ(file.path, "/tmp/show.wav");
    EXPECT_EQ(ParseLocation("show.wav").path.front(), '/'); // relative paths are made absolute
}

TEST(KorvoctlValues, EventLengthsReadTheirUnitsOrSayWhatIsWrong)
{
    // Zero can mark a refused row because a length of zero is itself refused. `why` is only a
    // fragment of the expected message, so the wording around it may change.
    struct Case {
        const char* text;
        int minutes; // 0: refused
        const char* why;
    };
    // Hours and minutes add up: "1h30m" is 60 + 30, and a bare number after hours counts as
    // minutes. A fraction passes only if it gives whole minutes: 0.25 h is 15, but 1.33 h is 79.8
    // and a bare "1.5" is one and a half minutes. The upper limit is seven days, 7 * 24 * 60 =
    // 10080, so "168:00" passes and "10081" does not. In "1e9 hr" the number ends at the 1, which
    // leaves "e" as an unknown unit.
    const Case cases[] = {
        {"90", 90, ""},
        {"90m", 90, ""},
        {"90 min", 90, ""},
        {"45 MINUTES", 45, ""},
        {"1h30m", 90, ""},
        {"1 hr 30 min", 90, ""},
        {"1h30", 90, ""},
        {"1 hour 30", 90, ""},
        {"2 hours", 120, ""},
        {"2h", 120, ""},
        {"1:30", 90, ""},
        {"0:45", 45, ""},
        {"1.5 hr", 90, ""},
        {"0.25 h", 15, ""},
        {"168:00", 10080, ""},
        {" 15\t", 15, ""},
        {"3 days", 0, "unknown unit 'days'"},
        {"45 sec", 0, "unknown unit 'sec'"},
        {"1,5 hr", 0, "',' is not part of a length"},
        {"1e9 hr", 0, "unknown unit 'e'"},
        {"-5", 0, "'-' is not part of a length"},
        {"soon", 0, "'soon' has no number"},
        {"0", 0, "at least one minute"},
        {"10081", 0, "longer than seven days"},
        {"99999999999", 0, "too large"},
        {"1.33 h", 0, "not a whole number of minutes"},
        {"1.5", 0, "not a whole number of minutes"},
        {"1:75", 0, "00 to 59"},
        {"1:3", 0, "H:MM"},
        {"1h 2h", 0, "hours come first"},
        {"30m 1h", 0, "hours come first"},
        {"90 5", 0, "without a unit"},
        {"", 0, "no length"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto minutes = ParseEventLength(c.text, error);
        if (c.minutes == 0) {
            EXPECT_FALSE(minutes.has_value()) << c.text << " gave " << minutes.value_or(0);
            EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
            continue;
        }
        EXPECT_EQ(minutes, c.minutes) << c.text << ": " << error;
    }
    // A part that is zero is left out: 120 gives "2 h" without minutes, and 45 gives no hours.
    EXPECT_EQ(EventLengthText(45), "45 min");
    EXPECT_EQ(EventLengthText(120), "2 h");
    EXPECT_EQ(EventLengthText(90), "1 h 30 min");
}

TEST(KorvoctlArgs, OptionsFlagsAndPositionals)
{
    // Covers both spellings of a value, joined by "=" and as the next word. "1 hr" goes with
    // --duration, so it must not turn up among the positionals.
    ArgReader args({"--name=News", "add", "--duration", "1 hr", "--force", "--", "--literal"});
    EXPECT_EQ(args.TakeOption("--name"), "News");
    EXPECT_EQ(args.TakeOption("--duration"), "1 hr");
    // Asking for an option that is absent is no mistake: it yields no value, and Finish below
    // still succeeds.
    EXPECT_FALSE(args.TakeOption("--start").has_value());
    EXPECT_TRUE(args.TakeFlag("--force"));
    EXPECT_FALSE(args.TakeFlag("--mute"));
    EXPECT_EQ(args.TakePositional(), "add");
    EXPECT_EQ(args.TakePositional(), "--literal"); // after "--" it is a word, not an option
    std::string error;
    // Finish succeeds because each word of the line has been taken by one of the calls above.
    EXPECT_TRUE(args.Finish(error)) << error;
}

TEST(KorvoctlArgs, MistakesAreReported)
{
    struct Case {
        std::vector<std::string> words;
        const char* expected;
    };
    // Each row holds one mistake. For an unknown option the message names the option and not the
    // word after it, so "red" goes unmentioned.
    const Case cases[] = {
        {{"--minutes"}, "--minutes needs a value"},
        {{"--minutes", "1", "--minutes", "2"}, "--minutes is given twice"},
        {{"--force=yes"}, "--force takes no value"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"extra"}, "unexpected argument extra"},
    };
    for (const auto& c : cases) {
        ArgReader args(c.words);
        // The results are ignored on purpose: a missing value, a repeated option or an unwanted
        // value is remembered by the reader and reported by Finish. No row has its positionals
        // taken, which is why "extra" is left over.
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
        // QCoreApplication keeps referring to argc and argv for as long as it lives, so they are
        // static and not locals of this function.
        static int argc = 1;
        static char name[] = "korvoctl";
        static char* argv[] = {name, nullptr};
        // A process may have only one application object, so an existing one is reused.
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv); // lives as long as the test program
    }

    // What one run leaves behind: the exit code and the captured text of each output stream.
    struct Result {
        int code;
        std::string out;
        std::string err;
    };

    // korvoctl --simulated --no-sound WORDS.
    Result Run(const std::vector<std::string>& words)
    {
        // `line` owns the characters that argv points to. It must be complete before the pointers
        // are taken, because growing it later could move the strings.
        std::vector<std::string> line{"korvoctl", "--simulated", "--no-sound"};
        line.insert(line.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& word : line)
            argv.push_back(word.data());
        // argv ends with a null pointer, as main() would receive it; the count passed on is
        // line.size() and leaves it out.
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = RunKorvoctl(static_cast<int>(line.size()), argv.data());
        // GoogleTest allows one capture per stream at a time, so both must be collected here
        // before another Run can start its own.
        std::string out = ::testing::internal::GetCapturedStdout();
        return {code, std::move(out), ::testing::internal::GetCapturedStderr()};
    }

    // Declared first because the variables below take their paths from it, and destroyed last for
    // the same reason. The Run calls of one test share these folders, which is how "schedule list"
    // can see what an earlier "schedule add" stored.
    test::TempDir home;
    test::ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
    test::ScopedEnv runtime{"XDG_RUNTIME_DIR", home.path()};
    test::ScopedEnv temp{"TMPDIR", home.path()};
};

TEST_F(KorvoctlCommandLine, BadArgumentsGiveTheUsageExitCode)
{
    constexpr int kUsage = 2;
    // Each row should fail for one reason only. The schedule rows therefore use dates in 2099,
    // which are still to come, and are otherwise complete except for the fault they probe. The
    // empty row checks that korvoctl without any command is an error too, and 70000 lies above the
    // highest TCP port, 65535.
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
        // Joins the words for the failure messages, as the rows have no names of their own.
        std::string line;
        for (const auto& word : words)
            line += word + " ";
        const Result r = Run(words);
        EXPECT_EQ(r.code, kUsage) << line << "\n" << r.out << r.err;
        // The prefix shows that the refusal was reported on the error stream, not just signalled
        // by the exit code.
        EXPECT_NE(r.err.find("korvoctl: "), std::string::npos) << line;
    }
    // Nothing was scheduled by the refused additions.
    EXPECT_NE(Run({"schedule", "list"}).out.find("Next Event: none"), std::string::npos);
}

// The length is echoed as read and listed in minutes; a length that cannot
// be read is refused with its fault named, and nothing is added.
TEST_F(KorvoctlCommandLine, ScheduleAddEchoesTheLengthItRead)
{
    // `asked` serves as both the event's name and its length. Each row has its own day, so the
    // events cannot overlap. The full stop in `echoed` closes the match: "for 2 h." would not be
    // found in "for 2 h 30 min."
    const struct {
        const char* day;
        const char* asked;
        const char* echoed;
        const char* listed;
    } added[] = {
        {"2099-01-05", "2 hours", "for 2 h.", "120 min"},
        {"2099-01-06", "1:30", "for 1 h 30 min.", "90 min"},
        {"2099-01-07", "45", "for 45 min.", "45 min"},
    };
    for (const auto& c : added) {
        const Result r = Run({"schedule", "add", "--name", c.asked, "--start", std::string(c.day) + " 10:00",
                              "--station", "98.7", "--duration", c.asked});
        EXPECT_EQ(r.code, 0) << c.asked << r.err;
        EXPECT_NE(r.out.find(c.echoed), std::string::npos) << r.out;
    }
    // Listed once after the three additions, so it also shows that a later one does not replace an
    // earlier one.
    const std::string list = Run({"schedule", "list"}).out;
    // The two blanks tie the match to the name column: "45" alone would also be found in "45 min".
    for (const auto& c : added)
        EXPECT_NE(list.find(std::string(c.asked) + "  "), std::string::npos) << list;
    for (const auto& c : added)
        EXPECT_NE(list.find(c.listed), std::string::npos) << list;

    // The name, start and station are valid here, which leaves the length as the only ground for
    // refusal.
    for (const char* bad : {"45 sec", "3 days", "1,5 hr", "1e9 hr"}) {
        const Result r = Run({"schedule", "add", "--name", "Bad", "--start", "2099-02-01 10:00", "--station",
                              "98.7", "--duration", bad});
        EXPECT_EQ(r.code, 2) << bad << r.out;
        // The message quotes the length as typed; the particular fault follows the colon and is
        // covered by the event length test.
        EXPECT_NE(r.err.find(std::string("--duration '") + bad + "' is not a length: "), std::string::npos)
            << r.err;
    }
    EXPECT_EQ(Run({"schedule", "list"}).out.find("Bad"), std::string::npos);
}

// Timers count the time the computer was awake; the schedule timer aims at
// a wall time, and after a sleep (the wall clock moved on, no timer ran)
// the watch ticks at once and aims anew from the present.
TEST_F(KorvoctlCommandLine, TheScheduleTimerCatchesUpWithTheWallClock)
{
    // Nothing in this test runs Qt's event loop, so the ticks counted come from the direct calls
    // to CatchUpWithWallClock and not from a timer running out.
    FakeClock clock(k2030Jan07_1830Utc + 30);
    EventLoop loop(clock);
    int ticks = 0;
    loop.StartScheduleTimer([&ticks] { ++ticks; });
    loop.CatchUpWithWallClock();
    EXPECT_EQ(ticks, 0) << "nothing is due yet";
    // The whole hour missed costs a single tick, however many moments to tick lay within it.
    clock.advance(3600); // asleep for an hour
    loop.CatchUpWithWallClock();
    EXPECT_EQ(ticks, 1);
    // The clock has not moved since the last call, so a second tick here would mean the old target
    // was still in place.
    loop.CatchUpWithWallClock();
    EXPECT_EQ(ticks, 1) << "aimed anew from the present";
    EXPECT_TRUE(loop.ScheduleTimerActive());
    loop.StopScheduleTimer();
    // The same jump that caused a tick before must now pass unnoticed.
    clock.advance(3600);
    loop.CatchUpWithWallClock();
    EXPECT_EQ(ticks, 1) << "a stopped timer stays stopped";
}

// `words` goes in, the other fields are what must come out. `rest` is what is left for the command
// to read, and an empty `error` means the line was accepted.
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
    // Global options are taken out on either side of the command, so `rest` never shows them.
    // "--simulated=unplugged" sets both flags, simulated and unplugged. After "--" nothing is
    // taken: "--no-sound" stays in `rest` along with the "--" itself, and the sound stays on.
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
        // Compared for the faulty rows too: after an unknown option the parser still goes on and
        // finds "status".
        EXPECT_EQ(line.command, c.command) << label;
        EXPECT_EQ(line.rest, c.rest) << label;
        EXPECT_EQ(line.options.simulated, c.simulated) << label;
        EXPECT_EQ(line.options.simulatedUnplugged, c.unplugged) << label;
        EXPECT_EQ(line.options.soundOff, c.soundOff) << label;
        EXPECT_EQ(line.help, c.help) << label;
        EXPECT_EQ(line.version, c.version) << label;
        EXPECT_EQ(line.error, c.error) << label;
    }
    // Built from the same macro as the program's version, so a new version number needs no change
    // here.
    EXPECT_EQ(VersionText(), std::string("korvoctl ") + KORVO_VERSION);
}
TEST(KorvoctlFormats, NamesInAnyCaseAndUniquePrefixes)
{
    const std::vector<RecordFormat> formats = CPreferences::BuiltInFormats();
    // Case and blanks do not count, so "OPUS128" finds "Opus 128 kbps". A beginning is enough if
    // only one format fits: "g" can only be Good, and "mp3 19" only the 192 kbps one. "WAV format"
    // does not begin any name listed here, so more than the names is searched. A null expectation
    // means no match, either because several formats fit or because nothing was asked.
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
        {"flac", "FLAC (Lossless)"},
        {"FLAC Format (lossless)", "FLAC (Lossless)"},
        {"opus 96", "Opus 96 kbps"},
        {"OPUS128", "Opus 128 kbps"},
        {"ogg opus 64 kbps, 48 kHz, stereo", "Opus 64 kbps"},
        {"mp3 19", "MP3 192 kbps"},
        {"opus", nullptr}, // 64, 96 or 128
        {"mp3", nullptr},  // 128 or 192
        {"", nullptr},
    };
    for (const auto& [asked, expected] : cases) {
        const auto found = MatchFormatMnemonic(formats, asked);
        if (!expected) {
            EXPECT_FALSE(found.has_value()) << asked;
            continue;
        }
        // Stops the test before an empty result could be dereferenced in the next line.
        ASSERT_TRUE(found.has_value()) << asked;
        EXPECT_EQ(*found, expected) << asked;
    }
}
TEST(KorvoctlOutput, TheFileNamesItsKindAndGetsOneExtension)
{
    // The extension alone decides the kind; no such files exist while the test runs.
    EXPECT_EQ(KindOfOutput("/r/show.wav"), kFormatKindWav);
    EXPECT_EQ(KindOfOutput("/r/show.wma"), kFormatKindWma);
    EXPECT_EQ(KindOfOutput("/r/show.flac"), kFormatKindFlac);
    EXPECT_EQ(KindOfOutput("/r/show.opus"), kFormatKindOpus);
    EXPECT_EQ(KindOfOutput("/r/show.mp3"), kFormatKindMp3);
    EXPECT_FALSE(KindOfOutput("/r/show").has_value());
    // ".ogg" names no kind, even though "ogg opus 64 kbps" is accepted as a way to ask for an Opus
    // format.
    EXPECT_FALSE(KindOfOutput("/r/show.ogg").has_value());
    EXPECT_FALSE(KindOfOutput(".wav").has_value()); // a name, not an extension

    // An extension that is already right is not added a second time.
    EXPECT_EQ(OutputFile("/r/show.wav", "wav"), "/r/show.wav");
    EXPECT_EQ(OutputFile("/r/show.wma", "wma"), "/r/show.wma");
    EXPECT_EQ(OutputFile("/r/show", "wav"), "/r/show.wav");
    // ".2024" is not the wanted extension, so it counts as part of the name: ".wma" is added after
    // it and does not replace it.
    EXPECT_EQ(OutputFile("/r/show.2024", "wma"), "/r/show.2024.wma");
    // With no extension to add, the name stays as it is, without a trailing dot.
    EXPECT_EQ(OutputFile("/r/show", ""), "/r/show");
}

} // namespace
} // namespace korvo::ctl
