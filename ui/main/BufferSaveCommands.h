#pragma once

#include "schedule/BufferSaveBus.h"
#include "schedule/BufferSaveHost.h"
#include "schedule/BufferSaver.h"

#include <QMenu>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

namespace korvo {

class CRadioController;
class CRecordedList;
class Clock;
class IScheduleHost;

// The window's "Save What I Heard" menu (the main window's context menu,
// the time-shift panel's and the tray's), its shortcut, and the requests
// from the session bus, all on one saver. What a save says goes to the
// status line: its progress while it runs, then its outcome for a while.
class CBufferSaveCommands {
public:
    CBufferSaveCommands(CRadioController& controller, IScheduleHost& host, CRecordedList& recordings,
                        const Clock& clock, std::function<void()> statusChanged);
    ~CBufferSaveCommands();

    // A new submenu "Save What I Heard" in `parent` (before `before`, else
    // at the end), its entries enabled as the saver allows when it opens.
    QMenu* AddMenu(QMenu& parent, QAction* before = nullptr);
    // The shortcut: the last five minutes.
    void SaveLast(std::int64_t seconds, bool keepRecording);
    void StopKeepRecording();
    // Before the program ends: a save still running ends with the audio
    // stored by now and its file is finished and filed (the event loop
    // turns meanwhile; at most a minute).
    void FinishBeforeExit();

    // What the status line shows instead of its own text; empty: nothing.
    std::string StatusLine(std::int64_t now) const;
    CBufferSaver& Saver() { return saver_; }

    static constexpr std::int64_t kShortcutSeconds = 5 * 60;
    static constexpr std::int64_t kMessageSeconds = 10; // how long an outcome stays up

private:
    void Say(const std::string& text);

    CControllerBufferSaveHost saveHost_;
    CBufferSaver saver_;
    const Clock& clock_;
    std::function<void()> statusChanged_;
    std::unique_ptr<CBufferSaveService> service_;
    std::string message_;
    std::int64_t messageUntil_ = 0;
    QTimer progress_; // refreshes the status line while a save runs
};

// The entries of the menu, in order: text, seconds (0: all), keep recording.
struct BufferSaveMenuEntry {
    const char* text;
    std::int64_t seconds;
    bool keepRecording;
};
inline constexpr BufferSaveMenuEntry kBufferSaveMenu[] = {
    {"Save the Last 5 Minutes", 5 * 60, false},
    {"Save the Last 15 Minutes", 15 * 60, false},
    {"Save the Last 30 Minutes", 30 * 60, false},
    {"Save the Last 60 Minutes", 60 * 60, false},
    {"Save Everything in the Buffer", 0, false},
    {"Save the Last 5 Minutes and Keep Recording", 5 * 60, true},
};
inline constexpr const char* kBufferSaveMenuTitle = "Save What I Heard";
inline constexpr const char* kStopKeepRecordingText = "Stop Recording On";

} // namespace korvo
