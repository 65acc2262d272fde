/*
 * Feeds a writer element from a test-owned pad and records what leaves it. Start comes first, then
 * pushes and events, then Finish; buffers pass through the writer to OnBuffer, which notes them in
 * placements_ and may fail one. DrainBus turns bus messages into sawEos_ and errors_. The mutex
 * guards the placements, the errors and the failure flag, since a probe may run on a streaming
 * thread. RunPipeline is separate and uses none of this state.
 */
#include "tests/wavwriter/PcmDestRig.h"

#include "wavwriter/PcmDestFactory.h"

#include <gtest/gtest.h>

namespace korvo::test {

PcmDestRig::PcmDestRig(const std::string& sinkDescription)
{
    GError* error = nullptr;
    const std::string description =
        std::string(pcmdest::kFactoryName) + " name=writer ! " + sinkDescription + " name=sink";
    pipeline_ = gst_parse_launch(description.c_str(), &error);
    if (error) {
        ADD_FAILURE() << "pipeline: " << error->message;
        g_clear_error(&error);
    }
    writer_ = gst_bin_get_by_name(GST_BIN(pipeline_), "writer");
    sink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");

    // The returned pad is a reference of our own and is given back below; the element keeps the
    // pad, and with it the probe, alive.
    GstPad* writerSrc = gst_element_get_static_pad(writer_, "src");
    gst_pad_add_probe(writerSrc, GST_PAD_PROBE_TYPE_BUFFER, OnBuffer, this, nullptr);
    gst_object_unref(writerSrc);

    // This pad belongs to no element, so the pipeline's state changes don't reach it. Start,
    // Finish and the destructor switch it on and off by hand.
    feed_ = gst_pad_new("feed", GST_PAD_SRC);
    GstPad* writerSink = gst_element_get_static_pad(writer_, "sink");
    EXPECT_EQ(gst_pad_link(feed_, writerSink), GST_PAD_LINK_OK);
    gst_object_unref(writerSink);
}

PcmDestRig::~PcmDestRig()
{
    // Elements must be in the NULL state before their last reference goes. After Finish this is a
    // harmless repeat.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_pad_set_active(feed_, FALSE);
    gst_object_unref(feed_);
    gst_object_unref(writer_);
    gst_object_unref(sink_);
    gst_object_unref(pipeline_);
}

bool PcmDestRig::Start(const std::string& caps)
{
    // Only the end-of-stream mark is reset; placements and errors from an earlier run stay.
    sawEos_ = false;
    // The change may still be under way when this returns, and it is not waited for: a sink can
    // need its first buffer to get to PLAYING, and that buffer comes only after Start.
    EXPECT_NE(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    // An inactive pad refuses data as flushing, so it is activated before the first event. The
    // events then follow the order GStreamer requires: stream-start, caps, segment.
    gst_pad_set_active(feed_, TRUE);
    gst_pad_push_event(feed_, gst_event_new_stream_start("pcmdest-test"));
    if (!SendCaps(caps))
        return false;
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    return gst_pad_push_event(feed_, gst_event_new_segment(&segment));
}

bool PcmDestRig::SendCaps(const std::string& caps)
{
    GstCaps* parsed = gst_caps_from_string(caps.c_str());
    if (!parsed) {
        ADD_FAILURE() << "caps do not parse: " << caps;
        return false;
    }
    // A sticky event is kept on the feed pad even when refused; what counts
    // is whether the writer took the caps as its own.
    gst_pad_push_event(feed_, gst_event_new_caps(gst_caps_ref(parsed)));
    GstPad* writerSink = gst_element_get_static_pad(writer_, "sink");
    GstCaps* current = gst_pad_get_current_caps(writerSink);
    // When new caps are refused, the writer's pad still holds the previous ones, or none at first,
    // so the comparison fails in both cases.
    const bool accepted = current && gst_caps_is_equal(current, parsed);
    if (current)
        gst_caps_unref(current);
    gst_object_unref(writerSink);
    gst_caps_unref(parsed);
    return accepted;
}

GstFlowReturn PcmDestRig::Push(const std::string& bytes)
{
    return Push(gst_buffer_new_memdup(bytes.data(), bytes.size()));
}

GstFlowReturn PcmDestRig::Push(GstBuffer* buffer)
{
    // The push takes over the buffer whatever it returns, so the caller must not use or unref it
    // afterwards.
    return gst_pad_push(feed_, buffer);
}

bool PcmDestRig::SendEvent(GstEvent* event)
{
    return gst_pad_push_event(feed_, event);
}

void PcmDestRig::Finish()
{
    gst_pad_push_event(feed_, gst_event_new_eos());
    // The messages are collected before the pipeline goes to NULL, because that change flushes its
    // bus.
    DrainBus(10 * GST_SECOND);
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_pad_set_active(feed_, FALSE);
    DrainBus(0);
}

void PcmDestRig::DrainBus(GstClockTime timeout)
{
    GstBus* bus = gst_element_get_bus(pipeline_);
    const auto types = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    // Either end condition drops the wait to zero. In Finish, the first pop may take up to 10 s,
    // but once EOS is in, the next pop returns at once if the bus is empty.
    bool sawError = false;
    // Wait for EOS, or for an error (after which EOS may never come);
    // then take whatever else is already there.
    while (GstMessage* message = gst_bus_timed_pop_filtered(bus, sawEos_ || sawError ? 0 : timeout, types)) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            // Kept in a member so that a later drain does not wait for an EOS message that Errors
            // has already taken off the bus.
            sawEos_ = true;
        } else {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            std::lock_guard lock(mutex_);
            errors_.emplace_back(error->domain, error->code);
            g_error_free(error);
            sawError = true;
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
}

void PcmDestRig::FailNextPush()
{
    std::lock_guard lock(mutex_);
    // The flag stays set while header buffers pass and is used up by the first buffer at another
    // offset.
    failNext_ = true;
}

std::vector<Placement> PcmDestRig::Placements()
{
    std::lock_guard lock(mutex_);
    return placements_;
}

std::vector<Placement> PcmDestRig::DataPlacements()
{
    std::vector<Placement> data;
    for (const Placement& p : Placements())
        if (p.offset != 0)
            data.push_back(p);
    return data;
}

std::vector<std::pair<GQuark, int>> PcmDestRig::Errors()
{
    // Drained before locking, since DrainBus takes the same mutex, which is not recursive.
    DrainBus(0);
    std::lock_guard lock(mutex_);
    return errors_;
}

GstPadProbeReturn PcmDestRig::OnBuffer(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* self = static_cast<PcmDestRig*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    Placement p;
    p.offset = GST_BUFFER_OFFSET(buffer);
    p.offsetEnd = GST_BUFFER_OFFSET_END(buffer);
    p.size = gst_buffer_get_size(buffer);
    if (p.offset == 0) {
        p.bytes.resize(p.size);
        gst_buffer_extract(buffer, 0, p.bytes.data(), p.size);
    }
    std::lock_guard lock(self->mutex_);
    // Buffers at offset 0 are let through, so a header write does not use up the requested
    // failure.
    const bool fail = self->failNext_ && p.offset != 0;
    p.failed = fail;
    self->placements_.push_back(std::move(p));
    if (!fail)
        return GST_PAD_PROBE_OK;
    self->failNext_ = false;
    // With HANDLED the probe owns the buffer, so it is freed here and cleared from the info. The
    // flow value set below is what the writer's push returns.
    gst_buffer_unref(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = nullptr;
    GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_ERROR;
    return GST_PAD_PROBE_HANDLED;
}

std::vector<std::string> RunPipeline(const std::string& description)
{
    std::vector<std::string> errors;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
        errors.emplace_back(error->message);
        g_clear_error(&error);
        // The parser can report an error and still return a partly built pipeline, which then has
        // to be released.
        if (pipeline)
            gst_object_unref(pipeline);
        return errors;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    const auto types = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    // Takes just the first EOS or error, so the result holds at most one entry. A timeout becomes
    // an entry too, and an empty result means the stream reached its end.
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND, types);
    if (!message) {
        errors.emplace_back("no end of stream within 20 s");
    } else {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            gst_message_parse_error(message, &error, nullptr);
            errors.emplace_back(error->message);
            g_clear_error(&error);
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return errors;
}

} // namespace korvo::test
