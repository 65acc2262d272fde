#pragma once

#include "audio/GstPtr.h"
#include "platform/ResultCodes.h"

#include <cstdint>
#include <memory>

namespace korvo {

// What the engine calls of the time-shift buffer: size and quality after
// insertion, then pause and position at any time while it is in a running
// or paused pipeline.
class ICircBufControl {
public:
    virtual ~ICircBufControl() = default;
    virtual HResult SetBufferSize(std::uint32_t bytes) = 0;
    virtual HResult SetQuality(std::uint32_t value) = 0;
    virtual HResult SetPaused(bool paused) = 0;
    virtual HResult GetPositionPercent(double& percent) = 0;
    virtual HResult SetPositionPercent(double percent) = 0;
};

// ICircBufControl over the CircBuf element's properties. Holds a reference
// to the element.
class GstCircBufControl final : public ICircBufControl {
public:
    // Null when the element lacks the control properties.
    static std::unique_ptr<GstCircBufControl> Create(GstElement* element);

    HResult SetBufferSize(std::uint32_t bytes) override;
    HResult SetQuality(std::uint32_t value) override;
    HResult SetPaused(bool paused) override;
    HResult GetPositionPercent(double& percent) override;
    HResult SetPositionPercent(double percent) override;

private:
    explicit GstCircBufControl(GstElement* element);
    GstPtr<GstElement> element_;
};

} // namespace korvo
