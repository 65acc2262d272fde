#include "settings/SaveCoalescer.h"

#include "platform/OneShotTimer.h"

namespace korvo {

CSaveCoalescer::CSaveCoalescer(Write write, OneShotTimer* timer) : write_(std::move(write)), timer_(timer) {}

CSaveCoalescer::~CSaveCoalescer()
{
    if (timer_)
        timer_->Stop(); // its task refers to this object
}

HResult CSaveCoalescer::Changed()
{
    if (!timer_)
        return write_();
    // Not restarted by later changes: the write comes at most kDelayMs
    // after the first unsaved change, however long the changes go on.
    if (!pending_) {
        pending_ = true;
        timer_->Start(kDelayMs, [this] { WriteNow(); });
    }
    return S_OK;
}

HResult CSaveCoalescer::Flush()
{
    if (!pending_)
        return S_OK;
    timer_->Stop();
    return WriteNow();
}

HResult CSaveCoalescer::WriteNow()
{
    pending_ = false;
    return write_();
}

} // namespace korvo
