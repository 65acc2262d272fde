#pragma once

#include "audio/RepairResult.h"

#include <optional>
#include <string>

namespace korvo {

class CPreferences;
class CRecordedList;
class CSchedEvent;
class IScheduleHost;

// A recording the last run left behind when it died, made whole and filed.
struct RecoveredRecording {
    std::string path;
    double seconds = 0;            // the audio the repaired file holds
    CSchedEvent* record = nullptr; // its entry in the recorded list
};

// At start-up, before the schedule is loaded (an event that is still due
// would otherwise start and take the running recording's place): the file
// of the last recording started ("RecordDir") is repaired when its writer
// never finished it — a finished recording's header is complete, so only
// a recording cut off by the program's death needs a repair — and then
// filed in the recorded list with its real length, which announces it.
// None when there was nothing to recover; the caller tells the user once
// and saves the list. Must run while this program holds the schedule, so
// no other copy is still writing the file.
std::optional<RecoveredRecording> RecoverInterruptedRecording(const CPreferences& preferences,
                                                              CRecordedList& recordings, IScheduleHost& host);

// The event name of a recording's file: its name without the start
// ("_Fri_01_07_18_30"), a "_2" of a second part and the extension.
std::string RecordingNameFromPath(const std::string& path);

} // namespace korvo
