#include "circbuf/CircBuf.h"

#include "circbuf/AudioRing.h"
#include "circbuf/CircBufFactory.h"
#include "circbuf/CircBufStore.h"
#include "circbuf/Playout.h"
#include "circbuf/RecordEncoder.h"
#include "circbuf/StorageFormat.h"
#include "circbuf/StoredReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <gst/audio/audio.h>
#include <mutex>
#include <string>
#include <vector>

GST_DEBUG_CATEGORY_STATIC(circbuf_debug);
#define GST_CAT_DEFAULT circbuf_debug

using korvo::circbuf::AudioRing;
using korvo::circbuf::RecordEncoder;
namespace names = korvo::circbuf;

namespace {

// Incoming buffers kept for live play out; older ones are read back from the
// ring instead, so memory stays small whatever the buffer size.
constexpr size_t kMaxLiveEntries = 64;
constexpr guint64 kMaxLiveBytes = 1024 * 1024;
constexpr guint64 kMaxChunk = 64 * 1024;
// The longest a reader of stored audio waits for audio not yet stored.
constexpr GstClockTime kMaxStoredWait = 60 * GST_SECOND;

// An incoming buffer waiting to go out unchanged while play out is live.
struct LiveEntry {
    GstBuffer* buffer;
    guint64 offset; // its position in the store
    guint64 size;
    GstClockTime runningTime;
};

// What the task pushes in one round, worked out under the lock.
struct Work {
    std::vector<GstEvent*> events;
    GstBuffer* buffer = nullptr;
    bool eos = false;
    std::string error;
    bool Empty() const { return events.empty() && !buffer && !eos; }
};

// Everything the streaming threads and the property setters share; `mutex`
// guards it all but the encoder. The ring's file I/O and decoding also run
// under the mutex, so a reader never sees a region the writer is overwriting.
struct State {
    std::mutex mutex;
    std::condition_variable wake;
    // Wakes readers of stored audio: new audio stored, or the store emptied.
    std::condition_variable stored;
    // The second reader (read-stored): one at a time, under its own lock,
    // decoding outside `mutex`.
    std::mutex exportMutex;
    korvo::circbuf::StoredReader exporter;
    std::vector<uint8_t> exportRecords;
    AudioRing ring;
    // Only the sink pad's streaming thread touches these, outside the lock,
    // so compressing the input never holds up the live output.
    RecordEncoder encoder;
    std::vector<uint8_t> records;

    guint bufferSize = names::kDefaultBufferSize;
    guint quality = names::kDefaultQuality;
    bool paused = false;

    bool storeReady = false; // the ring has its capacity for this run
    // A write to the store failed (its disk is full): what arrives from then
    // on still plays out live but is no longer kept, and the failure is
    // posted once as a warning, so listening never stops for it.
    bool storeFailed = false;
    guint run = 0; // this run's number; positions of one run mean nothing in another
    gint rate = 0;
    gint channels = 0;
    gint bpf = 0; // bytes per frame; 0 until caps arrive
    GstSegment inSegment{};

    guint64 readPos = 0;      // next byte of input PCM to play out (AudioRing position)
    GstClockTime inNow = 0;   // running time at the end of the newest input
    GstClockTime outNext = 0; // running time of the next output
    guint64 chunk = 0;        // bytes per buffer read from the store
    bool discont = true;
    bool needSegment = true;
    bool flushing = true;
    bool eos = false;
    bool eosSent = false;
    GstFlowReturn srcResult = GST_FLOW_OK;

    std::deque<LiveEntry> live;
    std::deque<GstEvent*> pending; // serialized events for the task to forward
};

} // namespace

struct _GstKorvoCircBuf {
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;
    State* state;
};

G_DEFINE_TYPE(GstKorvoCircBuf, gst_korvo_circ_buf, GST_TYPE_ELEMENT)
// Never picked by automatic graph building: the engine asks for it by name.
GST_ELEMENT_REGISTER_DEFINE(korvocircbuf, names::kFactoryName, GST_RANK_NONE, GST_TYPE_KORVO_CIRC_BUF)

enum { PROP_0, PROP_BUFFER_SIZE, PROP_QUALITY, PROP_PAUSED, PROP_POSITION_PERCENT, PROP_STORED };

#define CIRCBUF_CAPS "audio/x-raw, format=S16LE, rate=[1, 2147483647], channels=[1, 64], layout=interleaved"

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(CIRCBUF_CAPS));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(CIRCBUF_CAPS));

