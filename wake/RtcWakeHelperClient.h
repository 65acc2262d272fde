#pragma once

#include <QDBusConnection>
#include <cstdint>
#include <string>

namespace korvo::wake {

// Asks the privileged helper on the system bus (started by the bus on
// demand) to set the RTC wake alarm, or to clear it with 0.
class RtcWakeHelperClient {
public:
    explicit RtcWakeHelperClient(QDBusConnection systemBus);

    // False with the helper's or the bus's reason when the alarm is not set.
    bool SetAlarm(std::int64_t alarm, std::string& why);

private:
    QDBusConnection bus_;
};

} // namespace korvo::wake
