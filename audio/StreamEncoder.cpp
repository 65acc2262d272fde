/*
 * Feeds captured PCM into a private GStreamer pipeline that compresses it to Opus in Ogg or to MP3
 * and ends in a network sink. Start builds and runs the chain, and only then publishes the appsrc
 * that Push writes to; Stop withdraws it before tearing the chain down. A mutex guards the appsrc
 * pointer, the last input caps and the running time stamp, so Push may race with either. The
 * pipeline and sink pointers lie outside that lock, so calls to Start and Stop must not overlap.
 */
#include "audio/StreamEncoder.h"

#include "audio/BroadcastServer.h"

#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>

namespace korvo {
namespace {

// Audio the feed may queue ahead of a slow encoder before it drops (5 s).
constexpr guint64 kMaxQueuedBytes = 5ull * 176400;
// The longest an Ogg page waits for more packets: a new listener's first
// page, and a browser's first sound, come this soon.
constexpr guint64 kMaxPageDelayNs = 100 * GST_MSECOND;

} // namespace

CStreamEncoder::CStreamEncoder(LiveFormat format) : format_(format) {}

CStreamEncoder::~CStreamEncoder()
{
    Stop();
}

// The bin takes over the new element's floating reference, so the returned pointer is borrowed and
// lives as long as the pipeline.
GstElement* CStreamEncoder::Add(const char* factory, const char* name)
{
    GstElement* element = gst_element_factory_make(factory, name);
    if (element)
        gst_bin_add(GST_BIN(pipeline_.get()), element);
    return element;
}

// Needs sink_ already in the pipeline. On failure it leaves its elements there, and Start discards
// them with the pipeline.
HResult CStreamEncoder::BuildEncoder(GstElement* from)
{
    if (format_ == LiveFormat::Opus) {
        GstElement* encoder = Add("opusenc", "Opus Encoder");
        GstElement* mux = Add("oggmux", "Ogg Stream Writer");
        if (!encoder || !mux)
            return E_FAIL;
        g_object_set(encoder, "bitrate", kOpusBitrate, nullptr);
        g_object_set(mux, "max-delay", kMaxPageDelayNs, "max-page-delay", kMaxPageDelayNs, nullptr);
        return gst_element_link_many(from, encoder, mux, sink_, nullptr) ? S_OK : E_FAIL;
    }
    GstElement* encoder = Add("lamemp3enc", "MP3 Encoder");
    if (!encoder)
        return E_FAIL;
    // Constant bitrate: every player and browser takes it, and each frame
    // stands on its own for a listener who joins late.
    g_object_set(encoder, "target", 1 /* bitrate */, "bitrate", kMp3BitrateKbps, "cbr", TRUE, nullptr);
    return gst_element_link_many(from, encoder, sink_, nullptr) ? S_OK : E_FAIL;
}

HResult CStreamEncoder::Start()
{
    if (pipeline_)
        return S_OK;
    pipeline_ = Sink(gst_pipeline_new(format_ == LiveFormat::Opus ? "Opus Stream" : "MP3 Stream"));
    // Nobody reads this pipeline's messages: the bus drops them instead of
    // keeping them.
    gst_bus_set_flushing(Adopt(gst_element_get_bus(pipeline_.get())).get(), TRUE);
    GstElement* appsrc = Add("appsrc", "Stream Feed");
    GstElement* convert = Add("audioconvert", nullptr);
    GstElement* resample = Add("audioresample", nullptr);
    sink_ = Add("multifdsink", "Network Sink");
    HResult hr = appsrc && convert && resample && sink_ ? S_OK : E_FAIL;
    if (Succeeded(hr)) {
        g_object_set(appsrc, "is-live", TRUE, "format", GST_FORMAT_TIME, "max-bytes", kMaxQueuedBytes,
                     "block", FALSE, nullptr);
        // When the queue is full the oldest audio is dropped, so Push doesn't wait and listeners
        // stay near live.
        gst_app_src_set_leaky_type(GST_APP_SRC(appsrc), GST_APP_LEAKY_TYPE_DOWNSTREAM);
        CBroadcastServer::ConfigureSink(sink_);
        hr = gst_element_link_many(appsrc, convert, resample, nullptr) ? BuildEncoder(resample) : E_FAIL;
    }
    if (Succeeded(hr) &&
        gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        hr = E_FAIL;
    if (Failed(hr)) {
        // An element must be back in NULL before its last reference goes.
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        pipeline_.reset();
        sink_ = nullptr;
        return hr;
    }
    // Until this point Push finds no appsrc and drops its audio. Clearing the caps makes the first
    // Push announce its format to the new appsrc.
    std::lock_guard lock(pushMutex_);
    appsrc_ = appsrc;
    pushedNs_ = 0;
    inputCaps_.reset();
    return S_OK;
}

void CStreamEncoder::Push(GstSample* sample)
{
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    GstAudioInfo info;
    if (!buffer || !caps || !gst_audio_info_from_caps(&info, caps) || GST_AUDIO_INFO_BPF(&info) == 0)
        return;
    std::lock_guard lock(pushMutex_);
    if (!appsrc_)
        return;
    if (!inputCaps_ || !gst_caps_is_equal(inputCaps_.get(), caps)) {
        inputCaps_ = Adopt(gst_caps_ref(caps));
        gst_app_src_set_caps(GST_APP_SRC(appsrc_), caps);
    }
    // For 16-bit stereo at 44.1 kHz, 8820 bytes at 4 per frame make 2205 frames, which last
    // 50,000,000 ns.
    const guint64 frames = gst_buffer_get_size(buffer) / GST_AUDIO_INFO_BPF(&info);
    const GstClockTime duration = gst_util_uint64_scale(frames, GST_SECOND, GST_AUDIO_INFO_RATE(&info));
    // The captured buffer may be shared with other readers, so the new stamps go on a copy.
    GstBuffer* out = gst_buffer_copy(buffer);
    GST_BUFFER_PTS(out) = pushedNs_;
    GST_BUFFER_DTS(out) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(out) = duration;
    GST_BUFFER_OFFSET(out) = GST_BUFFER_OFFSET_NONE;
    GST_BUFFER_OFFSET_END(out) = GST_BUFFER_OFFSET_NONE;
    GST_BUFFER_FLAG_UNSET(out, GST_BUFFER_FLAG_DISCONT);
    pushedNs_ += duration;
    // The push takes ownership of the copy. The lock is still held, so Stop cannot free the appsrc
    // meanwhile.
    gst_app_src_push_buffer(GST_APP_SRC(appsrc_), out);
}

void CStreamEncoder::Stop()
{
    {
        // Waits for a Push in progress and turns later ones away before the pipeline goes.
        std::lock_guard lock(pushMutex_);
        appsrc_ = nullptr;
        inputCaps_.reset();
    }
    if (pipeline_) {
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        pipeline_.reset();
    }
    sink_ = nullptr;
}

} // namespace korvo
