/*
 * Shows the scheduler's events as rows and passes the user's commands to actions_. The constructor
 * connects the controls; OnInitDialog then lays them out, sets up the columns, attaches to the
 * scheduler and fills the list. Buttons, double click, context menu and the Delete key all end in
 * the On... handlers, which act on the schedule and then call Refresh. Scheduler notifications
 * arrive in Update and rebuild the list the same way.
 */
#include "ui/panels/ScheduleDrawer.h"

#include "notify/Notification.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "ui/panels/ScheduleDrawerRules.h"

#include <QKeyEvent>
#include <QMenu>

namespace korvo {
namespace {

} // namespace

CScheduleDrawer::CScheduleDrawer(Services services, QWidget* parent)
    : CDrawerWindow(SkinWindow::ScheduleDrawer, 1034, {1057, 1058}, services.uiState, parent),
      scheduler_(services.scheduler), host_(services.host),
      actions_(services.scheduler, services.prompter, services.clock, std::move(services.editEvent)),
      addLabel_(QStringLiteral("Add"), this), editLabel_(QStringLiteral("Edit"), this),
      removeLabel_(QStringLiteral("Remove"), this), scheduledText_(QStringLiteral("Scheduled"), this),
      recordedText_(QStringLiteral("Recorded"), this), addButton_(this), editButton_(this),
      removeButton_(this)
{
    addLabel_.setObjectName(QStringLiteral("1099"));
    editLabel_.setObjectName(QStringLiteral("1098"));
    removeLabel_.setObjectName(QStringLiteral("1097"));
    scheduledText_.setObjectName(QStringLiteral("1095"));
    recordedText_.setObjectName(QStringLiteral("1096"));
    addButton_.setObjectName(QStringLiteral("1054"));
    editButton_.setObjectName(QStringLiteral("1053"));
    removeButton_.setObjectName(QStringLiteral("1052"));
    // Without focus of their own, the buttons leave the keyboard with the list when clicked, so
    // Delete keeps working there.
    for (CBmpButton* button : {&addButton_, &editButton_, &removeButton_})
        button->setFocusPolicy(Qt::NoFocus);

    connect(&addButton_, &QAbstractButton::clicked, this, &CScheduleDrawer::OnAdd);
    connect(&editButton_, &QAbstractButton::clicked, this, &CScheduleDrawer::OnEdit);
    connect(&removeButton_, &QAbstractButton::clicked, this, &CScheduleDrawer::OnRemove);
    connect(&list_, &QTreeWidget::itemDoubleClicked, this, &CScheduleDrawer::OnEdit);
    list_.setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal's position is relative to the list's viewport, not to the list widget, so the
    // viewport has to do the mapping.
    connect(&list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowContextMenu(list_.viewport()->mapToGlobal(at)); });
    // Lets eventFilter see the list's key presses before the list does.
    list_.installEventFilter(this);
}

void CScheduleDrawer::OnInitDialog()
{
    ApplyColorScheme(0); // the owner applies its scheme once the drawer is made
    PlaceControls();
    for (CBmpButton* button : {&addButton_, &editButton_, &removeButton_, &scheduledTab_, &recordedTab_})
        SkinRoundButton(*button);
    SkinCloseButton();
    for (CSkinLabel* label : {&addLabel_, &editLabel_, &removeLabel_, &scheduledText_, &recordedText_})
        StyleCaption(*label);
    scheduledText_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    recordedText_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    list_.setSelectionMode(QAbstractItemView::SingleSelection);
    std::vector<int> widths;
    for (int i = 0; i < kScheduleColumnCount; ++i)
        widths.push_back(uiState_.GetColumnWidth(i));
    const auto& titles = ScheduleColumnTitles();
    SetUpList({titles.begin(), titles.end()}, widths);

    // Attached only after SetUpList, because a notification leads to Refresh, which needs the
    // columns in place.
    schedulerAttachment_.Reset(&scheduler_, this);
    PlaceOnScreen();
    Refresh();
    MakeAccessible(QStringLiteral("Schedule"), QStringLiteral("Scheduled events"),
                   {{&addButton_, "Add"}, {&editButton_, "Edit"}, {&removeButton_, "Remove"}});
}

