/*
 * Forwards the buffer saver's four host calls straight to the radio controller, adding no checks;
 * the order is moved along because it carries the end callback and the tags.
 */
#include "app/RadioController.h"
#include "schedule/BufferSaveHost.h"

#include <utility>

namespace korvo {

std::optional<TimeShiftSpan> CControllerBufferSaveHost::GetTimeShiftSpan() const
{
    return controller_.GetTimeShiftSpan();
}

HResult CControllerBufferSaveHost::StartBufferSave(BufferSaveOrder order)
{
    return controller_.StartBufferSave(std::move(order));
}

void CControllerBufferSaveHost::StopBufferSave()
{
    controller_.StopBufferSave();
}

BufferSaveProgress CControllerBufferSaveHost::GetBufferSaveProgress() const
{
    return controller_.GetBufferSaveProgress();
}

} // namespace korvo
