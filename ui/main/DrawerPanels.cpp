/*
 * Makes the schedule and recorded-files drawers on demand and swaps them, so that showing one
 * hides the other. Each pointer stays null until its drawer is first shown, and the methods that
 * only pass something on skip a drawer that doesn't exist. A request for the other drawer goes out
 * as a signal to the main window instead of being handled here. Once made, a drawer is only hidden
 * and shown again, until the destructor deletes both.
 */
#include "ui/main/DrawerPanels.h"

#include "app/RadioController.h"
#include "schedule/Scheduler.h"
#include "settings/Preferences.h"
#include "settings/UiState.h"
#include "ui/main/MainDlg.h"
#include "ui/panels/EventDialog.h"
#include "ui/panels/RecordedDrawer.h"
#include "ui/panels/ScheduleDrawer.h"

namespace korvo {
namespace {

// The right and bottom edges are exclusive. They are computed because QRect::right() is left +
// width - 1: a rectangle at 10, 20 of 300 x 200 gives 10, 20, 310, 220, where right() would say
// 309.
WindowRect ToWindowRect(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

} // namespace

CDrawerPanels::CDrawerPanels(CMainDlg& mainWindow, CRadioController& controller, CScheduler& scheduler,
                             CUiState& uiState, Prompter& prompter, const Clock& clock)
    : mainWindow_(mainWindow), controller_(controller), scheduler_(scheduler), uiState_(uiState),
      prompter_(prompter), clock_(clock), host_(controller, &prompter)
{
}

// The drawers observe the scheduler and the controller; they go first.
CDrawerPanels::~CDrawerPanels()
{
    recordedDrawer_.reset();
    scheduleDrawer_.reset();
}

void CDrawerPanels::ShowScheduleDrawer()
{
    // Tests the pointer instead of calling MakeRecordedDrawer, so a drawer nobody has opened isn't
    // created just to be hidden.
    if (recordedDrawer_ && recordedDrawer_->isVisible())
        recordedDrawer_->hide();
    MakeScheduleDrawer().show();
    scheduleDrawer_->raise();
}

void CDrawerPanels::ShowRecordedDrawer()
{
    if (scheduleDrawer_ && scheduleDrawer_->isVisible())
        scheduleDrawer_->hide();
    MakeRecordedDrawer().show();
    recordedDrawer_->raise();
}

void CDrawerPanels::HideDrawers()
{
    if (scheduleDrawer_)
        scheduleDrawer_->hide();
    if (recordedDrawer_)
        recordedDrawer_->hide();
}

void CDrawerPanels::StoreDrawerState(CUiState& state)
{
    // The casts give both pointers the common base type that the list needs; a drawer not yet made
    // goes in as null.
    for (const CDrawerWindow* drawer : {static_cast<CDrawerWindow*>(scheduleDrawer_.get()),
                                        static_cast<CDrawerWindow*>(recordedDrawer_.get())}) {
        // A hidden or attached drawer leaves the stored rectangle as it was, so the last free
        // position survives.
        if (drawer && drawer->isVisible() && !drawer->IsAttached())
            state.SetRecWindowPosition(ToWindowRect(drawer->geometry()));
    }
    // Unlike the position, the column widths are stored even when the drawer is hidden. If it was
    // never made, the widths already in `state` stay.
    if (scheduleDrawer_)
        scheduleDrawer_->StoreColumnWidths(state);
}

void CDrawerPanels::UpdateRecordedPlayEnabled()
{
    if (recordedDrawer_)
        recordedDrawer_->UpdatePlayEnabled();
}

// Empty both when nothing plays and when the recorded drawer was never opened. The caller gets the
// name and start, not the drawer's entry pointer.
std::optional<NamedStart> CDrawerPanels::PlayingRecord() const
{
    const CSchedEvent* playing = recordedDrawer_ ? recordedDrawer_->PlayingEntry() : nullptr;
    if (!playing)
        return std::nullopt;
    return NamedStart{playing->name, playing->start};
}

// A drawer not yet made misses this call; it takes its scheme from the preferences when it is
// created.
void CDrawerPanels::ApplyColorScheme(int scheme)
{
    if (scheduleDrawer_)
        scheduleDrawer_->ApplyScheme(scheme);
    if (recordedDrawer_)
        recordedDrawer_->ApplyScheme(scheme);
}

CScheduleDrawer& CDrawerPanels::MakeScheduleDrawer()
{
    if (scheduleDrawer_)
        return *scheduleDrawer_;
    // The editor is picked once, at creation, so a later SetEventEditor doesn't reach a drawer
    // that already exists.
    CScheduleDrawerActions::EditEvent editEvent = eventEditor_;
    if (!editEvent)
        editEvent = [this](CSchedEvent& event) {
            // The lambda captures `this` and reads scheduleDrawer_ only when an event is edited.
            // At this point the pointer is still null and couldn't serve as the dialog's parent.
            CEventDialog dialog(controller_, prompter_, scheduleDrawer_.get());
            dialog.SetEvent(&event);
            return dialog.DoModal() == QDialog::Accepted;
        };
    scheduleDrawer_ = std::make_unique<CScheduleDrawer>(
        CScheduleDrawer::Services{scheduler_, host_, uiState_, prompter_, clock_, editEvent});
    scheduleDrawer_->CreateSkinned(&mainWindow_, uiState_.GetLargeGUI());
    scheduleDrawer_->ApplyScheme(ColorScheme());
    QObject::connect(scheduleDrawer_.get(), &CDrawerWindow::OtherDrawerRequested, &mainWindow_,
                     &CMainDlg::ShowRecordedDrawer);
    return *scheduleDrawer_;
}

CRecordedDrawer& CDrawerPanels::MakeRecordedDrawer()
{
    if (recordedDrawer_)
        return *recordedDrawer_;
    // Handed over as a function so that the drawer can ask for the state of the moment: true while
    // a scheduled event runs or the instant record button is latched.
    auto recording = [this] { return scheduler_.IsRunning() || mainWindow_.IsRecordLatched(); };
    recordedDrawer_ = std::make_unique<CRecordedDrawer>(
        CRecordedDrawer::Services{controller_, scheduler_, host_, uiState_, prompter_, recording});
    recordedDrawer_->CreateSkinned(&mainWindow_, uiState_.GetLargeGUI());
    recordedDrawer_->ApplyScheme(ColorScheme());
    QObject::connect(recordedDrawer_.get(), &CDrawerWindow::OtherDrawerRequested, &mainWindow_,
                     &CMainDlg::ShowScheduleDrawer);
    return *recordedDrawer_;
}

// Falls back to scheme 0 when the controller has no preferences.
int CDrawerPanels::ColorScheme() const
{
    CPreferences* preferences = controller_.GetPreferences();
    return preferences ? preferences->GetBkColor() : 0;
}

} // namespace korvo
