// korvoctl end to end: the built binary against the simulated receiver, in a
// home folder of its own.
#include "platform/NamedMutex.h"
#include "tests/audio/IcecastServer.h"
#include "tests/support/BusyPort.h"
#include "tests/support/TempDir.h"
#include "tests/tools/Subprocess.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// Drives the built korvoctl binary as a child process and judges it from outside: by exit code, by
// printed text and by the files it leaves behind. Successive commands of a test are separate
// processes, so what one passes to the next goes through the settings, schedule and recordings in
// the test's temporary home. Commands that end by themselves go through Run(); for the others
// Start() hands back a live process, which the test watches until a certain text or file size
// appears, then signals and waits for. Small parsers pull file paths out of the printed text, and
// soxi, Python's wave module or ffprobe then examine those files independently of korvoctl. A
// derived fixture adds a private D-Bus session bus for commands that talk to a running korvoctl.
extern char** environ;

namespace korvo::test {
namespace {

using namespace std::chrono_literals;

// Exit codes korvoctl documents in --help.
constexpr int kOk = 0, kFailure = 1, kUsage = 2, kNoReceiver = 3, kReceiverBusy = 4, kPortInUse = 5,
              kRecordingFailed = 7, kScheduleBusy = 8, kOverlap = 9, kNotFound = 10;

// The limit of one wait, not of a whole test: a test that starts two processes and watches a file
// in between can use it up several times over.
constexpr auto kTimeout = 60s;
// The full format name. Other tests pass the short "wav" for the same kind of file, so both
// spellings get exercised.
const char* const kWav = "WAV (Uncompressed)";

// What a finished command left. Run() and RunInShell() fill it after Wait(), so the texts belong
// to a command that is over and not to one still printing.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// An empty `part` is found in every text, so an empty answer from one of the path parsers below
// has to be ruled out before it is searched for with this.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// True once a progress line "<what>: M:SS elapsed" shows a second or more. A
// loaded machine may print 0:00 and then 0:02, so no single figure is awaited.
bool ShowsASecondElapsed(const std::string& text, const std::string& what)
{
    // The colon keeps the line that names the station and the file ("Recording ... to PATH") from
    // being taken for a progress line.
    const std::string prefix = what + ": ";
    // The output only grows, so the first progress line seen may stay at 0:00 for good. The search
    // therefore goes on from one past the last hit until a line qualifies or none is left.
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        unsigned minutes = 0, seconds = 0;
        // Both numbers must convert, so a line that has arrived only as far as "0:" does not
        // count. "1:05" gives 1 and 5, that is 65 seconds, and passes; "0:00" gives 0 and the
        // search goes on.
        if (std::sscanf(text.c_str() + at + prefix.size(), "%u:%2u", &minutes, &seconds) == 2 &&
            minutes * 60 + seconds >= 1)
            return true;
    }
    // Reached when no progress line has been printed yet as well as when those so far show 0:00;
    // the waiting caller treats both as "not yet".
    return false;
}

// The file of "Recorded 0:02 to PATH (size)".
std::string RecordedPath(const std::string& out)
{
    // Each search begins where the one before it ended. A search from npos finds nothing either,
    // so a missing piece carries through to `end` and the one check below covers the three. The
    // path itself must not contain " (", which marks its end.
    const auto at = out.find("Recorded ");
    const auto to = out.find(" to ", at);
    const auto end = out.find(" (", to);
    if (at == std::string::npos || to == std::string::npos || end == std::string::npos)
        return {};
    // The 4 is the length of " to ". From "Recorded 0:02 to /h/a.wav (345 KB)" this leaves
    // "/h/a.wav".
    return out.substr(to + 4, end - to - 4);
}

// The file of a failed recording's "... is kept in PATH." in `err`.
std::string KeptPath(const std::string& err)
{
    // The path ends at a full stop followed by a line break. A full stop alone would not do as the
    // end mark, since it would cut "/h/a.wav" at its extension.
    const std::string lead = " is kept in ";
    const auto at = err.find(lead);
    const auto end = err.find(".\n", at);
    if (at == std::string::npos || end == std::string::npos)
        return {};
    // Skips the lead and stops before the full stop, so " is kept in /h/a.wav." followed by a line
    // break gives "/h/a.wav".
    return err.substr(at + lead.size(), end - at - lead.size());
}

// The file of "Event started, recording to PATH." in `out`, from `from` on.
std::string EventRecordingPath(const std::string& out, std::size_t from = 0)
{
    // The answer is empty until the line has been printed, and the tests use just that as their
    // condition while they wait for an event to start.
    const std::string lead = "Event started, recording to ";
    const auto at = out.find(lead, from);
    if (at == std::string::npos)
        return {};
    // The sentence may go on after a comma instead of ending with the line, so whichever comes
    // first closes the path. With neither found, `end` is npos and substr() takes the rest of the
    // text.
    const auto end = out.find_first_of(",\n", at + lead.size());
    std::string path = out.substr(at + lead.size(), end - at - lead.size());
    // Where the line break ended the path, the sentence's full stop is still attached:
    // "/h/Now.wav." becomes "/h/Now.wav". After a comma there is none to drop.
    if (!path.empty() && path.back() == '.')
        path.pop_back();
    return path;
}

// A file that does not exist counts as 0 bytes, the same as an empty one. An upper limit on this
// figure is therefore no proof that the file is there.
std::uint64_t SizeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// Waits until `path` holds at least `bytes`, woken by each write to it.
bool WaitForFileSize(const std::string& path, std::uint64_t bytes, std::chrono::milliseconds timeout)
{
    // Non-blocking, so that the loop which empties the queue below ends when nothing is left
    // instead of hanging in read(). Close-on-exec keeps the descriptor out of programs started
    // meanwhile.
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // The file must exist already: a watch on a missing path fails, and the answer is then false
    // at once, not after the timeout. Callers first wait for the line that names the file.
    if (fd < 0 || ::inotify_add_watch(fd, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // The deadline is fixed once on the steady clock, so many small writes cannot stretch the
    // wait, nor can a change of the system time.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Measured after the watch is in place. A write that lands between the two is queued as an
    // event, so poll() wakes for it; in the opposite order it could be missed.
    bool reached = SizeOf(path) >= bytes;
    while (!reached && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The deadline can pass between the loop's test and this call, and poll() takes a negative
        // timeout as "wait for ever", hence the lower bound of 0. A timeout or an error leaves the
        // loop with `reached` still false.
        if (::poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0)
            break;
        char events[4096];
        // What the events say does not matter, only that they are gone: unread ones would make the
        // next poll() return immediately and turn the wait into a busy loop.
        while (::read(fd, events, sizeof events) > 0) {
        }
        reached = SizeOf(path) >= bytes;
    }
    ::close(fd);
    // False here means that the time ran out, or poll() failed, with the file still too small. The
    // size decides, not the number of writes seen.
    return reached;
}

// 176,400 bytes: 44100 frames of 4 bytes each. The tests add 44 for the header in front of the
// audio, so 44 + 3 * 176,400 = 529,244 bytes stand for three seconds on disk.
constexpr std::uint64_t kWavBytesPerSecond = 44100 * 4;

// GoogleTest makes a new object of this class for each test, so `home` starts empty every time and
// tests cannot see each other's settings or recordings. What they share is the GStreamer registry
// folder, which belongs to the suite and is merely a cache.
class KorvoctlTest : public ::testing::Test {
protected:
    // GStreamer's plug-in registry is built once for all tests, not per home.
    static void SetUpTestSuite() { registry_ = new TempDir(); }
    // SaveOverBusTest inherits this pair, so it runs once for that suite as well.
    static void TearDownTestSuite()
    {
        // Deleting and clearing belong together: SetUpTestSuite() assigns a new folder without
        // looking at the old pointer, so whatever one suite made has to be gone before the next
        // begins.
        delete registry_;
        registry_ = nullptr;
    }

    // Prepares the folders that Environment() names. The music folder "Radio" is left out on
    // purpose of the check: recordings are expected there later, so korvoctl has to create it
    // itself.
    void SetUp() override
    {
        // "run" is narrowed to mode 0700 right after, as the XDG base directory rules ask of a
        // runtime folder; create_directories() alone would leave it as open as the umask allows.
        for (const char* folder : {"config", "run", "cache", "tmp"})
            std::filesystem::create_directories(home / folder);
        ::chmod((home / "run").c_str(), 0700);
        // The music folder comes from the user dirs, as on a desktop.
        WriteFile(home / "config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Radio\"\n");
    }

    // The environment for a child: a copy of this process's own, taken at the time of the call,
    // with the folders moved into `home`. A ScopedEnv therefore reaches korvoctl only if it is set
    // before Start() or Run(). PATH is carried over too, which lets /usr/bin/env find soxi,
    // python3 and ffprobe.
    std::map<std::string, std::string> Environment() const
    {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            // Split at the first '=', because a value may contain more of them: "A=b=c" gives the
            // name "A" and the value "b=c".
            const auto eq = entry.find('=');
            if (eq != std::string::npos)
                env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        // The settings from here on come after the copy so that they win over the values of the
        // user who runs the tests. Without them korvoctl would read and rewrite that user's real
        // settings.
        env["HOME"] = home.path();
        env["XDG_CONFIG_HOME"] = home / "config";
        env["XDG_RUNTIME_DIR"] = home / "run";
        env["XDG_CACHE_HOME"] = home / "cache";
        env["TMPDIR"] = home / "tmp";
        // Lies outside `home`, so the plug-in scan done for the first command is still there for
        // the next test's commands.
        env["GST_REGISTRY"] = *registry_ / "registry.bin";
        // Makes times given as text mean the same moment on every machine. The schedule test
        // compares a stored time in seconds and depends on it.
        env["TZ"] = "UTC";
        return env;
    }

    // korvoctl --simulated --no-sound ARGS.
    std::unique_ptr<Subprocess> Start(std::vector<std::string> args, bool simulated = true)
    {
        // The options go in front of the command word. Tests pass false when they bring their own
        // form of --simulated or want none at all, as for --help.
        if (simulated)
            args.insert(args.begin(), {"--simulated", "--no-sound"});
        // The process is running when this returns. A command without --seconds goes on until it
        // is signalled, so the caller has to see to its end.
        return std::make_unique<Subprocess>(KORVOCTL_PATH, args, Environment());
    }

    // For commands that finish by themselves. One that goes on until it is stopped would sit here
    // for the whole of kTimeout; such commands need Start().
    Result Run(std::vector<std::string> args, bool simulated = true)
    {
        auto process = Start(std::move(args), simulated);
        // Waiting comes before reading: the texts are complete only once the process has ended.
        const int code = process->Wait(kTimeout);
        return {code, process->Out(), process->Err()};
    }

    // Each command line is refused as a usage error, with korvoctl's own message.
    void ExpectUsageErrors(const std::vector<std::vector<std::string>>& cases)
    {
        // Failures are collected and not fatal, so one run shows every command line of the table
        // that was wrongly accepted.
        for (const auto& args : cases) {
            // Serves only as the label of a failure, to tell which row of the table went wrong.
            std::string line;
            for (const auto& a : args)
                line += a + " ";
            // Run() puts --simulated and --no-sound in front, so an empty row still stands for a
            // call without a command.
            const Result r = Run(args);
            EXPECT_EQ(r.code, kUsage) << line << "\n" << r.out << r.err;
            EXPECT_TRUE(Contains(r.err, "korvoctl: ")) << line;
        }
    }

    // Only builds the path, below the folder that XDG_CONFIG_HOME names. korvoctl creates the
    // folder when it first saves; a test that plants a file before the first command has to create
    // it itself.
    std::string DataFile(const std::string& name) const { return home / ("config/Belmarc/Korvo/" + name); }

    // Seconds of audio soxi finds in `path`; -1 when it cannot read it.
    double SoxiSeconds(const std::string& path)
    {
        // Started through env so that soxi is looked up in PATH. If it is not installed the exit
        // code is not 0 and the answer is -1, which fails a check for a minimum length.
        Subprocess soxi("/usr/bin/env", {"soxi", "-D", path}, Environment());
        if (soxi.Wait(kTimeout) != 0)
            return -1;
        // With -D soxi prints nothing but the length in seconds, so the whole output converts as
        // one number.
        return std::atof(soxi.Out().c_str());
    }

    // Seconds of audio Python's wave module reads from `path`; -1 when it
    // cannot read the file.
    double WaveSeconds(const std::string& path)
    {
        // The length comes from the WAV header: 88,200 frames at a rate of 44,100 make 2.0
        // seconds. A file whose header was not brought up to date shows a wrong length here even
        // if the audio is on disk, and that is what the crash tests look for.
        Subprocess python(
            "/usr/bin/env",
            {"python3", "-c",
             "import sys, wave\nw = wave.open(sys.argv[1])\nprint(w.getnframes() / w.getframerate())", path},
            Environment());
        if (python.Wait(kTimeout) != 0)
            return -1;
        return std::atof(python.Out().c_str());
    }

    // korvoctl --simulated --no-sound ARGS run through `sh -c SCRIPT`, where
    // the script runs korvoctl as "$0" "$@".
    Result RunInShell(const std::string& script, std::vector<std::string> args)
    {
        // After `-c SCRIPT`, sh takes the next word as "$0" and the others as "$@", so the
        // arguments reach korvoctl without being split or expanded again.
        std::vector<std::string> words{"-c", script, KORVOCTL_PATH, "--simulated", "--no-sound"};
        words.insert(words.end(), args.begin(), args.end());
        // The scripts end in exec, which puts korvoctl in the shell's place: limits and folder set
        // by the script stay in force, and the exit code is korvoctl's own.
        Subprocess shell("/bin/sh", words, Environment());
        const int code = shell.Wait(kTimeout);
        return {code, shell.Out(), shell.Err()};
    }

    TempDir home;
    static TempDir* registry_;
};

TempDir* KorvoctlTest::registry_ = nullptr;

TEST_F(KorvoctlTest, HelpListsCommandsAndExitCodes)
{
    // Run without --simulated: help and version must work with no receiver named or present.
    const Result r = Run({"--help"}, false);
    EXPECT_EQ(r.code, kOk);
    for (const char* part :
         {"Usage: korvoctl", "status", "tune FREQ", "seek up|down", "record", "--seconds", "broadcast",
          "schedule add", "recordings remove", "run", "eq set", "eq preset", "Exit status"})
        EXPECT_TRUE(Contains(r.out, part)) << part;
    const Result version = Run({"--version"}, false);
    EXPECT_EQ(version.code, kOk);
    // rfind() with start 0 can match only at the very beginning, so comparing with 0 asks "does
    // the text start with this". The same form is used for paths and HTTP answers below.
    EXPECT_EQ(version.out.rfind("korvoctl ", 0), 0u) << version.out;
    for (const char* code : {"  2  bad arguments", "  3  the receiver", "  4  the receiver is in use",
                             "  5  the broadcast port", "  9  the new event overlaps"})
        EXPECT_TRUE(Contains(r.out, code)) << code;
}

// The last row has all that an addition needs except a date that exists, February 30. It shows
// that the date is checked against the calendar and not just for its shape.
TEST_F(KorvoctlTest, BadArgumentsGiveTheUsageExitCode)
{
    // The whole table runs in process (KorvoctlCommandLine); here the
    // binary itself refuses a few.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--bogus", "status"},
        {"tune", "98.7", "XM"},
        {"schedule", "add", "--name", "A", "--start", "2099-02-30 10:00", "--station", "98.7"},
    };
    // The rows share one home, so anything a refused command had stored would show up in the
    // schedule read next.
    ExpectUsageErrors(cases);
    // Nothing was scheduled by the refused additions.
    EXPECT_TRUE(Contains(Run({"schedule", "list"}).out, "Next Event: none"));
}

TEST_F(KorvoctlTest, StatusShowsTheReceiver)
{
    // The home is new and holds no preferences, so this also shows what korvoctl assumes by
    // itself: the FM band and no recording.
    const Result r = Run({"status"});
    EXPECT_EQ(r.code, kOk) << r.err;
    EXPECT_TRUE(Contains(r.out, "Receiver:   connected"));
    EXPECT_TRUE(Contains(r.out, "Band:       FM"));
    EXPECT_TRUE(Contains(r.out, "Recording:  no"));
}

TEST_F(KorvoctlTest, TunedStationIsStoredAndShownByStatus)
{
    // The two commands are separate processes. The second can know the station only from what the
    // first one stored.
    Result r = Run({"tune", "1000", "AM"});
    EXPECT_EQ(r.code, kOk) << r.err;
    r = Run({"status"});
    EXPECT_TRUE(Contains(r.out, "Band:       AM")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Frequency:  1000 kHz")) << r.out;

    // No band is given this time, although AM was the last one used: 101.1 has to be recognised as
    // FM.
    r = Run({"tune", "101.1"});
    EXPECT_EQ(r.code, kOk) << r.err;
    EXPECT_TRUE(Contains(r.out, "101.1 FM")) << r.out;
    r = Run({"status"});
    EXPECT_TRUE(Contains(r.out, "Frequency:  101.1 MHz")) << r.out;
    const std::string preferences = ReadFile(DataFile("Preferences.ini"));
    // Frequencies are stored in kHz, so 101.1 MHz appears as 101100. The text stops before the
    // closing bracket because another value follows.
    EXPECT_TRUE(Contains(preferences, "LastFMFreq: (101100")) << preferences;
    // Each band keeps its own last station: tuning FM afterwards must leave the AM entry at 1000.
    EXPECT_TRUE(Contains(preferences, "LastAMFreq: (1000")) << preferences;
}

TEST_F(KorvoctlTest, SeekUpPrintsTheNextStation)
{
    // Gives the seek a known starting point. The simulated receiver's next station up from 98.7 is
    // 99.5, and the downward seek further on has to lead back.
    ASSERT_EQ(Run({"tune", "98.7"}).code, kOk);
    Result r = Run({"seek", "up"});
    EXPECT_EQ(r.code, kOk) << r.err;
    EXPECT_TRUE(Contains(r.out, "Found: (99.5 FM)")) << r.out;
    // The station found is where the radio stays.
    EXPECT_TRUE(Contains(Run({"status"}).out, "Frequency:  99.5 MHz"));
    // Starts from 99.5, where the first seek left the stored station. If seeking did not store its
    // result, this one would start from 98.7 and not find that station.
    r = Run({"seek", "down"});
    EXPECT_TRUE(Contains(r.out, "Found: (98.7 FM)")) << r.out;
}

TEST_F(KorvoctlTest, RecordWritesAWavFileAndListsIt)
{
    Result r = Run({"record", "--seconds", "2", "--format", kWav});
    ASSERT_EQ(r.code, kOk) << r.out << r.err;
    const std::string path = RecordedPath(r.out);
    // The full start of the path is compared, which checks two things at once: the folder taken
    // from user-dirs.dirs and the name given to a recording made by hand.
    EXPECT_EQ(path.rfind(home / "Radio/InstRecord_", 0), 0u) << r.out;
    EXPECT_EQ(path.substr(path.size() - 4), ".wav");
    // Two seconds were asked for and more than one is demanded; the slack allows for audio that
    // starts late on a loaded machine.
    EXPECT_GT(SoxiSeconds(path), 1.0);
    EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, path));
    // The list of recordings is kept in the same file as the schedule, which is why commands that
    // record and commands that schedule exclude each other.
    EXPECT_TRUE(Contains(ReadFile(DataFile("Schedule.ini")), "RecordedEvent: (\"InstRecord\""));

    // A second recording within the same minute gets a name of its own
    // instead of overwriting the first.
    r = Run({"record", "--seconds", "1", "--format", kWav});
    ASSERT_EQ(r.code, kOk) << r.err;
    const std::string second = RecordedPath(r.out);
    EXPECT_NE(second, path);
    // The first file is measured again after the second recording: different names alone would not
    // show that its contents survived.
    EXPECT_GT(SoxiSeconds(path), 1.0);
    EXPECT_GT(SoxiSeconds(second), 0.5);
    const std::string list = Run({"recordings", "list"}).out;
    EXPECT_TRUE(Contains(list, path) && Contains(list, second)) << list;

    // Removing with --delete-file takes the file too; without, only the entry.
    EXPECT_EQ(Run({"recordings", "remove", second, "--delete-file"}).code, kOk);
    // Entry and file must both go here. The removal after it leaves out --delete-file, and there
    // the file has to stay.
    EXPECT_FALSE(std::filesystem::exists(second));
    // Entries are numbered from 1 by their present place in the list. With the second recording
    // gone, number 1 is the first one.
    EXPECT_EQ(Run({"recordings", "remove", "1"}).code, kOk);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, "No recordings."));
    // The same command as before, now on an empty list: number 1 no longer exists, which has an
    // exit code of its own.
    EXPECT_EQ(Run({"recordings", "remove", "1"}).code, kNotFound);
}

