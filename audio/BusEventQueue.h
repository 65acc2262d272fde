#pragma once

#include "audio/GstPtr.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace korvo {

// Collects a pipeline's bus messages on the streaming threads that post them
// and hands them to the UI thread. Each message that is kept (end of stream,
// error, warning) goes into a bounded queue; the first one queued after the
// queue was emptied calls `wake`, which posts a drain task to the UI thread.
// The UI thread then takes the messages with Pop.
class BusEventQueue {
public:
    // Called on a streaming thread; returns whether a drain was scheduled.
    using Wake = std::function<bool()>;

    BusEventQueue();
    ~BusEventQueue();
    BusEventQueue(const BusEventQueue&) = delete;
    BusEventQueue& operator=(const BusEventQueue&) = delete;

    void Attach(GstElement* pipeline, Wake wake);
    // Stops watching the pipeline's bus and drops what is still queued.
    void Detach();
    bool Attached() const;

    // The oldest queued message, or null when empty.
    GstPtr<GstMessage> Pop();
    // Asks for a new drain the next time a message arrives (after a wake
    // that could not be delivered).
    void Rearm();

    // Number of end-of-stream messages seen since Attach; lets a caller wait
    // (bounded) until the sinks have the end of the stream.
    std::uint64_t EosCount() const;
    bool WaitForEos(std::uint64_t seenBefore, std::chrono::milliseconds timeout) const;

    static constexpr std::size_t kMaxQueued = 256;

private:
    struct State;
    std::shared_ptr<State> state_;
    GstPtr<GstElement> pipeline_;
};

} // namespace korvo
