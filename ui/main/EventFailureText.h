#pragma once

#include "platform/ResultCodes.h"

#include <string>
#include <vector>

namespace korvo {

// What the main window tells the user when a scheduled event could not
// start: the engine's own reason (a WAV broadcast), else the scheduler's
// (the file that could not be created, the output that would not start),
// else the generic advice to check the radio.
std::string EventFailureText(HResult lastStartResult, const std::string& startFailure);

// What the main window tells the user when the engine ended a recording
// (its writer failed): the disk that filled up when the file's folder has no
// room left, else the write that failed; and the file that keeps what was
// recorded, or that nothing was.
std::string RecordingStoppedText(const std::string& path, bool kept, bool noRoomLeft);
inline constexpr const char* kRecordingStoppedSummary = "Recording stopped";

// What the main window tells the user of scheduled events whose whole time
// passed unseen (each described as the event's Describe gives it).
std::string MissedEventsText(const std::vector<std::string>& descriptions);
inline constexpr const char* kEventMissedSummary = "Scheduled event missed";

// What the main window tells the user when time shift went off by itself:
// the disk of `cacheFolder` that filled up (when it has no room left), else
// the engine's `reason`; listening goes on live.
std::string TimeShiftStoppedText(const std::string& cacheFolder, bool noRoomLeft, const std::string& reason);
inline constexpr const char* kTimeShiftStoppedSummary = "Time shift stopped";

} // namespace korvo