TEST_F(KorvoctlTest, CtrlCEndsARecordingWithAFinishedFile)
{
    // No --seconds is given, so the recording would go on without end and only the signal can
    // finish it.
    auto recording = Start({"record", "--format", kWav});
    // Signalling earlier could end a recording that holds no audio yet, and the length check below
    // would then say nothing about how Ctrl-C is handled.
    ASSERT_TRUE(recording->WaitForOutput(
        [](const std::string& out) { return ShowsASecondElapsed(out, "Recording"); }, kTimeout))
        << recording->Out() << recording->Err();

    // Meanwhile the receiver and the schedule belong to the recording.
    Result other = Run({"status"});
    // The receiver and the schedule are refused with different codes, so a script can tell which
    // of the two is taken.
    EXPECT_EQ(other.code, kReceiverBusy);
    EXPECT_TRUE(Contains(other.out, "in use by another program"));
    other = Run({"schedule", "add", "--name", "A", "--start", "2099-01-07 10:00", "--station", "98.7"});
    EXPECT_EQ(other.code, kScheduleBusy) << other.err;

    recording->Signal(SIGINT);
    // An interrupt counts as the normal way to end an open recording, so the exit code is that of
    // success and not one that reports a signal.
    ASSERT_EQ(recording->Wait(kTimeout), kOk) << recording->Out() << recording->Err();
    const std::string path = RecordedPath(recording->Out());
    ASSERT_FALSE(path.empty()) << recording->Out();
    EXPECT_GT(SoxiSeconds(path), 0.5);
    EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, path));
}

