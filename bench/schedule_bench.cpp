// Loading and saving a Schedule.ini with 5 000 scheduled events and 5 000
// recordings (whose files exist), against a plain CIniFile load and save of
// the same file measured in the same run. Prints each time in ms and the
// ratio to the plain store (target: load and save each under 100 ms).
//
// Usage: schedule_bench [events, default 5000] [recordings, default 5000]
#include "audio/CodecFormat.h"
#include "platform/Clock.h"
#include "schedule/ScheduleHost.h"
#include "schedule/Scheduler.h"
#include "settings/IniFile.h"
#include "settings/UiState.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {
namespace {

// Four operations are timed this many times each: the plain load and save, and the scheduler's
// load and save.
constexpr int kRepeats = 7;

// The controller as far as loading and saving reach it: formats and locations.
class BenchHost final : public IScheduleHost {
public:
    explicit BenchHost(std::string music) : music_(std::move(music))
    {
        // Both descriptions must match the ones WriteScheduleFile puts in its lines character for
        // character, including the leading space of the second, because FindFormat compares whole
        // strings.
        wav_.description = "WAV Format";
        wma_.description = " 96 kbps, 44 kHz, stereo CBR";
        wma_.kind = kFormatKindWma;
    }
    bool IsConnected() override { return false; }
    HResult Open() override { return S_OK; }
    void SetBand(Band) override {}
    void SetFrequency(int) override {}
    HResult Tune() override { return S_OK; }
    void SaveRadioState() override {}
    void RestoreRadioState() override {}
    std::string FormatStationLabel(int, Band) override { return {}; }
    Band GetBand() override { return kBandFM; }
    int GetFrequency() override { return 0; }
    int GetCurrentPreset() override { return -1; }
    bool GetRecordFromTimeShift() const override { return false; }
    HResult SetRecordFromTimeShift(bool) override { return S_OK; }
    void SetMute(bool) override {}
    void SetAttribute(const std::string&, const std::string&) override {}
    HResult StartRecording(const std::string&, const CodecFormat*, bool) override { return S_OK; }
    HResult StartBroadcast(const CodecFormat*) override { return S_OK; }
    HResult EndRecording(bool) override { return S_OK; }
    bool IsPlaybackOpen() const override { return false; }
    HResult EndPlayback() override { return S_OK; }
    void SetPositionPercent(double) override {}
    const CodecFormat* FindFormat(const std::string& d) override
    {
        // An unknown description gives nullptr. The other results point at members of this host,
        // so they hold only while the host lives.
        return d == wav_.description ? &wav_ : d == wma_.description ? &wma_ : nullptr;
    }
    const CodecFormat* GetDefaultFormat() override { return &wma_; }
    // Location 0 is the folder where WriteScheduleFile creates the recordings; any other location
    // gives an empty string.
    std::string ResolveRecordLocation(int location) override { return location == 0 ? music_ : ""; }
    std::string DefaultExtension(int kind) const override
    {
        return kind == 0 ? "wav" : kind == 1 ? "wma" : "";
    }

private:
    std::string music_;
    CodecFormat wav_;
    CodecFormat wma_;
};

// Best of several runs, in milliseconds.
double BestMs(const std::function<void()>& run)
{
    // Larger than any real run, so the first measurement replaces it.
    double best = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        // Other activity on the machine can only lengthen a run, so the minimum comes closest to
        // the cost of the work itself.
        best = std::min(
            best,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Fills `folder` with the ini file and a music subfolder holding one small file per recording, and
// returns the ini path. The stream closes on return, so the file is complete before the caller
// reads it.
std::string WriteScheduleFile(const std::string& folder, int events, int recordings, std::int64_t now)
{
    const std::string music = folder + "/music";
    std::filesystem::create_directories(music);
    const std::string path = folder + "/Schedule.ini";
    std::ofstream out(path, std::ios::binary);
    char line[512];
    for (int i = recordings - 1; i >= 0; --i) {
        const std::string file = music + "/Show " + std::to_string(i) + ".wav";
        // The temporary stream closes at the end of the statement, so thousands of recordings
        // never hold thousands of files open.
        std::ofstream(file) << "RIFF";
        // Recordings start 30 days before `now` and lie 300 s apart. With now = 1700000000, Show 0
        // gets 1697408000 and Show 4999 gets 1698907700, so the default count stays in the past;
        // index 8640 would reach `now`.
        std::snprintf(
            line, sizeof line,
            "RecordedEvent: (\"Show %d\", %lld, -1, 60, -1, 0, FM, 98700, 0, 1, \"WAV Format\", 0, 0, "
            "\"%s\")\r\n",
            i, static_cast<long long>(now - 86400LL * 30 + i * 300LL), file.c_str());
        out << line;
    }
    for (int i = events - 1; i >= 0; --i) {
        // Events start an hour after `now` and lie 1800 s apart, so all are still ahead of the
        // clock: Event 0 gets 1700003600. The remainders vary the fields from line to line; Event
        // 5 gets 5, 1, AM and 1008.
        std::snprintf(
            line, sizeof line,
            "SchedEvent: (\"Event %d\", %lld, -1, 30, %d, %d, %s, %d, 0, 1, \" 96 kbps, 44 kHz, stereo "
            "CBR\", 0, 0, \"\")\r\n",
            i, static_cast<long long>(now + 3600 + i * 1800LL), i % 16, i % 4, i % 2 ? "AM" : "FM",
            i % 2 ? 1008 : 90500);
        out << line;
    }
    out << "ColumnWidths: (200, 100, 65, 150, 48, 38, 60, 200)\r\nLargeGUI: 0\r\n";
    return path;
}

int Run(int events, int recordings)
{
    // mkdtemp overwrites the six X characters in place, so this must be a writable array, and
    // `tmp` points into it.
    char pattern[] = "/tmp/korvo-schedule-bench-XXXXXX";
    const char* tmp = ::mkdtemp(pattern);
    if (!tmp) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = tmp;
    // A fixed time makes the file's times the same on every run, and the scheduler judges them
    // against the same clock.
    FakeClock clock(1700000000);
    const std::string path = WriteScheduleFile(folder, events, recordings, clock.now());
    BenchHost host(folder + "/music");

    // The reference works on a copy: its save reverses the lines, which
    // would change the file the scheduler reads.
    const std::string copy = folder + "/Plain.ini";
    std::filesystem::copy_file(path, copy);
    // Declared outside both callables because the save writes what the last load left in it.
    CIniFile plain;
    const double plainLoad = BestMs([&] { plain.Load(copy); });
    const double plainSave = BestMs([&] { plain.Save(); });

    std::size_t loadedEvents = 0;
    std::size_t loadedRecords = 0;
    // Every repeat starts from a new store and scheduler, so the time covers reading the file,
    // building the schedule and destroying both objects. The counts come from the last repeat.
    const double load = BestMs([&] {
        CUiState store;
        store.Load(path);
        CScheduler scheduler(host, clock);
        scheduler.LoadSchedule(&store);
        loadedEvents = scheduler.GetEventCount();
        loadedRecords = scheduler.GetRecordedList().GetCount();
        scheduler.LoadSchedule(nullptr); // no save on destruction
    });

    // Loaded once outside the timing, so that only SaveSchedule is measured.
    CUiState store;
    store.Load(path);
    CScheduler scheduler(host, clock);
    scheduler.LoadSchedule(&store);
    HResult saved = S_OK;
    const double save = BestMs([&] { saved = scheduler.SaveSchedule(); });
    // The scheduler lives until the end of Run, after the folder is deleted, so it lets go of the
    // store here first.
    scheduler.LoadSchedule(nullptr);

    std::printf("Schedule.ini: %d events, %d recordings (loaded %zu and %zu)\n", events, recordings,
                loadedEvents, loadedRecords);
    std::printf("load: %.2f ms (plain store %.2f ms, ratio %.2f) target < 100 ms: %s\n", load, plainLoad,
                load / plainLoad, load < 100 ? "met" : "MISSED");
    std::printf("save: %.2f ms (plain store %.2f ms, ratio %.2f) target < 100 ms: %s%s\n", save, plainSave,
                save / plainSave, save < 100 ? "met" : "MISSED", saved < 0 ? " (save FAILED)" : "");
    std::filesystem::remove_all(folder);
    // The exit code reflects correctness only: both counts must match and the save must succeed. A
    // missed time target is printed but still returns 0.
    return loadedEvents == static_cast<std::size_t>(events) &&
                   loadedRecords == static_cast<std::size_t>(recordings) && saved >= 0
               ? 0
               : 1;
}

} // namespace
} // namespace korvo

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, which produces a file without events.
    const int events = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int recordings = argc > 2 ? std::atoi(argv[2]) : 5000;
    return korvo::Run(events, recordings);
}
