/*
 * Wraps one GStreamer resampler and converts interleaved samples in a streaming way, with filter
 * history kept between Process calls. Open replaces an existing converter and remembers its
 * settings so that Reset can build an identical one. While closed, Process appends nothing and
 * Latency is 0.
 */
#include "circbuf/Resampler.h"

namespace korvo::circbuf {

Resampler::~Resampler()
{
    Close();
}

bool Resampler::Open(int channels, int inRate, int outRate)
{
    Close();
    constexpr GstAudioResamplerMethod method = GST_AUDIO_RESAMPLER_METHOD_KAISER;
    GstStructure* options = gst_structure_new_empty("korvo-resampler");
    gst_audio_resampler_options_set_quality(method, GST_AUDIO_RESAMPLER_QUALITY_DEFAULT, inRate, outRate,
                                            options);
    resampler_ = gst_audio_resampler_new(method, GST_AUDIO_RESAMPLER_FLAG_NONE, GST_AUDIO_FORMAT_S16,
                                         channels, inRate, outRate, options);
    // The resampler does not take ownership of the options, so they are released here whether or
    // not it was created.
    gst_structure_free(options);
    channels_ = channels;
    inRate_ = inRate;
    outRate_ = outRate;
    return resampler_ != nullptr;
}

void Resampler::Close()
{
    if (resampler_)
        gst_audio_resampler_free(resampler_);
    resampler_ = nullptr;
}

void Resampler::Reset()
{
    // gst_audio_resampler_reset() keeps the fractional phase; a new resampler
    // starts exactly where Open does, so decoding after a seek lines up.
    if (resampler_)
        Open(channels_, inRate_, outRate_);
}

void Resampler::Process(const int16_t* in, size_t frames, std::vector<int16_t>* out)
{
    if (!resampler_ || frames == 0)
        return;
    // The yield depends on the current phase and history, so it is asked for before every
    // conversion. From 44100 to 48000 Hz, 441 input frames give 480 on average, but a single call
    // may differ.
    const size_t outFrames = gst_audio_resampler_get_out_frames(resampler_, frames);
    const size_t at = out->size();
    out->resize(at + outFrames * static_cast<size_t>(channels_));
    // Interleaved audio uses one pointer for all channels. The cast is needed because the API
    // takes non-const pointers.
    gpointer inputs[1] = {const_cast<int16_t*>(in)};
    gpointer outputs[1] = {out->data() + at};
    gst_audio_resampler_resample(resampler_, inputs, frames, outputs, outFrames);
}

size_t Resampler::Latency() const
{
    return resampler_ ? gst_audio_resampler_get_max_latency(resampler_) : 0;
}

} // namespace korvo::circbuf
