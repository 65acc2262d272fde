#include "ui/panels/TimeShiftPanelTarget.h"

#include "app/RadioController.h"
#include "audio/TimeShiftQuality.h"

namespace korvo {

double CControllerTimeShiftTarget::GetPositionPercent()
{
    return controller_.GetPositionPercent();
}

void CControllerTimeShiftTarget::SetPositionPercent(double percent)
{
    controller_.SetPositionPercent(percent);
}

HResult CControllerTimeShiftTarget::Pause(bool pause)
{
    return controller_.Pause(pause);
}

bool CControllerTimeShiftTarget::IsConnected()
{
    return controller_.IsConnected();
}

bool CControllerTimeShiftTarget::IsPlaybackOpen()
{
    return controller_.IsPlaybackOpen();
}

bool CControllerTimeShiftTarget::IsPlayingOtherFile()
{
    return controller_.IsPlayingOtherFile();
}

// A file's length comes from the engine; the buffer's from its size and the
// quality it stores at (until it has filled, the stored span is shorter).
double CControllerTimeShiftTarget::SpanSeconds()
{
    if (controller_.IsPlaybackOpen()) {
        std::int64_t length100ns = 0;
        std::int64_t current100ns = 0;
        controller_.GetPositions(length100ns, current100ns);
        return static_cast<double>(length100ns) / 1e7;
    }
    const double perThousand = TimeShiftSecondsPerThousandUnits(controller_.GetTimeShiftQuality());
    return perThousand > 0 ? controller_.GetTimeShiftBufferSize() / 1000.0 * perThousand : 0.0;
}

} // namespace korvo
