#include "ui/desktop/MainWindowPlayerHost.h"

#include "app/RadioController.h"
#include "schedule/Scheduler.h"
#include "ui/main/MainDlg.h"
#include "ui/main/MainWindowPanels.h"

namespace korvo {

CMainWindowPlayerHost::CMainWindowPlayerHost(CMainDlg& window, CRadioController& controller,
                                             CScheduler& scheduler, MainWindowPanels* panels)
    : window_(window), controller_(controller), scheduler_(scheduler), panels_(panels)
{
}

// The preset list's own rule: it is usable while the radio is open and no
// event or instant recording holds the tuning.
bool CMainWindowPlayerHost::PresetsSteppable()
{
    return controller_.IsConnected() && !scheduler_.IsRunning() && !window_.IsRecordLatched();
}

void CMainWindowPlayerHost::StepPreset(bool forward)
{
    window_.HandleShortcutKey(forward ? Qt::Key_Right : Qt::Key_Left, 1, 0);
}

std::optional<NamedStart> CMainWindowPlayerHost::PlayingRecord()
{
    return panels_ ? panels_->PlayingRecord() : std::nullopt;
}

void CMainWindowPlayerHost::Raise()
{
    window_.OnOpenWindow();
}

void CMainWindowPlayerHost::Quit()
{
    window_.OnExit();
}

} // namespace korvo
