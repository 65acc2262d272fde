/*
 * Turns scheduler and controller notifications into desktop notices, but only for what happens
 * while the window is hidden. Update filters the notifications and passes scheduler events to
 * OnSchedulerEvent, which follows one event from EventStarting to EventEnded. What it notes at the
 * start decides which later notices go out, so EventStarting has to arrive before the others.
 */
#include "ui/desktop/DesktopNotifier.h"

#include "app/RadioController.h"
#include "notify/Notification.h"
#include "schedule/SchedEvent.h"
#include "schedule/Scheduler.h"
#include "ui/desktop/MediaPlayerModel.h"
#include "ui/main/MainMessages.h"

#include <filesystem>

namespace korvo {

// The attachments are declared last in the class, so they are destroyed first, before the fields
// that Update reads.
CDesktopNotifier::CDesktopNotifier(CRadioController& controller, CScheduler& scheduler,
                                   std::function<bool()> windowHidden, NotificationSender& sender)
    : controller_(controller), scheduler_(scheduler), windowHidden_(std::move(windowHidden)), sender_(sender)
{
    controllerAttachment_.Reset(&controller, this);
    schedulerAttachment_.Reset(&scheduler, this);
}

DesktopNotice CDesktopNotifier::Started(const std::string& name, const std::string& station, bool recording)
{
    return {recording ? "Recording started" : "Scheduled event started", name + " on " + station};
}

// The file name is used only for a recording; otherwise the body is just the event's name.
DesktopNotice CDesktopNotifier::Ended(const std::string& name, const std::string& fileName, bool recording)
{
    if (!recording)
        return {"Scheduled event ended", name};
    return {"Recording ended", name + ": saved as " + fileName};
}

DesktopNotice CDesktopNotifier::Failed(const std::string& name, const std::string& station)
{
    return {"Scheduled event could not start", name + " on " + station + "\n" + MainMessages::kEventFailed};
}

DesktopNotice CDesktopNotifier::Unplugged()
{
    return {"Receiver unplugged during a recording", MainMessages::kDisconnected};
}

// True also for an event that began in the tray after the window has come back. An empty
// windowHidden_ counts as a visible window.
bool CDesktopNotifier::Away() const
{
    return eventAway_ || (windowHidden_ && windowHidden_());
}

std::string CDesktopNotifier::StationOf(const CSchedEvent& event)
{
    std::string label;
    FormatStationLabel(*controller_.GetPreferences(), event.frequency, event.band, label);
    return MediaPlayerRules::StationTitle(label);
}

void CDesktopNotifier::Update(CNotification* notification)
{
    // Null for a notification that carries no value; the event id is then passed on as 0.
    const auto* valued = dynamic_cast<const CValueNotification*>(notification);
    switch (notification->code) {
    case NotifyCode::EventStarting:
    case NotifyCode::EventStarted:
    case NotifyCode::EventFailed:
    case NotifyCode::EventEnded:
        if (notification->name == NotifyName::SchedulerEvent)
            OnSchedulerEvent(notification->code, valued ? valued->value : 0);
        break;
    case NotifyCode::DeviceRemoved:
        // Heard before the window closes the radio and stops the event.
        if (Away() && (controller_.IsRecording() || scheduler_.IsRunning()))
            sender_.Send(Unplugged());
        break;
    default:
        break;
    }
}

void CDesktopNotifier::OnSchedulerEvent(int code, int id)
{
    const CSchedEvent* event = scheduler_.FindEvent(id);
    switch (code) {
    case NotifyCode::EventStarting:
        // Asked once and kept, because the window may show itself as the event begins.
        eventAway_ = windowHidden_ && windowHidden_();
        startAnnounced_ = false;
        // Name and kind are copied now, so the closing notice doesn't depend on finding the event
        // again.
        eventRecords_ = event && event->record;
        eventName_ = event ? event->name : std::string();
        break;
    case NotifyCode::EventStarted:
        if (eventAway_ && event) {
            sender_.Send(Started(event->name, StationOf(*event), event->record));
            startAnnounced_ = true;
        }
        break;
    case NotifyCode::EventFailed:
        if (eventAway_ && event)
            sender_.Send(Failed(event->name, StationOf(*event)));
        break;
    case NotifyCode::EventEnded:
        // An end is announced only if the start was.
        if (startAnnounced_) {
            // Without a recorded entry the notice falls back to the plain "Scheduled event ended".
            // Otherwise only the last path part is shown: /music/Jazz.mp3 gives Jazz.mp3.
            const CSchedEvent* record = eventRecords_ ? scheduler_.GetLastRecorded() : nullptr;
            const std::string file =
                record ? std::filesystem::path(record->location).filename().string() : std::string();
            sender_.Send(Ended(eventName_, file, record != nullptr));
        }
        eventAway_ = startAnnounced_ = false;
        break;
    default:
        break;
    }
}

} // namespace korvo
