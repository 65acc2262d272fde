/*
 * Turns a stretch of the time-shift buffer into a recording file and an entry in the recorded
 * list. Save settles the byte range, folder, name and station tags, then gives the save host one
 * order that carries an end callback. That callback leads to OnEnded, which lists the file or
 * discards it. Station changes arrive separately through Update and build up the history that Save
 * reads for its tags. keepRecording_ and path_ describe the one running save: they are set once
 * the host accepts the order and cleared in OnEnded.
 */
#include "schedule/BufferSaver.h"

#include "audio/CodecFormat.h"
#include "notify/Notification.h"
#include "platform/Clock.h"
#include "platform/PathStatus.h"
#include "schedule/BufferSaveHost.h"
#include "schedule/InstantRecording.h"
#include "schedule/LocalTime.h"
#include "schedule/RecordedList.h"
#include "schedule/SchedEvent.h"
#include "schedule/ScheduleHost.h"
#include "settings/Preferences.h"

#include <filesystem>
#include <utility>

namespace korvo {
namespace {

constexpr int kChosenFileLocation = 3;
constexpr int kMusicLocation = 0;

// "/rec" and "/rec/" both give "/rec/a.mp3". An empty folder would give a path in the root, so
// Save returns before it gets here with one.
std::string InFolder(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace

std::string BufferSaveFileName(std::int64_t heardStart, const std::string& extension)
{
    const std::string name =
        std::string(CBufferSaver::kEventName) + FormatLocalTime(heardStart, "_%Y-%m-%d_%H-%M-%S");
    // Save passes an empty extension when no format was found; the name must not end in a bare dot
    // then.
    return extension.empty() ? name : name + "." + extension;
}

std::string DescribeSeconds(std::int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    // 3725 s gives h = 1, m = 62 % 60 = 2 and s = 5, so "1 h 2 min 5 s".
    const std::int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    std::string text;
    if (h > 0)
        text = std::to_string(h) + " h";
    const auto add = [&text](std::int64_t count, const char* unit) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(count) + unit;
    };
    if (m > 0)
        add(m, " min");
    // Zero parts are left out, so 3600 s reads "1 h"; only when nothing else was written does the
    // text become "0 s".
    if (s > 0 || text.empty())
        add(s, " s");
    return text;
}

CBufferSaver::CBufferSaver(IBufferSaveHost& saveHost, IScheduleHost& host, CSubject& radio,
                           CPreferences& preferences, CRecordedList& recordings, const Clock& clock)
    : saveHost_(saveHost), host_(host), preferences_(preferences), recordings_(recordings), clock_(clock)
{
    // No notification will come for the station that is already tuned, so it is noted by hand
    // before the object starts to listen.
    NoteStation();
    radio_.Reset(&radio, this);
}

// Members are destroyed in reverse order, so radio_ goes first and alive_ next. From then on the
// weak pointer in a pending end callback no longer locks, and the callback does nothing.
CBufferSaver::~CBufferSaver() = default;

void CBufferSaver::Update(CNotification* notification)
{
    if (notification &&
        (notification->code == NotifyCode::FrequencyChanged || notification->code == NotifyCode::BandChanged))
        NoteStation();
}

// The station tuned now starts at the newest stored audio (while time
// shift is off, before any audio a later buffer will hold).
void CBufferSaver::NoteStation()
{
    const std::optional<TimeShiftSpan> span = saveHost_.GetTimeShiftSpan();
    history_.Note(span ? span->run : 0, span ? span->end : 0, {host_.GetBand(), host_.GetFrequency()});
    // Audio before span->first can no longer be saved, so the history is told where the buffer now
    // begins.
    if (span)
        history_.Forget(span->run, span->first);
}

bool CBufferSaver::IsSaving() const
{
    return saveHost_.GetBufferSaveProgress().running;
}

// True does not promise that Save succeeds: the folder, the free space and the byte rate are
// checked only there.
bool CBufferSaver::CanSave() const
{
    return !IsSaving() && saveHost_.GetTimeShiftSpan().has_value();
}

bool CBufferSaver::IsKeepRecording() const
{
    // The flag alone is not enough: StopKeepRecording leaves it set, and it falls only in OnEnded.
    return keepRecording_ && saveHost_.GetBufferSaveProgress().following;
}

std::string CBufferSaver::ProgressText() const
{
    const BufferSaveProgress progress = saveHost_.GetBufferSaveProgress();
    if (!progress.running)
        return {};
    const std::string name = FileNameOf(progress.fileName);
    if (progress.following) {
        const std::optional<TimeShiftSpan> span = saveHost_.GetTimeShiftSpan();
        // At 16000 bytes per second, 2960000 bytes are 185 s, shown as "3:05". Minutes are not
        // carried into hours, so 3725 s shows as "62:05". Without a span or a rate the clock shows
        // "0:00" instead of dividing by zero.
        const std::int64_t seconds =
            span && span->bytesPerSecond > 0
                ? static_cast<std::int64_t>(progress.totalBytes) / span->bytesPerSecond
                : 0;
        char clock[32];
        std::snprintf(clock, sizeof clock, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
        return std::string("Saving + recording ") + clock + ": " + name;
    }
    // Multiplying first keeps the integer division from giving 0 until the very end: 3000 of 8000
    // bytes give 300000 / 8000 = 37.
    const std::uint64_t percent =
        progress.totalBytes > 0 ? progress.savedBytes * 100 / progress.totalBytes : 0;
    return "Saving " + std::to_string(percent) + "%: " + name;
}

// Falls back to the host's default when the preferred format's description is not found. Save
// copes with a null result by leaving off the extension.
const CodecFormat* CBufferSaver::ChooseFormat()
{
    const std::string description = preferences_.GetFormatDescription(preferences_.GetInstRecordFmt());
    if (const CodecFormat* format = host_.FindFormat(description))
        return format;
    return host_.GetDefaultFormat();
}

// The instant recording's folder. "Browse..." asks for a file each time; a
// save of what was heard must not wait for a dialog (korvoctl has none), so
// it goes to the music folder then.
std::string CBufferSaver::ChooseFolder(std::string* problem)
{
    int location = preferences_.GetInstRecordLoc();
    // Locations 0 to 2 are kept; 3 and values out of range become the music folder.
    if (location < 0 || location >= kChosenFileLocation)
        location = kMusicLocation;
    // *problem is written only on the paths that return an empty folder, so the caller reads it
    // only then.
    const std::string folder = host_.ResolveRecordLocation(location);
    if (folder.empty()) {
        *problem = host_.WhyNoRecordLocation(location);
        return {};
    }
    if (GetFolderStatus(folder) != kPathWritable) {
        *problem = "The folder " + folder + " is not writable.";
        return {};
    }
    return folder;
}

// Each refusal returns with started false and a message, before keepRecording_ or path_ is touched
// and without calling the started handler.
BufferSaveStart CBufferSaver::Save(const BufferSaveRequest& request)
{
    BufferSaveStart result;
    if (request.seconds < 0) {
        result.message = "A save needs a length of at least one second.";
        return result;
    }
    // keepRecording_ and path_ have room for one save, so a second must wait for OnEnded.
    if (IsSaving()) {
        result.message = "A save from the time-shift buffer is already running.";
        return result;
    }
    const std::optional<TimeShiftSpan> span = saveHost_.GetTimeShiftSpan();
    // The rate is a divisor further down, so it must be positive from here on.
    if (!span || span->bytesPerSecond <= 0) {
        result.message = "There is nothing to save: time shift is off or its buffer holds no audio yet.";
        return result;
    }
    NoteStation();
    const auto bps = static_cast<std::uint64_t>(span->bytesPerSecond);
    // With 16000 bytes per second and a span from 1600000 to 4800000, 3200000 bytes are held, or
    // 200 s. A request for 60 s wants 960000 and starts at 3840000. A request for 300 s wants
    // 4800000, more than is held, so it is marked shortened and starts at the span's first byte.
    const std::uint64_t held = span->end - span->first;
    const std::uint64_t wanted =
        request.seconds > 0 ? static_cast<std::uint64_t>(request.seconds) * bps : held;
    result.shortened = request.seconds > 0 && wanted > held;
    // Whole frames: the span's ends are, and so is a whole number of seconds.
    const std::uint64_t from = span->end - std::min(wanted, held);
    result.seconds = static_cast<std::int64_t>((span->end - from) / bps);
    // The length shown is rounded down, but the start is rounded up: 168000 bytes at 16000 per
    // second are reported as 10 s and dated 11 s back, so the partial second lies after
    // heardStart.
    const std::int64_t heardStart =
        clock_.now() - static_cast<std::int64_t>((span->end - from + bps - 1) / bps);

    std::string problem;
    const std::string folder = ChooseFolder(&problem);
    if (folder.empty()) {
        result.message = problem;
        return result;
    }
    auto event = std::make_unique<CSchedEvent>(heardStart);
    event->name = kEventName;
    event->format = ChooseFormat();
    const std::string extension = event->format ? host_.DefaultExtension(event->format->kind) : std::string();
    // Two saves can work out the same start second, and the later one must not overwrite the
    // earlier file.
    const std::string path = UnusedRecordingPath(InFolder(folder, BufferSaveFileName(heardStart, extension)));
    if (std::string why = WhyNoRoomToRecord(path); !why.empty()) {
        result.message = std::move(why);
        return result;
    }

    // The stations heard, each with the local time it began.
    const std::vector<CStationHistory::Heard> stations = history_.StationsIn(span->run, from, span->end);
    std::string heardText, stationsText;
    for (const CStationHistory::Heard& heard : stations) {
        // A station noted 1920000 bytes after `from` began 120 s after heardStart at 16000 bytes
        // per second. The subtraction is unsigned, so it depends on StationsIn giving no position
        // before `from`.
        const std::int64_t at = heardStart + static_cast<std::int64_t>((heard.position - from) / bps);
        const std::string label = host_.FormatStationLabel(heard.station.kHz, heard.station.band);
        heardText += (heardText.empty() ? "" : "; ") + label + FormatLocalTime(at, " from %H:%M:%S");
        stationsText += (stationsText.empty() ? "" : "; ") + label;
    }
    // An event has room for one station only, so the first one heard stands for the file and the
    // others appear just in the tags. With no history for the stretch, the station tuned now is
    // used.
    const CStationHistory::Station first =
        stations.empty() ? CStationHistory::Station{host_.GetBand(), host_.GetFrequency()}
                         : stations.front().station;
    event->band = first.band;
    event->frequency = first.kHz;
    // The full path is stored as a chosen file, so the record points at this very file and not at
    // one derived from a folder setting.
    event->locationIndex = kChosenFileLocation;
    event->location = path;

    BufferSaveOrder order;
    order.fileName = path;
    order.format = event->format;
    order.stretch = {span->run, from, span->end, request.keepRecording};
    order.attributes = {
        {"Description", heardText.empty() ? std::string("Saved from the time-shift buffer") : heardText},
        {"Title", std::string(kEventName) + FormatLocalTime(heardStart, " %Y-%m-%d %H:%M:%S")},
        {"Author", "Korvo"},
        {"Station", stationsText},
        {"Date", FormatLocalTime(heardStart, "%Y-%m-%dT%H:%M:%S")}};
    std::weak_ptr<int> alive = alive_;
    // Capturing the unique_ptr itself would make the lambda impossible to copy, so it sits inside
    // a shared_ptr. The event is moved out on the first call, so the callback can deliver it only
    // once.
    auto shared = std::make_shared<std::unique_ptr<CSchedEvent>>(std::move(event));
    // Copied now because the buffer, and its rate with it, may be gone when the save ends.
    const int bytesPerSecond = span->bytesPerSecond;
    order.ended = [this, alive, shared, bytesPerSecond](BufferSaveEnd end, std::uint64_t saved,
                                                        const std::string& error) {
        if (alive.lock())
            OnEnded(end, saved, error, std::move(*shared), bytesPerSecond);
    };
    const HResult hr = saveHost_.StartBufferSave(std::move(order));
    if (Failed(hr)) {
        result.message = "The save from the time-shift buffer could not start.";
        return result;
    }
    keepRecording_ = request.keepRecording;
    path_ = path;
    result.started = true;
    result.path = path;
    const std::string name = FileNameOf(path);
    if (request.keepRecording)
        result.message =
            "Saving the last " + DescribeSeconds(result.seconds) + " and recording on to " + name;
    else
        result.message = "Saving the last " + DescribeSeconds(result.seconds) + " to " + name;
    if (result.shortened)
        result.message = "The buffer holds only " + DescribeSeconds(result.seconds) +
                         ", all of it is saved. " + result.message;
    // Called last, so a handler that queries this object finds the new save's state in place.
    if (started_)
        started_(result);
    return result;
}

void CBufferSaver::StopKeepRecording()
{
    // A plain save is left to run to its end. The flag is not cleared here because OnEnded still
    // has to report how the save finished.
    if (keepRecording_)
        saveHost_.StopBufferSave();
}

void CBufferSaver::OnEnded(BufferSaveEnd end, std::uint64_t savedBytes, const std::string& error,
                           std::unique_ptr<CSchedEvent> event, int bytesPerSecond)
{
    // State is cleared before the handlers run, so path_ and the flag no longer describe a save
    // when they are told.
    keepRecording_ = false;
    BufferSaveDone done;
    done.path = std::exchange(path_, std::string());
    done.complete = end == BufferSaveEnd::Completed;
    const std::int64_t seconds =
        bytesPerSecond > 0 ? static_cast<std::int64_t>(savedBytes) / bytesPerSecond : 0;
    const std::string name = FileNameOf(done.path);

    // A file without audio is nothing to list.
    std::error_code ec;
    const bool exists = std::filesystem::exists(done.path, ec);
    // A file may hold a header and still no audio, so the saved byte count is tested as well as
    // the size. If the size cannot be read, file_size returns a huge value and not 0, and the file
    // is kept and listed.
    if (!exists || savedBytes == 0 || std::filesystem::file_size(done.path, ec) == 0) {
        if (exists && !ec)
            std::filesystem::remove(done.path, ec);
        done.message = "Nothing was saved from the time-shift buffer" + (error.empty() ? "." : ": " + error);
        if (ended_)
            ended_(done);
        return;
    }
    event->duration = RoundedMinutes(seconds);
    // A partial save is listed too; the switch below changes only the wording. Ownership passes to
    // the list, and done.record is the pointer it returns.
    done.record = recordings_.Add(std::move(event));
    switch (end) {
    case BufferSaveEnd::Completed:
        done.message = "Saved " + DescribeSeconds(seconds) + " to " + name;
        break;
    case BufferSaveEnd::Stopped:
        done.message = "Saving stopped; " + name + " holds " + DescribeSeconds(seconds);
        break;
    case BufferSaveEnd::AudioGone:
        done.message =
            "The time-shift buffer was emptied while saving; " + name + " holds " + DescribeSeconds(seconds);
        break;
    case BufferSaveEnd::WriteFailed:
        done.message = "Saving failed" + (error.empty() ? std::string() : ": " + error) + "; " + name +
                       " holds " + DescribeSeconds(seconds);
        break;
    }
    if (ended_)
        ended_(done);
}

} // namespace korvo