namespace {

GstClockTime BytesToTime(const State& s, guint64 bytes)
{
    return korvo::circbuf::BytesToTime(bytes, s.bpf, s.rate);
}

korvo::circbuf::StoredSpan Span(const State& s)
{
    return {s.ring.Oldest(), s.ring.Newest(), s.ring.Granule()};
}

void ClearLive(State& s)
{
    for (LiveEntry& e : s.live)
        gst_buffer_unref(e.buffer);
    s.live.clear();
}

// Drops pending events; sticky ones (stream start, caps, tags) are kept when
// asked, because upstream will not send them again after a flush.
void ClearPending(State& s, bool keepSticky)
{
    std::deque<GstEvent*> kept;
    for (GstEvent* ev : s.pending) {
        if (keepSticky && GST_EVENT_IS_STICKY(ev) && GST_EVENT_TYPE(ev) != GST_EVENT_SEGMENT &&
            GST_EVENT_TYPE(ev) != GST_EVENT_EOS)
            kept.push_back(ev);
        else
            gst_event_unref(ev);
    }
    s.pending.swap(kept);
}

// Forgets all stored audio; play out starts again from live.
void ResetRun(State& s)
{
    ClearLive(s);
    s.storeReady = false;
    s.readPos = 0;
    s.discont = true;
    s.stored.notify_all();
}

// Run numbers are unique in the process, across elements: a reader that
// outlives one element never mistakes another's positions for its own.
guint NextRun()
{
    static std::atomic<guint> runs{0};
    return ++runs;
}

// Runs on the sink pad's streaming thread only: it restarts the encoder.
bool ConfigureStore(State& s, std::string* error)
{
    const guint64 capacity = std::max<guint64>(s.bufferSize, names::kMinBufferSize);
    const auto format = korvo::circbuf::ChooseStorageFormat(s.quality, s.rate, s.channels);
    s.encoder.Close();
    if (format.Compressed() && !s.encoder.Open(format, s.rate, s.channels, error))
        return false;
    if (!s.ring.Configure(capacity, format, s.rate, s.channels, error))
        return false;
    ClearLive(s);
    s.readPos = 0;
    s.discont = true;
    s.storeReady = true;
    s.storeFailed = false;
    s.run = NextRun();
    s.stored.notify_all();
    GST_INFO("ring of %" G_GUINT64_FORMAT " bytes, quality %u (%s), %d Hz, %d channels", capacity, s.quality,
             format.Compressed() ? "Opus records" : "PCM", s.rate, s.channels);
    return true;
}

double PositionPercent(const State& s)
{
    return s.storeReady ? korvo::circbuf::PositionPercent(Span(s), s.readPos) : 100.0;
}

void MovePlayPosition(GstKorvoCircBuf* self, State& s, guint64 target)
{
    if (target == s.readPos)
        return;
    GST_DEBUG_OBJECT(self,
                     "play position byte %" G_GUINT64_FORMAT " -> %" G_GUINT64_FORMAT
                     " (stored %" G_GUINT64_FORMAT "..%" G_GUINT64_FORMAT ")",
                     s.readPos, target, s.ring.Oldest(), s.ring.Newest());
    s.readPos = target;
    s.discont = true;
}

void SetPositionPercent(GstKorvoCircBuf* self, State& s, double percent)
{
    if (!s.storeReady)
        return;
    GST_DEBUG_OBJECT(self, "play position %.2f%%", percent);
    if (const std::optional<guint64> target = korvo::circbuf::PositionForPercent(Span(s), percent))
        MovePlayPosition(self, s, *target);
}

// True when the read position is the start of a waiting incoming buffer,
// which holds its own copy of the audio even once the ring has overwritten it.
bool AtLiveEntry(State& s)
{
    while (!s.live.empty() && s.live.front().offset < s.readPos) {
        gst_buffer_unref(s.live.front().buffer);
        s.live.pop_front();
    }
    return !s.live.empty() && s.live.front().offset == s.readPos;
}

// Moves a read position whose audio has been overwritten to the oldest audio
// that survives.
void ClampReadPos(State& s)
{
    if (s.readPos >= s.ring.Oldest() || AtLiveEntry(s))
        return;
    GST_DEBUG("play position %" G_GUINT64_FORMAT
              " overwritten; moves to the oldest stored byte %" G_GUINT64_FORMAT,
              s.readPos, s.ring.Oldest());
    s.readPos = s.ring.Oldest();
    s.discont = true;
    AtLiveEntry(s);
}

// Reads the next stored chunk at the read position, ending before `limit`.
GstBuffer* ReadChunk(State& s, guint64 limit, std::string* error)
{
    const guint64 size = std::min(s.chunk, limit - s.readPos);
    GstBuffer* buf = gst_buffer_new_allocate(nullptr, size, nullptr);
    GstMapInfo map;
    gst_buffer_map(buf, &map, GST_MAP_WRITE);
    const bool ok = s.ring.Read(s.readPos, map.data, size, error);
    gst_buffer_unmap(buf, &map);
    if (!ok) {
        gst_buffer_unref(buf);
        return nullptr;
    }
    s.readPos += size;
    const GstClockTime duration = BytesToTime(s, size);
    GST_BUFFER_PTS(buf) = s.outNext;
    GST_BUFFER_DURATION(buf) = duration;
    s.outNext += duration;
    return buf;
}

// The next audio to play out, or none while the output has to wait.
GstBuffer* NextAudio(State& s, std::string* error)
{
    const guint64 newest = s.ring.Newest();
    ClampReadPos(s);
    if (s.readPos >= newest)
        return nullptr;
    GstBuffer* buf = nullptr;
    if (AtLiveEntry(s)) {
        // Live: the incoming buffer itself goes out, without waiting.
        LiveEntry e = s.live.front();
        s.live.pop_front();
        buf = gst_buffer_make_writable(e.buffer);
        const GstClockTime ts = korvo::circbuf::LiveTimestamp(e.runningTime, s.outNext);
        const GstClockTime duration = BytesToTime(s, e.size);
        GST_BUFFER_PTS(buf) = ts;
        GST_BUFFER_DTS(buf) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DURATION(buf) = duration;
        s.readPos += e.size;
        s.outNext = ts + duration;
    } else if (s.outNext < s.inNow) {
        // Time-shifted: paced by the input, so the delay stays what the user
        // chose; reads stop where the incoming buffers still held take over.
        const guint64 limit = std::min(s.live.empty() ? newest : s.live.front().offset, s.ring.ReadableEnd());
        if (s.readPos < limit)
            buf = ReadChunk(s, limit, error);
    }
    if (buf && s.discont) {
        GST_BUFFER_FLAG_SET(buf, GST_BUFFER_FLAG_DISCONT);
        s.discont = false;
    }
    return buf;
}

// Works out the task's next round: pending events, then a gap while paused
// or audio, or the end of the stream. At the end of the stream, incoming
// buffers still waiting go out first; time-shifted audio not yet played is
// dropped, so stopping never waits for the whole delay to play out.
Work NextWork(State& s)
{
    Work w;
    w.events.assign(s.pending.begin(), s.pending.end());
    s.pending.clear();
    if (s.eosSent)
        return w;
    GstEvent* gap = nullptr;
    if (!s.storeReady) {
        // nothing stored yet
    } else if (s.paused) {
        // Nothing is heard; downstream learns that time goes on.
        if (!s.eos && s.inNow > s.outNext) {
            gap = gst_event_new_gap(s.outNext, s.inNow - s.outNext);
            s.outNext = s.inNow;
        }
    } else if (!s.eos || AtLiveEntry(s)) {
        w.buffer = NextAudio(s, &w.error);
    }
    if (s.eos && !w.buffer) {
        w.eos = true;
        s.eosSent = true;
    }
    if ((gap || w.buffer) && s.needSegment) {
        GstSegment seg;
        gst_segment_init(&seg, GST_FORMAT_TIME);
        w.events.push_back(gst_event_new_segment(&seg));
        s.needSegment = false;
    }
    if (gap)
        w.events.push_back(gap);
    return w;
}

void Loop(gpointer data)
{
    GstKorvoCircBuf* self = GST_KORVO_CIRC_BUF(data);
    State& s = *self->state;
    Work w;
    {
        std::unique_lock lock(s.mutex);
        for (;;) {
            if (s.flushing) {
                lock.unlock();
                gst_pad_pause_task(self->srcpad);
                return;
            }
            w = NextWork(s);
            if (!w.Empty() || !w.error.empty())
                break;
            s.wake.wait(lock);
        }
    }
    if (!w.error.empty()) {
        GST_ELEMENT_ERROR(self, RESOURCE, READ, ("%s", w.error.c_str()), (nullptr));
        for (GstEvent* ev : w.events)
            gst_event_unref(ev);
        std::lock_guard lock(s.mutex);
        s.srcResult = GST_FLOW_ERROR;
        gst_pad_pause_task(self->srcpad);
        return;
    }
    for (GstEvent* ev : w.events)
        gst_pad_push_event(self->srcpad, ev);
    GstFlowReturn ret = GST_FLOW_OK;
    if (w.buffer) {
        const GstClockTime pts = GST_BUFFER_PTS(w.buffer);
        ret = gst_pad_push(self->srcpad, w.buffer);
        GST_LOG_OBJECT(self, "pushed %" GST_TIME_FORMAT ": %s", GST_TIME_ARGS(pts), gst_flow_get_name(ret));
    } else if (w.eos) {
        GST_DEBUG_OBJECT(self, "end of stream out");
        gst_pad_push_event(self->srcpad, gst_event_new_eos());
    }
    if (ret != GST_FLOW_OK) {
        GST_DEBUG_OBJECT(self, "pausing task: %s", gst_flow_get_name(ret));
        {
            std::lock_guard lock(s.mutex);
            s.srcResult = ret;
        }
        if (ret == GST_FLOW_NOT_NEGOTIATED || ret == GST_FLOW_ERROR)
            GST_ELEMENT_FLOW_ERROR(self, ret);
        gst_pad_pause_task(self->srcpad);
    }
}

GstClockTime InputRunningTime(const State& s, GstBuffer* buf)
{
    const GstClockTime pts = GST_BUFFER_PTS(buf);
    if (!GST_CLOCK_TIME_IS_VALID(pts) || s.inSegment.format != GST_FORMAT_TIME)
        return GST_CLOCK_TIME_NONE;
    return gst_segment_to_running_time(&s.inSegment, GST_FORMAT_TIME, pts);
}

void TrimLive(State& s)
{
    while (s.live.size() > 1 &&
           (s.live.size() > kMaxLiveEntries ||
            s.live.back().offset + s.live.back().size - s.live.front().offset > kMaxLiveBytes)) {
        gst_buffer_unref(s.live.front().buffer);
        s.live.pop_front();
    }
}

// Takes one incoming buffer in two steps. Under the lock it counts as arrived
// and, while play out is live, goes to the task at once. Then the encoder
// compresses it outside the lock, so codec work never holds up the live
// output, and under the lock again its records go into the ring.
GstFlowReturn Chain(GstPad*, GstObject* parent, GstBuffer* buf)
{
    GstKorvoCircBuf* self = GST_KORVO_CIRC_BUF(parent);
    State& s = *self->state;
    std::string error;
    bool compressed = false;
    {
        std::lock_guard lock(s.mutex);
        GstFlowReturn refuse = s.flushing   ? GST_FLOW_FLUSHING
                               : s.eos      ? GST_FLOW_EOS
                               : s.bpf == 0 ? GST_FLOW_NOT_NEGOTIATED
                                            : s.srcResult;
        if (refuse != GST_FLOW_OK) {
            gst_buffer_unref(buf);
            return refuse;
        }
        if (!s.storeReady && !ConfigureStore(s, &error)) {
            gst_buffer_unref(buf);
            GST_ELEMENT_ERROR(self, RESOURCE, WRITE, ("%s", error.c_str()), (nullptr));
            return GST_FLOW_ERROR;
        }
        const guint64 offset = s.ring.Newest();
        const guint64 size = gst_buffer_get_size(buf);
        const bool live =
            !s.paused &&
            (s.readPos == offset || (!s.live.empty() && s.live.back().offset + s.live.back().size == offset));
        s.ring.Accept(size);
        compressed = s.ring.Format().Compressed();
        if (live && size > 0) {
            s.live.push_back({gst_buffer_ref(buf), offset, size, InputRunningTime(s, buf)});
            TrimLive(s);
            s.wake.notify_all();
        }
    }

    GstMapInfo map;
    gst_buffer_map(buf, &map, GST_MAP_READ);
    const guint64 size = map.size;
    const uint8_t* data = map.data;
    size_t n = map.size;
    bool encoded = true;
    if (compressed) {
        s.records.clear();
        encoded = s.encoder.Encode(map.data, map.size, &s.records, &error);
        data = s.records.data();
        n = s.records.size();
    }
    bool stored = encoded;
    bool storeFailedNow = false;
    bool noSpaceLeft = false;
    {
        std::lock_guard lock(s.mutex);
        // A new size or quality set meanwhile has emptied the ring: these
        // records belong to the audio it dropped.
        if (stored && s.storeReady && !s.storeFailed) {
            stored = s.ring.Store(data, n, &error);
            storeFailedNow = s.storeFailed = !stored;
            noSpaceLeft = storeFailedNow && s.ring.NoSpaceLeft();
        }
        if (stored || s.storeFailed) {
            GstClockTime start = InputRunningTime(s, buf);
            if (!GST_CLOCK_TIME_IS_VALID(start))
                start = s.inNow;
            s.inNow = std::max(s.inNow, start + BytesToTime(s, size));
            s.chunk = korvo::circbuf::ChunkSize(size, s.bpf, kMaxChunk);
            ClampReadPos(s);
            s.wake.notify_all();
            s.stored.notify_all();
        }
    }
    gst_buffer_unmap(buf, &map);
    gst_buffer_unref(buf);
    if (!encoded) {
        GST_ELEMENT_ERROR(self, STREAM, ENCODE, ("%s", error.c_str()), (nullptr));
        return GST_FLOW_ERROR;
    }
    if (noSpaceLeft)
        GST_ELEMENT_WARNING(self, RESOURCE, NO_SPACE_LEFT, ("%s", error.c_str()), (nullptr));
    else if (storeFailedNow)
        GST_ELEMENT_WARNING(self, RESOURCE, WRITE, ("%s", error.c_str()), (nullptr));
    return GST_FLOW_OK;
}

gboolean SinkEvent(GstPad* pad, GstObject* parent, GstEvent* event)
{
    GstKorvoCircBuf* self = GST_KORVO_CIRC_BUF(parent);
    State& s = *self->state;
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_START: {
        {
            std::lock_guard lock(s.mutex);
            s.flushing = true;
            s.wake.notify_all();
        }
        gst_pad_push_event(self->srcpad, event);
        gst_pad_pause_task(self->srcpad);
        return TRUE;
    }
    case GST_EVENT_FLUSH_STOP: {
        gst_pad_push_event(self->srcpad, event);
        std::lock_guard lock(s.mutex);
        s.flushing = false;
        s.eos = s.eosSent = false;
        s.srcResult = GST_FLOW_OK;
        ClearPending(s, true);
        ClearLive(s);
        s.readPos = s.ring.Newest();
        s.inNow = s.outNext = 0;
        s.needSegment = true;
        s.discont = true;
        gst_segment_init(&s.inSegment, GST_FORMAT_TIME);
        return gst_pad_start_task(self->srcpad, Loop, self, nullptr);
    }
    case GST_EVENT_SEGMENT: {
        std::lock_guard lock(s.mutex);
        gst_event_copy_segment(event, &s.inSegment);
        gst_event_unref(event);
        return TRUE;
    }
    case GST_EVENT_GAP:
        // Our own timeline replaces the input's; gaps in the input show as
        // nothing stored.
        gst_event_unref(event);
        return TRUE;
    case GST_EVENT_EOS: {
        std::lock_guard lock(s.mutex);
        s.eos = true;
        s.wake.notify_all();
        gst_event_unref(event);
        return TRUE;
    }
    case GST_EVENT_CAPS: {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        GstAudioInfo info;
        if (!gst_audio_info_from_caps(&info, caps) || GST_AUDIO_INFO_BPF(&info) <= 0) {
            gst_event_unref(event);
            return FALSE;
        }
        std::lock_guard lock(s.mutex);
        if (s.bpf != GST_AUDIO_INFO_BPF(&info) || s.rate != GST_AUDIO_INFO_RATE(&info) ||
            s.channels != GST_AUDIO_INFO_CHANNELS(&info))
            ResetRun(s); // stored audio of another format cannot be played out
        s.bpf = GST_AUDIO_INFO_BPF(&info);
        s.rate = GST_AUDIO_INFO_RATE(&info);
        s.channels = GST_AUDIO_INFO_CHANNELS(&info);
        GST_INFO_OBJECT(self, "caps %" GST_PTR_FORMAT, caps);
        s.pending.push_back(event);
        s.wake.notify_all();
        return TRUE;
    }
    default:
        break;
    }
    if (GST_EVENT_IS_SERIALIZED(event)) {
        std::lock_guard lock(s.mutex);
        if (s.flushing) {
            gst_event_unref(event);
            return FALSE;
        }
        s.pending.push_back(event);
        s.wake.notify_all();
        return TRUE;
    }
    return gst_pad_event_default(pad, parent, event);
}

