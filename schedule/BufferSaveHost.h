#pragma once

#include "audio/BufferSaveTypes.h"
#include "platform/ResultCodes.h"

#include <optional>

namespace korvo {

class CRadioController;

// What a save out of the time-shift buffer needs of the audio engine: the
// stored span, and a save that runs on its own thread (CAudioEngine's
// operations of the same names). UI thread only.
class IBufferSaveHost {
public:
    virtual ~IBufferSaveHost() = default;
    virtual std::optional<TimeShiftSpan> GetTimeShiftSpan() const = 0;
    virtual HResult StartBufferSave(BufferSaveOrder order) = 0;
    virtual void StopBufferSave() = 0;
    virtual BufferSaveProgress GetBufferSaveProgress() const = 0;
};

// The engine of the program's controller.
class CControllerBufferSaveHost final : public IBufferSaveHost {
public:
    explicit CControllerBufferSaveHost(CRadioController& controller) : controller_(controller) {}
    std::optional<TimeShiftSpan> GetTimeShiftSpan() const override;
    HResult StartBufferSave(BufferSaveOrder order) override;
    void StopBufferSave() override;
    BufferSaveProgress GetBufferSaveProgress() const override;

private:
    CRadioController& controller_;
};

} // namespace korvo
