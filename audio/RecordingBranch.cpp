#include "audio/RecordingBranch.h"

#include <gst/app/gstappsink.h>

namespace korvo {

CRecordingBranch::CRecordingBranch(std::string wavWriterFactory)
    : wavWriterFactory_(std::move(wavWriterFactory))
{
}

CRecordingBranch::~CRecordingBranch()
{
    Finish();
}

HResult CRecordingBranch::Build(GstElement* pipeline, GstPad* teePad, const RecordingTarget& target)
{
    Detach();
    if (writer_ && (!writer_->Target().SameOutput(target) || writer_->HasFailed()))
        Finish();
    if (!writer_) {
        auto writer = std::make_unique<CRecordingWriter>(target, wavWriterFactory_);
        HResult hr = writer->Start();
        if (Failed(hr))
            return hr;
        writer_ = std::move(writer);
    }
    if (!pipeline || !teePad)
        return S_OK;

    // The feed is an appsink on the tee's own thread: handing a buffer to
    // the writers' non-blocking, leaky input never holds up the capture, so
    // no queue (and no thread of its own) stands between them.
    appsink_ = Sink(gst_element_factory_make("appsink", "Recording Branch"));
    if (!appsink_)
        return E_FAIL;
    g_object_set(appsink_.get(), "sync", FALSE, "async", FALSE, "enable-last-sample", FALSE, nullptr);
    // A plain callback rather than a signal: no marshalling for every buffer.
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink_.get()), &callbacks, this, nullptr);
    pipeline_ = Ref(pipeline);
    gst_bin_add(GST_BIN(pipeline_.get()), appsink_.get());
    const GstPtr<GstPad> feedSink = Adopt(gst_element_get_static_pad(appsink_.get(), "sink"));
    if (gst_pad_link(teePad, feedSink.get()) != GST_PAD_LINK_OK) {
        Detach();
        return E_FAIL;
    }
    teePad_ = Ref(teePad);
    gst_element_sync_state_with_parent(appsink_.get());
    return S_OK;
}

void CRecordingBranch::Detach()
{
    if (teePad_) {
        if (const GstPtr<GstPad> peer = Adopt(gst_pad_get_peer(teePad_.get())))
            gst_pad_unlink(teePad_.get(), peer.get());
        teePad_.reset();
    }
    for (GstPtr<GstElement>* element : {&appsink_}) {
        if (!*element)
            continue;
        gst_element_set_state(element->get(), GST_STATE_NULL);
        if (pipeline_ && GST_OBJECT_PARENT(element->get()) == GST_OBJECT(pipeline_.get()))
            gst_bin_remove(GST_BIN(pipeline_.get()), element->get());
        element->reset();
    }
    pipeline_.reset();
}

void CRecordingBranch::Finish()
{
    Detach();
    if (writer_) {
        writer_->Finish();
        writer_.reset();
    }
}

GstFlowReturn CRecordingBranch::OnSample(GstAppSink* appsink, gpointer self)
{
    const GstPtr<GstSample> sample = Adopt(gst_app_sink_pull_sample(appsink));
    if (!sample)
        return GST_FLOW_EOS;
    auto* branch = static_cast<CRecordingBranch*>(self);
    if (branch->writer_)
        branch->writer_->Push(sample.get());
    std::lock_guard lock(branch->tapMutex_);
    if (branch->tap_)
        branch->tap_(sample.get());
    return GST_FLOW_OK;
}

void CRecordingBranch::SetAudioTap(std::function<void(GstSample*)> tap)
{
    std::lock_guard lock(tapMutex_);
    tap_ = std::move(tap);
}

} // namespace korvo
