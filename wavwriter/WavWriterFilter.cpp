/*
 * Turns raw audio into a WAVE byte stream whose header is sent first with a data length of zero
 * and again with the real one. SetFormat, run from the caps event, builds the format block, which
 * fixes headerLength and so the place of the first sample. Chain derives each buffer's position
 * from headerLength and dataLength, has PlaceNextSample send the provisional header or a segment
 * if one is due, and counts the bytes only once downstream has accepted them. At EOS, FinishFile
 * sends the header again before the event moves on. ChangeState clears the counters before a run
 * and the format after it.
 */
#include "wavwriter/WavWriterFilter.h"

#include "wavwriter/PcmDestFactory.h"

#include <gst/audio/audio.h>

GST_DEBUG_CATEGORY_STATIC(pcmdest_debug);
#define GST_CAT_DEFAULT pcmdest_debug

namespace {

// Positions in a RIFF file are 32-bit: the end position of every sample
// must fit, so a file holds at most 4 GiB less one byte.
constexpr guint64 kLastFilePosition = G_MAXUINT32;

// These caps are wider than what SetFormat accepts: 40000 channels of S16LE match here, but need
// 80000 bytes per frame, which the 16-bit block align field cannot hold, so BuildWaveFormat
// refuses them.
GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                            GST_STATIC_CAPS("audio/x-raw, "
                                            "format = (string) { U8, S16LE, S24LE, S32LE, F32LE, F64LE }, "
                                            "layout = (string) interleaved, "
                                            "rate = (int) [ 1, MAX ], "
                                            "channels = (int) [ 1, 65535 ]"));

GstStaticPadTemplate srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-wav"));

} // namespace

G_DEFINE_TYPE(CWavWriterFilter, c_wav_writer_filter, GST_TYPE_ELEMENT)

namespace {

CWavWriterFilter* Self(GstObject* parent)
{
    return reinterpret_cast<CWavWriterFilter*>(parent);
}

// A BYTES segment starting at position: filesink seeks there before it
// writes the next buffer.
gboolean PushSegment(CWavWriterFilter* self, guint64 position)
{
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_BYTES);
    segment.start = position;
    segment.position = position;
    return gst_pad_push_event(self->srcpad, gst_event_new_segment(&segment));
}

// Writes the header for dataLength bytes of samples at the start of the file.
GstFlowReturn PushHeader(CWavWriterFilter* self, std::uint32_t dataLength)
{
    if (!PushSegment(self, 0))
        return GST_FLOW_ERROR;
    // A 16-bit stereo stream has an 18-byte format block, so this buffer covers bytes 0 to 46 and
    // leaves the writer exactly where the first sample belongs.
    const korvo::ByteBlock header = korvo::BuildWaveHeader(*self->formatBlock, dataLength);
    GstBuffer* buffer = gst_buffer_new_memdup(header.data(), header.size());
    GST_BUFFER_OFFSET(buffer) = 0;
    GST_BUFFER_OFFSET_END(buffer) = header.size();
    return gst_pad_push(self->srcpad, buffer);
}

// Makes sure the next sample lands at position: the first one goes behind a
// provisional header (so the header area is on disk from the start and the
// final header only overwrites it), later ones get a segment after anything
// that may have moved the writer's position.
GstFlowReturn PlaceNextSample(CWavWriterFilter* self, guint64 position)
{
    // No sample has been accepted yet, so position equals headerLength and the provisional header
    // leads straight up to it without another segment. The flag is set only after a successful
    // push, so a failed attempt is repeated with the next buffer.
    if (!self->headerReserved) {
        const GstFlowReturn ret = PushHeader(self, 0);
        if (ret != GST_FLOW_OK)
            return ret;
        self->headerReserved = TRUE;
        self->needSegment = FALSE;
    }
    if (self->needSegment) {
        if (!PushSegment(self, position))
            return GST_FLOW_ERROR;
        self->needSegment = FALSE;
    }
    return GST_FLOW_OK;
}

