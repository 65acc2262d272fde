#pragma once

#include "schedule/ScheduleHost.h"

namespace korvo {

class CRadioController;
class Prompter;

// The scheduler's view of the program's radio controller: every call goes
// straight to the controller (or, for recording locations, to the location
// rules with the controller's preferences).
class CControllerScheduleHost final : public IScheduleHost {
public:
    // `prompter` answers location 3 (a file chosen in a dialog); none: no file.
    explicit CControllerScheduleHost(CRadioController& controller, Prompter* prompter = nullptr);

    bool IsConnected() override;
    HResult Open() override;
    void SetBand(Band band) override;
    void SetFrequency(int kHz) override;
    HResult Tune() override;
    void SaveRadioState() override;
    void RestoreRadioState() override;
    std::string FormatStationLabel(int kHz, Band band) override;
    Band GetBand() override;
    int GetFrequency() override;
    int GetCurrentPreset() override;

    bool GetRecordFromTimeShift() const override;
    HResult SetRecordFromTimeShift(bool on) override;
    void SetMute(bool mute) override;
    void SetAttribute(const std::string& name, const std::string& value) override;
    HResult StartRecording(const std::string& path, const CodecFormat* format, bool broadcast) override;
    HResult StartBroadcast(const CodecFormat* format) override;
    HResult EndRecording(bool alsoEndPlayback) override;
    bool IsPlaybackOpen() const override;
    HResult EndPlayback() override;
    void SetPositionPercent(double percent) override;
    const CodecFormat* FindFormat(const std::string& description) override;
    const CodecFormat* GetDefaultFormat() override;

    std::string ResolveRecordLocation(int location) override;
    std::string WhyNoRecordLocation(int location) override;
    std::string DefaultExtension(int formatKind) const override;

private:
    CRadioController& controller_;
    Prompter* prompter_;
};

} // namespace korvo