// The play position and the stored span on the stored span's own timeline:
// 0 is the oldest stored audio, the duration its length, so position over
// duration is what position-percent reads.
GstClockTime StoredDuration(const State& s)
{
    return s.storeReady ? BytesToTime(s, s.ring.Newest() - s.ring.Oldest()) : 0;
}

GstClockTime StoredPosition(const State& s)
{
    if (!s.storeReady)
        return 0;
    const guint64 position = std::clamp(s.readPos, s.ring.Oldest(), s.ring.Newest());
    return BytesToTime(s, position - s.ring.Oldest());
}

// A seek moves play out as writing position-percent does: in PERCENT
// format to that share of the stored span, in TIME format to that time
// after the oldest stored audio (past the end: live). Nothing is flushed;
// the next buffer carries DISCONT. Only a forward seek at normal rate to a
// start position can be honoured; others are refused.
gboolean Seek(GstKorvoCircBuf* self, GstEvent* event)
{
    gdouble rate = 1.0;
    GstFormat format = GST_FORMAT_UNDEFINED;
    GstSeekFlags flags = GST_SEEK_FLAG_NONE;
    GstSeekType startType = GST_SEEK_TYPE_NONE;
    GstSeekType stopType = GST_SEEK_TYPE_NONE;
    gint64 start = 0;
    gint64 stop = 0;
    gst_event_parse_seek(event, &rate, &format, &flags, &startType, &start, &stopType, &stop);
    const bool noStop = stopType == GST_SEEK_TYPE_NONE || (stopType == GST_SEEK_TYPE_SET && stop == -1);
    if (rate != 1.0 || startType != GST_SEEK_TYPE_SET || start < 0 || !noStop ||
        (format != GST_FORMAT_PERCENT && format != GST_FORMAT_TIME)) {
        GST_DEBUG_OBJECT(self, "refusing %" GST_PTR_FORMAT, event);
        return FALSE;
    }
    State& s = *self->state;
    std::lock_guard lock(s.mutex);
    if (format == GST_FORMAT_PERCENT) {
        SetPositionPercent(self, s, static_cast<double>(start) / GST_FORMAT_PERCENT_SCALE);
    } else if (s.storeReady) {
        const guint64 offset = korvo::circbuf::TimeToBytes(static_cast<GstClockTime>(start), s.bpf, s.rate);
        MovePlayPosition(self, s, korvo::circbuf::PositionAtOffset(Span(s), offset));
    }
    s.wake.notify_all();
    return TRUE;
}

