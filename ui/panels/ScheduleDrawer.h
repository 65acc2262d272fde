#pragma once

#include "notify/Attachment.h"
#include "ui/panels/DrawerWindow.h"
#include "ui/panels/ScheduleDrawerActions.h"

namespace korvo {

class CScheduler;
class IScheduleHost;

// The schedule drawer: the scheduled events in start order with Add, Edit
// and Remove, a context menu to move a repeating event on or cancel the
// running one, and the tab to the recorded files. It follows the scheduler
// and saves the schedule after each change.
class CScheduleDrawer : public CDrawerWindow {
    Q_OBJECT
public:
    struct Services {
        CScheduler& scheduler;
        IScheduleHost& host; // station labels and recording paths
        CUiState& uiState;
        Prompter& prompter;
        const Clock& clock;
        CScheduleDrawerActions::EditEvent editEvent; // the event dialog
    };

    explicit CScheduleDrawer(Services services, QWidget* parent = nullptr);

    void Update(CNotification* notification) override;

    // Rebuilds the list from the schedule, in start order.
    void Refresh();
    // The selected row's event, if any.
    CSchedEvent* SelectedEvent() const;
    // Stores the widths of the eight columns in the window state.
    void StoreColumnWidths(CUiState& state) const;

    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnReschedule();
    void OnCancelEvent();

protected:
    void OnInitDialog() override;
    std::int64_t RowStart(std::int32_t id) const override;
    bool IsScheduleDrawer() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowContextMenu(const QPoint& at);

    CScheduler& scheduler_;
    IScheduleHost& host_;
    CScheduleDrawerActions actions_;

    CSkinLabel addLabel_;      // 1099
    CSkinLabel editLabel_;     // 1098
    CSkinLabel removeLabel_;   // 1097
    CSkinLabel scheduledText_; // 1095
    CSkinLabel recordedText_;  // 1096
    CBmpButton addButton_;     // 1054
    CBmpButton editButton_;    // 1053
    CBmpButton removeButton_;  // 1052

    // Last, so it detaches before anything Update touches goes.
    CAttachment schedulerAttachment_;
};

} // namespace korvo
