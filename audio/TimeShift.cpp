// The time-shift buffer in the main graph and the controls that reach it.
#include "audio/AudioEngine.h"
#include "audio/TimeShiftQuality.h"
#include "audio/TimeShiftRoom.h"
#include "circbuf/CircBufFactory.h"

#include <gst/gst.h>

namespace korvo {

HResult CAudioEngine::InsertTimeShift(GstPad* upstream, std::uint32_t bytes)
{
    HResult hr = AddFilterAfter(circbuf::kFactoryName, kTimeShiftName, upstream, timeShift_, timeShiftPad_);
    if (Failed(hr))
        return hr;
    timeShiftControl_ = GstCircBufControl::Create(timeShift_.get());
    if (!timeShiftControl_)
        return E_NOINTERFACE;
    // The buffer never fills the cache disk: what is asked for is capped by
    // the room there now.
    const std::uint64_t room = TimeShiftCacheRoomBytes().value_or(kTimeShiftLargestBytes);
    timeShiftControl_->SetBufferSize(CappedTimeShiftBytes(bytes, room));
    timeShiftControl_->SetQuality(TimeShiftQualityValue(timeShiftQuality_));
    return S_OK;
}

// A file that plays has the listener's ear, time shift or not: the pause
// goes to it, as the position does.
HResult CAudioEngine::Pause(bool pause)
{
    if (!playing_ && timeShiftControl_) {
        timeShiftControl_->SetPaused(pause);
        return S_OK;
    }
    return PausePlayback(pause);
}

double CAudioEngine::GetPositionPercent()
{
    if (!playing_ && timeShiftControl_) {
        double percent = 0.0;
        return Succeeded(timeShiftControl_->GetPositionPercent(percent)) ? percent : 0.0;
    }
    return PlaybackPositionPercent();
}

void CAudioEngine::SetPositionPercent(double percent)
{
    if (!playing_ && timeShiftControl_)
        timeShiftControl_->SetPositionPercent(percent);
    else
        SetPlaybackPositionPercent(percent);
}

} // namespace korvo
