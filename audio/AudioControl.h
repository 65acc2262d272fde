#pragma once

#include "audio/GstPtr.h"
#include "platform/ResultCodes.h"

#include <cstdint>

namespace korvo {

// Volume and balance of the branch that plays: a `volume` element and an
// `audiopanorama` element. Volume is in hundredths of a decibel (0 full,
// -10000 silent), balance from -10000 (left only) to 10000 (right only).
class AudioControl {
public:
    AudioControl() = default;
    AudioControl(GstElement* volume, GstElement* panorama); // takes references
    ~AudioControl() = default;
    AudioControl(const AudioControl&) = delete;
    AudioControl& operator=(const AudioControl&) = delete;

    void Reset(GstElement* volume = nullptr, GstElement* panorama = nullptr);
    bool Present() const { return volume_ != nullptr; }

    HResult PutVolume(std::int32_t volume);
    HResult GetVolume(std::int32_t& volume) const;
    HResult PutBalance(std::int32_t balance);
    HResult GetBalance(std::int32_t& balance) const;

    static constexpr std::int32_t kSilent = -10000;
    static double ToLinear(std::int32_t volume);
    static std::int32_t FromLinear(double linear);

private:
    GstPtr<GstElement> volume_;
    GstPtr<GstElement> panorama_;
};

} // namespace korvo
