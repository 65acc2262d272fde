#pragma once

#include "platform/Band.h"

#include <cstdint>
#include <string>

namespace korvo {

struct CodecFormat;
class IScheduleHost;
class CEventChain;

// How an event repeats. Values outside 0-3 (possible in a hand-edited file)
// count as Non-Recurring.
enum Recurrence : int {
    kNonRecurring = 0,
    kDaily = 1,
    kWeekly = 2,
    kMonthly = 3,
};

// The longest event: seven days.
inline constexpr std::int32_t kMaxEventMinutes = 7 * 24 * 60;
// Starts an event may have: from 1970 to the end of 9999. Repeats and local
// times are computed for these without overflow.
inline constexpr std::int64_t kEarliestStart = 0;
inline constexpr std::int64_t kLatestStart = 253402300799;

class CSchedEvent;
// The moment an event's time is over: its start plus its duration.
std::int64_t ScheduledEnd(const CSchedEvent& event);

// Display name of a recurrence: "Non-Recurring", "Daily", "Weekly", "Monthly".
const char* GetRecurrenceName(int recurrence);

// One scheduled event, instant recording or finished recording. Start times
// are seconds since 1970; they are shown and edited in local time.
class CSchedEvent {
public:
    CSchedEvent();
    explicit CSchedEvent(std::int64_t start);
    // Copies every field except the chain links; the copy gets its own id.
    CSchedEvent(const CSchedEvent& other);
    CSchedEvent& operator=(const CSchedEvent&) = delete;
    ~CSchedEvent() = default;

    // Process-unique, never 0. Notifications about this event carry it.
    std::int32_t GetId() const { return id_; }
    bool Repeats() const { return recurrence >= kDaily && recurrence <= kMonthly; }

    // The next repeat: strictly after `reference` (and after the start) for a
    // repeating event; `reference` itself for a non-repeating one.
    std::int64_t NextOccurrence(std::int64_t reference) const;
    // Whether `other` (an event of the schedule) runs at the same time as
    // this one, judged by the two stored starts in whole minutes only.
    bool Overlaps(const CSchedEvent& other) const;
    // "15 min", "1 hr", "1.5 hr", "45": a number and an optional unit; "hr"
    // (any case) counts hours, any other unit minutes; no number gives 0.
    void SetDurationFromText(const std::string& text);

    // The file to record into (see RecordingPath.cpp); also kept in
    // recordingPath. May fill `location` from the location index. Empty,
    // with the reason in recordingProblem, when there is no usable folder:
    // a recording never goes to the current folder.
    const std::string& GetRecordingPath(IScheduleHost& host);
    // The file name a recording of this event gets in whatever folder holds
    // it: the name, the start and the format's extension.
    std::string RecordingFileName(IScheduleHost& host) const;
    // "Event: %s, %s,   %s": name, station label, start as
    // "%a, %m/%d @ %I:%M %p" in local time.
    std::string Describe(IScheduleHost& host) const;

    // The SchedEvent/RecordedEvent value of Schedule.ini. An event without a
    // format first takes the engine's default format.
    std::string FormatLine(IScheduleHost& host);
    // Reads a value item by item; false at the first missing item (fields
    // read before it keep their new values). Items after the 14th are ignored.
    // A start outside kEarliestStart-kLatestStart fails the line; a duration
    // is brought into 0-kMaxEventMinutes and a frequency outside its band
    // becomes the band's default.
    bool ParseLine(const std::string& value, IScheduleHost& host);

    std::string name;
    std::int64_t start = 0;
    std::int32_t reserved = -1; // stored and read back, nothing else
    std::int32_t duration = 30; // minutes
    int recurrence = kNonRecurring;
    Band band = kBandFM;
    std::int32_t frequency = -1; // kHz
    std::int32_t presetIndex = -1;
    bool mute = false;
    bool record = true;
    const CodecFormat* format = nullptr; // none: the engine's default format
    bool broadcast = false;
    std::int32_t locationIndex = 0; // 0 music, 1 desktop, 2 documents, 3 a chosen file
    std::string location;           // folder or file; a finished recording's full path
    std::string recordingPath;      // last computed file path, not stored
    std::string recordingProblem;   // why the last computed path is empty, not stored

private:
    friend class CEventChain;

    std::int32_t id_;
    CEventChain* chain_ = nullptr;
    CSchedEvent* next_ = nullptr;
    CSchedEvent* prev_ = nullptr;
};

// The recording's "Station" ("Jazz (101.1 FM)") and "Date" (its start,
// "2027-01-03T09:30:00" in local time) attributes, which every format
// but WMA writes as tags of their own.
void SetStationAndDate(IScheduleHost& host, const CSchedEvent& event);

} // namespace korvo
