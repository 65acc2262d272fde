#pragma once

#include "notify/Observer.h"
#include "ui/skin/ArtTable.h"
#include "ui/skin/BmpButton.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinnedWindow.h"

#include <QTreeWidget>
#include <cstdint>
#include <vector>

namespace korvo {

class CUiState;

// What the schedule drawer and the recorded-files drawer have in common:
// one place on the screen (the stored drawer rectangle), the "Scheduled"
// and "Recorded" tabs, the close button, a list on the dial-blue well whose
// rows carry the id of their event, and the look of buttons and captions.
class CDrawerWindow : public CSkinnedWindow, public CObserver {
    Q_OBJECT
public:
    // Item data of a row: the id of its event.
    static constexpr int kEventIdRole = Qt::UserRole;

    struct Tabs {
        int scheduled; // control numbers of the two tab buttons
        int recorded;
    };

    // `layout` names the window: its backgrounds and control places.
    CDrawerWindow(SkinWindow layout, int listControl, Tabs tabs, CUiState& uiState,
                  QWidget* parent = nullptr);

    // The scheme's background and the ink of the captions engraved on it.
    void ApplyScheme(int scheme);

    QTreeWidget& List() { return list_; }
    CBmpButton& ScheduledTab() { return scheduledTab_; }
    CBmpButton& RecordedTab() { return recordedTab_; }
    CBmpButton& CloseButton() { return closeButton_; }

    // Moves the drawer to the stored rectangle's corner, or to (20, 20) when
    // that rectangle is not on the screen, at the background's size.
    void PlaceOnScreen();
    // The ids of the selected rows, top to bottom.
    std::vector<std::int32_t> SelectedIds() const;
    // Sorts the rows once, ascending, by "Event", "Date & Time" or "Station".
    void SortByColumn(int column);
    // A screen reader reads a row as one line, its cells in column order
    // ("Event, date, length, station"); called whenever a row's cells change.
    static void SpeakRowAsWhole(QTreeWidgetItem& item);

signals:
    // The other drawer's tab was pressed.
    void OtherDrawerRequested();

protected:
    // The start of a row's event, for sorting by date; the row's own text
    // gives name and station.
    virtual std::int64_t RowStart(std::int32_t id) const = 0;
    // The tab of this drawer (latched while shown).
    virtual bool IsScheduleDrawer() const = 0;

    // Places every control of the layout that has a child of its number.
    void PlaceControls();
    void SkinRoundButton(CBmpButton& button);
    void SkinCloseButton();
    void StyleCaption(CSkinLabel& label);
    // `widths` are pixels of the normal look, grown for the large look.
    void SetUpList(const std::vector<const char*>& titles, const std::vector<int>& widths);
    // Appends a row of cells for an event.
    void AppendRow(std::int32_t id, const std::vector<std::string>& cells);
    // Names the drawer, its list and `buttons` for screen readers (the
    // tabs and the close button are named here) and lets Tab visit them all
    // in reading order.
    void MakeAccessible(const QString& title, const QString& listName,
                        const std::vector<std::pair<CBmpButton*, const char*>>& buttons);
    void LatchTabs();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    CUiState& uiState_;
    QTreeWidget list_;
    CBmpButton closeButton_;  // 1047
    CBmpButton scheduledTab_; // "Scheduled"
    CBmpButton recordedTab_;  // "Recorded"

private:
    SkinWindow layout_;
    std::vector<CSkinLabel*> captions_;
};

} // namespace korvo
