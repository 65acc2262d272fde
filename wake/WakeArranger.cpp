#include "wake/WakeArranger.h"

#include "platform/Clock.h"
#include "wake/WakeTime.h"

namespace korvo::wake {

WakeArranger::WakeArranger(const Clock& clock, QDBusConnection userBus, QDBusConnection systemBus)
    : clock_(clock), systemd_(std::move(userBus)), helper_(std::move(systemBus))
{
}

WakeWay WakeArranger::Arrange(std::optional<std::int64_t> nextStart)
{
    const std::optional<std::int64_t> wakeAt =
        nextStart ? WakeTimeFor(*nextStart, clock_.now()) : std::optional<std::int64_t>();
    // The schedule is saved far more often than its next start changes.
    if (requested_ && wakeAt == wakeAt_ && (way_ != WakeWay::None || !wakeAt))
        return way_;
    requested_ = true;
    if (wakeAt)
        Arm(*wakeAt);
    else
        Clear();
    return way_;
}

void WakeArranger::Arm(std::int64_t wakeAt)
{
    const WakeWay before = way_;
    std::string systemdWhy, helperWhy, ignored;
    if (systemd_.Arm(wakeAt, systemdWhy)) {
        // An alarm this program set through the helper would wake for nothing.
        if (before == WakeWay::RtcHelper)
            helper_.SetAlarm(0, ignored);
        way_ = WakeWay::SystemdTimer;
    } else if (!IsAcceptableAlarm(wakeAt, clock_.now())) {
        // Further ahead than the RTC alarm may be set: nothing can be armed
        // yet, and the next change of the schedule arms it when it is near.
        helper_.SetAlarm(0, ignored);
        way_ = WakeWay::None;
    } else if (helper_.SetAlarm(wakeAt, helperWhy)) {
        if (before == WakeWay::SystemdTimer)
            systemd_.Clear(ignored);
        way_ = WakeWay::RtcHelper;
    } else {
        way_ = WakeWay::None;
        ReportUnavailable(systemdWhy + "; " + helperWhy);
    }
    wakeAt_ = wakeAt;
}

void WakeArranger::Clear()
{
    std::string why;
    // The RTC alarm is cleared where systemd cannot be used (an alarm may be
    // left from an earlier run) or where this program set it itself.
    const bool systemdCleared = systemd_.Clear(why);
    if (!systemdCleared || way_ == WakeWay::RtcHelper)
        helper_.SetAlarm(0, why);
    way_ = WakeWay::None;
    wakeAt_.reset();
}

void WakeArranger::ReportUnavailable(const std::string& why)
{
    if (unavailable_)
        return;
    unavailable_ = true;
    unavailableReason_ = why;
    if (onUnavailable_)
        onUnavailable_(UnavailableMessage());
}

bool WakeArranger::TakeUnavailableNotice()
{
    if (!unavailable_ || noticeTaken_)
        return false;
    noticeTaken_ = true;
    return true;
}

void WakeArranger::SetUnavailableHandler(std::function<void(const std::string&)> handler)
{
    onUnavailable_ = std::move(handler);
}

std::string WakeArranger::UnavailableMessage() const
{
    return "Korvo cannot wake this computer for scheduled recordings; keep it awake while an event is due (" +
           unavailableReason_ + ").";
}

} // namespace korvo::wake