TEST_F(KorvoctlTest, ReceiverHeldByAnotherProcess)
{
    // Changes this process's own environment, so that the mutex taken next and the one korvoctl
    // looks for lie in the same runtime folder. It has to come before acquire().
    ScopedEnv runtime("XDG_RUNTIME_DIR", home / "run");
    NamedMutex held;
    // The test process itself plays the other program. The mutex stays held until the end of the
    // test, so all three commands below meet it.
    ASSERT_EQ(held.acquire("Korvo"), S_OK);
    Result r = Run({"status"});
    EXPECT_EQ(r.code, kReceiverBusy);
    EXPECT_TRUE(Contains(r.err + r.out, "in use by another program"));
    // Recording words its refusal differently from status but must give the same exit code.
    r = Run({"record", "--seconds", "1"});
    EXPECT_EQ(r.code, kReceiverBusy);
    EXPECT_TRUE(Contains(r.err, "Korvo is already running"));
    EXPECT_EQ(Run({"tune", "101.1"}).code, kReceiverBusy);
}

TEST_F(KorvoctlTest, MissingReceiver)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"status"}, {"seek", "up"}, {"record", "--seconds", "1"}}) {
        // The option carries its own value here, so Run() is told not to add the plain --simulated
        // in front.
        std::vector<std::string> unplugged{"--simulated=unplugged", "--no-sound"};
        unplugged.insert(unplugged.end(), args.begin(), args.end());
        const Result r = Run(unplugged, false);
        EXPECT_EQ(r.code, kNoReceiver) << args[0] << r.err;
        EXPECT_TRUE(Contains(r.err + r.out, "not connected")) << args[0];
    }
}

// The first bytes of the answer to "GET <path>" on the loopback's `port`.
std::string HttpGet(std::uint16_t port, const std::string& path = "/")
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    // Limits each read to ten seconds, so a server that accepts the connection but sends nothing
    // ends the loop below instead of hanging the test.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    // If the connection or the request fails, the answer stays empty, and the callers' check for
    // "HTTP/1.1 200" at the start then fails.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            // A live stream has no end, so reading stops once 2048 bytes are there. A single read
            // may bring 4096, so the answer can reach 2047 + 4096 = 6143 bytes.
            while (answer.size() < 2048) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                answer.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    ::close(fd);
    return answer;
}

TEST_F(KorvoctlTest, BroadcastServesTheRadioOnTheGivenPort)
{
    // Finds a usable port by taking one and letting it go again just before korvoctl needs it; the
    // number can still be asked for afterwards.
    test::BusyPort probe;
    ASSERT_TRUE(probe.Held());
    probe.Release(); // free again for korvoctl
    const std::uint16_t port = probe.Port();
    auto broadcast = Start({"broadcast", "--port", std::to_string(port)});
    ASSERT_TRUE(broadcast->WaitForOutput(
        [](const std::string& out) { return ShowsASecondElapsed(out, "Broadcasting"); }, kTimeout))
        << broadcast->Out() << broadcast->Err();
    // The printed address must carry the port that was asked for, since it is what a listener
    // would type in.
    EXPECT_TRUE(Contains(broadcast->Out(), ":" + std::to_string(port) + "/"));
    const std::string answer = HttpGet(port);
    // Asking over the network shows that the server answers, which the progress lines alone do
    // not.
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
    EXPECT_TRUE(Contains(answer, "audio/x-ms-wma"));
    broadcast->Signal(SIGTERM);
    EXPECT_EQ(broadcast->Wait(kTimeout), kOk) << broadcast->Err();
    // --port holds for the one run; the stored port stays.
    EXPECT_TRUE(Contains(ReadFile(DataFile("Preferences.ini")), "BroadcastPort: 1703"));
}

// The relay to a real icecast2: the password from the environment (never
// the command line), the connection told on the output, and a wrong
// password a clear line while the broadcast itself goes on.
TEST_F(KorvoctlTest, BroadcastRelaysToIcecastAndSaysWhetherItIsConnected)
{
    // Given its own folder inside `home`, and the password that the first and the last connection
    // below have to present.
    test::IcecastServer icecast(home / "icecast", "tests-only-pass");
    ASSERT_TRUE(icecast.Start());
    test::BusyPort probe;
    probe.Release();
    // The user name is part of the URL, the password is not; korvoctl has to take it from the
    // environment or from what it stored.
    const std::string url = "icecast://source@127.0.0.1:" + std::to_string(icecast.Port()) + "/korvo.mp3";
    struct Case {
        std::string password;
        std::string line;
    } cases[] = {
        {"tests-only-pass", "Icecast: connected to " + url},
        {"wrong", "Icecast: not connected: the Icecast server refused the user name or password"},
    };
    // The order of the cases matters: both runs use --remember, so the password of the second,
    // refused one is what remains stored and is checked after the loop.
    for (const Case& c : cases) {
        // Set before Start(), which copies the environment, and taken back at the end of the round
        // so that the next case cannot inherit it.
        ScopedEnv password("KORVO_ICECAST_PASSWORD", c.password);
        auto broadcast =
            Start({"broadcast", "--port", std::to_string(probe.Port()), "--icecast", url, "--remember"});
        ASSERT_TRUE(broadcast->WaitForOutput(
            [&](const std::string& out) {
                // Both are needed before going on: the word about the relay, and proof that the
                // broadcast has been running for a second whatever the relay did.
                return Contains(out, c.line) && ShowsASecondElapsed(out, "Broadcasting");
            },
            kTimeout))
            << broadcast->Out() << broadcast->Err();
        // Also asked in the round with the refused password: listeners on the local port must be
        // served even if the relay fails.
        EXPECT_EQ(HttpGet(probe.Port()).rfind("HTTP/1.1 200", 0), 0u);
        broadcast->Signal(SIGTERM);
        // Besides the exit code, this frees the port, which the next round uses again.
        EXPECT_EQ(broadcast->Wait(kTimeout), kOk) << broadcast->Err();
        // Since one case's password is an ordinary word, this check also requires that none of
        // korvoctl's messages in these runs uses that word.
        EXPECT_FALSE(Contains(broadcast->Out() + broadcast->Err(), c.password));
    }
    // --remember kept the URL as a preference and the password (the last
    // one given) in its own file, never in the preferences.
    EXPECT_TRUE(Contains(ReadFile(DataFile("Preferences.ini")), "IcecastUrl: " + url));
    EXPECT_FALSE(Contains(ReadFile(DataFile("Preferences.ini")), "tests-only-pass"));
    // The exact contents are compared, so the file must hold the bare password without a line
    // break.
    EXPECT_EQ("wrong", ReadFile(DataFile("IcecastPassword")));
    {
        // Puts the accepted password back in the store. The result is not looked at here, because
        // the next start shows whether it was kept.
        ScopedEnv password("KORVO_ICECAST_PASSWORD", "tests-only-pass");
        Run({"broadcast", "--seconds", "1", "--port", std::to_string(probe.Port()), "--icecast", url,
             "--remember"});
    }
    // Neither --icecast nor a password in the environment this time: a connection can come only
    // from what --remember stored.
    auto stored = Start({"broadcast", "--port", std::to_string(probe.Port())});
    ASSERT_TRUE(stored->WaitForOutput(
        [](const std::string& out) {
            return Contains(out, "; Icecast connected") && ShowsASecondElapsed(out, "Broadcasting");
        },
        kTimeout))
        << stored->Out() << stored->Err();
    stored->Signal(SIGTERM);
    EXPECT_EQ(stored->Wait(kTimeout), kOk) << stored->Err();

    // A password inside the URL must be refused outright. The address points to port 1, where no
    // Icecast server was started, so the message has to come from checking the URL.
    const Result inUrl =
        Run({"broadcast", "--seconds", "1", "--icecast", "icecast://source:pw@127.0.0.1:1/a.mp3"});
    EXPECT_NE(inUrl.code, kOk);
    EXPECT_TRUE(Contains(inUrl.err, "must not hold the password")) << inUrl.err;
}

