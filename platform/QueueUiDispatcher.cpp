/*
 * Tasks are appended under the mutex and taken from the front, so they run in posting order on
 * whichever thread drains.
 */
#include "platform/QueueUiDispatcher.h"

#include <chrono>

namespace korvo {

void QueueUiDispatcher::post(Task task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    queued_.notify_all();
}

int QueueUiDispatcher::drain()
{
    int ran = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty())
                return ran;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs with the mutex released, so a task may call post() itself without deadlock.
        task();
        ++ran;
    }
}

int QueueUiDispatcher::waitAndDrain(int timeoutMs)
{
    {
        std::unique_lock lock(mutex_);
        // The outcome is ignored: after a time-out with an empty queue, drain() returns 0.
        queued_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !tasks_.empty(); });
    }
    return drain();
}

std::size_t QueueUiDispatcher::pending() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

} // namespace korvo
