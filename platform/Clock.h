#pragma once

#include <atomic>
#include <cstdint>

namespace korvo {

// Wall-clock time in whole seconds since 1970 (UTC). Local-time conversions
// use the C library and therefore TZ.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now() const = 0;
    // Milliseconds since 1970, for timers that aim at a given second. A clock
    // that knows only whole seconds is at the start of its second.
    virtual std::int64_t nowMs() const { return now() * 1000; }
};

class SystemClock final : public Clock {
public:
    std::int64_t now() const override;
    std::int64_t nowMs() const override;
};

// A clock that stands still until the test sets or advances it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::int64_t start = 0) : now_(start) {}
    std::int64_t now() const override { return now_.load(); }
    void set(std::int64_t t) { now_.store(t); }
    void advance(std::int64_t seconds) { now_.fetch_add(seconds); }

private:
    std::atomic<std::int64_t> now_;
};

} // namespace korvo