// The whole chain of a broadcast: the tuned station reaches the status the
// listening page reads, and the open streams are fed with the radio.
TEST_F(KorvoctlTest, BroadcastServesTheStationStatusAndTheOpenStreams)
{
    test::BusyPort probe;
    probe.Release();
    auto broadcast = Start({"broadcast", "--port", std::to_string(probe.Port())});
    ASSERT_TRUE(broadcast->WaitForOutput(
        [](const std::string& out) { return ShowsASecondElapsed(out, "Broadcasting"); }, kTimeout))
        << broadcast->Out() << broadcast->Err();
    // The answer is compared as raw text, not parsed as JSON, so the order of the keys, the
    // station before the recording, is part of what is checked.
    const std::string status = HttpGet(probe.Port(), "/status.json");
    EXPECT_TRUE(Contains(status, "Content-Type: application/json")) << status;
    EXPECT_TRUE(Contains(status, "{\"station\":\"FM ")) << status;
    EXPECT_TRUE(Contains(status, " MHz\",\"recording\":\"")) << status;
    for (const char* path : {"/live.opus", "/live.mp3"}) {
        const std::string answer = HttpGet(probe.Port(), path);
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << path << answer.substr(0, 200);
        // find() gives the start of the four bytes that end the head. A size more than 100 beyond
        // it leaves at least 97 bytes of the stream itself.
        EXPECT_GT(answer.size(), answer.find("\r\n\r\n") + 100) << path; // the stream follows its head
    }
    broadcast->Signal(SIGTERM);
    EXPECT_EQ(broadcast->Wait(kTimeout), kOk) << broadcast->Err();
}

TEST_F(KorvoctlTest, BroadcastPortInUse)
{
    test::BusyPort busy;
    ASSERT_TRUE(busy.Held());
    const std::uint16_t port = busy.Port();
    const Result r = Run({"broadcast", "--seconds", "1", "--port", std::to_string(port)});
    // Let go only after Run() has returned: the port must be taken for as long as korvoctl may try
    // to open it.
    busy.Release();
    EXPECT_EQ(r.code, kPortInUse) << r.out << r.err;
    // The message must name the port, so that the user knows which number to change.
    EXPECT_TRUE(Contains(r.err, "port " + std::to_string(port) + " is in use")) << r.err;
}

TEST_F(KorvoctlTest, ScheduleAddRefusesOverlapsUnlessForced)
{
    // Runs from 18:30 for 30 minutes, that is until 19:00. Jazz begins at 18:45 and so falls into
    // its second half.
    const std::vector<std::string> news = {"schedule",         "add",        "--name", "News",      "--start",
                                           "2099-01-07 18:30", "--duration", "30 min", "--station", "101.1",
                                           "--repeat",         "daily"};
    // Gives no duration, and the list further down shows 30 min for it: that is the default which
    // makes up its end.
    std::vector<std::string> jazz = {"schedule",  "add",  "--name", "Jazz", "--start",  "2099-01-07 18:45",
                                     "--station", "1000", "--band", "AM",   "--format", kWav};
    EXPECT_EQ(Run(news).code, kOk);
    Result r = Run(jazz);
    EXPECT_EQ(r.code, kOverlap);
    EXPECT_TRUE(Contains(r.err, "Event 'Jazz' overlaps event 'News'.")) << r.err;
    // The refusal must come before anything is saved, otherwise the event would be in the list in
    // spite of the exit code.
    EXPECT_FALSE(Contains(Run({"schedule", "list"}).out, "Jazz"));

    // The same command line again with one word added, so the option alone accounts for the
    // different outcome.
    jazz.push_back("--force");
    EXPECT_EQ(Run(jazz).code, kOk);
    r = Run({"schedule", "list"});
    EXPECT_TRUE(Contains(r.out, "1  News  Wed, 01/07 @ 06:30 PM  30 min    Daily")) << r.out;
    EXPECT_TRUE(Contains(r.out, "2  Jazz  Wed, 01/07 @ 06:45 PM  30 min    Non-Recurring  (1000 AM)"))
        << r.out;
    // 4071494700 is 2099-01-07 18:45 in seconds since 1970, counted in UTC. The child's TZ setting
    // makes this hold wherever the test runs.
    EXPECT_TRUE(Contains(
        ReadFile(DataFile("Schedule.ini")),
        "SchedEvent: (\"Jazz\", 4071494700, -1, 30, -1, 0, AM, 1000, 0, 1, \"WAV Format\", 0, 0, \"\")"));

    // An event can be named by its number or by its name. Two events are listed, so 3 lies just
    // past the end.
    EXPECT_EQ(Run({"schedule", "remove", "3"}).code, kNotFound);
    EXPECT_EQ(Run({"schedule", "remove", "Nobody"}).code, kNotFound);
    EXPECT_EQ(Run({"schedule", "remove", "News"}).code, kOk);
    r = Run({"schedule", "list"});
    EXPECT_FALSE(Contains(r.out, "News"));
    // Numbers are places in the list and not fixed labels: with News removed, Jazz moves up from 2
    // to 1.
    EXPECT_TRUE(Contains(r.out, "1  Jazz"));
}

TEST_F(KorvoctlTest, RunStartsAnEventInProgressAndFilesItOnCtrlC)
{
    // An event that starts "now" is already due when `run` comes up a moment later, so `run` has
    // to join it in progress instead of waiting for a start time.
    ASSERT_EQ(Run({"schedule", "add", "--name", "Now", "--start", "now", "--duration", "5", "--station",
                   "103.9", "--format", kWav})
                  .code,
              kOk);
    auto run = Start({"run"});
    ASSERT_TRUE(run->WaitForOutput(
        [](const std::string& out) { return Contains(out, "Event:  Now -- 103.9 FM"); }, kTimeout))
        << run->Out() << run->Err();
    EXPECT_TRUE(Contains(run->Out(), "Starting event: Event: Now, (103.9 FM)"));
    EXPECT_TRUE(Contains(run->Out(), "Event started, recording to " + home / "Radio/Now_"));
    // Once audio is in the file: an empty one would not be listed.
    ASSERT_TRUE(WaitForFileSize(EventRecordingPath(run->Out()), 45, kTimeout));
    run->Signal(SIGINT);
    // `run` stays up to wait for further events, so it is the interrupt that ends it. The event
    // under way has to be closed first, which the two messages below show.
    ASSERT_EQ(run->Wait(kTimeout), kOk) << run->Out() << run->Err();
    EXPECT_TRUE(Contains(run->Out(), "Event cut short."));
    EXPECT_TRUE(Contains(run->Out(), "Event ended."));

    const Result list = Run({"recordings", "list"});
    EXPECT_TRUE(Contains(list.out, home / "Radio/Now_")) << list.out;
    // A one-off event is gone once it ran.
    EXPECT_TRUE(Contains(Run({"schedule", "list"}).out, "Next Event: none"));
}

// The program killed during an event and started again while the event is
// due: the part recorded before is repaired, listed and kept; the rest goes
// to a file of its own, and both are listed.
TEST_F(KorvoctlTest, RunKilledDuringAnEventKeepsBothPartsAfterARestart)
{
    // The event has to last beyond the kill and the restart, or the second `run` would find
    // nothing left to record.
    ASSERT_EQ(Run({"schedule", "add", "--name", "Now", "--start", "now", "--duration", "5", "--station",
                   "103.9", "--format", kWav})
                  .code,
              kOk);
    auto first = Start({"run"});
    ASSERT_TRUE(first->WaitForOutput([](const std::string& out) { return !EventRecordingPath(out).empty(); },
                                     kTimeout))
        << first->Out() << first->Err();
    const std::string earlier = EventRecordingPath(first->Out());
    // 44 + 529,200 + 88,200 = 617,444 bytes, or three and a half seconds of audio. The half second
    // is a margin for the check further down, which asks for at least 3.0 seconds from the
    // repaired file.
    ASSERT_TRUE(WaitForFileSize(earlier, 44 + 3 * kWavBytesPerSecond + kWavBytesPerSecond / 2, kTimeout));
    // SIGKILL cannot be caught, so korvoctl has no chance to finish the WAV header or to list the
    // file: the same state as after a crash.
    first->Signal(SIGKILL);
    // The second start must not meet the first process still alive and holding the receiver. The
    // exit code says nothing after a kill and is not looked at.
    first->Wait(kTimeout);

    auto second = Start({"run"});
    ASSERT_TRUE(second->WaitForOutput([](const std::string& out) { return !EventRecordingPath(out).empty(); },
                                      kTimeout))
        << second->Out() << second->Err();
    EXPECT_TRUE(Contains(second->Out(),
                         "Recovered the recording that was cut off when Korvo last stopped: " + earlier))
        << second->Out();
    const std::string later = EventRecordingPath(second->Out());
    // Taking four characters off removes ".wav", so ".../Now_x.wav" leads to ".../Now_x_2.wav".
    // The earlier file's name is taken, so the later one gets a number added.
    EXPECT_EQ(later, earlier.substr(0, earlier.size() - 4) + "_2.wav");
    // One second on disk before the interrupt, so that the check for more than half a second of
    // audio does not depend on timing.
    ASSERT_TRUE(WaitForFileSize(later, 44 + kWavBytesPerSecond, kTimeout));
    second->Signal(SIGINT);
    ASSERT_EQ(second->Wait(kTimeout), kOk) << second->Out() << second->Err();

    EXPECT_GE(WaveSeconds(earlier), 3.0); // the header now covers what was on disk
    EXPECT_GT(WaveSeconds(later), 0.5);
    const std::string list = Run({"recordings", "list"}).out;
    EXPECT_TRUE(Contains(list, earlier) && Contains(list, later)) << list;
    // Told once: a third start has nothing to recover.
    EXPECT_FALSE(Contains(Run({"record", "--seconds", "1"}).out, "Recovered")) << list;
}