gboolean SrcEvent(GstPad* pad, GstObject* parent, GstEvent* event)
{
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK) {
        const gboolean done = Seek(GST_KORVO_CIRC_BUF(parent), event);
        gst_event_unref(event);
        return done;
    }
    return gst_pad_event_default(pad, parent, event);
}

// Answers position, duration and seeking in TIME and PERCENT; everything
// else goes the default way.
gboolean SrcQuery(GstPad* pad, GstObject* parent, GstQuery* query)
{
    State& s = *GST_KORVO_CIRC_BUF(parent)->state;
    switch (GST_QUERY_TYPE(query)) {
    case GST_QUERY_POSITION: {
        GstFormat format = GST_FORMAT_UNDEFINED;
        gst_query_parse_position(query, &format, nullptr);
        std::lock_guard lock(s.mutex);
        if (format == GST_FORMAT_PERCENT)
            gst_query_set_position(query, format,
                                   static_cast<gint64>(PositionPercent(s) * GST_FORMAT_PERCENT_SCALE));
        else if (format == GST_FORMAT_TIME)
            gst_query_set_position(query, format, static_cast<gint64>(StoredPosition(s)));
        else
            return FALSE;
        return TRUE;
    }
    case GST_QUERY_DURATION: {
        GstFormat format = GST_FORMAT_UNDEFINED;
        gst_query_parse_duration(query, &format, nullptr);
        std::lock_guard lock(s.mutex);
        if (format == GST_FORMAT_PERCENT)
            gst_query_set_duration(query, format, GST_FORMAT_PERCENT_MAX);
        else if (format == GST_FORMAT_TIME)
            gst_query_set_duration(query, format, static_cast<gint64>(StoredDuration(s)));
        else
            return FALSE;
        return TRUE;
    }
    case GST_QUERY_SEEKING: {
        GstFormat format = GST_FORMAT_UNDEFINED;
        gst_query_parse_seeking(query, &format, nullptr, nullptr, nullptr);
        std::lock_guard lock(s.mutex);
        if (format == GST_FORMAT_PERCENT)
            gst_query_set_seeking(query, format, TRUE, 0, GST_FORMAT_PERCENT_MAX);
        else if (format == GST_FORMAT_TIME)
            gst_query_set_seeking(query, format, TRUE, 0, static_cast<gint64>(StoredDuration(s)));
        else
            gst_query_set_seeking(query, format, FALSE, -1, -1);
        return TRUE;
    }
    default:
        return gst_pad_query_default(pad, parent, query);
    }
}

