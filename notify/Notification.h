#pragma once

#include <cstdint>
#include <string>

namespace korvo {

// Codes observers decide by. Names travel with them for readability only.
namespace NotifyCode {
inline constexpr std::uint16_t FrequencyChanged = 1001;
inline constexpr std::uint16_t BandChanged = 1002;
inline constexpr std::uint16_t DeviceRemoved = 1003;
inline constexpr std::uint16_t DeviceArrived = 1004;
inline constexpr std::uint16_t SearchComplete = 1005;

inline constexpr std::uint16_t VolumeChanged = 2001;
inline constexpr std::uint16_t BalanceChanged = 2002;
inline constexpr std::uint16_t BroadcastPortChanged = 2003;
inline constexpr std::uint16_t PresetTuned = 2005;
inline constexpr std::uint16_t PlaybackStarted = 2006;
inline constexpr std::uint16_t PlaybackStopped = 2007;
inline constexpr std::uint16_t RecordingStarting = 2008;
inline constexpr std::uint16_t RecordingStarted = 2009;
inline constexpr std::uint16_t RecordingReserved = 2010; // never raised; treated like 2011
inline constexpr std::uint16_t RecordingStopped = 2011;
inline constexpr std::uint16_t AudioPaused = 2012;
inline constexpr std::uint16_t AudioResumed = 2013;
// Time shift went off by itself (its buffer's disk is full); listening goes
// on live and the engine's TimeShiftFailure says why.
inline constexpr std::uint16_t TimeShiftStopped = 2014;

inline constexpr std::uint16_t EventStarting = 3001;
inline constexpr std::uint16_t EventStarted = 3002;
inline constexpr std::uint16_t EventEnded = 3003;
inline constexpr std::uint16_t EventCutShort = 3004;
inline constexpr std::uint16_t EventFailed = 3005;
// An event whose whole time passed unseen (the computer slept, or no Korvo
// ran); the value is the id of its copy in the scheduler's missed list.
inline constexpr std::uint16_t EventMissed = 3006;

inline constexpr std::uint16_t RecordedAdded = 4001;
inline constexpr std::uint16_t RecordedRemoved = 4002;
} // namespace NotifyCode

namespace NotifyName {
inline constexpr const char* FrequencyChanged = "Frequency Changed";
inline constexpr const char* BandChanged = "Band Changed";
inline constexpr const char* ConnectivityChanged = "Connectivity Changed";
inline constexpr const char* SearchComplete = "Search Complete";
inline constexpr const char* AudioPropChanged = "Audio Prop Changed";
inline constexpr const char* SchedulerEvent = "SchedulerEvent";
} // namespace NotifyName

// One change, sent by a subject to each of its observers and destroyed after.
class CNotification {
public:
    CNotification(std::string name, std::uint16_t code) : name(std::move(name)), code(code) {}
    virtual ~CNotification() = default;

    std::string name;
    std::uint16_t code;
};

// A notification with one 32-bit value whose meaning depends on the class.
class CValueNotification : public CNotification {
public:
    CValueNotification(std::string name, std::uint16_t code, std::int32_t value)
        : CNotification(std::move(name), code), value(value)
    {
    }
    std::int32_t value;
};

class CFrequencyNotification final : public CValueNotification {
public:
    explicit CFrequencyNotification(std::int32_t kHz)
        : CValueNotification(NotifyName::FrequencyChanged, NotifyCode::FrequencyChanged, kHz)
    {
    }
};

class CBandNotification final : public CValueNotification {
public:
    explicit CBandNotification(std::int32_t band)
        : CValueNotification(NotifyName::BandChanged, NotifyCode::BandChanged, band)
    {
    }
};

class CConnectivityNotification final : public CNotification {
public:
    explicit CConnectivityNotification(std::uint16_t code)
        : CNotification(NotifyName::ConnectivityChanged, code)
    {
    }
};

class CAudioPropNotification final : public CValueNotification {
public:
    CAudioPropNotification(std::uint16_t code, std::int32_t value = 0)
        : CValueNotification(NotifyName::AudioPropChanged, code, value)
    {
    }
};

class CSchedulerNotification final : public CValueNotification {
public:
    CSchedulerNotification(std::uint16_t code, std::int32_t value)
        : CValueNotification(NotifyName::SchedulerEvent, code, value)
    {
    }
};

class CRecordedNotification final : public CValueNotification {
public:
    CRecordedNotification(std::uint16_t code, std::int32_t value)
        : CValueNotification(NotifyName::SchedulerEvent, code, value)
    {
    }
};

} // namespace korvo