// SIGTERM (a shutdown) interrupts an event as a crash would: what was
// recorded is filed, and the event stays to go on at the next start within
// its time, into a file of its own.
TEST_F(KorvoctlTest, TerminateDuringAnEventLeavesItToGoOnAtTheNextStart)
{
    // The event is of the same kind as in the killed run above; the difference lies in the signal,
    // which korvoctl can act upon here.
    ASSERT_EQ(Run({"schedule", "add", "--name", "Now", "--start", "now", "--duration", "5", "--station",
                   "103.9", "--format", kWav})
                  .code,
              kOk);
    auto first = Start({"run"});
    ASSERT_TRUE(first->WaitForOutput([](const std::string& out) { return !EventRecordingPath(out).empty(); },
                                     kTimeout))
        << first->Out() << first->Err();
    const std::string earlier = EventRecordingPath(first->Out());
    ASSERT_TRUE(WaitForFileSize(earlier, 44 + kWavBytesPerSecond, kTimeout));
    first->Signal(SIGTERM);
    // Unlike after SIGKILL, the process ends by itself and reports success, so the file is
    // complete and already listed before the next start.
    ASSERT_EQ(first->Wait(kTimeout), kOk) << first->Out() << first->Err();
    EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, earlier));
    EXPECT_TRUE(Contains(Run({"schedule", "list"}).out, "1  Now")) << "the event stays";

    auto second = Start({"run"});
    ASSERT_TRUE(second->WaitForOutput([](const std::string& out) { return !EventRecordingPath(out).empty(); },
                                      kTimeout))
        << second->Out() << second->Err();
    // Going on with the event must not write into the part already filed, so the second part gets
    // "_2" before its extension.
    EXPECT_EQ(EventRecordingPath(second->Out()), earlier.substr(0, earlier.size() - 4) + "_2.wav");
    EXPECT_FALSE(Contains(second->Out(), "Recovered")) << "the part was filed cleanly";
    second->Signal(SIGINT);
    ASSERT_EQ(second->Wait(kTimeout), kOk) << second->Err();
    EXPECT_TRUE(Contains(Run({"schedule", "list"}).out, "Next Event: none")) << "Ctrl-C cancels it";
}

// The terminal closed or the process asked to stop: the recording ends with a
// finished file, as on Ctrl-C.
TEST_F(KorvoctlTest, HangupAndTerminateEndARecordingCleanly)
{
    // Both rounds use one home, so the second recording is made beside the first and must be
    // listed under its own path.
    for (const int signal : {SIGHUP, SIGTERM}) {
        auto recording = Start({"record", "--format", "wav"});
        ASSERT_TRUE(recording->WaitForOutput(
            [](const std::string& out) { return ShowsASecondElapsed(out, "Recording"); }, kTimeout))
            << recording->Out() << recording->Err();
        recording->Signal(signal);
        // An unhandled SIGHUP or SIGTERM would kill the process and could not give the exit code
        // 0, so this shows that each is caught.
        ASSERT_EQ(recording->Wait(kTimeout), kOk) << signal << recording->Out() << recording->Err();
        const std::string path = RecordedPath(recording->Out());
        ASSERT_FALSE(path.empty()) << signal << recording->Out();
        EXPECT_GT(WaveSeconds(path), 0.5) << signal;
        EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, path)) << signal;
    }
}

// Writes that fail take the recording's error path instead of killing the
// program: the file size limit.
TEST_F(KorvoctlTest, AFileSizeLimitStopsTheRecordingCleanly)
{
    // 400 blocks of 512 bytes: a little over a second of WAV.
    Result r = RunInShell("ulimit -f 400 && exec \"$0\" \"$@\"", {"record", "--format", "wav"});
    // A write past the limit raises SIGXFSZ, which kills a process by default. An ordinary exit
    // code and message show that korvoctl gets a failed write to deal with instead.
    EXPECT_EQ(r.code, kFailure) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, "could not be written")) << r.err;
    // No success line for a recording that failed; what it kept is named.
    EXPECT_FALSE(Contains(r.out, "Recorded ")) << r.out;
    // Taken from stderr: a failed recording prints no "Recorded ..." line, so RecordedPath() would
    // find nothing.
    const std::string limited = KeptPath(r.err);
    ASSERT_FALSE(limited.empty()) << r.err;
    // The limit is 204,800 bytes. Less the 44 of the header and divided by 176,400 a second, that
    // leaves about 1.16 seconds, hence the half second demanded next.
    EXPECT_LE(SizeOf(limited), 400u * 512u);
    EXPECT_GT(WaveSeconds(limited), 0.5);
    EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, limited));
}

// A scheduled event whose file cannot grow (the file size limit stands in
// for a full disk) ends there with the reason, and what it kept is filed.
TEST_F(KorvoctlTest, RunEndsAnEventWhoseRecordingCannotBeWrittenAndSaysWhy)
{
    ASSERT_EQ(Run({"schedule", "add", "--name", "Now", "--start", "now", "--duration", "5", "--station",
                   "103.9", "--format", kWav})
                  .code,
              kOk);
    // Started directly and not by RunInShell(), which would wait for an exit that does not come:
    // `run` outlives the event. Because of the exec, the SIGINT sent later reaches korvoctl and
    // not a shell around it.
    Subprocess run(
        "/bin/sh",
        {"-c", "ulimit -f 400 && exec \"$0\" \"$@\"", KORVOCTL_PATH, "--simulated", "--no-sound", "run"},
        Environment());
    ASSERT_TRUE(
        run.WaitForOutput([](const std::string& out) { return Contains(out, "Event ended."); }, kTimeout))
        << run.Out() << run.Err();
    EXPECT_TRUE(Contains(run.Err(), "could not be written")) << run.Err();
    EXPECT_TRUE(Contains(run.Out(), "Event cut short.")) << run.Out();
    // The success line must be missing here. The file that was kept is announced on stderr
    // instead, together with the reason.
    EXPECT_FALSE(Contains(run.Out(), "Recorded: ")) << run.Out();
    EXPECT_TRUE(
        Contains(run.Err(), "what was recorded up to then is kept in " + EventRecordingPath(run.Out())))
        << run.Err();
    run.Signal(SIGINT);
    // The failed recording ends the event but not `run`: once interrupted, it still leaves with
    // the code of success.
    EXPECT_EQ(run.Wait(kTimeout), kOk) << run.Out() << run.Err();
    const std::string path = EventRecordingPath(run.Out());
    ASSERT_FALSE(path.empty()) << run.Out();
    EXPECT_GT(WaveSeconds(path), 0.5);
    EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, path));
}

// The file of "Recording <station> to PATH" in `out`.
std::string RecordingPath(const std::string& out)
{
    // The blank after "Recording" skips progress lines, which have a colon there. The line must be
    // complete up to its line break, so one that has arrived in part gives an empty path instead
    // of a shortened one.
    const auto at = out.find("Recording ");
    const auto to = out.find(" to ", at);
    const auto end = out.find('\n', to);
    if (at == std::string::npos || to == std::string::npos || end == std::string::npos)
        return {};
    return out.substr(to + 4, end - to - 4);
}

// A reader of the output that went away ("| head -1") costs the progress
// lines only: the recording and the scheduled event go on to their end.
TEST_F(KorvoctlTest, AClosedOutputNeverEndsARecordingOrAnEvent)
{
    // Six seconds leave several still to record after the output is closed at the first progress
    // line.
    auto recording = Start({"record", "--seconds", "6", "--format", "wav"});
    // Matches a progress figure from 0:00 to 0:09, so the very first line will do. It also means
    // that the line naming the file has come before it.
    ASSERT_TRUE(recording->WaitForOutput(
        [](const std::string& out) { return Contains(out, "Recording: 0:0"); }, kTimeout))
        << recording->Out() << recording->Err();
    // Read before the output is closed, since the closing line with the path will not be seen.
    const std::string path = RecordingPath(recording->Out());
    // From here on korvoctl's writes to its output fail, and each raises SIGPIPE, which would kill
    // a process that leaves the signal at its default.
    recording->CloseOutput();
    EXPECT_EQ(recording->Wait(kTimeout), kOk) << recording->Err();
    // More than four of the six seconds: a recording that had stopped when its output closed would
    // have about one.
    EXPECT_GT(WaveSeconds(path), 4.0) << path;
    EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, path));

    ASSERT_EQ(Run({"schedule", "add", "--name", "Now", "--start", "now", "--duration", "5", "--station",
                   "103.9", "--format", kWav})
                  .code,
              kOk);
    auto run = Start({"run"});
    ASSERT_TRUE(
        run->WaitForOutput([](const std::string& out) { return !EventRecordingPath(out).empty(); }, kTimeout))
        << run->Out() << run->Err();
    // The path has to be known before the output is closed, because from then on the size of the
    // file is the only sign that the event goes on.
    const std::string event = EventRecordingPath(run->Out());
    run->CloseOutput();
    // Well past the two seconds after which a closed output used to end it.
    EXPECT_TRUE(WaitForFileSize(event, 44 + 8 * kWavBytesPerSecond, kTimeout)) << run->Err();
    run->Signal(SIGINT);
    EXPECT_EQ(run->Wait(kTimeout), kOk) << run->Err();
    EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, event));
}

// A recording cut off by a crash is repaired and listed by the next command
// that shows or changes the schedule or the recorded list, which says so
// once.
TEST_F(KorvoctlTest, EveryScheduleCommandRecoversACutOffRecordingFirst)
{
    // The last command fails by itself, as there is no event of that name. It is in the list to
    // show that the repair comes before the search for the event, so it happens all the same.
    const std::vector<std::vector<std::string>> commands = {
        {"recordings", "list"}, {"schedule", "list"}, {"schedule", "remove", "Nobody"}};
    // The rounds share one home. Each makes and cuts off a recording of its own, so a recovery
    // left undone in one round would show up in the next.
    for (const auto& command : commands) {
        auto recording = Start({"record", "--format", "wav"});
        ASSERT_TRUE(recording->WaitForOutput(
            [](const std::string& out) { return Contains(out, "Recording: 0:0"); }, kTimeout))
            << recording->Out() << recording->Err();
        const std::string path = RecordingPath(recording->Out());
        ASSERT_TRUE(WaitForFileSize(path, 44 + 3 * kWavBytesPerSecond, kTimeout));
        // Leaves a file with audio on disk but no entry in the list, which is what the command
        // under test has to find and repair.
        recording->Signal(SIGKILL);
        recording->Wait(kTimeout);

        const Result first = Run(command);
        EXPECT_TRUE(
            Contains(first.out, "Recovered the recording that was cut off when Korvo last stopped: " + path))
            << command[0] << " " << command[1] << "\n"
            << first.out << first.err;
        // The same command a second time: the repair must have been recorded as done, or it would
        // be announced for ever.
        const Result again = Run(command);
        EXPECT_FALSE(Contains(again.out, "Recovered")) << again.out;
        EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, path)) << command[1];
        EXPECT_GT(WaveSeconds(path), 0.9) << "the header covers what is on disk";
    }
}

