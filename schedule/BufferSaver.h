#pragma once

#include "audio/BufferSaveTypes.h"
#include "notify/Attachment.h"
#include "notify/Observer.h"
#include "schedule/StationHistory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvo {

class CPreferences;
class CRecordedList;
class CSchedEvent;
class CSubject;
class Clock;
class IBufferSaveHost;
class IScheduleHost;

// What the user asks to keep of what was just heard.
struct BufferSaveRequest {
    // The last this many seconds of the time-shift buffer; 0: all it holds.
    std::int64_t seconds = 0;
    // Go on with the live audio in the same file until StopKeepRecording.
    bool keepRecording = false;
};

// How a request came out.
struct BufferSaveStart {
    bool started = false;
    std::string path;         // the file being written
    std::int64_t seconds = 0; // of stored audio the file gets
    bool shortened = false;   // the buffer held less than asked: all it holds
    std::string message;      // what happens now, or why nothing does
};

// How a save ended: the file filed in the recorded list (or none), and a
// line for the user.
struct BufferSaveDone {
    bool complete = false; // everything asked for is in the file
    std::string path;
    CSchedEvent* record = nullptr;
    std::string message;
};

// The choices the menus offer, in seconds (0: everything in the buffer).
inline constexpr std::int64_t kBufferSaveChoices[] = {5 * 60, 15 * 60, 30 * 60, 60 * 60, 0};

// "Save what I just heard": writes the last minutes of the time-shift buffer
// to a file in the instant recording's format and place, named by when its
// audio was heard so files sort in that order, tagged with the stations in
// it, and files it in the recorded list like an instant recording. The
// audio is copied on the engine's thread; this object only decides and
// reports. It keeps the history of what was tuned when against the
// buffer's positions, so it must be made when the radio is (it watches
// "Frequency Changed"). UI thread only.
class CBufferSaver : public CObserver {
public:
    static constexpr const char* kEventName = "TimeShift";

    // Everything must outlive this object; `radio` is the subject that
    // announces the tuned frequency.
    CBufferSaver(IBufferSaveHost& saveHost, IScheduleHost& host, CSubject& radio, CPreferences& preferences,
                 CRecordedList& recordings, const Clock& clock);
    ~CBufferSaver() override;

    BufferSaveStart Save(const BufferSaveRequest& request);
    // Ends "keep recording" with the audio stored by now.
    void StopKeepRecording();
    bool IsSaving() const;
    // A save could start now: none runs and the buffer holds audio.
    bool CanSave() const;
    bool IsKeepRecording() const;
    // The status line while a save runs: "Saving 40%: <file>" or, keeping
    // on recording, "Saving + recording 3:05: <file>"; empty otherwise.
    std::string ProgressText() const;
    // Told on the UI thread when a save has finished its file.
    void SetEndedHandler(std::function<void(const BufferSaveDone&)> handler) { ended_ = std::move(handler); }
    // Told when a save starts, whoever asked for it (a menu, the bus).
    void SetStartedHandler(std::function<void(const BufferSaveStart&)> handler)
    {
        started_ = std::move(handler);
    }

    // Notes each tuned station against the buffer's position.
    void Update(CNotification* notification) override;
    const CStationHistory& History() const { return history_; }

private:
    void NoteStation();
    const CodecFormat* ChooseFormat();
    std::string ChooseFolder(std::string* problem);
    void OnEnded(BufferSaveEnd end, std::uint64_t savedBytes, const std::string& error,
                 std::unique_ptr<CSchedEvent> event, int bytesPerSecond);

    IBufferSaveHost& saveHost_;
    IScheduleHost& host_;
    CPreferences& preferences_;
    CRecordedList& recordings_;
    const Clock& clock_;
    CStationHistory history_;
    std::function<void(const BufferSaveDone&)> ended_;
    std::function<void(const BufferSaveStart&)> started_;
    bool keepRecording_ = false;
    std::string path_;
    // The engine's end of a save reaches this object only while it lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    CAttachment radio_;
};

// The file name of a save whose audio was first heard at `heardStart`
// (local time): "TimeShift_2027-01-03_21-45-07" and the extension, so that
// names sort by when the audio was heard.
std::string BufferSaveFileName(std::int64_t heardStart, const std::string& extension);
// "12 min 5 s", "45 s", "1 h 2 min".
std::string DescribeSeconds(std::int64_t seconds);

} // namespace korvo
