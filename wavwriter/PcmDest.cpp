#include "wavwriter/PcmDest.h"

#include "wavwriter/PcmDestFactory.h"
#include "wavwriter/WaveHeader.h"

#include <cstdint>
#include <gst/audio/audio.h>

GST_DEBUG_CATEGORY_STATIC(pcmdest_debug);
#define GST_CAT_DEFAULT pcmdest_debug

namespace names = korvo::pcmdest;

struct _GstKorvoPcmDest {
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;

    korvo::ByteBlock* formatBlock;  // wave format of the negotiated caps; empty until then
    std::uint32_t headerLength;     // 28 + size of the format block
    std::uint32_t bytesPerSecond;   // of the negotiated audio; 0 until then
    std::uint32_t dataLength;       // sample bytes accepted downstream since the start
    std::uint32_t headerDataLength; // data length the header on disk describes
    gboolean headerReserved;        // the provisional header went out
    gboolean needSegment;           // the next buffer needs a segment that places it
    gboolean limitReported;         // the 4 GiB error was posted once this run

    guint headerIntervalMs; // property, under the object lock
};

G_DEFINE_TYPE(GstKorvoPcmDest, gst_korvo_pcm_dest, GST_TYPE_ELEMENT)
// Never picked by automatic graph building: the recording branch asks for it by name.
GST_ELEMENT_REGISTER_DEFINE(korvopcmdest, names::kFactoryName, GST_RANK_NONE, GST_TYPE_KORVO_PCM_DEST)

namespace {

enum { PROP_0, PROP_HEADER_INTERVAL };

constexpr guint kDefaultHeaderIntervalMs = names::kDefaultHeaderIntervalMs;

// Positions in a RIFF file are 32-bit: the end position of every sample
// must fit, so a file holds at most 4 GiB less one byte.
constexpr guint64 kLastFilePosition = G_MAXUINT32;

GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                            GST_STATIC_CAPS("audio/x-raw, "
                                            "format = (string) { U8, S16LE, S24LE, S32LE, F32LE, F64LE }, "
                                            "layout = (string) interleaved, "
                                            "rate = (int) [ 1, MAX ], "
                                            "channels = (int) [ 1, 65535 ]"));

GstStaticPadTemplate srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-wav"));

// A BYTES segment starting at position: filesink seeks there before it
// writes the next buffer.
gboolean PushSegment(GstKorvoPcmDest* self, guint64 position)
{
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_BYTES);
    segment.start = position;
    segment.position = position;
    GST_LOG_OBJECT(self, "segment to byte %" G_GUINT64_FORMAT, position);
    return gst_pad_push_event(self->srcpad, gst_event_new_segment(&segment));
}

// Writes the header for dataLength bytes of samples at the start of the
// file; the next sample needs a segment back to the end of the data.
GstFlowReturn PushHeader(GstKorvoPcmDest* self, std::uint32_t dataLength)
{
    self->needSegment = TRUE;
    if (!PushSegment(self, 0))
        return GST_FLOW_ERROR;
    const korvo::ByteBlock header = korvo::BuildWaveHeader(*self->formatBlock, dataLength);
    GstBuffer* buffer = gst_buffer_new_memdup(header.data(), header.size());
    GST_BUFFER_OFFSET(buffer) = 0;
    GST_BUFFER_OFFSET_END(buffer) = header.size();
    const GstFlowReturn ret = gst_pad_push(self->srcpad, buffer);
    if (ret == GST_FLOW_OK)
        self->headerDataLength = dataLength;
    GST_DEBUG_OBJECT(self, "header for %u data bytes (%u header bytes): %s", dataLength, self->headerLength,
                     gst_flow_get_name(ret));
    return ret;
}

// Makes sure the next sample lands at position: the first one goes behind a
// provisional header (so the header area is on disk from the start and
// later headers only overwrite it), later ones get a segment after anything
// that may have moved the writer's position.
GstFlowReturn PlaceNextSample(GstKorvoPcmDest* self, guint64 position)
{
    if (!self->headerReserved) {
        const GstFlowReturn ret = PushHeader(self, 0);
        if (ret != GST_FLOW_OK)
            return ret;
        self->headerReserved = TRUE;
    }
    if (self->needSegment) {
        if (!PushSegment(self, position))
            return GST_FLOW_ERROR;
        self->needSegment = FALSE;
    }
    return GST_FLOW_OK;
}

guint HeaderIntervalMs(GstKorvoPcmDest* self)
{
    GST_OBJECT_LOCK(self);
    const guint interval = self->headerIntervalMs;
    GST_OBJECT_UNLOCK(self);
    return interval;
}

