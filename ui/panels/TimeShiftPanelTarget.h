#pragma once

#include "platform/ResultCodes.h"

namespace korvo {

class CRadioController;

// What the time-shift panel steers: the audio engine's position and pause,
// and the facts its controls' states follow. CControllerTimeShiftTarget puts
// the radio controller behind it; tests record the calls.
class ITimeShiftPanelTarget {
public:
    virtual ~ITimeShiftPanelTarget() = default;
    virtual double GetPositionPercent() = 0;
    virtual void SetPositionPercent(double percent) = 0;
    // Announces the pause or the resume when the engine took it.
    virtual HResult Pause(bool pause) = 0;
    virtual bool IsConnected() = 0;
    virtual bool IsPlaybackOpen() = 0;
    virtual bool IsPlayingOtherFile() = 0;
    // The length of what the slider spans in seconds: the file being played,
    // else the time-shift buffer; 0 when unknown.
    virtual double SpanSeconds() = 0;
};

class CControllerTimeShiftTarget final : public ITimeShiftPanelTarget {
public:
    explicit CControllerTimeShiftTarget(CRadioController& controller) : controller_(controller) {}
    double GetPositionPercent() override;
    void SetPositionPercent(double percent) override;
    HResult Pause(bool pause) override;
    bool IsConnected() override;
    bool IsPlaybackOpen() override;
    bool IsPlayingOtherFile() override;
    double SpanSeconds() override;

private:
    CRadioController& controller_;
};

} // namespace korvo
