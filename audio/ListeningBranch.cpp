// The tee and the listening branch of the main graph, and the helper that
// hangs an element behind a pad.
#include "audio/AudioEngine.h"

#include <gst/gst.h>

namespace korvo {
namespace {

constexpr int kMaxTeeBranches = 4;

GstPad* FirstPad(GstElement* element, GstPadDirection direction)
{
    GstIterator* it = direction == GST_PAD_SRC ? gst_element_iterate_src_pads(element)
                                               : gst_element_iterate_sink_pads(element);
    GstPad* pad = nullptr;
    GValue item = G_VALUE_INIT;
    if (gst_iterator_next(it, &item) == GST_ITERATOR_OK)
        pad = GST_PAD(gst_object_ref(g_value_get_object(&item)));
    g_value_unset(&item);
    gst_iterator_free(it);
    return pad;
}

// Takes an element out of the pipeline that holds it, whatever its state.
void RemoveFromPipeline(GstElement* pipeline, GstElement* element)
{
    gst_element_set_state(element, GST_STATE_NULL);
    if (pipeline && GST_OBJECT_PARENT(element) == GST_OBJECT(pipeline))
        gst_bin_remove(GST_BIN(pipeline), element);
}

void UnlinkFromPeer(GstPad* pad)
{
    if (GstPad* peer = gst_pad_get_peer(pad)) {
        if (GST_PAD_IS_SRC(pad))
            gst_pad_unlink(pad, peer);
        else
            gst_pad_unlink(peer, pad);
        gst_object_unref(peer);
    }
}

} // namespace

HResult CAudioEngine::AddTee(GstPad* upstream)
{
    GstElement* tee = gst_element_factory_make("tee", kTeeName);
    if (!tee)
        return E_FAIL;
    g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    tee_ = GST_ELEMENT(gst_object_ref(tee));
    gst_bin_add(GST_BIN(pipeline_), tee);
    GstPad* input = gst_element_get_static_pad(tee_, "sink");
    HResult hr = S_OK;
    if (input && upstream && gst_pad_link(upstream, input) != GST_PAD_LINK_OK)
        hr = E_FAIL;
    if (input)
        gst_object_unref(input);
    return hr;
}

GstPad* CAudioEngine::FindFreeTeePin()
{
    if (!tee_)
        return nullptr;
    GstPad* free = nullptr;
    int count = 0;
    GST_OBJECT_LOCK(tee_);
    for (GList* it = GST_ELEMENT(tee_)->srcpads; it && count < kMaxTeeBranches; it = it->next, ++count) {
        GstPad* pad = GST_PAD(it->data);
        if (!free && !gst_pad_is_linked(pad))
            free = GST_PAD(gst_object_ref(pad));
    }
    GST_OBJECT_UNLOCK(tee_);
    if (!free && count < kMaxTeeBranches)
        free = gst_element_request_pad_simple(tee_, "src_%u");
    return free;
}

HResult CAudioEngine::AddFilterAfter(const char* factoryName, const char* name, GstPad* upstream,
                                     GstElement** filter, GstPad** output)
{
    *filter = nullptr;
    *output = nullptr;
    GstElement* element = gst_element_factory_make(factoryName, name);
    if (!element)
        return E_FAIL;
    *filter = GST_ELEMENT(gst_object_ref(element));
    gst_bin_add(GST_BIN(pipeline_), element);

    HResult hr = S_OK;
    GstPad* input = FirstPad(element, GST_PAD_SINK);
    if (input && upstream && gst_pad_link(upstream, input) != GST_PAD_LINK_OK)
        hr = E_FAIL;
    if (input)
        gst_object_unref(input);
    if (Failed(hr))
        return hr;
    if (mainRunning_)
        gst_element_sync_state_with_parent(element);
    *output = FirstPad(element, GST_PAD_SRC);
    return *output ? S_OK : E_FAIL;
}

HResult CAudioEngine::BuildListeningBranch()
{
    if (!listeningTeePad_)
        listeningTeePad_ = FindFreeTeePin();
    GstPad* pin = listeningTeePad_;
    if (pin && timeShiftOn_ && !recordFromTimeShift_) {
        const HResult hr = InsertTimeShift(pin, timeShiftBufferBytes_);
        if (Failed(hr))
            return hr;
        pin = timeShiftPad_;
    }
    return AddRenderer(pin);
}

// queue -> volume -> audiopanorama -> converters -> the factory's renderer.
// Volume and balance live here, in the branch that plays, so they never
// touch what is recorded.
HResult CAudioEngine::AddRenderer(GstPad* pin)
{
    if (!pin || !pipeline_)
        return E_FAIL;
    GstElement* renderer = factory_->CreateRenderer();
    if (!renderer)
        return E_FAIL;
    gst_element_set_name(renderer, kRendererName);

    GstElement* bin = gst_bin_new(kListeningName);
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    GstElement* volume = gst_element_factory_make("volume", "Volume");
    GstElement* panorama = gst_element_factory_make("audiopanorama", "Balance");
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    if (!bin || !queue || !volume || !panorama || !convert || !resample) {
        for (GstElement* e : {bin, queue, volume, panorama, convert, resample, renderer})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return E_FAIL;
    }
    // A stalled sound device drops old audio rather than holding up the tee.
    g_object_set(queue, "leaky", 2, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
                 static_cast<guint64>(GST_SECOND), nullptr);
    g_object_set(panorama, "method", 1, nullptr); // simple: balance only attenuates one side
    gst_bin_add_many(GST_BIN(bin), queue, volume, panorama, convert, resample, renderer, nullptr);
    GstPad* queueIn = gst_element_get_static_pad(queue, "sink");
    GstPad* ghost = gst_ghost_pad_new("sink", queueIn);
    gst_object_unref(queueIn);
    gst_element_add_pad(bin, ghost);

    if (!gst_element_link_many(queue, volume, panorama, convert, resample, renderer, nullptr)) {
        gst_object_unref(gst_object_ref_sink(bin));
        return E_FAIL;
    }
    gst_bin_add(GST_BIN(pipeline_), bin);
    if (gst_pad_link(pin, ghost) != GST_PAD_LINK_OK) {
        RemoveFromPipeline(pipeline_, bin);
        return E_FAIL;
    }
    listening_ = GST_ELEMENT(gst_object_ref(bin));
    if (mainRunning_)
        gst_element_sync_state_with_parent(bin);

    renderer_ = gst_bin_get_by_name(GST_BIN(pipeline_), kRendererName);
    if (!renderer_)
        return E_FAIL;
    mainAudio_.Reset(volume, panorama);
    // A new branch starts at the stored level, so nothing plays loud before
    // the caller re-applies the volume.
    mainAudio_.PutVolume(muted_ ? AudioControl::kSilent : volume_);
    return S_OK;
}

void CAudioEngine::RemoveTimeShiftFromGraph()
{
    if (timeShiftPad_)
        UnlinkFromPeer(timeShiftPad_);
    if (timeShift_) {
        RemoveFromPipeline(pipeline_, timeShift_);
        gst_object_unref(timeShift_);
        timeShift_ = nullptr;
    }
    timeShiftControl_.reset();
    if (timeShiftPad_) {
        gst_object_unref(timeShiftPad_);
        timeShiftPad_ = nullptr;
    }
}

HResult CAudioEngine::RemoveListeningBranch()
{
    // Cut the branch off the tee first so no more data flows into it.
    if (listeningTeePad_)
        UnlinkFromPeer(listeningTeePad_);
    if (timeShift_ && !recordFromTimeShift_)
        RemoveTimeShiftFromGraph();
    if (listeningTeePad_) {
        if (tee_)
            gst_element_release_request_pad(tee_, listeningTeePad_);
        gst_object_unref(listeningTeePad_);
        listeningTeePad_ = nullptr;
    }
    ReleaseListeningBranchObjects();
    return S_OK;
}

void CAudioEngine::ReleaseListeningBranchObjects()
{
    mainAudio_.Reset();
    if (listening_) {
        RemoveFromPipeline(pipeline_, listening_);
        gst_object_unref(listening_);
        listening_ = nullptr;
    }
    if (renderer_) {
        gst_object_unref(renderer_);
        renderer_ = nullptr;
    }
}

} // namespace korvo