// The stored span for readers of stored audio, in one consistent look.
GstStructure* StoredStructure(const State& s)
{
    const bool ready = s.storeReady;
    return gst_structure_new(
        "stored", "run", G_TYPE_UINT, s.run, "first", G_TYPE_UINT64, ready ? s.ring.Oldest() : guint64{0},
        "end", G_TYPE_UINT64, ready ? s.ring.Newest() : guint64{0}, "readable-end", G_TYPE_UINT64,
        ready ? s.ring.ReadableEnd() : guint64{0}, "rate", G_TYPE_INT, s.rate, "channels", G_TYPE_INT,
        s.channels, "bytes-per-frame", G_TYPE_INT, s.bpf, nullptr);
}

// The second reader: copies stored audio out (a save of what was heard)
// while play out goes on. Waits up to `timeout` for audio at `position` to be
// stored. Null when the audio there is gone: overwritten, of another run, or
// the element stopped; an empty buffer when it has not arrived in time.
GstBuffer* ReadStored(GstKorvoCircBuf* self, guint run, guint64 position, guint maxBytes, guint64 timeout)
{
    State& s = *self->state;
    std::lock_guard exportLock(s.exportMutex);
    GstBuffer* buf = nullptr;
    GstMapInfo map;
    korvo::circbuf::StoredReader::Need need;
    guint64 size = 0;
    guint64 bpf = 0;
    gint rate = 0;
    std::string error;
    {
        std::unique_lock lock(s.mutex);
        const auto gone = [&] { return !s.storeReady || s.run != run || position < s.ring.Oldest(); };
        const auto ready = [&] { return gone() || s.ring.ReadableEnd() > position; };
        if (!ready()) {
            const auto wait = std::chrono::nanoseconds(std::min<guint64>(timeout, kMaxStoredWait));
            s.stored.wait_for(lock, wait, ready);
        }
        if (gone())
            return nullptr;
        const guint64 readable = s.ring.ReadableEnd();
        bpf = static_cast<guint64>(s.bpf);
        rate = s.rate;
        size = readable > position ? std::min<guint64>(maxBytes, readable - position) : 0;
        size -= size % bpf;
        buf = gst_buffer_new_allocate(nullptr, size, nullptr);
        if (size == 0)
            return buf;
        gst_buffer_map(buf, &map, GST_MAP_WRITE);
        bool ok = true;
        if (!s.ring.Format().Compressed()) {
            // PCM: a plain copy, quick enough to make under the lock.
            ok = s.ring.ReadPcm(position, map.data, size, &error);
        } else {
            // Records: copied out under the lock, decoded after it.
            if (!s.exporter.IsOpenFor(s.run)) {
                ok = s.exporter.Open(s.ring.Format(), s.rate, s.channels, &error);
                s.exporter.SetRun(s.run);
            }
            if (ok) {
                need = s.exporter.Plan(position, size, s.ring.OldestRecordIndex(), s.ring.RecordsStored());
                ok = s.ring.CopyRecords(need.first, need.count, &s.exportRecords, &error);
            }
        }
        if (!ok) {
            gst_buffer_unmap(buf, &map);
            gst_buffer_unref(buf);
            GST_WARNING_OBJECT(self, "reading stored audio at %" G_GUINT64_FORMAT ": %s", position,
                               error.c_str());
            return nullptr;
        }
        GST_BUFFER_DURATION(buf) = BytesToTime(s, size);
        if (!s.ring.Format().Compressed()) {
            gst_buffer_unmap(buf, &map);
            GST_BUFFER_OFFSET(buf) = position;
            GST_BUFFER_OFFSET_END(buf) = position + size;
            return buf;
        }
    }
    size_t copied = 0;
    const bool decoded = s.exporter.Read(position, size, static_cast<size_t>(bpf), need,
                                         s.exportRecords.data(), map.data, &copied, &error);
    gst_buffer_unmap(buf, &map);
    if (!decoded) {
        GST_WARNING_OBJECT(self, "decoding stored audio at %" G_GUINT64_FORMAT ": %s", position,
                           error.c_str());
        gst_buffer_unref(buf);
        return nullptr;
    }
    // The decoder's delay may leave a little less than asked for; the rest
    // comes with the next read.
    gst_buffer_set_size(buf, static_cast<gssize>(copied));
    size = copied;
    GST_BUFFER_DURATION(buf) = korvo::circbuf::BytesToTime(size, static_cast<gint>(bpf), rate);
    GST_BUFFER_OFFSET(buf) = position;
    GST_BUFFER_OFFSET_END(buf) = position + size;
    return buf;
}

