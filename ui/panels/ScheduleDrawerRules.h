#pragma once

#include "settings/WindowRect.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvo {

class CSchedEvent;
class IScheduleHost;

// What the two drawers show and how they sort and place themselves, without
// widgets.

inline constexpr int kScheduleColumnCount = 8;
inline constexpr int kRecordedColumnCount = 5;
inline constexpr int kRecordedLocationWidth = 200;

const std::array<const char*, kScheduleColumnCount>& ScheduleColumnTitles();
const std::array<const char*, kRecordedColumnCount>& RecordedColumnTitles();

// "%a, %m/%d @ %I:%M %p" in local time.
std::string FormatDrawerWhen(std::int64_t start);
// The eight cells of a scheduled event's row.
std::vector<std::string> ScheduleRowTexts(CSchedEvent& event, IScheduleHost& host);
// The file of a finished recording: its stored path. Only a record without
// one derives it, since deriving fills the location from the location
// index when the file is missing, and the record would lose its path.
std::string RecordFilePath(CSchedEvent& record, IScheduleHost& host);
// The five cells of a finished recording's row.
std::vector<std::string> RecordedRowTexts(CSchedEvent& record, IScheduleHost& host);

// Only the first cell of a finished recording's row, its label, is edited
// in place (and renames); the others show the record's own values.
bool RecordedCellEditable(int column);

// Column widths are stored as pixels of the normal look; the large look's
// list is half as wide again and its text larger, so its columns grow by
// the same factor when shown and shrink back when stored.
int ShownColumnWidth(int storedWidth, bool largeLook);
int StoredColumnWidth(int shownWidth, bool largeLook);

// What a row is sorted by.
struct SortFields {
    std::string name;
    std::int64_t start = 0;
    std::string station;
};
// Only "Event" (0), "Date & Time" (1) and "Station" (3) sort.
bool ColumnSorts(int column);
// Negative, zero or positive as a sorts before, with or after b: names and
// stations byte by byte, starts in whole minutes (starts of one minute are
// equal).
int CompareForSort(int column, const SortFields& a, const SortFields& b);
// The rows' new order, ascending and stable (indexes into rows); the present
// order for a column that does not sort.
std::vector<std::size_t> SortOrder(int column, const std::vector<SortFields>& rows);

// Where a drawer goes: the stored rectangle's corner, by the rule of a window
// the user places (WindowDock).
struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};
ScreenPoint DrawerTopLeft(const WindowRect& stored, const WindowRect& workArea);

} // namespace korvo
