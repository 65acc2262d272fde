#pragma once

#include "platform/ResultCodes.h"

#include <functional>

namespace korvo {

class OneShotTimer;

// Puts off the writes of a settings file so that a burst of changes (every
// step of a moving volume knob) costs one write: the first change after a
// write starts the timer, and the file is written once when it fires,
// kDelayMs later, with everything changed until then. A crash therefore
// loses at most the last second of changes. Flush writes a pending change at
// once; the owner calls it where the file must be current (exit, sleep,
// before a recording starts). Without a timer every change is written at
// once. UI thread only.
class CSaveCoalescer {
public:
    static constexpr int kDelayMs = 1000;
    using Write = std::function<HResult()>;

    // `timer` (may be null) must outlive the coalescer.
    CSaveCoalescer(Write write, OneShotTimer* timer);
    ~CSaveCoalescer();
    CSaveCoalescer(const CSaveCoalescer&) = delete;
    CSaveCoalescer& operator=(const CSaveCoalescer&) = delete;

    // Something changed. S_OK while the write waits; the write's result
    // when it happens at once (no timer).
    HResult Changed();
    // Writes the pending change now; S_OK when none is pending.
    HResult Flush();
    bool Pending() const { return pending_; }

private:
    HResult WriteNow();

    Write write_;
    OneShotTimer* timer_;
    bool pending_ = false;
};

} // namespace korvo
