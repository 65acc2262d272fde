#pragma once

#include <cstdint>

namespace korvo {

class Clock;

// Milliseconds from the clock's now to one second after the next full local
// minute: (61 - local second) x 1000. Scheduled events start and count their
// minutes on that tick.
int MsUntilScheduleTick(const Clock& clock);

} // namespace korvo
