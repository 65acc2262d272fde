#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

namespace korvo {

// Tells a listener that stopped reading from one that is merely slow or has
// nothing to read: a listener is stalled when data has waited for it in the
// kernel (unsent > 0) while the bytes it acknowledged did not grow, for the
// whole stall limit. A pause of the stream (nothing unsent) never counts.
// Times come from the caller, so tests drive them.
class ListenerStallWatch {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit ListenerStallWatch(std::chrono::milliseconds limit) : limit_(limit) {}

    void SetLimit(std::chrono::milliseconds limit) { limit_ = limit; }
    // A listener's counters at `now`; true when it is stalled.
    bool Observe(int fd, std::uint64_t acknowledged, std::uint64_t unsent, TimePoint now);
    // Forgets listeners not in `current` (gone, their descriptors reusable).
    void Keep(const std::vector<int>& current);
    void Forget(int fd) { progress_.erase(fd); }

private:
    struct Progress {
        std::uint64_t acknowledged = 0;
        TimePoint since;
    };

    std::chrono::milliseconds limit_;
    std::map<int, Progress> progress_;
};

} // namespace korvo
