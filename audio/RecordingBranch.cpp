#include "audio/RecordingBranch.h"

#include <gst/gst.h>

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

    // The feed is a bare sink pad on the tee's own thread, in no element:
    // the tee hands it each buffer and it hands the buffer straight to the
    // writers' non-blocking, leaky input, so nothing holds up the capture,
    // and no sink element (with its preroll, clock and sample for every
    // buffer) stands between them.
    feed_ = Sink(gst_pad_new("recording feed", GST_PAD_SINK));
    gst_pad_set_element_private(feed_.get(), this);
    gst_pad_set_chain_function(feed_.get(), OnBuffer);
    gst_pad_set_event_function(feed_.get(), OnEvent);
    gst_pad_set_active(feed_.get(), TRUE);
    if (gst_pad_link(teePad, feed_.get()) != GST_PAD_LINK_OK) {
        Detach();
        return E_FAIL;
    }
    teePad_ = Ref(teePad);
    return S_OK;
}

void CRecordingBranch::Detach()
{
    if (teePad_) {
        if (const GstPtr<GstPad> peer = Adopt(gst_pad_get_peer(teePad_.get())))
            gst_pad_unlink(teePad_.get(), peer.get());
        teePad_.reset();
    }
    if (feed_) {
        // Deactivating waits for a buffer the tee is handing over right now.
        gst_pad_set_active(feed_.get(), FALSE);
        feed_.reset();
        feedCaps_.reset();
    }
    if (writer_)
        writer_->HandOver();
}

void CRecordingBranch::Finish()
{
    Detach();
    if (writer_) {
        writer_->Finish();
        writer_.reset();
    }
}

GstFlowReturn CRecordingBranch::OnBuffer(GstPad* pad, GstObject*, GstBuffer* buffer)
{
    auto* branch = static_cast<CRecordingBranch*>(gst_pad_get_element_private(pad));
    GstCaps* caps = branch->feedCaps_.get();
    if (caps && branch->writer_)
        branch->writer_->Push(buffer, caps);
    {
        std::lock_guard lock(branch->tapMutex_);
        if (caps && branch->tap_) {
            const GstPtr<GstSample> sample = Adopt(gst_sample_new(buffer, caps, nullptr, nullptr));
            branch->tap_(sample.get());
        }
    }
    gst_buffer_unref(buffer);
    return GST_FLOW_OK;
}

// The feed keeps the format of what it is handed; the rest of the stream's
// events mean nothing to the writers, which keep their own time.
gboolean CRecordingBranch::OnEvent(GstPad* pad, GstObject*, GstEvent* event)
{
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        auto* branch = static_cast<CRecordingBranch*>(gst_pad_get_element_private(pad));
        branch->feedCaps_ = Adopt(gst_caps_ref(caps));
    }
    gst_event_unref(event);
    return TRUE;
}

void CRecordingBranch::SetAudioTap(std::function<void(GstSample*)> tap)
{
    std::lock_guard lock(tapMutex_);
    tap_ = std::move(tap);
}

} // namespace korvo
