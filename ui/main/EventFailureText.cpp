#include "ui/main/EventFailureText.h"

#include "audio/EngineErrors.h"
#include "ui/main/MainMessages.h"

namespace korvo {

std::string EventFailureText(HResult lastStartResult, const std::string& startFailure)
{
    if (const char* reason = DescribeEngineError(lastStartResult))
        return reason;
    if (!startFailure.empty())
        return startFailure;
    return MainMessages::kEventFailed;
}

} // namespace korvo