// A music folder that cannot hold recordings is refused with its problem
// named; nothing is written to the current folder, nothing is listed.
TEST_F(KorvoctlTest, AnUnusableMusicFolderIsRefusedByName)
{
    // A plain file in the place of the music folder: it exists, so a check for existence alone
    // would let it pass.
    WriteFile(home / "blocked", "a file, not a folder");
    // No korvoctl command has run in this home yet, so the folder for the planted preferences has
    // to be made by hand.
    std::filesystem::create_directories(home / "config/Belmarc/Korvo");
    std::filesystem::create_directories(home / "cwd");
    WriteFile(DataFile("Preferences.ini"), "MyMusicDir: " + home / "blocked" + "\r\n");
    const std::string problem = "The music folder " + home / "blocked" + " is not a folder; choose another";

    // Started from an empty folder, so that a recording which fell back to the current folder
    // would leave a trace there.
    Result r =
        RunInShell("cd \"$HOME/cwd\" && exec \"$0\" \"$@\"", {"record", "--seconds", "1", "--format", "wav"});
    EXPECT_EQ(r.code, kRecordingFailed) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, problem)) << r.err;
    EXPECT_FALSE(Contains(r.out, "Recorded")) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty(home / "cwd"));
    // Falling back to the current folder must not be stored as a setting either, where it would
    // affect later recordings.
    EXPECT_FALSE(Contains(ReadFile(DataFile("Preferences.ini")), "RecordDir: ./"));

    // The same problem is caught when an event is added, long before it is due. Here it counts as
    // a bad argument, whereas `record` reports a failed recording.
    r = Run({"schedule", "add", "--name", "A", "--start", "2099-01-07 10:00", "--station", "98.7"});
    EXPECT_EQ(r.code, kUsage) << r.out;
    EXPECT_TRUE(Contains(r.err, problem)) << r.err;
    EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, "No recordings."));
}

// Stored values the program cannot use are reset and named once on stderr;
// an empty file gets what a new installation gets.
TEST_F(KorvoctlTest, ResetSettingsAreNamedOnce)
{
    std::filesystem::create_directories(home / "config/Belmarc/Korvo");
    // Both lines are well formed, but 0 is no usable value for either setting. The warning must
    // quote them as they were stored.
    WriteFile(DataFile("Preferences.ini"), "LastFMFreq: 0\r\nBroadcastPort: 0\r\n");
    Result r = Run({"status"});
    EXPECT_EQ(r.code, kOk) << r.err;
    EXPECT_TRUE(Contains(r.err,
                         "korvoctl: warning: Settings reset to their defaults because their stored values "
                         "could not be used: LastFMFreq: 0; BroadcastPort: 0."))
        << r.err;
    // The frequency is the default that took the place of the 0, so the reset already holds for
    // the command that gives the warning.
    EXPECT_TRUE(Contains(r.out, "Frequency:  90.5 MHz")) << r.out;
    // The first command has written the corrected values back, so the second finds nothing to
    // complain about.
    r = Run({"status"});
    EXPECT_FALSE(Contains(r.err, "reset")) << r.err;
    EXPECT_TRUE(Contains(ReadFile(DataFile("Preferences.ini")), "BroadcastPort: 1703\r\n"));

    // An empty file holds no value that could be refused, so the defaults are written without a
    // warning.
    WriteFile(DataFile("Preferences.ini"), "");
    r = Run({"status"});
    EXPECT_FALSE(Contains(r.err, "reset")) << r.err;
    const std::string preferences = ReadFile(DataFile("Preferences.ini"));
    EXPECT_TRUE(Contains(preferences, "BroadcastPort: 1703\r\n")) << preferences;
    EXPECT_TRUE(Contains(preferences, "LastVol: -10\r\n")) << preferences;
}

// 108.0 MHz, the top of the "Even" FM channels, is kept over a band switch
// and the next start.
TEST_F(KorvoctlTest, TheTopOfTheFmBandIsKept)
{
    // The upper limit has to count as part of the band: a check that allowed only values below it
    // would refuse this one.
    Result r = Run({"tune", "108.0"});
    ASSERT_EQ(r.code, kOk) << r.err;
    // Tuning AM rewrites the preferences, so the stored FM station passes through another load and
    // save before it is compared. 108.0 MHz is 108000 in kHz.
    ASSERT_EQ(Run({"tune", "1000", "AM"}).code, kOk);
    EXPECT_TRUE(Contains(ReadFile(DataFile("Preferences.ini")), "LastFMFreq: (108000,"));
    // The schedule checks stations as well, and has to accept the same upper limit as tuning does.
    r = Run({"schedule", "add", "--name", "Top", "--start", "2099-01-07 10:00", "--station", "108.0"});
    EXPECT_EQ(r.code, kOk) << r.err;
    EXPECT_TRUE(Contains(Run({"schedule", "list"}).out, "108.0 FM"));
    EXPECT_TRUE(Contains(ReadFile(DataFile("Schedule.ini")), "FM, 108000,"));
}

TEST_F(KorvoctlTest, AWavBroadcastIsRefusedWithTheReason)
{
    const std::string reason = "WAV recordings cannot be broadcast";
    // Without --broadcast this command would succeed, as other tests show; it is the pair of
    // options that is refused.
    Result r = Run({"record", "--seconds", "1", "--broadcast", "--format", kWav});
    EXPECT_EQ(r.code, kRecordingFailed) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, reason)) << r.err;
    EXPECT_FALSE(Contains(r.out, "Recorded")) << r.out;
    r = Run({"broadcast", "--seconds", "1", "--format", "wav"});
    EXPECT_EQ(r.code, kRecordingFailed) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, reason)) << r.err;

    // Adding the event succeeds despite the combination. The refusal comes when the event is due,
    // so it has to be told by `run`.
    ASSERT_EQ(Run({"schedule", "add", "--name", "Cast", "--start", "now", "--duration", "5", "--station",
                   "98.7", "--format", kWav, "--broadcast"})
                  .code,
              kOk);
    auto run = Start({"run"});
    // The event must end at once with its reason and not stay open until its time is up. `run`
    // itself goes on, hence the SIGINT after this.
    ASSERT_TRUE(
        run->WaitForOutput([](const std::string& out) { return Contains(out, "Event ended."); }, kTimeout))
        << run->Out() << run->Err();
    run->Signal(SIGINT);
    EXPECT_EQ(run->Wait(kTimeout), kOk);
    EXPECT_TRUE(Contains(run->Err(), reason)) << run->Err();
    // A message about the receiver's connection would send the user to the wrong place, so the
    // true reason must stand alone.
    EXPECT_FALSE(Contains(run->Err(), "properly connected")) << run->Err();
    EXPECT_FALSE(Contains(run->Out(), "Recorded:")) << run->Out();
    EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, "No recordings."));
}

// An event whose broadcast cannot start because another program holds the
// port says so, and files nothing.
TEST_F(KorvoctlTest, RunTellsWhenTheBroadcastPortIsInUse)
{
    // Held to the end of the test, so the port is still taken when the event tries to broadcast.
    test::BusyPort busy;
    ASSERT_TRUE(busy.Held());
    ASSERT_EQ(Run({"status"}).code, kOk); // writes the preferences
    std::string preferences = ReadFile(DataFile("Preferences.ini"));
    const auto at = preferences.find("BroadcastPort: 1703");
    ASSERT_NE(at, std::string::npos) << preferences;
    // 19 is the length of "BroadcastPort: 1703": 13 for the name, 2 for the colon and blank, 4 for
    // the number. The rest of the line stays as it was.
    preferences.replace(at, 19, "BroadcastPort: " + std::to_string(busy.Port()));
    WriteFile(DataFile("Preferences.ini"), preferences);
    // `run` is not given a port, so it takes the one from the preferences just changed.
    ASSERT_EQ(Run({"schedule", "add", "--name", "Cast", "--start", "now", "--duration", "5", "--station",
                   "98.7", "--broadcast"})
                  .code,
              kOk);
    auto run = Start({"run"});
    ASSERT_TRUE(
        run->WaitForOutput([](const std::string& out) { return Contains(out, "Event ended."); }, kTimeout))
        << run->Out() << run->Err();
    run->Signal(SIGINT);
    EXPECT_EQ(run->Wait(kTimeout), kOk);
    EXPECT_TRUE(Contains(run->Err(), "port " + std::to_string(busy.Port()) + " is in use")) << run->Err();
    EXPECT_FALSE(Contains(run->Err(), "properly connected")) << run->Err();
    EXPECT_FALSE(Contains(run->Out(), "Recorded:")) << run->Out();
}

TEST_F(KorvoctlTest, ListenWithoutASoundOutputSaysSo)
{
    // No audio sink the automatic choice may take: no sound output opens.
    auto env = Environment();
    // With the rank NONE, GStreamer's automatic choice passes over an element. The listed sinks
    // are thereby ruled out even on a machine that has working sound.
    env["GST_PLUGIN_FEATURE_RANK"] = "pulsesink:NONE,alsasink:NONE,pipewiresink:NONE,jackaudiosink:NONE,"
                                     "osssink:NONE,oss4sink:NONE,openalsink:NONE,sdlaudiosink:NONE";
    // Built by hand because Start() would add --no-sound, and then no sound output would be asked
    // for.
    Subprocess listen(KORVOCTL_PATH, {"--simulated", "listen", "--seconds", "1"}, env);
    EXPECT_EQ(listen.Wait(kTimeout), kFailure) << listen.Out() << listen.Err();
    EXPECT_TRUE(Contains(listen.Err(), "no sound output could be opened")) << listen.Err();
    EXPECT_FALSE(Contains(listen.Out(), "Listening to")) << listen.Out();
    // Asked for no sound, it listens into nothing as told.
    EXPECT_EQ(Run({"listen", "--seconds", "1"}).code, kOk);
}

