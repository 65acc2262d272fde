/*
 * Remembers, per descriptor, when the acknowledged count last changed or nothing was waiting, and
 * reports a stall once that moment is at least the limit ago.
 */
#include "audio/ListenerStallWatch.h"

#include <algorithm>

namespace korvo {

bool ListenerStallWatch::Observe(int fd, std::uint64_t acknowledged, std::uint64_t unsent, TimePoint now)
{
    auto [it, added] = progress_.try_emplace(fd, Progress{acknowledged, now});
    Progress& p = it->second;
    if (added || unsent == 0 || acknowledged != p.acknowledged) {
        p = {acknowledged, now};
        return false;
    }
    return now - p.since >= limit_;
}

// Without this, a reused descriptor would inherit the old listener's stall time.
void ListenerStallWatch::Keep(const std::vector<int>& current)
{
    for (auto it = progress_.begin(); it != progress_.end();) {
        if (std::find(current.begin(), current.end(), it->first) == current.end())
            it = progress_.erase(it);
        else
            ++it;
    }
}

} // namespace korvo