GstFlowReturn Chain(GstPad*, GstObject* parent, GstBuffer* buffer)
{
    CWavWriterFilter* self = Self(parent);
    // An empty block means no usable caps have come in, so neither a header nor a position can be
    // worked out.
    if (self->formatBlock->empty()) {
        gst_buffer_unref(buffer);
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, (nullptr), ("audio arrived before its format"));
        return GST_FLOW_NOT_NEGOTIATED;
    }

    const guint64 size = gst_buffer_get_size(buffer);
    // The sum is taken in 64 bits so that it cannot wrap before the check. With a 46-byte header,
    // dataLength can grow to 4294967249; one byte more is refused. The same bound keeps the RIFF
    // size and the cast of size below within 32 bits.
    const guint64 position = guint64{self->headerLength} + self->dataLength;
    if (position + size > kLastFilePosition) {
        gst_buffer_unref(buffer);
        // Later buffers that do not fit are refused too, but only the first one posts the error on
        // the bus.
        if (!self->limitReported) {
            self->limitReported = TRUE;
            GST_ELEMENT_ERROR(
                self, RESOURCE, WRITE, ("The recording has reached the 4 GiB size limit of a WAV file."),
                ("%" G_GUINT64_FORMAT " more bytes at position %" G_GUINT64_FORMAT, size, position));
        }
        return GST_FLOW_ERROR;
    }

    GstFlowReturn ret = PlaceNextSample(self, position);
    if (ret != GST_FLOW_OK) {
        gst_buffer_unref(buffer);
        self->needSegment = TRUE;
        return ret;
    }

    // Upstream may still hold a reference to this buffer, and its offsets may be changed only on a
    // writable one. The push below takes ownership even when it fails, so there is no unref after
    // it, unlike on the early returns above.
    buffer = gst_buffer_make_writable(buffer); // shares the memory, copies no samples
    GST_BUFFER_OFFSET(buffer) = position;
    GST_BUFFER_OFFSET_END(buffer) = position + size;
    ret = gst_pad_push(self->srcpad, buffer);
    if (ret == GST_FLOW_OK)
        self->dataLength += static_cast<std::uint32_t>(size);
    else
        self->needSegment = TRUE; // the writer may have moved; the next sample takes this place
    return ret;
}

// Accepts caps only if a wave format can describe them, and stores the new block only after all
// checks, so a refusal leaves the previous format in force.
gboolean SetFormat(CWavWriterFilter* self, GstCaps* caps)
{
    GstAudioInfo info;
    korvo::ByteBlock block;
    if (gst_audio_info_from_caps(&info, caps))
        block = korvo::BuildWaveFormat(info);
    if (block.empty()) {
        GST_ELEMENT_ERROR(self, STREAM, FORMAT, ("No wave format can describe this audio."),
                          ("caps %" GST_PTR_FORMAT, caps));
        return FALSE;
    }
    // Once output has begun, the header's size and the meaning of the samples already sent are
    // fixed. Repeated caps that give an identical block pass; a switch from 48000 to 44100 Hz
    // changes the block and is refused.
    const bool started = self->headerReserved || self->dataLength > 0;
    if (started && block != *self->formatBlock) {
        GST_ELEMENT_ERROR(self, STREAM, FORMAT, ("The audio format changed during the recording."),
                          ("new caps %" GST_PTR_FORMAT, caps));
        return FALSE;
    }
    *self->formatBlock = std::move(block);
    self->headerLength = korvo::WaveHeaderLength(*self->formatBlock);

    // Downstream gets the byte stream's caps instead of the audio caps, and gets them here, ahead
    // of the first segment and buffer.
    GstCaps* srcCaps = gst_static_pad_template_get_caps(&srcTemplate);
    const gboolean pushed = gst_pad_push_event(self->srcpad, gst_event_new_caps(srcCaps));
    gst_caps_unref(srcCaps);
    return pushed;
}

// End of stream: the header with the lengths of what was written, then EOS.
void FinishFile(CWavWriterFilter* self)
{
    if (self->formatBlock->empty()) {
        GST_WARNING_OBJECT(self, "stream ended before its format was known; no header written");
        return;
    }
    const GstFlowReturn ret = PushHeader(self, self->dataLength);
    // The writer now stands just behind the header, so a sample that arrives after this, for
    // instance after a flush, must first be placed behind the existing data.
    self->needSegment = TRUE;
    if (ret != GST_FLOW_OK)
        GST_WARNING_OBJECT(self, "writing the header failed: %s", gst_flow_get_name(ret));
}

