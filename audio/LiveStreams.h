#pragma once

#include "audio/LiveFormat.h"
#include "audio/StreamEncoder.h"

#include <array>
#include <memory>
#include <mutex>

namespace korvo {

// The open-format encoders of a broadcast, one per format, each running only
// while someone listens to it: the first listener starts it, and the
// broadcast server stops it once its last listener has gone. However many
// listen, each format is encoded once.
class CLiveStreams {
public:
    CLiveStreams() = default;
    ~CLiveStreams();
    CLiveStreams(const CLiveStreams&) = delete;
    CLiveStreams& operator=(const CLiveStreams&) = delete;

    // The sink of `format`'s running encoder, started now if need be; null
    // when it cannot start (a missing plug-in).
    GstElement* Acquire(LiveFormat format);
    // Stops `format`'s encoder; its sink lets go of its listeners.
    void Release(LiveFormat format);
    void ReleaseAll();
    bool IsRunning(LiveFormat format) const;
    // Hands captured audio to every running encoder; any thread.
    void Push(GstSample* sample);

private:
    mutable std::mutex mutex_;
    std::array<std::unique_ptr<CStreamEncoder>, kLiveFormatCount> encoders_;
};

} // namespace korvo
