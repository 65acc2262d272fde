#pragma once

#include "platform/ResultCodes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvo {

class CPreferences;
class CRecordedList;
class CSchedEvent;
class Clock;
class IScheduleHost;
struct CodecFormat;

// What the user asked of an instant recording. The defaults are the main
// window's record button: the preferences' format and place, no broadcast.
struct InstantRecordingRequest {
    // The format to record in; null: the format "InstRecordFmt" names when
    // the engine knows it, else the engine's default (so the file always
    // gets the extension of what is recorded).
    const CodecFormat* format = nullptr;
    // A file chosen for this recording; empty: the place "InstRecordLoc"
    // names (a file from the save dialog for "Browse...").
    std::string file;
    bool broadcast = false;
};

// How a start came out.
enum class InstantStart {
    Started,
    Cancelled, // the save dialog of "Browse..." was cancelled: nothing to say
    Failed,    // tell the user kInstantRecordingFailedText
};

struct InstantStartResult {
    InstantStart outcome = InstantStart::Failed;
    HResult result = E_FAIL; // the controller's result of StartRecording
    std::string path;        // the file being recorded
    std::string problem;     // why there is no file to record into, in words for the user
};

// Why a recording into `path` is refused before it starts: its folder has
// no room left. Empty when there is room (or its room cannot be learned).
std::string WhyNoRoomToRecord(const std::string& path);

// The message box text of a recording that could not start.
inline constexpr const char* kInstantRecordingFailedText = "Unknown Error.\nUnable to start recording.";

// The main window's instant recording (the record button), also used by
// korvoctl: an event named "InstRecord" on the current station, recorded
// from now until Stop, then filed in the recorded list with its length in
// whole minutes. UI thread only.
class CInstantRecording {
public:
    static constexpr const char* kEventName = "InstRecord";

    // Everything must outlive this object.
    CInstantRecording(IScheduleHost& host, CPreferences& preferences, CRecordedList& recordings,
                      const Clock& clock);
    ~CInstantRecording();
    CInstantRecording(const CInstantRecording&) = delete;
    CInstantRecording& operator=(const CInstantRecording&) = delete;

    // Creates the event, sets the text attributes ("Author", "Title",
    // "Description"), ends a playback and starts recording through the
    // controller. A file that exists already is not overwritten: the
    // recording goes to the same name with "_2", "_3", ... before the
    // extension (a file the user chose is taken as it is). Recording from
    // live radio ("InstRecSrc" 0) moves the time shift to live. Refused
    // (Failed, E_UNEXPECTED) while a recording runs.
    InstantStartResult Start(const InstantRecordingRequest& request = {});
    // Ends the recording (and a playback), gives the event its length in
    // minutes (a remainder above 29 seconds counts as a minute) and hands it
    // to the recorded list, which announces it. The record filed, or null
    // when no recording ran or its file was never made.
    CSchedEvent* Stop();

    bool IsRecording() const { return event_ != nullptr; }
    // The running recording's event and file; null / empty when none runs.
    const CSchedEvent* Event() const { return event_.get(); }
    const std::string& Path() const { return path_; }
    // Time since the start, 0 when none runs; and in whole minutes as the
    // status line shows it ("Instant Record: %d min").
    std::int64_t ElapsedSeconds() const;
    std::int32_t ElapsedMinutes() const;

private:
    // Where the event records: its place from the request or the
    // preferences; false when the save dialog was cancelled.
    bool ChooseLocation(const InstantRecordingRequest& request, CSchedEvent& event);
    const CodecFormat* ChooseFormat(const InstantRecordingRequest& request);

    IScheduleHost& host_;
    CPreferences& preferences_;
    CRecordedList& recordings_;
    const Clock& clock_;
    std::unique_ptr<CSchedEvent> event_;
    std::string path_;
};

// Minutes of a recording as the recorded list keeps them: a remainder above
// 29 seconds counts as a minute.
std::int32_t RoundedMinutes(std::int64_t seconds);

// `path` when it names no file yet, else the first of the same name with
// "_2", "_3", ... before its extension that names none.
std::string UnusedRecordingPath(const std::string& path);

} // namespace korvo