gboolean SrcActivateMode(GstPad* pad, GstObject* parent, GstPadMode mode, gboolean active)
{
    GstKorvoCircBuf* self = GST_KORVO_CIRC_BUF(parent);
    State& s = *self->state;
    if (mode != GST_PAD_MODE_PUSH)
        return FALSE;
    if (active) {
        std::lock_guard lock(s.mutex);
        s.flushing = false;
        s.srcResult = GST_FLOW_OK;
        s.needSegment = true;
        return gst_pad_start_task(pad, Loop, self, nullptr);
    }
    {
        std::lock_guard lock(s.mutex);
        s.flushing = true;
        s.wake.notify_all();
    }
    // The task wakes from its wait on `flushing`; stopping joins it.
    return gst_pad_stop_task(pad);
}

} // namespace

static void gst_korvo_circ_buf_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    GST_DEBUG_OBJECT(object, "set %s", pspec->name);
    State& s = *GST_KORVO_CIRC_BUF(object)->state;
    std::lock_guard lock(s.mutex);
    switch (id) {
    case PROP_BUFFER_SIZE: {
        const guint size = g_value_get_uint(value);
        if (size != s.bufferSize && s.storeReady)
            ResetRun(s);
        s.bufferSize = size;
        break;
    }
    case PROP_QUALITY: {
        // Stored audio is kept in the old quality's format: start afresh.
        const guint quality = g_value_get_uint(value);
        if (quality != s.quality && s.storeReady)
            ResetRun(s);
        s.quality = quality;
        break;
    }
    case PROP_PAUSED:
        s.paused = g_value_get_boolean(value);
        break;
    case PROP_POSITION_PERCENT:
        SetPositionPercent(GST_KORVO_CIRC_BUF(object), s, g_value_get_double(value));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    s.wake.notify_all();
}

