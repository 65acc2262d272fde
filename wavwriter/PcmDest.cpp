#include "wavwriter/PcmDest.h"

#include "wavwriter/PcmDestFactory.h"
#include "wavwriter/WaveHeader.h"

#include <cstdint>
#include <gst/audio/audio.h>
#include <string>

GST_DEBUG_CATEGORY_STATIC(pcmdest_debug);
#define GST_CAT_DEFAULT pcmdest_debug

namespace names = korvo::pcmdest;

struct _GstKorvoPcmDest {
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;

    korvo::ByteBlock* formatBlock;  // wave format of the negotiated caps; empty until then
    korvo::ByteBlock* infoBlock;    // the LIST chunk's body, fixed with the first header
    GstTagList* streamTags;         // tags from upstream, this run
    std::uint32_t headerLength;     // bytes in front of the samples
    std::uint32_t bytesPerSecond;   // of the negotiated audio; 0 until then
    std::uint64_t dataLength;       // sample bytes accepted downstream since the start
    std::uint64_t headerDataLength; // data length the header on disk describes
    gboolean headerReserved;        // the provisional header went out
    gboolean needSegment;           // the next buffer needs a segment that places it
    gboolean limitReported;         // the 4 GiB error was posted once this run

    guint headerIntervalMs; // property, under the object lock
    gboolean largeFile;     // property, under the object lock; read at the first header
    guint64 riffLimit;      // property, under the object lock
    gboolean runLargeFile;  // largeFile as the first header of this run took it
};

G_DEFINE_TYPE_WITH_CODE(GstKorvoPcmDest, gst_korvo_pcm_dest, GST_TYPE_ELEMENT,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_TAG_SETTER, nullptr))
// Never picked by automatic graph building: the recording branch asks for it by name.
GST_ELEMENT_REGISTER_DEFINE(korvopcmdest, names::kFactoryName, GST_RANK_NONE, GST_TYPE_KORVO_PCM_DEST)

namespace {

enum { PROP_0, PROP_HEADER_INTERVAL, PROP_LARGE_FILE, PROP_RIFF_LIMIT };

constexpr guint kDefaultHeaderIntervalMs = names::kDefaultHeaderIntervalMs;

// Positions in a RIFF file are 32-bit: the end position of every sample
// must fit, so a file holds at most 4 GiB less one byte. With room for an
// RF64 header the sizes are 64-bit.
constexpr guint64 kLastFilePosition = G_MAXUINT32;
constexpr guint64 kLastLargeFilePosition = G_MAXINT64;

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

std::string TagText(const GstTagList* tags, const char* tag)
{
    gchar* value = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, tag, &value) || !value)
        return {};
    std::string text = value;
    g_free(value);
    return text;
}

std::string TagDate(const GstTagList* tags)
{
    GstDateTime* when = nullptr;
    if (!tags || !gst_tag_list_get_date_time(tags, GST_TAG_DATE_TIME, &when) || !when)
        return {};
    gchar* iso = gst_date_time_to_iso8601_string(when);
    gst_date_time_unref(when);
    std::string text = iso ? iso : "";
    g_free(iso);
    return text;
}

// The text fields of the file, from the application's tags (the tag
// setter) over those that came from upstream.
korvo::ByteBlock BuildInfo(GstKorvoPcmDest* self)
{
    const GstTagList* set = gst_tag_setter_get_tag_list(GST_TAG_SETTER(self));
    GstTagList* tags = gst_tag_list_merge(self->streamTags, set, GST_TAG_MERGE_REPLACE);
    korvo::ByteBlock info = korvo::BuildInfoList({
        {"INAM", TagText(tags, GST_TAG_TITLE)},
        {"IART", TagText(tags, GST_TAG_ARTIST)},
        {"ICMT", TagText(tags, GST_TAG_COMMENT)},
        {"ICRD", TagDate(tags)},
        {"ISRC", TagText(tags, GST_TAG_ORGANIZATION)},
    });
    if (tags)
        gst_tag_list_unref(tags);
    return info;
}

korvo::WaveHeaderLayout Layout(GstKorvoPcmDest* self)
{
    return {*self->formatBlock, *self->infoBlock, self->runLargeFile != FALSE};
}

guint64 RiffLimit(GstKorvoPcmDest* self)
{
    GST_OBJECT_LOCK(self);
    const guint64 limit = self->riffLimit;
    GST_OBJECT_UNLOCK(self);
    return limit;
}

// Fixes what the header holds besides the lengths: the text fields and the
// room for RF64 sizes, taken once, before the first sample.
void FixHeaderLayout(GstKorvoPcmDest* self)
{
    GST_OBJECT_LOCK(self);
    self->runLargeFile = self->largeFile;
    GST_OBJECT_UNLOCK(self);
    *self->infoBlock = BuildInfo(self);
    self->headerLength = korvo::WaveHeaderLength(Layout(self));
    GST_INFO_OBJECT(self, "%u header bytes (%u of text fields)%s", self->headerLength,
                    static_cast<unsigned>(self->infoBlock->size()),
                    self->runLargeFile ? ", room for RF64 sizes" : "");
}

