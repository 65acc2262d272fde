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

    queue_ = gst_element_factory_make("queue", "Recording Queue");
    appsink_ = gst_element_factory_make("appsink", "Recording Branch");
    if (!queue_ || !appsink_) {
        if (queue_)
            gst_object_unref(gst_object_ref_sink(queue_));
        if (appsink_)
            gst_object_unref(gst_object_ref_sink(appsink_));
        queue_ = appsink_ = nullptr;
        return E_FAIL;
    }
    g_object_set(appsink_, "sync", FALSE, "async", FALSE, "emit-signals", TRUE, "enable-last-sample", FALSE,
                 nullptr);
    g_signal_connect(appsink_, "new-sample", G_CALLBACK(OnSample), this);
    pipeline_ = GST_ELEMENT(gst_object_ref(pipeline));
    gst_bin_add_many(GST_BIN(pipeline_), GST_ELEMENT(gst_object_ref(queue_)),
                     GST_ELEMENT(gst_object_ref(appsink_)), nullptr);
    GstPad* queueSink = gst_element_get_static_pad(queue_, "sink");
    const bool linked =
        gst_element_link(queue_, appsink_) && gst_pad_link(teePad, queueSink) == GST_PAD_LINK_OK;
    gst_object_unref(queueSink);
    if (!linked) {
        Detach();
        return E_FAIL;
    }
    teePad_ = GST_PAD(gst_object_ref(teePad));
    gst_element_sync_state_with_parent(appsink_);
    gst_element_sync_state_with_parent(queue_);
    return S_OK;
}

void CRecordingBranch::Detach()
{
    if (teePad_) {
        GstPad* peer = gst_pad_get_peer(teePad_);
        if (peer) {
            gst_pad_unlink(teePad_, peer);
            gst_object_unref(peer);
        }
        gst_object_unref(teePad_);
        teePad_ = nullptr;
    }
    for (GstElement** element : {&queue_, &appsink_}) {
        if (!*element)
            continue;
        gst_element_set_state(*element, GST_STATE_NULL);
        if (pipeline_ && GST_OBJECT_PARENT(*element) == GST_OBJECT(pipeline_))
            gst_bin_remove(GST_BIN(pipeline_), *element);
        gst_object_unref(*element);
        *element = nullptr;
    }
    if (pipeline_) {
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
}

void CRecordingBranch::Finish()
{
    Detach();
    if (writer_) {
        writer_->Finish();
        writer_.reset();
    }
}

GstFlowReturn CRecordingBranch::OnSample(GstElement* appsink, gpointer self)
{
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(appsink));
    if (!sample)
        return GST_FLOW_EOS;
    auto* branch = static_cast<CRecordingBranch*>(self);
    if (branch->writer_)
        branch->writer_->Push(sample);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

} // namespace korvo
