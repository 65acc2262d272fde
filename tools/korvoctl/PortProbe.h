#pragma once

#include <cstdint>

namespace korvo::ctl {

// Whether another socket already listens on TCP `port` (so a broadcast
// cannot take it), tried the way the broadcast listener binds it.
bool IsPortInUse(std::uint32_t port);

} // namespace korvo::ctl