TEST_F(KorvoctlTest, OutputFilesKeepTheirNameAndAreNotOverwrittenUnasked)
{
    const std::string wav = home / "show.wav";
    Result r = Run({"record", "--seconds", "2", "--output", wav});
    ASSERT_EQ(r.code, kOk) << r.out << r.err;
    // The extension alone selects the format here, as no --format is given.
    EXPECT_EQ(RecordedPath(r.out), wav); // a WAV file, not "show.wav.wma"
    const double seconds = WaveSeconds(wav);
    EXPECT_GT(seconds, 1.5);
    // The line tells the file's length.
    char length[16];
    // The expected text comes from the file's real length, rounded: 2.04 seconds give "0:02". A
    // fixed text would fail when a loaded machine records a little more.
    std::snprintf(length, sizeof length, "0:%02ld", std::lround(seconds));
    EXPECT_TRUE(Contains(r.out, std::string("Recorded ") + length + " to")) << r.out << seconds;

    r = Run({"record", "--seconds", "1", "--output", wav});
    // The refusal has to come before the file is opened for writing, or the old recording would
    // already be cut to nothing.
    EXPECT_EQ(r.code, kFailure);
    EXPECT_TRUE(Contains(r.err, "exists already; give --force")) << r.err;
    EXPECT_GT(WaveSeconds(wav), 1.5); // untouched
    r = Run({"record", "--seconds", "1", "--output", wav, "--force"});
    EXPECT_EQ(r.code, kOk) << r.err;
    // The old file had more than 1.5 seconds and the new one was asked for one, so a length below
    // 1.5 tells that the contents were replaced.
    EXPECT_LT(WaveSeconds(wav), 1.5);

    const std::string bare = home / "news";
    // Here the name has no extension, so the chosen format supplies it. The capitals show that
    // format names are matched in any case.
    r = Run({"record", "--seconds", "1", "--output", bare, "--format", "BEST"});
    ASSERT_EQ(r.code, kOk) << r.err;
    EXPECT_EQ(RecordedPath(r.out), bare + ".wma");
    // The extension says WAV while the format is another one. This is refused as a usage error,
    // and no file may appear under either name.
    r = Run({"record", "--seconds", "1", "--output", home / "mixed.wav", "--format", "best"});
    EXPECT_EQ(r.code, kUsage);
    EXPECT_FALSE(std::filesystem::exists(home / "mixed.wav"));
    EXPECT_FALSE(std::filesystem::exists(home / "mixed.wav.wma"));
}

// The open formats by name (any case, a unique start) or by the extension
// of --output, each file with its codec and the recording's tags; a list
// stored before the open formats existed still offers them by name.
TEST_F(KorvoctlTest, TheOpenFormatsRecordByNameOrByExtensionWithTheirTags)
{
    // Prints codec and tags as "name=value" lines. The exit code is not looked at: a file that
    // cannot be read gives no codec line, so the codec check on the result fails.
    auto probe = [this](const std::string& path) {
        Subprocess ffprobe("/usr/bin/env",
                           {"ffprobe", "-v", "error", "-show_entries",
                            "stream=codec_name:stream_tags=title,station:format_tags=title,station", "-of",
                            "default=nw=1", path},
                           Environment());
        ffprobe.Wait(kTimeout);
        return ffprobe.Out();
    };
    Result r = Run({"record", "--seconds", "1", "--format", "flac"});
    ASSERT_EQ(r.code, kOk) << r.out << r.err;
    std::string path = RecordedPath(r.out);
    EXPECT_EQ(path.substr(path.size() - 5), ".flac");
    std::string tags = probe(path);
    EXPECT_TRUE(Contains(tags, "codec_name=flac")) << tags;
    // The tag name is in capitals here and in small letters for the MP3 below, because ffprobe
    // shows names as the file format holds them and Contains() does not ignore case.
    EXPECT_TRUE(Contains(tags, "TITLE=InstRecord")) << tags;
    EXPECT_TRUE(Contains(tags, "STATION=") && Contains(tags, " FM)")) << tags;

    r = Run({"record", "--seconds", "1", "--output", home / "news.mp3"});
    ASSERT_EQ(r.code, kOk) << r.out << r.err;
    EXPECT_EQ(RecordedPath(r.out), home / "news.mp3");
    tags = probe(home / "news.mp3");
    EXPECT_TRUE(Contains(tags, "codec_name=mp3")) << tags;
    EXPECT_TRUE(Contains(tags, "title=InstRecord")) << tags;

    // The same conflict of extension and format as for WAV, this time between two open formats.
    // The message has to name the format that the extension stands for.
    r = Run({"record", "--seconds", "1", "--output", home / "talk.opus", "--format", "FLAC"});
    EXPECT_EQ(r.code, kUsage);
    EXPECT_TRUE(Contains(r.err, "names a Opus file")) << r.err;

    // A format list of an earlier version: the stored list stays, the
    // built-in open formats still answer to their names.
    WriteFile(DataFile("Preferences.ini"), "CustomFormats: ((\"WAV (Uncompressed)\", \"WAV Format\") )\n");
    // The stored list has just the WAV entry, so a line for Opus can come only from the built-in
    // formats.
    r = Run({"formats"});
    EXPECT_TRUE(Contains(r.out, "Opus 96 kbps")) << r.out;
    // "opus 96" is the start of "Opus 96 kbps" in other letters. The output name has no extension,
    // so this also shows that the matched format supplies ".opus".
    r = Run({"record", "--seconds", "1", "--format", "opus 96", "--output", home / "talk"});
    ASSERT_EQ(r.code, kOk) << r.out << r.err;
    EXPECT_EQ(RecordedPath(r.out), home / "talk.opus");
    EXPECT_TRUE(Contains(probe(home / "talk.opus"), "codec_name=opus"));
    // Using a built-in format must not add it to the user's own list, which has to come through
    // the rewriting as it was.
    EXPECT_TRUE(Contains(ReadFile(DataFile("Preferences.ini")),
                         "CustomFormats: ((\"WAV (Uncompressed)\", \"WAV Format\") )"));
}

// A damaged line in Preferences.ini costs only itself, even though every
// command rewrites the file; the file as it was stays beside it.
TEST_F(KorvoctlTest, ABadPreferencesLineCostsOnlyItself)
{
    std::filesystem::create_directories(home / "config/Belmarc/Korvo");
    // The two damaged lines, one without a colon and one of 3000 characters, stand between good
    // ones. The good lines after them show that reading goes on past the damage.
    const std::string original = "Presets: ((0, 101100, FM, \"News\") )\r\n"
                                 "no colon here\r\n" +
                                 std::string(3000, 'x') +
                                 "\r\n"
                                 "BroadcastPort: 8123\r\n"
                                 "LastFMFreq: (101100, 0)\r\n";
    WriteFile(DataFile("Preferences.ini"), original);
    const Result status = Run({"status"});
    ASSERT_EQ(status.code, kOk) << status.out << status.err;
    // The station comes from the last line of the file, behind both damaged lines.
    EXPECT_TRUE(Contains(status.out, "101.1")) << status.out;
    const std::string saved = ReadFile(DataFile("Preferences.ini"));
    EXPECT_TRUE(Contains(saved, "(0, 101100, FM, \"News\")")) << saved;
    EXPECT_TRUE(Contains(saved, "BroadcastPort: 8123")) << saved;
    EXPECT_FALSE(Contains(saved, "no colon here"));
    // Compared byte for byte with what was planted, so the copy must have been made before the
    // file was rewritten.
    EXPECT_EQ(ReadFile(DataFile("Preferences.ini.bad")), original);
}
// A recording whose folder went away after the event was added: the run
// says why it cannot record and lists no recording.
TEST_F(KorvoctlTest, RunSaysWhyARecordingCannotStart)
{
    std::filesystem::create_directories(home / "Out");
    // The folder is still there at this point, so the event is accepted; it has to go missing
    // between adding and running.
    ASSERT_EQ(Run({"schedule", "add", "--name", "Gone", "--start", "now", "--duration", "5", "--station",
                   "103.9", "--format", kWav, "--location", home / "Out/take.wav"})
                  .code,
              kOk);
    // filesystem::remove() deletes a folder only when it is empty, which this one is, since
    // nothing has been recorded yet.
    std::filesystem::remove(home / "Out");
    auto run = Start({"run"});
    ASSERT_TRUE(
        run->WaitForOutput([](const std::string& out) { return Contains(out, "Event ended."); }, kTimeout))
        << run->Out() << run->Err();
    run->Signal(SIGINT);
    run->Wait(kTimeout);
    EXPECT_TRUE(Contains(run->Err(), "The folder " + home / "Out" + " does not exist.")) << run->Err();
    EXPECT_FALSE(Contains(run->Out(), "Recorded:")) << run->Out();
    EXPECT_FALSE(Contains(Run({"recordings", "list"}).out, "take.wav"));
}

// A session bus of the test's own: `korvoctl save` reaches a running
// `korvoctl listen --time-shift` through it.
class SaveOverBusTest : public KorvoctlTest {
protected:
    // The base class goes first because the daemon's environment points into the folders it
    // creates. If an assertion fails here, GoogleTest skips the test body but still calls
    // TearDown().
    void SetUp() override
    {
        KorvoctlTest::SetUp();
        // With --nofork the daemon stays this very child, so the signal in TearDown() reaches it.
        // --print-address=1 makes it write its address to standard output, where the test can read
        // it.
        bus_ = std::make_unique<Subprocess>(
            "/usr/bin/env",
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1"},
            KorvoctlTest::Environment());
        // Waiting for the line break makes sure that the address has arrived whole before it is
        // cut out.
        ASSERT_TRUE(
            bus_->WaitForOutput([](const std::string& out) { return Contains(out, "\n"); }, kTimeout));
        address_ = bus_->Out().substr(0, bus_->Out().find('\n'));
    }
    void TearDown() override
    {
        // The pointer is still empty if SetUp() stopped before starting the daemon, and TearDown()
        // runs even then.
        if (bus_) {
            bus_->Signal(SIGTERM);
            bus_->Wait(kTimeout);
        }
    }
    // Replaces a bus address inherited from the user's session, so neither the listening process
    // nor `save` can reach a Korvo running on the real desktop.
    std::map<std::string, std::string> BusEnvironment() const
    {
        auto env = KorvoctlTest::Environment();
        env["DBUS_SESSION_BUS_ADDRESS"] = address_;
        return env;
    }
    // Adds neither --simulated nor --no-sound, unlike Run(): the receiver belongs to the listening
    // process, which `save` merely asks over the bus.
    Result Save(std::vector<std::string> args)
    {
        args.insert(args.begin(), "save");
        Subprocess save(KORVOCTL_PATH, args, BusEnvironment());
        const int code = save.Wait(kTimeout);
        return {code, save.Out(), save.Err()};
    }

    // A member of the derived class is destroyed before those of the base, so the daemon's object
    // is gone before `home` is.
    std::unique_ptr<Subprocess> bus_;
    std::string address_;
};

