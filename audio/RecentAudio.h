#pragma once

#include "audio/GstPtr.h"

#include <cstdint>
#include <deque>
#include <functional>

namespace korvo {

// The last seconds of the captured audio, copied as it passes. An encoder
// that starts for a new listener is handed them first, so that listener's
// player fills its buffer at once instead of waiting for the seconds of
// audio it wants before it sounds (a browser holds back about three).
class CRecentAudio {
public:
    explicit CRecentAudio(std::uint64_t keepNs) : keepNs_(keepNs) {}

    // Keeps a copy of `sample` (the capture's buffers go back at once) and
    // lets go of what is older than the span kept.
    void Add(GstSample* sample);
    // The samples kept, oldest first.
    void ForEach(const std::function<void(GstSample*)>& visit) const;
    std::uint64_t HeldNs() const { return heldNs_; }
    void Clear();

private:
    struct Held {
        GstPtr<GstSample> sample;
        std::uint64_t durationNs;
    };
    std::uint64_t keepNs_;
    std::deque<Held> samples_;
    std::uint64_t heldNs_ = 0;
};

} // namespace korvo
