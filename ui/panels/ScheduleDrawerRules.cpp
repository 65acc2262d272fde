/*
 * Works out what the drawers display from plain values: cell texts, column widths for the two
 * looks, the order of sorted rows and the window corner. Events and recordings become rows of
 * strings in the order of their column titles, with the host supplying station labels. Sorting
 * moves no rows itself but returns indexes for the caller to apply. Nothing is remembered between
 * calls.
 */
#include "ui/panels/ScheduleDrawerRules.h"

#include "schedule/LocalTime.h"
#include "schedule/SchedEvent.h"
#include "schedule/ScheduleHost.h"
#include "ui/skin/WindowDock.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace korvo {
namespace {

const char* YesNo(bool on)
{
    return on ? "Yes" : "No";
}

std::string Minutes(int minutes)
{
    return std::to_string(minutes) + " min";
}

// Reduces the comparison to -1, 0 or 1. It goes by byte value, so capitals come before small
// letters: "Zoo" sorts before "apple".
int CompareBytes(const std::string& a, const std::string& b)
{
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

const std::array<const char*, kScheduleColumnCount>& ScheduleColumnTitles()
{
    static const std::array<const char*, kScheduleColumnCount> titles = {
        "Event", "Date & Time", "Length", "Station", "Record", "Mute", "Broadcast", "Location"};
    return titles;
}

const std::array<const char*, kRecordedColumnCount>& RecordedColumnTitles()
{
    static const std::array<const char*, kRecordedColumnCount> titles = {"Event", "Date & Time", "Length",
                                                                         "Station", "Location"};
    return titles;
}

std::string FormatDrawerWhen(std::int64_t start)
{
    return FormatLocalTime(start, "%a, %m/%d @ %I:%M %p");
}

std::vector<std::string> ScheduleRowTexts(CSchedEvent& event, IScheduleHost& host)
{
    std::string location;
    // Deriving the path can change the event's own location, so it is asked for only when the
    // event records; otherwise the last cell stays empty.
    if (event.record)
        location = event.GetRecordingPath(host);
    // The cells must keep the order of ScheduleColumnTitles, which ColumnSorts and CompareForSort
    // also rely on by number.
    return {event.name,
            FormatDrawerWhen(event.start),
            Minutes(event.duration),
            host.FormatStationLabel(event.frequency, event.band),
            YesNo(event.record),
            YesNo(event.mute),
            YesNo(event.broadcast),
            location};
}

std::string RecordFilePath(CSchedEvent& record, IScheduleHost& host)
{
    return record.location.empty() ? record.GetRecordingPath(host) : record.location;
}

std::vector<std::string> RecordedRowTexts(CSchedEvent& record, IScheduleHost& host)
{
    return {record.name, FormatDrawerWhen(record.start), Minutes(record.duration),
            host.FormatStationLabel(record.frequency, record.band), RecordFilePath(record, host)};
}

bool RecordedCellEditable(int column)
{
    return column == 0;
}

namespace {

// The large look lays its windows out at 9 pixels per base unit across
// instead of 6.
constexpr int kLargeWidthNumerator = 3;
constexpr int kLargeWidthDenominator = 2;

} // namespace

int ShownColumnWidth(int storedWidth, bool largeLook)
{
    if (!largeLook || storedWidth <= 0)
        return storedWidth;
    // Computed in 64 bits so that tripling a large width cannot overflow, then rounded half up and
    // capped at the int maximum. A stored 101 gives 303, plus 1 is 304, halved is 152.
    const std::int64_t grown = static_cast<std::int64_t>(storedWidth) * kLargeWidthNumerator;
    return static_cast<int>(std::min<std::int64_t>(
        (grown + kLargeWidthDenominator / 2) / kLargeWidthDenominator, std::numeric_limits<int>::max()));
}

int StoredColumnWidth(int shownWidth, bool largeLook)
{
    if (!largeLook || shownWidth <= 0)
        return shownWidth;
    // Undoes ShownColumnWidth exactly unless that hit its cap, so saving and loading does not make
    // columns creep: 152 gives 304, plus 1 is 305, divided by 3 is 101.
    const std::int64_t shrunk = static_cast<std::int64_t>(shownWidth) * kLargeWidthDenominator;
    return static_cast<int>((shrunk + kLargeWidthNumerator / 2) / kLargeWidthNumerator);
}

bool ColumnSorts(int column)
{
    return column == 0 || column == 1 || column == 3;
}

int CompareForSort(int column, const SortFields& a, const SortFields& b)
{
    switch (column) {
    case 0:
        return CompareBytes(a.name, b.name);
    case 1: {
        // What counts is the distance, not the clock minute: starts of 90 and 149 are 59 seconds
        // apart and compare equal, while 90 and 150 do not.
        const std::int64_t minutes = (a.start - b.start) / 60; // toward zero
        return minutes < 0 ? -1 : (minutes > 0 ? 1 : 0);
    }
    case 3:
        return CompareBytes(a.station, b.station);
    default:
        return 0;
    }
}

std::vector<std::size_t> SortOrder(int column, const std::vector<SortFields>& rows)
{
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (!ColumnSorts(column))
        return order;
    // Starts compare in whole minutes, which is not transitive (0 s ~ 50 s ~
    // 100 s, yet 0 s < 100 s), so no library sort may be used on it; an
    // insertion sort is defined for any comparison and keeps equal rows in
    // place. The lists are short.
    for (std::size_t i = 1; i < order.size(); ++i) {
        // Row i moves up past rows that sort after it and stops at the first that does not. For
        // names C, A, B the order goes from 0 1 2 to 1 0 2 and then 1 2 0.
        for (std::size_t j = i; j > 0 && CompareForSort(column, rows[order[j - 1]], rows[order[j]]) > 0; --j)
            std::swap(order[j - 1], order[j]);
    }
    return order;
}

ScreenPoint DrawerTopLeft(const WindowRect& stored, const WindowRect& workArea)
{
    const QPoint corner = WindowDock::RestoredTopLeft(stored, workArea);
    return {corner.x(), corner.y()};
}

} // namespace korvo
