/*
 * Gives events their ids, their time arithmetic and their display texts. Starts are seconds since
 * 1970 and durations are minutes, so the two are converted wherever they meet. Daily and weekly
 * repeats step in fixed seconds, while monthly ones go through the calendar.
 */
#include "schedule/SchedEvent.h"

#include "schedule/LocalTime.h"
#include "schedule/ScheduleHost.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace korvo {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kWeek = 7 * kDay;

std::int32_t NewEventId()
{
    static std::atomic<std::int32_t> last{0};
    std::int32_t id = last.fetch_add(1) + 1;
    while (id <= 0) { // after 2^31 events: start again at 1
        last.store(0);
        id = last.fetch_add(1) + 1;
    }
    return id;
}

// First repeat after `reference` of a start stepping in fixed seconds.
std::int64_t NextFixedStep(std::int64_t start, std::int64_t reference, std::int64_t step)
{
    // The division below would give the start itself for a reference one step earlier, so this
    // case is answered apart.
    if (reference < start)
        return start + step;
    // Whole steps passed, plus one, lands strictly after the reference: start 1000, step 100 and
    // reference 1250 give 1300, reference 1300 gives 1400.
    return start + ((reference - start) / step + 1) * step;
}

} // namespace

std::int64_t ScheduledEnd(const CSchedEvent& event)
{
    // Widened before multiplying, since a duration near INT32_MAX times 60 does not fit 32 bits.
    return event.start + std::int64_t{event.duration} * 60;
}

const char* GetRecurrenceName(int recurrence)
{
    switch (recurrence) {
    case kDaily:
        return "Daily";
    case kWeekly:
        return "Weekly";
    case kMonthly:
        return "Monthly";
    default:
        return "Non-Recurring";
    }
}

CSchedEvent::CSchedEvent() : id_(NewEventId()) {}

CSchedEvent::CSchedEvent(std::int64_t start) : start(start), id_(NewEventId()) {}

// Written out so that the chain links stay null and the id is new; a field added to the class must
// be added here too.
CSchedEvent::CSchedEvent(const CSchedEvent& other)
    : name(other.name), start(other.start), reserved(other.reserved), duration(other.duration),
      recurrence(other.recurrence), band(other.band), frequency(other.frequency),
      presetIndex(other.presetIndex), mute(other.mute), record(other.record), format(other.format),
      broadcast(other.broadcast), locationIndex(other.locationIndex), location(other.location),
      recordingPath(other.recordingPath), recordingProblem(other.recordingProblem), id_(NewEventId())
{
}

std::int64_t CSchedEvent::NextOccurrence(std::int64_t reference) const
{
    switch (recurrence) {
    case kDaily:
        return NextFixedStep(start, reference, kDay);
    case kWeekly:
        return NextFixedStep(start, reference, kWeek);
    case kMonthly: {
        // Each step starts from the previous result, so a rolled-over day stays: 31 January, 3
        // March, 3 April in a common year.
        std::int64_t t = AddOneMonth(start);
        while (t <= reference)
            t = AddOneMonth(t);
        return t;
    }
    default:
        return reference;
    }
}

bool CSchedEvent::Overlaps(const CSchedEvent& other) const
{
    // Starts less than a minute apart overlap whatever the durations. Otherwise the earlier
    // event's duration decides: 30 minutes from 10:00 does not overlap a start at 10:30.
    const std::int64_t d = (other.start - start) / 60; // whole minutes, toward zero
    if (d == 0)
        return true;
    if (d > 0)
        return d < duration;
    return -d < other.duration;
}

void CSchedEvent::SetDurationFromText(const std::string& text)
{
    constexpr std::size_t kMaxPart = 15;
    std::size_t i = 0;
    // The character functions are undefined for negative values, which a plain char may hold.
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < text.size() && std::isspace(at(i)))
        ++i;
    std::string number;
    while (i < text.size() && (std::isdigit(at(i)) || text[i] == '.') && number.size() < kMaxPart)
        number += text[i++];
    while (i < text.size() && std::isspace(at(i)))
        ++i;
    std::string unit;
    while (i < text.size() && std::isalpha(at(i)) && unit.size() < kMaxPart)
        unit += static_cast<char>(std::tolower(at(i++)));

    // from_chars reads "1.5" the same in every locale.
    double value = 0.0;
    // Fails on an empty number or a lone "."; "1.5.2" is read as 1.5.
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc())
        value = 0.0;
    // The fraction of a minute is dropped: "1.5 hr" gives 90, "1.9 min" gives 1.
    const double minutes = std::trunc(value * (unit == "hr" ? 60.0 : 1.0));
    // Fifteen digits can exceed 32 bits, and converting such a double would be undefined.
    duration = minutes >= INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(minutes);
}

void SetStationAndDate(IScheduleHost& host, const CSchedEvent& event)
{
    host.SetAttribute("Station", host.FormatStationLabel(event.frequency, event.band));
    host.SetAttribute("Date", FormatLocalTime(event.start, "%Y-%m-%dT%H:%M:%S"));
}

std::string CSchedEvent::Describe(IScheduleHost& host) const
{
    return "Event: " + name + ", " + host.FormatStationLabel(frequency, band) + ",   " +
           FormatLocalTime(start, "%a, %m/%d @ %I:%M %p");
}

} // namespace korvo
