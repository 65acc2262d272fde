#pragma once

#include <functional>

namespace korvo {

// A timer that runs one task once, some milliseconds from now, on the UI
// thread: how a later piece of work (a coalesced settings write) is put off
// without a thread of its own. QtOneShotTimer is the real one; tests fire a
// ManualOneShotTimer themselves.
class OneShotTimer {
public:
    using Task = std::function<void()>;

    virtual ~OneShotTimer() = default;
    // Runs `task` once, `ms` from now; a task still waiting is dropped.
    virtual void Start(int ms, Task task) = 0;
    // Drops the waiting task, if any.
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// A timer that waits until the test fires it.
class ManualOneShotTimer final : public OneShotTimer {
public:
    void Start(int ms, Task task) override
    {
        lastMs_ = ms;
        task_ = std::move(task);
        ++starts_;
    }
    void Stop() override { task_ = nullptr; }
    bool IsActive() const override { return static_cast<bool>(task_); }

    // Runs the waiting task as if its time had come; false when none waits.
    bool Fire()
    {
        if (!task_)
            return false;
        Task task = std::move(task_);
        task_ = nullptr;
        task();
        return true;
    }
    int LastMs() const { return lastMs_; }
    int Starts() const { return starts_; }

private:
    Task task_;
    int lastMs_ = 0;
    int starts_ = 0;
};

} // namespace korvo