static void gst_korvo_circ_buf_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    State& s = *GST_KORVO_CIRC_BUF(object)->state;
    std::lock_guard lock(s.mutex);
    switch (id) {
    case PROP_BUFFER_SIZE:
        g_value_set_uint(value, s.bufferSize);
        break;
    case PROP_QUALITY:
        g_value_set_uint(value, s.quality);
        break;
    case PROP_PAUSED:
        g_value_set_boolean(value, s.paused);
        break;
    case PROP_POSITION_PERCENT:
        g_value_set_double(value, PositionPercent(s));
        break;
    case PROP_STORED:
        g_value_take_boxed(value, StoredStructure(s));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
}

static GstStateChangeReturn gst_korvo_circ_buf_change_state(GstElement* element, GstStateChange transition)
{
    GstKorvoCircBuf* self = GST_KORVO_CIRC_BUF(element);
    State& s = *self->state;
    GST_DEBUG_OBJECT(self, "state change %s", gst_state_change_get_name(transition));
    switch (transition) {
    case GST_STATE_CHANGE_NULL_TO_READY: {
        const std::string folder = korvo::circbuf::CacheFolder();
        std::string error;
        std::lock_guard lock(s.mutex);
        if (!s.ring.Open(folder, &error)) {
            GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ_WRITE,
                              ("Cannot create the time-shift buffer file: %s", error.c_str()), (nullptr));
            return GST_STATE_CHANGE_FAILURE;
        }
        break;
    }
    case GST_STATE_CHANGE_READY_TO_PAUSED: {
        std::lock_guard lock(s.mutex);
        ResetRun(s);
        ClearPending(s, false);
        s.bpf = s.rate = s.channels = 0;
        s.inNow = s.outNext = 0;
        s.chunk = 0;
        s.eos = s.eosSent = false;
        s.needSegment = true;
        gst_segment_init(&s.inSegment, GST_FORMAT_TIME);
        break;
    }
    default:
        break;
    }

    const GstStateChangeReturn ret =
        GST_ELEMENT_CLASS(gst_korvo_circ_buf_parent_class)->change_state(element, transition);
    if (ret == GST_STATE_CHANGE_FAILURE)
        return ret;

    switch (transition) {
    case GST_STATE_CHANGE_PAUSED_TO_READY: {
        std::lock_guard lock(s.mutex);
        ResetRun(s);
        ClearPending(s, false);
        s.ring.Release(); // give the disk space back
        break;
    }
    case GST_STATE_CHANGE_READY_TO_NULL: {
        std::lock_guard lock(s.mutex);
        s.ring.Close();
        s.encoder.Close();
        break;
    }
    default:
        break;
    }
    return ret;
}

