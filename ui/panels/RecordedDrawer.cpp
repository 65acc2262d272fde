/*
 * Lists the finished recordings and turns clicks, keys, in-place edits and drags into calls on
 * actions_. Button state lives in buttons_: notifications, selection changes and playback alter
 * that struct, and ShowButtons then copies it to the widgets. Handlers find a record again through
 * the id of its row, so a record that has gone is noticed when it is looked up. While filling_ is
 * set the drawer itself is writing to the list, and OnRenamed ignores the changes.
 */
#include "ui/panels/RecordedDrawer.h"

#include "app/RadioController.h"
#include "notify/Notification.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "ui/panels/ScheduleDrawerRules.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QUrl>

namespace korvo {
namespace {

constexpr char kAppTitle[] = "Korvo";

// Normal and pressed pictures of a transport button in each look; the
// normal one serves as the disabled picture too.
struct TransportArt {
    Art normal;
    Art pressed;
    Art largeNormal;
    Art largePressed;
};
constexpr TransportArt kPauseArt{Art::Pause, Art::PausePressed, Art::PauseLarge, Art::PausePressedLarge};
constexpr TransportArt kStopArt{Art::Stop, Art::StopPressed, Art::StopLarge, Art::StopPressedLarge};
constexpr TransportArt kPlayArt{Art::Play, Art::PlayPressed, Art::PlayLarge, Art::PlayPressedLarge};

// Takes pictures and mask from the same size set, so that the mask fits the picture it cuts out.
void SkinTransport(CBmpButton& button, const TransportArt& art, bool large)
{
    if (large)
        button.SetSkin(art.largeNormal, art.largePressed, Art::None, art.largeNormal,
                       Art::TransportMaskLarge);
    else
        button.SetSkin(art.normal, art.pressed, Art::None, art.normal, Art::TransportMask);
}

// Opens an editor on the label cell only, whatever gesture asked for one.
class LabelOnlyDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A null editor makes the view refuse the edit. This is needed because Refill marks rows with
    // ItemIsEditable, a flag that in Qt covers the whole row and not a single column.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        if (!RecordedCellEditable(index.column()))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

} // namespace

// actions_ is built from records_, so records_ must stay declared before it. Only the callback is
// moved out of services; the references in it remain usable in the body.
CRecordedDrawer::CRecordedDrawer(Services services, QWidget* parent)
    : CDrawerWindow(SkinWindow::RecordedDrawer, 1066, {1070, 1071}, services.uiState, parent),
      records_(services.scheduler.GetRecordedList()), host_(services.host),
      mainWindowRecording_(std::move(services.mainWindowRecording)),
      actions_(services.controller, records_, services.host, services.prompter, kAppTitle),
      recordedText_(QStringLiteral("Recorded"), this), scheduledText_(QStringLiteral("Scheduled"), this),
      removeLabel_(QStringLiteral("Remove"), this), stopButton_(this), pauseButton_(this), playButton_(this),
      removeButton_(this)
{
    recordedText_.setObjectName(QStringLiteral("1096"));
    scheduledText_.setObjectName(QStringLiteral("1095"));
    removeLabel_.setObjectName(QStringLiteral("1098"));
    stopButton_.setObjectName(QStringLiteral("1074"));
    pauseButton_.setObjectName(QStringLiteral("1068"));
    playButton_.setObjectName(QStringLiteral("1067"));
    removeButton_.setObjectName(QStringLiteral("1052"));
    // Without focus on the buttons, a click leaves the keyboard with the list, where Delete and
    // the edit key act on the selected rows.
    for (CBmpButton* button : {&stopButton_, &pauseButton_, &playButton_, &removeButton_})
        button->setFocusPolicy(Qt::NoFocus);

    connect(&playButton_, &QAbstractButton::clicked, this, &CRecordedDrawer::OnPlay);
    connect(&pauseButton_, &QAbstractButton::clicked, this, &CRecordedDrawer::OnPause);
    connect(&stopButton_, &QAbstractButton::clicked, this, &CRecordedDrawer::OnStop);
    connect(&removeButton_, &QAbstractButton::clicked, this, &CRecordedDrawer::OnRemove);
    connect(&list_, &QTreeWidget::itemDoubleClicked, this, &CRecordedDrawer::OnPlay);
    connect(&list_, &QTreeWidget::itemChanged, this, &CRecordedDrawer::OnRenamed);
    connect(&list_, &QTreeWidget::itemSelectionChanged, this, &CRecordedDrawer::OnSelectionChanged);
    // Both filters are needed: key presses go to the list itself, mouse events to its viewport.
    list_.installEventFilter(this);
    list_.viewport()->installEventFilter(this);
    // It keeps its list and buttons current while hidden.
    recordsAttachment_.Reset(&records_, this);
    controllerAttachment_.Reset(&services.controller, this);
    schedulerAttachment_.Reset(&services.scheduler, this);
}

void CRecordedDrawer::OnInitDialog()
{
    ApplyColorScheme(0); // the owner applies its scheme once the drawer is made
    PlaceControls();
    const bool large = IsLargeGui();
    SkinTransport(pauseButton_, kPauseArt, large);
    SkinTransport(stopButton_, kStopArt, large);
    SkinTransport(playButton_, kPlayArt, large);
    for (CBmpButton* button : {&scheduledTab_, &recordedTab_, &removeButton_})
        SkinRoundButton(*button);
    SkinCloseButton();
    for (CSkinLabel* label : {&recordedText_, &scheduledText_, &removeLabel_})
        StyleCaption(*label);
    scheduledText_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    recordedText_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Several rows can be removed or dragged together, while OnPlay accepts exactly one.
    list_.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double-click is not among the triggers because it is connected to OnPlay. The edit key or a
    // click on a row already selected opens the editor.
    list_.setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The view does not take ownership of a delegate, so the list is made its parent and deletes
    // it.
    list_.setItemDelegate(new LabelOnlyDelegate(&list_));
    // Four widths come from the stored UI state and the fifth, for the location, is a constant.
    std::vector<int> widths;
    for (int i = 0; i < 4; ++i)
        widths.push_back(uiState_.GetColumnWidth(i));
    widths.push_back(kRecordedLocationWidth);
    const auto& titles = RecordedColumnTitles();
    SetUpList({titles.begin(), titles.end()}, widths);

    PlaceOnScreen();
    ShowButtons();
    Refill();
    MakeAccessible(QStringLiteral("Recorded"), QStringLiteral("Recorded files"),
                   {{&playButton_, "Play"},
                    {&pauseButton_, "Pause"},
                    {&stopButton_, "Stop"},
                    {&removeButton_, "Remove"}});
}

// The playing entry is forgotten before the list is rebuilt. The buttons are shown again for each
// notification, since ReactToNotification may change them without asking for a refill.
void CRecordedDrawer::Update(CNotification* notification)
{
    const RecordedDrawerReaction reaction = ReactToNotification(notification->code, buttons_);
    if (reaction.forgetPlaying)
        actions_.ForgetPlaying();
    if (reaction.refill)
        Refill();
    ShowButtons();
}

void CRecordedDrawer::Refill()
{
    // Changing an item's flags emits itemChanged just as an edit does; without this guard the new
    // rows would reach OnRenamed as if changed by hand.
    filling_ = true;
    list_.clear();
    for (CSchedEvent* record = records_.GetFirstRecord(); record; record = records_.GetNextRecord(record)) {
        AppendRow(record->GetId(), RecordedRowTexts(*record, host_));
        // The row just added is fetched as the last one, which relies on AppendRow putting it at
        // the end.
        QTreeWidgetItem* item = list_.topLevelItem(list_.topLevelItemCount() - 1);
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    }
    filling_ = false;
}

// The selection is not considered here. OnPlay checks it again, so Play pressed with no row or
// several rows selected does nothing. A missing callback counts as not recording.
void CRecordedDrawer::UpdatePlayEnabled()
{
    const bool recording = mainWindowRecording_ && mainWindowRecording_();
    buttons_.playEnabled = !recording && !buttons_.playLatched;
    ShowButtons();
}

// Copies the whole state to the widgets, so callers change buttons_ first and call this
// afterwards.
void CRecordedDrawer::ShowButtons()
{
    playButton_.setEnabled(buttons_.playEnabled);
    playButton_.SetLatched(buttons_.playLatched ? 1 : 0);
    pauseButton_.setEnabled(buttons_.pauseEnabled);
    pauseButton_.SetLatched(buttons_.pauseLatched ? 1 : 0);
    stopButton_.setEnabled(buttons_.stopEnabled);
}

// A single click decides Play by the selection: exactly one row.
void CRecordedDrawer::OnSelectionChanged()
{
    // While a file plays, a new selection must not enable Play again.
    if (buttons_.playLatched)
        return;
    const bool recording = mainWindowRecording_ && mainWindowRecording_();
    buttons_.playEnabled = !recording && SelectedIds().size() == 1;
    ShowButtons();
}

// Ids whose record is no longer found are skipped, so the result holds no null and may be shorter
// than the selection.
std::vector<CSchedEvent*> CRecordedDrawer::SelectedRecords() const
{
    std::vector<CSchedEvent*> records;
    for (std::int32_t id : SelectedIds()) {
        if (CSchedEvent* record = records_.FindRecord(id))
            records.push_back(record);
    }
    return records;
}

std::int64_t CRecordedDrawer::RowStart(std::int32_t id) const
{
    const CSchedEvent* record = records_.FindRecord(id);
    return record ? record->start : 0;
}

// A double-click arrives here without passing the button's enabled state, so each condition is
// tested again.
void CRecordedDrawer::OnPlay()
{
    if (buttons_.playLatched)
        return;
    if (mainWindowRecording_ && mainWindowRecording_())
        return; // the recording has the audio
    const std::vector<std::int32_t> ids = SelectedIds();
    if (ids.size() != 1)
        return;
    // The buttons change only after playback was started; on failure they stay as they were.
    if (actions_.Play(records_.FindRecord(ids.front()))) {
        ShowPlaying(buttons_);
        ShowButtons();
    }
}

void CRecordedDrawer::OnPause()
{
    // The latch flips first, so the new state is what gets passed on: from unlatched, one click
    // sends true and the next sends false.
    buttons_.pauseLatched = !buttons_.pauseLatched;
    ShowButtons();
    actions_.Pause(buttons_.pauseLatched);
}

// Leaves buttons_ alone; a change to them after the stop comes through Update.
void CRecordedDrawer::OnStop()
{
    actions_.Stop();
}

// Takes no row out of the list itself; removed records vanish from view when Refill runs.
void CRecordedDrawer::OnRemove()
{
    actions_.Remove(SelectedRecords());
}

void CRecordedDrawer::OnRenamed(QTreeWidgetItem* item, int column)
{
    if (filling_)
        return;
    CSchedEvent* record = records_.FindRecord(item->data(0, kEventIdRole).toInt());
    if (!record)
        return;
    // The result is not needed, because the cells are rewritten below from whatever name the
    // record then holds.
    if (RecordedCellEditable(column))
        actions_.Rename(*record, item->text(0).toStdString());
    // The row shows what the record now is, renamed or not; another cell
    // changed by hand goes back to the record's value.
    filling_ = true;
    const std::vector<std::string> cells = RecordedRowTexts(*record, host_);
    for (std::size_t i = 0; i < cells.size(); ++i)
        item->setText(static_cast<int>(i), QString::fromStdString(cells[i]));
    // Still inside the guard, so that a change made to the item here does not come back into this
    // method.
    SpeakRowAsWhole(*item);
    filling_ = false;
}

// Returns null when none of the selected records has a file to offer; otherwise the caller owns
// the new object.
QMimeData* CRecordedDrawer::MakeDragData()
{
    CDropFileList files = actions_.DropFiles(SelectedRecords());
    if (files.Count() == 0)
        return nullptr;
    files.Build();
    QList<QUrl> urls;
    for (const std::string& path : files.Paths())
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void CRecordedDrawer::StartDrag()
{
    QMimeData* data = MakeDragData();
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Only copying is offered, so a drop target is not invited to move the recordings away. The
    // drag object owns the data by now.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// A press remembers where; a move far enough with the left button from a
// selected row starts the drag.
bool CRecordedDrawer::DragStarts(const QMouseEvent& mouse)
{
    const QPoint at = mouse.position().toPoint();
    if (mouse.type() == QEvent::MouseButtonPress) {
        if (mouse.button() == Qt::LeftButton)
            dragStart_ = at;
        return false;
    }
    // The row is looked up where the button went down, not where the pointer is now. With a start
    // distance of 10, a press at (20, 30) and a move to (26, 35) gives 6 + 5 = 11 and starts the
    // drag; a move to (24, 33) gives 7 and does not.
    const QTreeWidgetItem* item = list_.itemAt(dragStart_);
    return (mouse.buttons() & Qt::LeftButton) && item && item->isSelected() &&
           (at - dragStart_).manhattanLength() >= QApplication::startDragDistance();
}

// Returning true keeps the event from the list, so a move that started a drag does not also alter
// the selection. A press is passed on, since DragStarts returns false for it, and the list can
// select the row.
bool CRecordedDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnRemove();
        return true;
    }
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove;
    if (watched == list_.viewport() && mouse && DragStarts(*static_cast<QMouseEvent*>(event))) {
        StartDrag();
        return true;
    }
    return CDrawerWindow::eventFilter(watched, event);
}

} // namespace korvo
