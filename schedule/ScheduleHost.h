#pragma once

#include "audio/CodecFormat.h"
#include "platform/Band.h"
#include "platform/ResultCodes.h"

#include <string>

namespace korvo {

// What the scheduler needs of the radio controller and its audio engine.
// The controller implements it (directly or through a thin adapter); tests
// put a recording fake in its place. Every call happens on the UI thread.
// Names and signatures are those of the radio (CUsbRadio), the engine
// (CAudioInterface) and the controller, so that in a controller deriving
// from them and from this one a single override serves both.
class IScheduleHost {
public:
    virtual ~IScheduleHost() = default;

    // Radio side.
    virtual bool IsConnected() = 0;
    virtual HResult Open() = 0;
    virtual void SetBand(Band band) = 0;
    virtual void SetFrequency(int kHz) = 0;
    virtual HResult Tune() = 0;
    // Remembers band, frequency, mute and the recording source around an
    // event; RestoreRadioState tunes back, restores mute and, only when it
    // differs, the recording source.
    virtual void SaveRadioState() = 0;
    virtual void RestoreRadioState() = 0;
    // "%s (%s %s)": the preset name (if any), the frequency text, the band.
    virtual std::string FormatStationLabel(int kHz, Band band) = 0;
    // The station an instant recording records: the radio's band and
    // frequency, and the preset tuned last (-1 none).
    virtual Band GetBand() = 0;
    virtual int GetFrequency() = 0;
    virtual int GetCurrentPreset() = 0;

    // Audio side.
    virtual bool GetRecordFromTimeShift() const = 0;
    virtual HResult SetRecordFromTimeShift(bool on) = 0;
    virtual void SetMute(bool mute) = 0;
    virtual void SetAttribute(const std::string& name, const std::string& value) = 0;
    // StartRecording is the controller's: it also stores the path as the
    // last recording folder and announces the start.
    virtual HResult StartRecording(const std::string& path, const CodecFormat* format, bool broadcast) = 0;
    virtual HResult StartBroadcast(const CodecFormat* format) = 0;
    virtual HResult EndRecording(bool alsoEndPlayback) = 0;
    // A recorded file playing instead of the radio (ended before an instant
    // recording starts), and the time-shift position.
    virtual bool IsPlaybackOpen() const = 0;
    virtual HResult EndPlayback() = 0;
    virtual void SetPositionPercent(double percent) = 0;

    // Recording formats of the engine's list: exact, case-sensitive lookup
    // by description (none when unknown), and the default format.
    virtual const CodecFormat* FindFormat(const std::string& description) = 0;
    virtual const CodecFormat* GetDefaultFormat() = 0;

    // Recording locations: the folder (0-2) or file (3) of a location index,
    // empty when there is none; and "wav"/"wma"/"" for a format kind.
    virtual std::string ResolveRecordLocation(int location) = 0;
    virtual std::string DefaultExtension(int formatKind) const = 0;
    // Why ResolveRecordLocation gives no folder for `location`, in words
    // for the user.
    virtual std::string WhyNoRecordLocation(int location)
    {
        return "There is no folder for recording place " + std::to_string(location) + ".";
    }
};

} // namespace korvo