// While recording, the header follows the data every header-interval of
// audio, so a writer that dies leaves a file that says what it holds.
void UpdateHeaderWhenDue(GstKorvoPcmDest* self)
{
    const guint interval = HeaderIntervalMs(self);
    if (interval == 0 || self->bytesPerSecond == 0)
        return;
    const guint64 due = gst_util_uint64_scale(self->bytesPerSecond, interval, 1000);
    if (self->dataLength - self->headerDataLength < due)
        return;
    const GstFlowReturn ret = PushHeader(self, self->dataLength);
    if (ret != GST_FLOW_OK)
        GST_WARNING_OBJECT(self, "updating the header failed: %s", gst_flow_get_name(ret));
}

// Refuses a sample that would carry the file past 4 GiB; the error goes to
// the bus once per run.
gboolean FitsInFile(GstKorvoPcmDest* self, guint64 position, guint64 size)
{
    if (position + size <= kLastFilePosition)
        return TRUE;
    if (!self->limitReported) {
        self->limitReported = TRUE;
        GST_ELEMENT_ERROR(
            self, RESOURCE, WRITE, ("The recording has reached the 4 GiB size limit of a WAV file."),
            ("%" G_GUINT64_FORMAT " more bytes at position %" G_GUINT64_FORMAT, size, position));
    }
    return FALSE;
}

GstFlowReturn Chain(GstPad*, GstObject* parent, GstBuffer* buffer)
{
    GstKorvoPcmDest* self = GST_KORVO_PCM_DEST(parent);
    if (self->formatBlock->empty()) {
        gst_buffer_unref(buffer);
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, (nullptr), ("audio arrived before its format"));
        return GST_FLOW_NOT_NEGOTIATED;
    }

    const guint64 size = gst_buffer_get_size(buffer);
    const guint64 position = guint64{self->headerLength} + self->dataLength;
    if (!FitsInFile(self, position, size)) {
        gst_buffer_unref(buffer);
        return GST_FLOW_ERROR;
    }

    GstFlowReturn ret = PlaceNextSample(self, position);
    if (ret != GST_FLOW_OK) {
        gst_buffer_unref(buffer);
        self->needSegment = TRUE;
        return ret;
    }

    buffer = gst_buffer_make_writable(buffer); // shares the memory, copies no samples
    GST_BUFFER_OFFSET(buffer) = position;
    GST_BUFFER_OFFSET_END(buffer) = position + size;
    ret = gst_pad_push(self->srcpad, buffer);
    if (ret != GST_FLOW_OK) {
        GST_DEBUG_OBJECT(self, "sample at byte %" G_GUINT64_FORMAT " not written: %s", position,
                         gst_flow_get_name(ret));
        self->needSegment = TRUE; // the writer may have moved; the next sample takes this place
        return ret;
    }
    self->dataLength += static_cast<std::uint32_t>(size);
    UpdateHeaderWhenDue(self);
    return GST_FLOW_OK;
}

gboolean SetFormat(GstKorvoPcmDest* self, GstCaps* caps)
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
    const bool started = self->headerReserved || self->dataLength > 0;
    if (started && block != *self->formatBlock) {
        GST_ELEMENT_ERROR(self, STREAM, FORMAT, ("The audio format changed during the recording."),
                          ("new caps %" GST_PTR_FORMAT, caps));
        return FALSE;
    }
    *self->formatBlock = std::move(block);
    self->headerLength = korvo::WaveHeaderLength(*self->formatBlock);
    self->bytesPerSecond = static_cast<std::uint32_t>(GST_AUDIO_INFO_BPF(&info) * GST_AUDIO_INFO_RATE(&info));
    GST_INFO_OBJECT(self, "caps %" GST_PTR_FORMAT ": %u-byte format block, %u header bytes, %u bytes/s", caps,
                    static_cast<unsigned>(self->formatBlock->size()), self->headerLength,
                    self->bytesPerSecond);

    GstCaps* srcCaps = gst_static_pad_template_get_caps(&srcTemplate);
    const gboolean pushed = gst_pad_push_event(self->srcpad, gst_event_new_caps(srcCaps));
    gst_caps_unref(srcCaps);
    return pushed;
}

