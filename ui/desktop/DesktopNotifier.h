#pragma once

#include "notify/Attachment.h"
#include "notify/Observer.h"
#include "ui/desktop/NotificationSender.h"

#include <functional>
#include <string>

namespace korvo {

class CRadioController;
class CScheduler;
class CSchedEvent;

// Tells the desktop what happens while the main window is out of sight in
// the notification area: a scheduled event started, ended (with the file it
// wrote) or could not start, and the receiver was pulled out during a
// recording. An event that begins while the window waits in the tray is
// followed to its end even though the window comes back when it begins.
//
// Attach it before the main window initialises: it must see each event
// begin while the window is still in the tray.
class CDesktopNotifier final : public CObserver {
public:
    CDesktopNotifier(CRadioController& controller, CScheduler& scheduler, std::function<bool()> windowHidden,
                     NotificationSender& sender);

    void Update(CNotification* notification) override;

    // The texts, for the program and its tests.
    static DesktopNotice Started(const std::string& name, const std::string& station, bool recording);
    static DesktopNotice Ended(const std::string& name, const std::string& fileName, bool recording);
    static DesktopNotice Failed(const std::string& name, const std::string& station);
    static DesktopNotice Unplugged();

private:
    void OnSchedulerEvent(int code, int id);
    std::string StationOf(const CSchedEvent& event);
    bool Away() const;

    CRadioController& controller_;
    CScheduler& scheduler_;
    std::function<bool()> windowHidden_;
    NotificationSender& sender_;

    // The event that runs began while the window was in the tray.
    bool eventAway_ = false;
    bool startAnnounced_ = false;
    bool eventRecords_ = false;
    std::string eventName_;

    CAttachment controllerAttachment_;
    CAttachment schedulerAttachment_;
};

} // namespace korvo
