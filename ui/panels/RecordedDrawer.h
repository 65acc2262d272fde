#pragma once

#include "notify/Attachment.h"
#include "ui/panels/DrawerWindow.h"
#include "ui/panels/RecordedDrawerActions.h"
#include "ui/panels/RecordedDrawerButtons.h"

#include <QMouseEvent>
#include <functional>

namespace korvo {

class CRadioController;
class CScheduler;
class IScheduleHost;

// The recorded-files drawer: the finished recordings with play, pause and
// stop, rename in place (the file moves), remove with or without the files,
// sorting, and dragging files out to other programs.
class CRecordedDrawer : public CDrawerWindow {
    Q_OBJECT
public:
    struct Services {
        CRadioController& controller;
        CScheduler& scheduler;
        IScheduleHost& host; // station labels and recording paths
        CUiState& uiState;
        Prompter& prompter;
        // Whether the main window records now (a scheduled event or an
        // instant recording); nothing may be played meanwhile.
        std::function<bool()> mainWindowRecording;
    };

    explicit CRecordedDrawer(Services services, QWidget* parent = nullptr);

    void Update(CNotification* notification) override;

    void Refill();
    // Play is enabled unless the main window records.
    void UpdatePlayEnabled();
    // The record being played, if any.
    const CSchedEvent* PlayingEntry() const { return actions_.Playing(); }
    const RecordedDrawerButtons& Buttons() const { return buttons_; }
    // The files a drag of the selected rows offers, as file URLs.
    QMimeData* MakeDragData();

    void OnPlay();
    void OnPause();
    void OnStop();
    void OnRemove();
    void OnRenamed(QTreeWidgetItem* item, int column);

protected:
    void OnInitDialog() override;
    std::int64_t RowStart(std::int32_t id) const override;
    bool IsScheduleDrawer() const override { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<CSchedEvent*> SelectedRecords() const;
    void ShowButtons();
    void OnSelectionChanged();
    bool DragStarts(const QMouseEvent& mouse);
    void StartDrag();

    CRecordedList& records_;
    IScheduleHost& host_;
    std::function<bool()> mainWindowRecording_;
    CRecordedDrawerActions actions_;
    RecordedDrawerButtons buttons_;
    bool filling_ = false;
    QPoint dragStart_;

    CSkinLabel recordedText_;  // 1096
    CSkinLabel scheduledText_; // 1095
    CSkinLabel removeLabel_;   // 1098
    CBmpButton stopButton_;    // 1074
    CBmpButton pauseButton_;   // 1068
    CBmpButton playButton_;    // 1067
    CBmpButton removeButton_;  // 1052

    // Last, so they detach before anything Update touches goes.
    CAttachment recordsAttachment_;
    CAttachment controllerAttachment_;
    CAttachment schedulerAttachment_;
};

} // namespace korvo
