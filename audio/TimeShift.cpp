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

std::optional<CAudioEngine::TimeShiftTrouble> CAudioEngine::TimeShiftTroubleIn(GstMessage* message) const
{
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (!timeShift_ || GST_MESSAGE_SRC(message) != GST_OBJECT(timeShift_.get()) ||
        (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_WARNING))
        return std::nullopt;
    GstPtr<GError> error;
    if (type == GST_MESSAGE_ERROR)
        gst_message_parse_error(message, OutError(error), nullptr);
    else
        gst_message_parse_warning(message, OutError(error), nullptr);
    TimeShiftTrouble trouble;
    trouble.reason = error && error->message ? error->message : "the time-shift buffer failed";
    trouble.diskFull =
        error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_NO_SPACE_LEFT;
    return trouble;
}

// The buffer's disk filled up (or its file went): the radio goes on live
// without it rather than falling silent. The choice to use time shift is
// the window's and stays; the next start, or switching it on again, tries
// anew.
void CAudioEngine::TurnTimeShiftOffAfterFailure(const TimeShiftTrouble& trouble)
{
    if (!timeShiftOn_)
        return;
    timeShiftFailure_ = trouble.reason;
    timeShiftDiskFull_ = trouble.diskFull;
    SetTimeShift(false);
    OnTimeShiftFailed();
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
