#include "platform/Clock.h"

#include <ctime>

namespace korvo {

std::int64_t SystemClock::now() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace korvo
