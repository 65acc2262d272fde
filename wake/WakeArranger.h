#pragma once

#include "wake/RtcWakeHelperClient.h"
#include "wake/SystemdWakeTimer.h"

#include <QDBusConnection>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korvo {
class Clock;
}

namespace korvo::wake {

// How the current wake-up is held.
enum class WakeWay {
    None,         // nothing armed
    SystemdTimer, // a transient timer of the user's systemd manager
    RtcHelper,    // the RTC alarm, set by the privileged helper
};

// Keeps one wake-up armed a little before the next scheduled start: through
// the user's systemd manager where it can wake the machine, otherwise
// through the privileged RTC helper. Each Arrange replaces what was armed
// before; when neither way works, the user is told once. UI thread only;
// the calls block briefly on the buses.
class WakeArranger {
public:
    WakeArranger(const Clock& clock, QDBusConnection userBus = QDBusConnection::sessionBus(),
                 QDBusConnection systemBus = QDBusConnection::systemBus());

    // Arms a wake-up for the event starting at `nextStart` (seconds since
    // 1970), or clears the wake-up when nothing is due.
    WakeWay Arrange(std::optional<std::int64_t> nextStart);

    WakeWay Way() const { return way_; }
    // The time the machine is to wake, when a wake-up is armed.
    std::optional<std::int64_t> WakeAt() const { return wakeAt_; }

    // True exactly once: at the first call after a wake-up was due and
    // neither way could arrange it. The reason stays in UnavailableReason.
    bool TakeUnavailableNotice();
    const std::string& UnavailableReason() const { return unavailableReason_; }
    // Called once, when that first happens, with the text for the user.
    void SetUnavailableHandler(std::function<void(const std::string&)> handler);
    // The text for the user.
    std::string UnavailableMessage() const;

private:
    void Arm(std::int64_t wakeAt);
    void Clear();
    void ReportUnavailable(const std::string& why);

    const Clock& clock_;
    SystemdWakeTimer systemd_;
    RtcWakeHelperClient helper_;
    WakeWay way_ = WakeWay::None;
    std::optional<std::int64_t> wakeAt_;
    bool requested_ = false; // a request has been carried out (dedupes repeats)
    bool unavailable_ = false;
    bool noticeTaken_ = false;
    std::string unavailableReason_;
    std::function<void(const std::string&)> onUnavailable_;
};

} // namespace korvo::wake
