#pragma once

#include "settings/IniFile.h"
#include "settings/WindowRect.h"

#include <array>
#include <cstdint>
#include <string>

namespace korvo {

// Schedule.ini: the window and list state kept between runs (window
// rectangles, the drawers' column widths, the time-shift and large-interface
// flags) and, through AddRecordToStore/RemoveAllEntries, the SchedEvent and
// RecordedEvent lines of the scheduler. Setters change memory only; the
// owner saves. The order of the virtual operations is fixed.
class CUiState : public CIniFile {
public:
    static constexpr int kColumnCount = 8;
    static constexpr std::array<std::int32_t, kColumnCount> kDefaultColumnWidths = {200, 100, 65, 150,
                                                                                    48,  38,  60, 200};

    CUiState() = default;

    void Clear() override;   // the entries only; the widths stay
    HResult Save() override; // writes ColumnWidths first
    void SetDefaults() override;

    // Adds one line whose value is an already formatted record.
    virtual void AddRecordToStore(const std::string& key, const std::string& line);
    virtual void RemoveAllEntries(const std::string& key);
    virtual void SetWindowPosition(const WindowRect& rect);
    virtual WindowRect GetWindowPosition() const;
    virtual void SetRecWindowPosition(const WindowRect& rect);
    virtual WindowRect GetRecWindowPosition() const;
    virtual void SetColumnWidth(int index, std::int32_t width); // ignored outside 0-7
    virtual std::int32_t GetColumnWidth(int index) const;       // 0 outside 0-7
    virtual void SetTimeShiftRecord(bool on);
    virtual bool GetTimeShiftRecord() const;

    void SetLargeGUI(bool on);
    bool GetLargeGUI() const;
    void SetDrawerOpen(bool open);
    bool GetDrawerOpen() const;
    // "EqualizerOpen": the equaliser panel was open when last seen; a file
    // without the line (an older one) reads as closed.
    void SetEqualizerOpen(bool open);
    bool GetEqualizerOpen() const;

    // Loads $XDG_CONFIG_HOME/Belmarc/Korvo/Schedule.ini (or ./Schedule.ini
    // when that folder is unusable) and takes the column widths from it.
    HResult LoadUiState();

    std::string FormatColumnWidths() const;

private:
    void SetRect(const char* key, const WindowRect& rect);
    WindowRect GetRect(const char* key) const;
    void SetFlag(const char* key, bool on);
    bool GetFlag(const char* key) const;

    std::array<std::int32_t, kColumnCount> widths_ = kDefaultColumnWidths;
};

} // namespace korvo