void CScheduleDrawer::Update(CNotification* notification)
{
    switch (notification->code) {
    case NotifyCode::EventStarted:
        Refresh();
        break;
    // These three outcomes also write the schedule out, after the list is rebuilt; a start only
    // rebuilds it.
    case NotifyCode::EventEnded:
    case NotifyCode::EventCutShort:
    case NotifyCode::EventFailed:
        Refresh();
        scheduler_.SaveSchedule();
        break;
    default:
        break;
    }
}

void CScheduleDrawer::Refresh()
{
    // Clearing drops the selection too, so a handler must fetch its selected event before it
    // refreshes.
    list_.clear();
    for (CSchedEvent* event = scheduler_.GetFirstEvent(); event; event = scheduler_.GetNextEvent(event))
        AppendRow(event->GetId(), ScheduleRowTexts(*event, host_));
}

// Rows carry ids, not pointers, so the event is looked up anew on each call. The result is null
// when nothing is selected, and callers must allow for that.
CSchedEvent* CScheduleDrawer::SelectedEvent() const
{
    const std::vector<std::int32_t> ids = SelectedIds();
    return ids.empty() ? nullptr : scheduler_.FindEvent(ids.front());
}

void CScheduleDrawer::StoreColumnWidths(CUiState& state) const
{
    // Widths are converted back to the normal look before storing: a column 150 pixels wide in the
    // large look is kept as 100.
    for (int i = 0; i < kScheduleColumnCount; ++i)
        state.SetColumnWidth(i, StoredColumnWidth(list_.columnWidth(i), IsLargeGui()));
}

std::int64_t CScheduleDrawer::RowStart(std::int32_t id) const
{
    const CSchedEvent* event = scheduler_.FindEvent(id);
    // An id the scheduler no longer knows counts as start 0 instead of being dereferenced.
    return event ? event->start : 0;
}

void CScheduleDrawer::OnAdd()
{
    actions_.Add();
    Refresh();
}

void CScheduleDrawer::OnEdit()
{
    CSchedEvent* event = SelectedEvent();
    if (!event)
        return;
    actions_.Edit(event);
    Refresh();
}

void CScheduleDrawer::OnRemove()
{
    // A null selection is passed on here, unlike in OnEdit: with nothing selected, the action
    // cancels the running event.
    actions_.Remove(SelectedEvent());
    Refresh();
}

void CScheduleDrawer::OnReschedule()
{
    actions_.RescheduleToNextRepeat(SelectedEvent());
    Refresh();
}

void CScheduleDrawer::OnCancelEvent()
{
    // Works on the running event, whichever row is selected.
    actions_.CancelCurrent();
    Refresh();
}

void CScheduleDrawer::ShowContextMenu(const QPoint& at)
{
    // The menu can live on the stack because exec blocks until it closes, and the chosen action's
    // handler is called through triggered.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("319"));
    connect(menu.addAction(QStringLiteral("Reschedule to next repeat")), &QAction::triggered, this,
            &CScheduleDrawer::OnReschedule);
    connect(menu.addAction(QStringLiteral("Cancel current event")), &QAction::triggered, this,
            &CScheduleDrawer::OnCancelEvent);
    menu.exec(at);
}

bool CScheduleDrawer::eventFilter(QObject* watched, QEvent* event)
{
    // Delete does the same as the Remove button, including cancelling the running event when no
    // row is selected. Returning true keeps the key from the list; everything else goes on to the
    // base class.
    if (watched == &list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnRemove();
        return true;
    }
    return CDrawerWindow::eventFilter(watched, event);
}

} // namespace korvo