static void gst_korvo_circ_buf_finalize(GObject* object)
{
    GstKorvoCircBuf* self = GST_KORVO_CIRC_BUF(object);
    ClearLive(*self->state);
    ClearPending(*self->state, false);
    delete self->state;
    G_OBJECT_CLASS(gst_korvo_circ_buf_parent_class)->finalize(object);
}

static void gst_korvo_circ_buf_class_init(GstKorvoCircBufClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GST_DEBUG_CATEGORY_INIT(circbuf_debug, names::kFactoryName, 0, "Korvo time-shift buffer");

    object_class->set_property = gst_korvo_circ_buf_set_property;
    object_class->get_property = gst_korvo_circ_buf_get_property;
    object_class->finalize = gst_korvo_circ_buf_finalize;
    element_class->change_state = GST_DEBUG_FUNCPTR(gst_korvo_circ_buf_change_state);

    // Every property may change while the pipeline plays.
    const auto flags =
        static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_PLAYING);
    g_object_class_install_property(object_class, PROP_BUFFER_SIZE,
                                    g_param_spec_uint(names::kPropBufferSize, "Buffer size",
                                                      "Bytes of audio the ring file holds", 0, G_MAXUINT,
                                                      names::kDefaultBufferSize, flags));
    g_object_class_install_property(object_class, PROP_QUALITY,
                                    g_param_spec_uint(names::kPropQuality, "Quality",
                                                      "Storage quality (0-100)", 0, names::kMaxQuality,
                                                      names::kDefaultQuality, flags));
    g_object_class_install_property(object_class, PROP_PAUSED,
                                    g_param_spec_boolean(names::kPropPaused, "Paused",
                                                         "Stop play out while input keeps being stored",
                                                         FALSE, flags));
    g_object_class_install_property(
        object_class, PROP_POSITION_PERCENT,
        g_param_spec_double(names::kPropPositionPercent, "Position percent",
                            "Play position in the stored span: 0 the oldest, 100 live (clamped)",
                            -G_MAXDOUBLE, G_MAXDOUBLE, 100.0, flags));

    g_object_class_install_property(
        object_class, PROP_STORED,
        g_param_spec_boxed(names::kPropStored, "Stored",
                           "The stored span: run, first, end, readable-end, format", GST_TYPE_STRUCTURE,
                           static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_signal_new_class_handler(names::kSignalReadStored, G_TYPE_FROM_CLASS(klass),
                               static_cast<GSignalFlags>(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
                               G_CALLBACK(ReadStored), nullptr, nullptr, nullptr, GST_TYPE_BUFFER, 4,
                               G_TYPE_UINT, G_TYPE_UINT64, G_TYPE_UINT, G_TYPE_UINT64);

    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, names::kElementLongName, "Filter/Audio",
                                          "Time-shift circular buffer kept in a file", "Korvo");
}

static void gst_korvo_circ_buf_init(GstKorvoCircBuf* self)
{
    self->state = new State();
    gst_segment_init(&self->state->inSegment, GST_FORMAT_TIME);

    self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
    gst_pad_set_chain_function(self->sinkpad, GST_DEBUG_FUNCPTR(Chain));
    gst_pad_set_event_function(self->sinkpad, GST_DEBUG_FUNCPTR(SinkEvent));
    GST_PAD_SET_PROXY_CAPS(self->sinkpad);
    gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);

    self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
    gst_pad_set_activatemode_function(self->srcpad, GST_DEBUG_FUNCPTR(SrcActivateMode));
    gst_pad_set_event_function(self->srcpad, GST_DEBUG_FUNCPTR(SrcEvent));
    gst_pad_set_query_function(self->srcpad, GST_DEBUG_FUNCPTR(SrcQuery));
    GST_PAD_SET_PROXY_CAPS(self->srcpad);
    gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
}