// Writes the header for dataLength bytes of samples at the start of the
// file; the next sample needs a segment back to the end of the data.
GstFlowReturn PushHeader(GstKorvoPcmDest* self, std::uint64_t dataLength)
{
    self->needSegment = TRUE;
    if (!PushSegment(self, 0))
        return GST_FLOW_ERROR;
    const korvo::ByteBlock header = korvo::BuildWaveHeader(Layout(self), dataLength, RiffLimit(self));
    GstBuffer* buffer = gst_buffer_new_memdup(header.data(), header.size());
    GST_BUFFER_OFFSET(buffer) = 0;
    GST_BUFFER_OFFSET_END(buffer) = header.size();
    const GstFlowReturn ret = gst_pad_push(self->srcpad, buffer);
    if (ret == GST_FLOW_OK)
        self->headerDataLength = dataLength;
    GST_DEBUG_OBJECT(self, "header for %" G_GUINT64_FORMAT " data bytes (%u header bytes): %s", dataLength,
                     self->headerLength, gst_flow_get_name(ret));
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

// Refuses a sample that would carry the file past 4 GiB (without room for
// RF64 sizes); the error goes to the bus once per run.
gboolean FitsInFile(GstKorvoPcmDest* self, guint64 position, guint64 size)
{
    if (position + size <= (self->runLargeFile ? kLastLargeFilePosition : kLastFilePosition))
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

    if (!self->headerReserved && self->dataLength == 0)
        FixHeaderLayout(self);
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
    self->dataLength += size;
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
    if (!started)
        self->headerLength = korvo::WaveHeaderLength(*self->formatBlock); // fixed at the first sample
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
    if (!self->headerReserved && self->dataLength == 0)
        FixHeaderLayout(self); // an empty recording still gets its fields
    GST_INFO_OBJECT(self, "end of stream after %" G_GUINT64_FORMAT " data bytes", self->dataLength);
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
    case GST_EVENT_TAG: {
        GstTagList* tags = nullptr;
        gst_event_parse_tag(event, &tags);
        if (tags && gst_tag_list_get_scope(tags) == GST_TAG_SCOPE_STREAM) {
            GstTagList* merged = gst_tag_list_merge(self->streamTags, tags, GST_TAG_MERGE_REPLACE);
            if (self->streamTags)
                gst_tag_list_unref(self->streamTags);
            self->streamTags = merged;
        }
        gst_event_unref(event); // the text fields carry them; a byte stream needs no tag events
        return TRUE;
    }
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
    self->runLargeFile = FALSE;
    self->infoBlock->clear();
    if (self->streamTags) {
        gst_tag_list_unref(self->streamTags);
        self->streamTags = nullptr;
    }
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
        GST_DEBUG_OBJECT(self, "run ended with %" G_GUINT64_FORMAT " data bytes", self->dataLength);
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
    case PROP_LARGE_FILE:
        GST_OBJECT_LOCK(self);
        self->largeFile = g_value_get_boolean(value);
        GST_OBJECT_UNLOCK(self);
        break;
    case PROP_RIFF_LIMIT:
        GST_OBJECT_LOCK(self);
        self->riffLimit = g_value_get_uint64(value);
        GST_OBJECT_UNLOCK(self);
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
    case PROP_LARGE_FILE:
        GST_OBJECT_LOCK(self);
        g_value_set_boolean(value, self->largeFile);
        GST_OBJECT_UNLOCK(self);
        break;
    case PROP_RIFF_LIMIT:
        g_value_set_uint64(value, RiffLimit(self));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
}

void Finalize(GObject* object)
{
    GstKorvoPcmDest* self = GST_KORVO_PCM_DEST(object);
    delete self->formatBlock;
    delete self->infoBlock;
    if (self->streamTags)
        gst_tag_list_unref(self->streamTags);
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
    g_object_class_install_property(
        object, PROP_LARGE_FILE,
        g_param_spec_boolean(names::kPropLargeFile, "Large file",
                             "Reserve room for RF64 sizes, so the file may pass 4 GiB", FALSE,
                             static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        object, PROP_RIFF_LIMIT,
        g_param_spec_uint64(names::kPropRiffLimit, "RIFF limit",
                            "Largest RIFF size written as RIFF before a large file turns RF64", 0,
                            G_MAXUINT32, G_MAXUINT32,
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
    self->infoBlock = new korvo::ByteBlock;
    self->streamTags = nullptr;
    self->largeFile = FALSE;
    self->riffLimit = G_MAXUINT32;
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
