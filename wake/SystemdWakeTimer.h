#pragma once

#include <QDBusConnection>
#include <cstdint>
#include <string>

namespace korvo::wake {

// A wake-up through the user's systemd manager: a transient timer unit
// "korvo-wake-<time>.timer" with WakeSystem=true that elapses at the wake
// time and starts a service that does nothing. systemd grants a local
// session the right to wake the machine from version 254 on; an older
// manager accepts the timer but never wakes, so it counts as unsupported.
class SystemdWakeTimer {
public:
    static constexpr int kFirstWakingVersion = 254;

    explicit SystemdWakeTimer(QDBusConnection userBus);

    // Starts the timer for `wakeAt` (seconds since 1970), then stops every
    // other Korvo wake timer, so there is never a moment without one. False
    // with the reason when the manager is missing, too old or refuses.
    bool Arm(std::int64_t wakeAt, std::string& why);
    // Stops every Korvo wake timer. False when the manager is missing or too
    // old (there is nothing of ours to stop then).
    bool Clear(std::string& why);

    // The unit name for a wake time, and its calendar time as systemd reads
    // it ("2026-12-15 16:58:00 UTC").
    static std::string TimerName(std::int64_t wakeAt);
    static std::string CalendarTime(std::int64_t wakeAt);

private:
    bool IsSupported(std::string& why);
    bool ListTimers(std::vector<std::string>& names, std::string& why);
    bool StartTimer(std::int64_t wakeAt, std::string& why);
    void StopUnit(const std::string& name);

    QDBusConnection bus_;
};

} // namespace korvo::wake