TEST_F(SaveOverBusTest, BadArgumentsAreRefusedByName)
{
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    // Covers a missing choice, a zero, a fraction, a negative number, one above the limit, two
    // choices at once and --stop with company. The bus is up but nobody answers on it, so the
    // refusals must come from korvoctl's own checks.
    const Case cases[] = {
        {{}, "one of --last MINUTES, --seconds N or --all"},
        {{"--last", "0"}, "--last takes whole minutes"},
        {{"--last", "15.5"}, "--last takes whole minutes"},
        {{"--seconds", "-3"}, "--seconds takes a whole number"},
        {{"--seconds", "90000"}, "--seconds takes a whole number"},
        {{"--all", "--last", "5"}, "one of --last"},
        {{"--stop", "--all"}, "--stop takes no other option"},
    };
    for (const Case& c : cases) {
        const Result r = Save(c.args);
        EXPECT_EQ(r.code, kUsage) << r.err;
        EXPECT_TRUE(Contains(r.err, c.named)) << r.err;
    }
    // Nothing runs that could answer.
    const Result none = Save({"--last", "5"});
    // This request is well formed, so it gets past the checks and fails on the bus instead, with
    // the general failure code and not the one for bad usage.
    EXPECT_EQ(none.code, kFailure);
    EXPECT_TRUE(Contains(none.err, "no running Korvo or korvoctl listen/run answers")) << none.err;
}

TEST_F(SaveOverBusTest, ARunningListenSavesItsBufferAndListsTheFile)
{
    Subprocess listen(KORVOCTL_PATH, {"--simulated", "--no-sound", "listen", "--time-shift"},
                      BusEnvironment());
    // By now the buffer holds something to save, and the process has had time to appear on the
    // bus.
    ASSERT_TRUE(listen.WaitForOutput(
        [](const std::string& out) { return ShowsASecondElapsed(out, "Listening"); }, kTimeout))
        << listen.Out() << listen.Err();

    // The bus refuses a bad call by the argument's name, as korvoctl does.
    Subprocess gdbus("/usr/bin/env",
                     {"gdbus", "call", "--session", "--dest", "org.korvo.Korvo1", "--object-path",
                      "/org/korvo/Korvo1", "--method", "org.korvo.TimeShift1.Save", "--", "-5", "false"},
                     BusEnvironment());
    // The "--" in the call keeps gdbus from reading "-5" as an option of its own, so the negative
    // number really reaches the listening process and is refused there.
    EXPECT_NE(gdbus.Wait(kTimeout), 0);
    EXPECT_TRUE(Contains(gdbus.Err(), "org.korvo.Korvo1.Error.Invalid")) << gdbus.Err();
    EXPECT_TRUE(Contains(gdbus.Err(), "seconds must be")) << gdbus.Err();

    // More than the buffer holds: all of it, said so.
    const Result all = Save({"--last", "60"});
    // Sixty minutes are asked of a buffer filled for moments. That is no error: what there is gets
    // saved, and the output says that it was less.
    ASSERT_EQ(all.code, kOk) << all.err;
    EXPECT_TRUE(Contains(all.out, "The buffer holds only")) << all.out;
    ASSERT_TRUE(
        listen.WaitForOutput([](const std::string& out) { return Contains(out, "Saved "); }, kTimeout))
        << listen.Out() << listen.Err();
    // A second request while keeping on recording, then its stop.
    const Result keep = Save({"--seconds", "1", "--keep-recording"});
    ASSERT_EQ(keep.code, kOk) << keep.err;
    EXPECT_EQ(Save({"--seconds", "1"}).code, kFailure); // one save at a time
    // Shows that the file grows beyond the one second asked for, which the total length at the end
    // relies on.
    ASSERT_TRUE(listen.WaitForOutput(
        [](const std::string& out) { return Contains(out, "Saving + recording 0:02"); }, kTimeout))
        << listen.Out();
    // Ends the file that is still growing before the interrupt comes, so the stop request is
    // tested and not the clean-up on exit.
    EXPECT_EQ(Save({"--stop"}).code, kOk);
    listen.Signal(SIGINT);
    ASSERT_EQ(listen.Wait(kTimeout), kOk) << listen.Out() << listen.Err();

    // Both files are in the music folder, named by when they were heard,
    // tagged with the station, and listed.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(home / "Radio"))
        files.push_back(entry.path().string());
    // A directory is listed in no particular order; sorting gives the checks, and the messages of
    // failed ones, a steady sequence.
    std::sort(files.begin(), files.end());
    // Two saves succeeded and two were refused, so a third file would mean that a refused request
    // had left something behind.
    ASSERT_EQ(files.size(), 2u);
    double seconds = 0;
    for (const std::string& file : files) {
        EXPECT_TRUE(Contains(file, "/TimeShift_")) << file;
        Subprocess probe("/usr/bin/env",
                         {"ffprobe", "-v", "error", "-show_entries", "format=duration:format_tags", "-of",
                          "default=noprint_wrappers=1", file},
                         Environment());
        EXPECT_EQ(probe.Wait(kTimeout), 0);
        EXPECT_TRUE(Contains(probe.Out(), "FM) from ")) << probe.Out();
        // The 9 added below is the length of "duration=", so atof() starts at the figure itself.
        // The lengths of both files are added up.
        const auto at = probe.Out().find("duration=");
        if (at != std::string::npos)
            seconds += std::atof(probe.Out().c_str() + at + 9);
        // Reads the list through another process after the listening one has ended, so the entries
        // must have been stored and not merely held in memory.
        EXPECT_TRUE(Contains(Run({"recordings", "list"}).out, file));
    }
    // The one that kept recording holds more than the second it was asked for.
    EXPECT_GT(seconds, 2.5);
}

} // namespace
} // namespace korvo::test

namespace korvo::test {
namespace {

TEST_F(KorvoctlTest, EqualizerSettingsAreShownSetAndChosenPerBand)
{
    const Result fresh = Run({"eq", "show"});
    EXPECT_EQ(fresh.code, kOk) << fresh.err;
    EXPECT_TRUE(Contains(fresh.out, "Band  On   Preset  Preamp  31    62    125")) << fresh.out;
    EXPECT_TRUE(Contains(fresh.out, "FM    off  Flat    +0.0")) << fresh.out;
    EXPECT_TRUE(Contains(fresh.out, "AM    off  Flat    +0.0")) << fresh.out;

    // No --band is given, and the result appears under FM, the band a new home starts on. The -20
    // lies outside the range on purpose.
    const Result set = Run({"eq", "set", "--on", "1k=+3", "125=-20", "--preamp", "-2"});
    EXPECT_EQ(set.code, kOk) << set.err;
    EXPECT_TRUE(Contains(set.err, "125's -20.0 dB is beyond the equaliser's range; -12.0 dB is used"))
        << set.err;
    EXPECT_TRUE(Contains(set.out, "FM    on  Custom  -2.0    +0.0  +0.0  -12.0")) << set.out;
    // The stored order is on or off, preset name, preamp, then the bands from 31 upwards: 125 is
    // third with -12, and 1k is sixth with 3. The limited value is stored, not the -20 that was
    // typed.
    EXPECT_TRUE(Contains(ReadFile(DataFile("Preferences.ini")),
                         "EqualizerFM: (1, Custom, -2.000000, 0.000000, 0.000000, -12.000000, 0.000000, "
                         "0.000000, 3.000000,"));

    // "mw" has to be understood as the AM band, and the preset's name is given in small letters
    // although it is shown as "Speech/AM".
    const Result preset = Run({"eq", "preset", "speech/am", "--band", "mw"});
    EXPECT_EQ(preset.code, kOk) << preset.err;
    // Choosing a preset does not switch the equalizer on: the AM row stays "off" and only its name
    // and preamp change.
    EXPECT_TRUE(Contains(preset.out, "AM    off  Speech/AM  -2.5")) << preset.out;

    // Asks again in a new process: both bands must have been stored, and setting AM must not have
    // touched FM.
    const Result both = Run({"eq", "show"});
    EXPECT_TRUE(Contains(both.out, "FM    on   Custom")) << both.out;
    EXPECT_TRUE(Contains(both.out, "AM    off  Speech/AM")) << both.out;
    const Result am = Run({"eq", "show", "--band", "AM"});
    EXPECT_FALSE(Contains(am.out, "FM ")) << am.out;
}

TEST_F(KorvoctlTest, BadEqualizerArgumentsChangeNothing)
{
    // The rows go from a missing or unknown action through unknown bands and values that are no
    // numbers to options that contradict each other. "Custom" is refused as a preset, although it
    // is the name shown for settings made by hand.
    const std::vector<std::vector<std::string>> cases = {
        {"eq"},
        {"eq", "loud"},
        {"eq", "set"},
        {"eq", "set", "3k=1"},
        {"eq", "set", "1k"},
        {"eq", "set", "1k=loud"},
        {"eq", "set", "--on", "--off"},
        {"eq", "set", "--preamp", "abc"},
        {"eq", "set", "--band", "XM", "--on"},
        {"eq", "preset", "Loudness"},
        {"eq", "preset", "Custom"},
        {"eq", "show", "extra"},
    };
    ExpectUsageErrors(cases);
    EXPECT_FALSE(Contains(ReadFile(DataFile("Preferences.ini")), "Equalizer")) << "nothing was stored";
}

TEST_F(KorvoctlTest, ARunningKorvoKeepsItsEqualizer)
{
    // As in the receiver test, this process must look for its mutex in the child's runtime folder,
    // so the variable is set before acquire().
    ScopedEnv runtime("XDG_RUNTIME_DIR", home / "run");
    NamedMutex held;
    // This is another name than the "Korvo" taken in the receiver test. It stands for the running
    // application, and the receiver stays free.
    ASSERT_EQ(held.acquire("KorvoApp"), S_OK);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"eq", "set", "--on"}, std::vector<std::string>{"eq", "preset", "bass"}}) {
        const Result r = Run(args);
        // A code of its own, different from the busy codes in the table at the top, so a script
        // can tell this case from an occupied receiver or schedule.
        EXPECT_EQ(r.code, 11) << r.err;
        EXPECT_TRUE(Contains(r.err, "Korvo already running")) << r.err;
    }
    EXPECT_EQ(Run({"eq", "show"}).code, kOk) << "reading is fine";
    EXPECT_FALSE(Contains(ReadFile(DataFile("Preferences.ini")), "Equalizer"));
    // The control for the refusals above: with the mutex given back, the same command succeeds, so
    // it was the mutex that stood in the way.
    held.release();
    EXPECT_EQ(Run({"eq", "set", "--on"}).code, kOk);
}

} // namespace
} // namespace korvo::test
