/*
 * Keeps the state of the windows as text entries in the inherited INI store, except the column
 * widths, which live in an array. LoadUiState fills that array from its entry and Save turns it
 * back into text, so a changed width reaches the store only on saving. Rectangles are stored as
 * four numbers in a tuple and switches as 1 or 0.
 */
#include "settings/UiState.h"

#include "platform/XdgFolders.h"
#include "settings/IniNumbers.h"
#include "settings/IniTuple.h"

namespace korvo {

namespace {
constexpr const char* kColumnWidths = "ColumnWidths";
constexpr const char* kWindowPosition = "WindowPosition";
constexpr const char* kRecWindowPosition = "RecWindowPosition";
constexpr const char* kTimeShiftRecord = "TimeShiftRecord";
constexpr const char* kLargeGUI = "LargeGUI";
constexpr const char* kDrawerOpen = "DrawerOpen";
constexpr const char* kEqualizerOpen = "EqualizerOpen";

bool IsColumn(int index)
{
    return index >= 0 && index < CUiState::kColumnCount;
}
} // namespace

void CUiState::Clear()
{
    CIniFile::Clear();
}

HResult CUiState::Save()
{
    // This must come before the base class saves, or the file would get the widths as they were
    // last put in the store.
    SetString(kColumnWidths, FormatColumnWidths());
    return CIniFile::Save();
}

void CUiState::SetDefaults()
{
    // Only the array is reset here; the matching entry follows at the next Save.
    widths_ = kDefaultColumnWidths;
    SetWindowPosition({50, 50, 100, 100});
    SetRecWindowPosition({10, 50, 10, 100});
    SetDrawerOpen(false);
    SetTimeShiftRecord(false);
    SetLargeGUI(false);
}

HResult CUiState::LoadUiState()
{
    // Without a usable data folder the file is looked for in the current directory.
    const HResult result = Load(GetDataFilePath("Belmarc", "Korvo", "Schedule.ini").value_or("Schedule.ini"));
    // A failed load keeps every line it could read, the widths among them.
    const CIniTuple widths(GetString(kColumnWidths));
    for (int i = 0; i < kColumnCount; ++i) {
        // Each column falls back by itself: if only index 1 cannot be read, it alone gets its
        // default and the others keep their stored widths.
        if (!widths.GetIntAt(i, widths_[i]))
            widths_[i] = kDefaultColumnWidths[i];
    }
    return result;
}

std::string CUiState::FormatColumnWidths() const
{
    std::string text = "(";
    // The last column is added after the loop, so no separator trails. Three widths would give
    // "(80, 60, 40)".
    for (int i = 0; i < kColumnCount - 1; ++i)
        text += FormatIniInt(widths_[i]) + ", ";
    return text + FormatIniInt(widths_[kColumnCount - 1]) + ")";
}

void CUiState::AddRecordToStore(const std::string& key, const std::string& line)
{
    Add(key, line);
}

void CUiState::RemoveAllEntries(const std::string& key)
{
    Remove(key, true);
}

void CUiState::SetWindowPosition(const WindowRect& rect)
{
    SetRect(kWindowPosition, rect);
}
WindowRect CUiState::GetWindowPosition() const
{
    return GetRect(kWindowPosition);
}
void CUiState::SetRecWindowPosition(const WindowRect& rect)
{
    SetRect(kRecWindowPosition, rect);
}
WindowRect CUiState::GetRecWindowPosition() const
{
    return GetRect(kRecWindowPosition);
}

void CUiState::SetColumnWidth(int index, std::int32_t width)
{
    // An index outside the columns is ignored here and reads as 0 in GetColumnWidth, which a
    // caller cannot tell from a stored width of 0.
    if (IsColumn(index))
        widths_[index] = width;
}

std::int32_t CUiState::GetColumnWidth(int index) const
{
    return IsColumn(index) ? widths_[index] : 0;
}

void CUiState::SetTimeShiftRecord(bool on)
{
    SetFlag(kTimeShiftRecord, on);
}
bool CUiState::GetTimeShiftRecord() const
{
    return GetFlag(kTimeShiftRecord);
}
void CUiState::SetLargeGUI(bool on)
{
    SetFlag(kLargeGUI, on);
}
bool CUiState::GetLargeGUI() const
{
    return GetFlag(kLargeGUI);
}
void CUiState::SetEqualizerOpen(bool open)
{
    SetFlag(kEqualizerOpen, open);
}
bool CUiState::GetEqualizerOpen() const
{
    return GetFlag(kEqualizerOpen);
}
void CUiState::SetDrawerOpen(bool open)
{
    SetFlag(kDrawerOpen, open);
}
bool CUiState::GetDrawerOpen() const
{
    return GetFlag(kDrawerOpen);
}

void CUiState::SetRect(const char* key, const WindowRect& rect)
{
    // GetRect reads these numbers by position, so the order left, top, right, bottom must be the
    // same in both.
    SetString(key, "( " + FormatIniInt(rect.left) + ", " + FormatIniInt(rect.top) + ", " +
                       FormatIniInt(rect.right) + ", " + FormatIniInt(rect.bottom) + ")");
}

WindowRect CUiState::GetRect(const char* key) const
{
    const CIniTuple value(GetString(key));
    WindowRect rect;
    // The results are not checked, so callers get no sign that the entry was missing or too short.
    value.GetIntAt(0, rect.left);
    value.GetIntAt(1, rect.top);
    value.GetIntAt(2, rect.right);
    value.GetIntAt(3, rect.bottom);
    return rect;
}

void CUiState::SetFlag(const char* key, bool on)
{
    SetInt(key, on ? 1 : 0);
}
bool CUiState::GetFlag(const char* key) const
{
    // Exactly 1 means on; another number, such as 2 in a hand-edited file, reads as off.
    return GetInt(key) == 1;
}

} // namespace korvo
