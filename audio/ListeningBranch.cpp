// The tee and the listening branch of the main graph, and the helper that
// hangs an element behind a pad.
#include "audio/AudioEngine.h"
#include "audio/GstPtr.h"

#include <gst/gst.h>

namespace korvo {
namespace {

constexpr int kMaxTeeBranches = 4;
constexpr guint64 kRendererProcessingDeadline = 5 * GST_MSECOND;

GstPtr<GstPad> FirstPad(GstElement* element, GstPadDirection direction)
{
    const GstPtr<GstIterator> it = Adopt(direction == GST_PAD_SRC ? gst_element_iterate_src_pads(element)
                                                                  : gst_element_iterate_sink_pads(element));
    GstPtr<GstPad> pad;
    GValue item = G_VALUE_INIT;
    if (gst_iterator_next(it.get(), &item) == GST_ITERATOR_OK)
        pad = Ref(GST_PAD(g_value_get_object(&item)));
    g_value_unset(&item);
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
    if (const GstPtr<GstPad> peer = Adopt(gst_pad_get_peer(pad))) {
        if (GST_PAD_IS_SRC(pad))
            gst_pad_unlink(pad, peer.get());
        else
            gst_pad_unlink(peer.get(), pad);
    }
}

} // namespace

HResult CAudioEngine::AddTee(GstPad* upstream)
{
    tee_ = Sink(gst_element_factory_make("tee", kTeeName));
    if (!tee_)
        return E_FAIL;
    g_object_set(tee_.get(), "allow-not-linked", TRUE, nullptr);
    gst_bin_add(GST_BIN(pipeline_.get()), tee_.get());
    const GstPtr<GstPad> input = Adopt(gst_element_get_static_pad(tee_.get(), "sink"));
    if (input && upstream && gst_pad_link(upstream, input.get()) != GST_PAD_LINK_OK)
        return E_FAIL;
    return S_OK;
}

GstPtr<GstPad> CAudioEngine::FindFreeTeePin()
{
    if (!tee_)
        return nullptr;
    GstPtr<GstPad> free;
    int count = 0;
    GST_OBJECT_LOCK(tee_.get());
    for (GList* it = tee_->srcpads; it && count < kMaxTeeBranches; it = it->next, ++count) {
        GstPad* pad = GST_PAD(it->data);
        if (!free && !gst_pad_is_linked(pad))
            free = Ref(pad);
    }
    GST_OBJECT_UNLOCK(tee_.get());
    if (!free && count < kMaxTeeBranches)
        free = Adopt(gst_element_request_pad_simple(tee_.get(), "src_%u"));
    return free;
}

HResult CAudioEngine::AddFilterAfter(const char* factoryName, const char* name, GstPad* upstream,
                                     GstPtr<GstElement>& filter, GstPtr<GstPad>& output)
{
    output.reset();
    filter = Sink(gst_element_factory_make(factoryName, name));
    if (!filter)
        return E_FAIL;
    GstElement* element = filter.get();
    gst_bin_add(GST_BIN(pipeline_.get()), element);

    const GstPtr<GstPad> input = FirstPad(element, GST_PAD_SINK);
    if (input && upstream && gst_pad_link(upstream, input.get()) != GST_PAD_LINK_OK)
        return E_FAIL;
    if (mainRunning_)
        gst_element_sync_state_with_parent(element);
    output = FirstPad(element, GST_PAD_SRC);
    return output ? S_OK : E_FAIL;
}

HResult CAudioEngine::BuildListeningBranch()
{
    if (!listeningTeePad_)
        listeningTeePad_ = FindFreeTeePin();
    GstPad* pin = listeningTeePad_.get();
    if (pin && timeShiftOn_ && !recordFromTimeShift_) {
        const HResult hr = InsertTimeShift(pin, timeShiftBufferBytes_);
        if (Failed(hr))
            return hr;
        pin = timeShiftPad_.get();
    }
    return AddRenderer(pin);
}

// queue -> equalizer (with its preamp) -> volume -> audiopanorama ->
// converters -> the factory's renderer. The equaliser, volume and balance live here, in
// the branch that plays, so they never touch what is recorded.
HResult CAudioEngine::AddRenderer(GstPad* pin)
{
    if (!pin || !pipeline_)
        return E_FAIL;
    const GstPtr<GstElement> renderer = Sink(factory_->CreateRenderer());
    if (!renderer)
        return E_FAIL;
    gst_element_set_name(renderer.get(), kRendererName);
    // A sink adds its processing deadline (20 ms by default) to the live
    // graph's latency; volume and balance need far less.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(renderer.get()), "processing-deadline"))
        g_object_set(renderer.get(), "processing-deadline", kRendererProcessingDeadline, nullptr);

    const GstPtr<GstElement> bin = Sink(gst_bin_new(kListeningName));
    const GstPtr<GstElement> queue = Sink(gst_element_factory_make("queue", nullptr));
    const GstPtr<GstElement> volume = Sink(gst_element_factory_make("volume", "Volume"));
    const GstPtr<GstElement> panorama = Sink(gst_element_factory_make("audiopanorama", "Balance"));
    const GstPtr<GstElement> convert = Sink(gst_element_factory_make("audioconvert", nullptr));
    const GstPtr<GstElement> resample = Sink(gst_element_factory_make("audioresample", nullptr));
    GstPtr<GstElement> equalizer;
    // Should the equaliser not be made, the radio still plays, unequalised.
    if (!listeningEqualizer_.Create(equalizer_, equalizer))
        equalizer = Sink(gst_element_factory_make("identity", ListeningEqualizer::kEqualizerName));
    if (!bin || !queue || !volume || !panorama || !convert || !resample || !equalizer)
        return E_FAIL;
    // A stalled sound device drops old audio rather than holding up the tee.
    g_object_set(queue.get(), "leaky", 2, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
                 static_cast<guint64>(GST_SECOND), nullptr);
    g_object_set(panorama.get(), "method", 1, nullptr); // simple: balance only attenuates one side
    gst_bin_add_many(GST_BIN(bin.get()), queue.get(), equalizer.get(), volume.get(), panorama.get(),
                     convert.get(), resample.get(), renderer.get(), nullptr);
    const GstPtr<GstPad> queueIn = Adopt(gst_element_get_static_pad(queue.get(), "sink"));
    GstPad* ghost = gst_ghost_pad_new("sink", queueIn.get());
    gst_element_add_pad(bin.get(), ghost); // the bin takes the new pad

    if (!gst_element_link_many(queue.get(), equalizer.get(), volume.get(), panorama.get(), convert.get(),
                               resample.get(), renderer.get(), nullptr))
        return E_FAIL;
    gst_bin_add(GST_BIN(pipeline_.get()), bin.get());
    if (gst_pad_link(pin, ghost) != GST_PAD_LINK_OK) {
        RemoveFromPipeline(pipeline_.get(), bin.get());
        return E_FAIL;
    }
    listening_ = Ref(bin.get());
    if (mainRunning_)
        gst_element_sync_state_with_parent(bin.get());

    renderer_ = Adopt(gst_bin_get_by_name(GST_BIN(pipeline_.get()), kRendererName));
    if (!renderer_)
        return E_FAIL;
    mainAudio_.Reset(volume.get(), panorama.get());
    // A new branch starts at the stored level, so nothing plays loud before
    // the caller re-applies the volume.
    mainAudio_.PutVolume(muted_ ? AudioControl::kSilent : volume_);
    return S_OK;
}

void CAudioEngine::RemoveTimeShiftFromGraph()
{
    if (timeShiftPad_)
        UnlinkFromPeer(timeShiftPad_.get());
    if (timeShift_) {
        RemoveFromPipeline(pipeline_.get(), timeShift_.get());
        timeShift_.reset();
    }
    timeShiftControl_.reset();
    timeShiftPad_.reset();
}

HResult CAudioEngine::RemoveListeningBranch()
{
    // Cut the branch off the tee first so no more data flows into it.
    if (listeningTeePad_)
        UnlinkFromPeer(listeningTeePad_.get());
    if (timeShift_ && !recordFromTimeShift_)
        RemoveTimeShiftFromGraph();
    if (listeningTeePad_) {
        if (tee_)
            gst_element_release_request_pad(tee_.get(), listeningTeePad_.get());
        listeningTeePad_.reset();
    }
    ReleaseListeningBranchObjects();
    return S_OK;
}

void CAudioEngine::ApplyEqualizer(const EqualizerSettings& settings)
{
    equalizer_ = ClampedEqualizer(settings);
    listeningEqualizer_.Apply(equalizer_);
}

void CAudioEngine::ReleaseListeningBranchObjects()
{
    mainAudio_.Reset();
    listeningEqualizer_.Reset();
    if (listening_) {
        RemoveFromPipeline(pipeline_.get(), listening_.get());
        listening_.reset();
    }
    renderer_.reset();
}

} // namespace korvo
