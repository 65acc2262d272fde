#pragma once

// The names the privileged wake helper answers to on the system bus, shared
// by the helper, its client and the files installed for D-Bus and polkit
// (res/wake/), which must say the same.
namespace korvo::wake {

inline constexpr const char* kHelperService = "org.korvo.WakeHelper1";
inline constexpr const char* kHelperPath = "/org/korvo/WakeHelper1";
inline constexpr const char* kHelperInterface = "org.korvo.WakeHelper1";
inline constexpr const char* kHelperMethod = "SetWakeAlarm";
// The polkit action the helper checks for every caller.
inline constexpr const char* kSetAlarmAction = "org.korvo.WakeHelper1.set-wake-alarm";

// The helper's error replies.
inline constexpr const char* kErrorNotAuthorized = "org.korvo.WakeHelper1.Error.NotAuthorized";
inline constexpr const char* kErrorInvalidTime = "org.korvo.WakeHelper1.Error.InvalidTime";
inline constexpr const char* kErrorFailed = "org.korvo.WakeHelper1.Error.Failed";

// The RTC's wake alarm: seconds since 1970, 0 to clear.
inline constexpr const char* kRtcWakeAlarm = "/sys/class/rtc/rtc0/wakealarm";

} // namespace korvo::wake
