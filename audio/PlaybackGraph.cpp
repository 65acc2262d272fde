/*
 * Plays one file through a GStreamer pipeline and steers it by state changes. Open builds the
 * chain once and leaves the decoder unlinked, because its pads exist only after the file has been
 * examined. OnPadAdded closes that gap from a streaming thread, so errors in the content surface
 * in WaitUntilReady rather than in Open. Until Open has created pipeline_, the other public calls
 * that use it report failure.
 */
#include "audio/PlaybackGraph.h"

#include "audio/RecordingWriter.h"

#include <unistd.h>

namespace korvo {

CPlaybackGraph::~CPlaybackGraph()
{
    // An element must be in NULL before its last reference goes; this also ends the streaming
    // threads that call OnPadAdded with this object.
    if (pipeline_)
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
}

HResult CPlaybackGraph::Open(const std::string& fileName, GstElement* rendererIn)
{
    // Taken over before any check, so the renderer is released on the early returns too.
    const GstPtr<GstElement> renderer = Sink(rendererIn);
    if (pipeline_ || !renderer)
        return pipeline_ ? E_UNEXPECTED : E_FAIL;
    if (!IsUsableFileName(fileName))
        return E_INVALIDARG;
    // The decoder would report a missing file only later, during the state change.
    if (::access(fileName.c_str(), R_OK) != 0)
        return E_FAIL;
    const GstPtr<gchar> uri = Adopt(gst_filename_to_uri(fileName.c_str(), nullptr));
    if (!uri)
        return E_FAIL;

    pipeline_ = Sink(gst_pipeline_new("Playback Graph"));
    GstElement* decoder = gst_element_factory_make("uridecodebin", "Source");
    convert_ = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    volume_ = gst_element_factory_make("volume", "Volume");
    panorama_ = gst_element_factory_make("audiopanorama", "Balance");
    GstElement* parts[] = {decoder, convert_, resample, volume_, panorama_};
    bool complete = true;
    // The parts that were made are added even if one is missing, so the pipeline owns them and
    // frees them with itself.
    for (GstElement* e : parts) {
        if (e)
            gst_bin_add(GST_BIN(pipeline_.get()), e);
        else
            complete = false;
    }
    gst_bin_add(GST_BIN(pipeline_.get()), renderer.get());
    if (!complete || !gst_element_link_many(convert_, resample, volume_, panorama_, renderer.get(), nullptr))
        return E_FAIL;
    g_object_set(decoder, "uri", uri.get(), nullptr);
    // Connected before PAUSED, since the pads appear during that state change.
    g_signal_connect(decoder, "pad-added", G_CALLBACK(OnPadAdded), this);
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    return S_OK;
}

void CPlaybackGraph::OnPadAdded(GstElement*, GstPad* pad, gpointer self)
{
    auto* graph = static_cast<CPlaybackGraph*>(self);
    GstPtr<GstCaps> caps = Adopt(gst_pad_get_current_caps(pad));
    // A new pad may not have negotiated caps yet; then the formats it could offer are examined
    // instead.
    if (!caps)
        caps = Adopt(gst_pad_query_caps(pad, nullptr));
    const bool audio =
        caps && gst_caps_get_size(caps.get()) > 0 &&
        g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)), "audio/");
    if (!audio)
        return;
    const GstPtr<GstPad> sink = Adopt(gst_element_get_static_pad(graph->convert_, "sink"));
    // The first audio stream takes the converter's only input; further audio streams of the file
    // stay unlinked.
    if (!gst_pad_is_linked(sink.get()))
        gst_pad_link(pad, sink.get());
}

HResult CPlaybackGraph::WaitUntilReady(std::chrono::milliseconds timeout)
{
    if (!pipeline_)
        return E_UNEXPECTED;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
    GstState state;
    const auto result =
        gst_element_get_state(pipeline_.get(), &state, nullptr, static_cast<GstClockTime>(ns));
    // A timeout yields ASYNC, not FAILURE, and so counts as success.
    return result == GST_STATE_CHANGE_FAILURE ? E_FAIL : S_OK;
}

HResult CPlaybackGraph::Run()
{
    if (!pipeline_)
        return E_UNEXPECTED;
    return gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ? E_FAIL
                                                                                                 : S_OK;
}

HResult CPlaybackGraph::Pause()
{
    if (!pipeline_)
        return E_UNEXPECTED;
    return gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ? E_FAIL
                                                                                                : S_OK;
}

HResult CPlaybackGraph::Stop()
{
    if (!pipeline_)
        return E_UNEXPECTED;
    // READY ends the streaming but keeps the elements, so Run can start the file again from its
    // beginning.
    return gst_element_set_state(pipeline_.get(), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE ? E_FAIL
                                                                                               : S_OK;
}

bool CPlaybackGraph::Position(std::int64_t& position100ns) const
{
    gint64 ns = 0;
    // Zero is a valid position, whereas Length treats a zero duration as unknown.
    if (!pipeline_ || !gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &ns) || ns < 0)
        return false;
    // 1,234,567,890 ns become 12,345,678 units; the remainder is cut off.
    position100ns = ns / 100;
    return true;
}

bool CPlaybackGraph::Length(std::int64_t& length100ns) const
{
    gint64 ns = 0;
    if (!pipeline_ || !gst_element_query_duration(pipeline_.get(), GST_FORMAT_TIME, &ns) || ns <= 0)
        return false;
    length100ns = ns / 100;
    return true;
}

bool CPlaybackGraph::SetPosition(std::int64_t position100ns)
{
    if (!pipeline_ || position100ns < 0)
        return false;
    // FLUSH discards audio already queued, so the jump is heard at once; ACCURATE asks for the
    // exact position at the cost of speed. 10,000,000 units become 1,000,000,000 ns, one second.
    return gst_element_seek(pipeline_.get(), 1.0, GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            GST_SEEK_TYPE_SET, position100ns * 100, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
}

} // namespace korvo