// End of stream: the header with the lengths of what was written, then EOS.
void FinishFile(GstKorvoPcmDest* self)
{
    if (self->formatBlock->empty()) {
        GST_WARNING_OBJECT(self, "stream ended before its format was known; no header written");
        return;
    }
    GST_INFO_OBJECT(self, "end of stream after %u data bytes", self->dataLength);
    const GstFlowReturn ret = PushHeader(self, self->dataLength);
    if (ret != GST_FLOW_OK)
        GST_WARNING_OBJECT(self, "writing the header failed: %s", gst_flow_get_name(ret));
}

gboolean SinkEvent(GstPad* pad, GstObject* parent, GstEvent* event)
{
    GstKorvoPcmDest* self = GST_KORVO_PCM_DEST(parent);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_CAPS: {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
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
        FinishFile(self);
        break;
    case GST_EVENT_FLUSH_STOP:
        self->needSegment = TRUE;
        break;
    default:
        break;
    }
    return gst_pad_event_default(pad, parent, event);
}

void ResetRun(GstKorvoPcmDest* self)
{
    self->dataLength = 0;
    self->headerDataLength = 0;
    self->headerReserved = FALSE;
    self->needSegment = FALSE;
    self->limitReported = FALSE;
}

GstStateChangeReturn ChangeState(GstElement* element, GstStateChange transition)
{
    GstKorvoPcmDest* self = GST_KORVO_PCM_DEST(element);
    GST_DEBUG_OBJECT(self, "state change %s", gst_state_change_get_name(transition));
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED)
        ResetRun(self);
    const GstStateChangeReturn ret =
        GST_ELEMENT_CLASS(gst_korvo_pcm_dest_parent_class)->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
        GST_DEBUG_OBJECT(self, "run ended with %u data bytes", self->dataLength);
        self->formatBlock->clear();
        self->headerLength = 0;
        self->bytesPerSecond = 0;
    }
    return ret;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    GstKorvoPcmDest* self = GST_KORVO_PCM_DEST(object);
    switch (id) {
    case PROP_HEADER_INTERVAL:
        GST_OBJECT_LOCK(self);
        self->headerIntervalMs = g_value_get_uint(value);
        GST_OBJECT_UNLOCK(self);
        GST_DEBUG_OBJECT(self, "header interval %u ms", g_value_get_uint(value));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    GstKorvoPcmDest* self = GST_KORVO_PCM_DEST(object);
    switch (id) {
    case PROP_HEADER_INTERVAL:
        g_value_set_uint(value, HeaderIntervalMs(self));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
}

void Finalize(GObject* object)
{
    delete GST_KORVO_PCM_DEST(object)->formatBlock;
    G_OBJECT_CLASS(gst_korvo_pcm_dest_parent_class)->finalize(object);
}

} // namespace

static void gst_korvo_pcm_dest_class_init(GstKorvoPcmDestClass* klass)
{
    GST_DEBUG_CATEGORY_INIT(pcmdest_debug, names::kFactoryName, 0, names::kElementLongName);
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = SetProperty;
    object->get_property = GetProperty;
    object->finalize = Finalize;
    g_object_class_install_property(
        object, PROP_HEADER_INTERVAL,
        g_param_spec_uint(names::kPropHeaderInterval, "Header interval",
                          "Milliseconds of audio between updates of the header while recording (0: only at "
                          "the end of the stream)",
                          0, G_MAXUINT, kDefaultHeaderIntervalMs,
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                   GST_PARAM_MUTABLE_PLAYING)));

    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    element->change_state = GST_DEBUG_FUNCPTR(ChangeState);
    gst_element_class_add_static_pad_template(element, &sinkTemplate);
    gst_element_class_add_static_pad_template(element, &srcTemplate);
    gst_element_class_set_static_metadata(
        element, names::kElementLongName, "Codec/Muxer/Audio",
        "Writes raw audio as a RIFF WAVE byte stream whose header follows the data", "Korvo");
}

static void gst_korvo_pcm_dest_init(GstKorvoPcmDest* self)
{
    self->formatBlock = new korvo::ByteBlock;
    self->headerLength = 0;
    self->bytesPerSecond = 0;
    self->headerIntervalMs = kDefaultHeaderIntervalMs;
    ResetRun(self);

    self->sinkpad = gst_pad_new_from_static_template(&sinkTemplate, "sink");
    gst_pad_set_chain_function(self->sinkpad, GST_DEBUG_FUNCPTR(Chain));
    gst_pad_set_event_function(self->sinkpad, GST_DEBUG_FUNCPTR(SinkEvent));
    gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);

    self->srcpad = gst_pad_new_from_static_template(&srcTemplate, "src");
    gst_pad_use_fixed_caps(self->srcpad);
    gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
}