gboolean SinkEvent(GstPad* pad, GstObject* parent, GstEvent* event)
{
    CWavWriterFilter* self = Self(parent);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_CAPS: {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        // The parsed caps belong to the event, so the event is released only after SetFormat is
        // done with them. It is not forwarded, because SetFormat sends its own caps event.
        const gboolean ok = SetFormat(self, caps);
        gst_event_unref(event);
        return ok;
    }
    case GST_EVENT_SEGMENT:
    case GST_EVENT_GAP:
        // Time segments and gaps mean nothing to a byte stream; our own
        // segments place the samples.
        gst_event_unref(event);
        return TRUE;
    case GST_EVENT_EOS:
        // The header has to go out before the default handler forwards EOS, since a pad that has
        // passed EOS accepts no more buffers.
        FinishFile(self);
        break;
    case GST_EVENT_FLUSH_STOP:
        // A flush discards the segment held downstream. The lengths stay as they are, so recording
        // continues behind the data already counted.
        self->needSegment = TRUE;
        break;
    default:
        break;
    }
    return gst_pad_event_default(pad, parent, event);
}

void ResetRun(CWavWriterFilter* self)
{
    self->dataLength = 0;
    self->headerReserved = FALSE;
    self->needSegment = FALSE;
    self->limitReported = FALSE;
}

GstStateChangeReturn ChangeState(GstElement* element, GstStateChange transition)
{
    CWavWriterFilter* self = reinterpret_cast<CWavWriterFilter*>(element);
    // This comes before the parent's handler, which activates the pads; after that, Chain could
    // already be using the counters.
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED)
        ResetRun(self);
    const GstStateChangeReturn ret =
        GST_ELEMENT_CLASS(c_wav_writer_filter_parent_class)->change_state(element, transition);
    // The parent's handler has deactivated the pads by now and no streaming thread is left inside
    // Chain, so the block can be cleared. The next run must bring its caps again.
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
        self->formatBlock->clear();
        self->headerLength = 0;
    }
    return ret;
}

void Finalize(GObject* object)
{
    // GObject frees the instance without running C++ destructors, so the vector is deleted by
    // hand, before the parent's finalize.
    delete reinterpret_cast<CWavWriterFilter*>(object)->formatBlock;
    G_OBJECT_CLASS(c_wav_writer_filter_parent_class)->finalize(object);
}

} // namespace

static void c_wav_writer_filter_class_init(CWavWriterFilterClass* klass)
{
    GST_DEBUG_CATEGORY_INIT(pcmdest_debug, korvo::kWavWriterFactoryName, 0, korvo::kWavWriterLongName);
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    element->change_state = ChangeState;
    gst_element_class_add_static_pad_template(element, &sinkTemplate);
    gst_element_class_add_static_pad_template(element, &srcTemplate);
    gst_element_class_set_static_metadata(
        element, korvo::kWavWriterLongName, "Codec/Muxer/Audio",
        "Writes raw audio as a RIFF WAVE byte stream and completes its header when the stream ends", "Korvo");
}

static void c_wav_writer_filter_init(CWavWriterFilter* self)
{
    // GObject hands over zeroed memory and runs no C++ constructors, which is why the vector lives
    // behind a pointer that this element owns.
    self->formatBlock = new korvo::ByteBlock;
    self->headerLength = 0;
    ResetRun(self);

    self->sinkpad = gst_pad_new_from_static_template(&sinkTemplate, "sink");
    gst_pad_set_chain_function(self->sinkpad, Chain);
    gst_pad_set_event_function(self->sinkpad, SinkEvent);
    // The element takes ownership of both pads, so sinkpad and srcpad are borrowed pointers and
    // Finalize leaves them alone.
    gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);

    self->srcpad = gst_pad_new_from_static_template(&srcTemplate, "src");
    // Caps queries on this pad are answered with its current caps, or with the template before
    // there are any.
    gst_pad_use_fixed_caps(self->srcpad);
    gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
}
