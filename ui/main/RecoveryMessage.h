#pragma once

#include <string>

namespace korvo {

// What the window tells the user once at start-up when the recording the
// last run left unfinished was repaired and filed: its file and length
// (m:ss, or h:mm:ss from an hour on).
std::string RecoveredRecordingMessage(const std::string& path, double seconds);

} // namespace korvo
