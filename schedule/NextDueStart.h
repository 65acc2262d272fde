#pragma once

#include <cstdint>
#include <optional>

namespace korvo {

class CScheduler;

// The start of the first event that begins after `now`: the one the machine
// must be awake for next. None when no event lies ahead.
std::optional<std::int64_t> NextDueStart(const CScheduler& scheduler, std::int64_t now);

} // namespace korvo
