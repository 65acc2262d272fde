#pragma once

#include "platform/UiDispatcher.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace korvo {

// A UiDispatcher for tests and headless loops: tasks wait in a queue until
// the owning thread drains it. Thread-safe for posting.
class QueueUiDispatcher final : public UiDispatcher {
public:
    void post(Task task) override;

    // Runs every task queued so far (and those they post); returns how many ran.
    int drain();
    // Waits until at least one task is queued or `timeoutMs` passes (a
    // safety bound for tests waiting on another thread, not a clock), then drains.
    int waitAndDrain(int timeoutMs);
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Task> tasks_;
};

} // namespace korvo
