/*
 * Records the station tuned now, from Start to Stop, and supplies the path, free-space and
 * rounding helpers that the time-shift save also uses. Start builds an event from the request, the
 * preferences and the host, settles a path, and keeps both once the host is recording. Stop ends
 * the recording, fills in the duration and passes the event to the recorded list, or drops it when
 * no audio file resulted. A non-null event_ is what marks a recording as running.
 */
#include "schedule/InstantRecording.h"

#include "audio/CodecFormat.h"
#include "platform/Clock.h"
#include "platform/FreeSpace.h"
#include "schedule/RecordedList.h"
#include "schedule/SchedEvent.h"
#include "schedule/ScheduleHost.h"
#include "settings/Preferences.h"

#include <filesystem>
#include <utility>

namespace korvo {
namespace {

constexpr int kChosenFileLocation = 3;
// Time shift: recording from live radio plays just behind the live edge.
constexpr double kLivePositionPercent = 99.5;

} // namespace

CInstantRecording::CInstantRecording(IScheduleHost& host, CPreferences& preferences,
                                     CRecordedList& recordings, const Clock& clock)
    : host_(host), preferences_(preferences), recordings_(recordings), clock_(clock)
{
}

CInstantRecording::~CInstantRecording() = default;

// False means that no file was chosen, which Start reports as Cancelled and not as a failure.
bool CInstantRecording::ChooseLocation(const InstantRecordingRequest& request, CSchedEvent& event)
{
    if (!request.file.empty()) {
        event.locationIndex = kChosenFileLocation;
        event.location = request.file;
        return true;
    }
    event.locationIndex = preferences_.GetInstRecordLoc();
    if (event.locationIndex == kChosenFileLocation) {
        event.location = host_.ResolveRecordLocation(kChosenFileLocation);
        return !event.location.empty();
    }
    return true; // the event's path resolves folders 0-2 itself
}

// A format in the request wins over the preferred one, and the host's default is the last resort.
const CodecFormat* CInstantRecording::ChooseFormat(const InstantRecordingRequest& request)
{
    if (request.format)
        return request.format;
    const std::string description = preferences_.GetFormatDescription(preferences_.GetInstRecordFmt());
    if (const CodecFormat* format = host_.FindFormat(description))
        return format;
    return host_.GetDefaultFormat();
}

InstantStartResult CInstantRecording::Start(const InstantRecordingRequest& request)
{
    // Only one recording runs at a time; the caller gets the path of the running one back.
    if (event_)
        return {InstantStart::Failed, E_UNEXPECTED, path_, {}};

    auto event = std::make_unique<CSchedEvent>(clock_.now());
    event->name = kEventName;
    if (!ChooseLocation(request, *event))
        return {InstantStart::Cancelled, S_OK, {}, {}};
    event->band = host_.GetBand();
    event->frequency = host_.GetFrequency();
    event->presetIndex = host_.GetCurrentPreset();
    event->format = ChooseFormat(request);

    host_.SetAttribute("Author", "Korvo");
    host_.SetAttribute("Title", event->name);
    host_.SetAttribute("Description", event->Describe(host_));
    SetStationAndDate(host_, *event);

    std::string path = event->GetRecordingPath(host_);
    if (path.empty())
        return {InstantStart::Failed, E_FAIL, {}, event->recordingProblem};
    // The name holds the minute only: a second recording within the same
    // minute would overwrite the first. It gets a name of its own instead,
    // kept as a chosen file so that the record keeps it too.
    if (request.file.empty() && event->locationIndex != kChosenFileLocation) {
        const std::string unused = UnusedRecordingPath(path);
        if (unused != path) {
            path = unused;
            event->locationIndex = kChosenFileLocation;
            event->location = path;
        }
    }

    if (std::string why = WhyNoRoomToRecord(path); !why.empty())
        return {InstantStart::Failed, E_FAIL, path, std::move(why)};
    // Playback is ended only after the path and the free space have passed, so a start refused for
    // those reasons does not interrupt it.
    if (host_.IsPlaybackOpen())
        host_.EndPlayback();
    const HResult started = host_.StartRecording(path, event->format, request.broadcast);
    if (Failed(started))
        return {InstantStart::Failed, started, path, {}};
    if (preferences_.GetInstRecSrc() == 0)
        host_.SetPositionPercent(kLivePositionPercent);
    // Kept only after the host has started, so a failed Start leaves the object idle and ready for
    // another try.
    event_ = std::move(event);
    path_ = path;
    return {InstantStart::Started, started, path_, {}};
}

CSchedEvent* CInstantRecording::Stop()
{
    if (!event_)
        return nullptr;
    // The recording is ended before the file is examined, because its size means little while it
    // is still being written.
    host_.EndRecording(true);
    event_->duration = RoundedMinutes(ElapsedSeconds());
    const std::string path = std::exchange(path_, std::string());
    // A writer that failed before it made the file, or before it wrote a
    // byte of it (a full disk), leaves nothing to list; the empty file goes.
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    // If the size cannot be read, file_size returns a huge value and not 0, so the recording is
    // still listed. Removal likewise needs both checks to have passed without an error.
    if (!exists || std::filesystem::file_size(path, ec) == 0) {
        if (exists && !ec)
            std::filesystem::remove(path, ec);
        event_.reset();
        return nullptr;
    }
    // Moving the event out leaves event_ null, which allows the next Start.
    return recordings_.Add(std::move(event_));
}

// An empty result means go ahead. Free space that cannot be determined counts as enough, so a
// failed query does not block a recording.
std::string WhyNoRoomToRecord(const std::string& path)
{
    const std::optional<std::uint64_t> free = FreeBytesFor(path);
    if (!free || *free >= kMinimumRecordingRoom)
        return {};
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return "There is no room left to record in " + folder +
           ".\nFree some space there or choose another folder.";
}

std::int64_t CInstantRecording::ElapsedSeconds() const
{
    if (!event_)
        return 0;
    const std::int64_t seconds = clock_.now() - event_->start;
    return seconds > 0 ? seconds : 0; // the clock was set back
}

std::int32_t CInstantRecording::ElapsedMinutes() const
{
    return RoundedMinutes(ElapsedSeconds());
}

std::int32_t RoundedMinutes(std::int64_t seconds)
{
    if (seconds <= 0)
        return 0;
    // Rounds to the nearest minute with halves going up: 89 s leaves 29 and gives 1, while 90 s
    // leaves 30 and gives 2. Anything under 30 s gives 0.
    return static_cast<std::int32_t>(seconds / 60 + (seconds % 60 > 29 ? 1 : 0));
}

// Returns the path unchanged when no such file exists, which Start relies on to see whether a new
// name was needed. Otherwise it counts up from 2: with a.mp3 and a_2.mp3 present, the result is
// a_3.mp3.
std::string UnusedRecordingPath(const std::string& path)
{
    const std::filesystem::path original(path);
    const std::string stem = (original.parent_path() / original.stem()).string();
    const std::string extension = original.extension().string();
    std::error_code ec;
    std::string candidate = path;
    // When exists fails with an error it returns false, so the loop ends with the current
    // candidate and does not count on for ever.
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n)
        candidate = stem + "_" + std::to_string(n) + extension;
    return candidate;
}

} // namespace korvo
