/*
 * Keeps a queue of copied audio samples with their total duration, dropping from the front as new
 * ones arrive.
 */
#include "audio/RecentAudio.h"

#include <gst/audio/audio.h>

namespace korvo {

void CRecentAudio::Add(GstSample* sample)
{
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    GstAudioInfo info;
    if (!buffer || !caps || !gst_audio_info_from_caps(&info, caps) || GST_AUDIO_INFO_BPF(&info) == 0 ||
        GST_AUDIO_INFO_RATE(&info) == 0)
        return;
    const std::uint64_t frames = gst_buffer_get_size(buffer) / GST_AUDIO_INFO_BPF(&info);
    // Timed by size, not by timestamps: 480 frames at 48000 Hz are 10 ms.
    const std::uint64_t durationNs = gst_util_uint64_scale(frames, GST_SECOND, GST_AUDIO_INFO_RATE(&info));
    if (durationNs == 0)
        return;
    GstBuffer* copy = gst_buffer_copy_deep(buffer);
    samples_.push_back({Adopt(gst_sample_new(copy, caps, nullptr, nullptr)), durationNs});
    gst_buffer_unref(copy); // the sample holds its own reference
    heldNs_ += durationNs;
    // Older samples go while the rest still covers the span.
    while (!samples_.empty() && heldNs_ - samples_.front().durationNs >= keepNs_) {
        // With 3 s to keep and samples of 1 s, the fourth makes 4 s; 4 - 1 still covers 3, so the
        // oldest goes. The total thus never drops below the span once reached.
        heldNs_ -= samples_.front().durationNs;
        samples_.pop_front();
    }
}

void CRecentAudio::ForEach(const std::function<void(GstSample*)>& visit) const
{
    for (const Held& held : samples_)
        visit(held.sample.get());
}

void CRecentAudio::Clear()
{
    samples_.clear();
    heldNs_ = 0;
}

} // namespace korvo
