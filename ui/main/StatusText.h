#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvo {

// A recording named with its start, as the status texts show it.
struct NamedStart {
    std::string name;
    std::int64_t start = 0;
};

// Everything the status line depends on, gathered by the main window.
struct StatusFacts {
    std::int64_t now = 0;
    bool recordingStarting = false;
    bool eventStarting = false;
    std::string startingEventName; // the schedule's first event

    bool eventRunning = false;
    std::string runningEventName;
    int elapsedMinutes = 0;
    int eventDuration = 0;
    bool playingOtherFile = false; // the engine plays a file besides the radio
    std::optional<std::string> lastRecordedName;
    std::optional<NamedStart> drawerPlaying; // the record the drawer plays

    bool instantRecording = false; // the record button is latched
    std::int64_t instantStart = 0;
    bool playbackOpen = false;

    bool radioOpen = false;
    std::optional<NamedStart> nextEvent;
    std::string presetName; // the current preset's, empty when none
    std::string number;     // the tuned frequency as shown on the dial
    std::string bandName;
    // The Icecast relay's state ("connected", "not connected: why"), empty
    // when no relay is set up.
    std::string relay;
};

// The texts one refresh puts up: the status line, the window title, and
// the tray icon's tip, which repeats the title. While a relay is set up the
// status line ends with its short state and the tip with its whole one.
struct StatusTexts {
    std::string statusLine;
    std::string title;
    std::string trayTip = {};
};

// Composes the status texts. Two texts alternate from one refresh to the
// next (a pending event and "Korvo not connected.", a running event and
// the file being played), so the composer keeps a blink flag that each
// refresh inverts.
class CStatusText {
public:
    StatusTexts Compose(const StatusFacts& facts);
    bool Blink() const { return blink_; }

    // "%a, %m/%d @ %I:%M %p" in local time.
    static std::string FormatWhen(std::int64_t t);

private:
    std::string Busy(const StatusFacts& facts) const;
    StatusTexts Idle(const StatusFacts& facts) const;

    bool blink_ = true;
};

} // namespace korvo
