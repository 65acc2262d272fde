/*
 * Runs one recording in its own GStreamer pipeline, feeds it captured PCM with fresh time stamps
 * and completes the file at the end or after an error. Start builds the chain for the target's
 * kind and sets it playing; Push gathers buffers in a list and hands the list to appsrc once
 * enough audio is waiting. Bus messages become the ended and failed flags that Finish waits for
 * and acts on. pushMutex_ guards the feed and busMutex_ the end and error state. Audio pushed
 * after Finish is dropped, and Start then refuses to run.
 */
#include "audio/RecordingWriter.h"

#include "audio/AsfFileRepair.h"
#include "audio/AsfPacket.h"
#include "audio/BroadcastServer.h"
#include "audio/RecordingRepair.h"
#include "audio/RecordingTags.h"
#include "wavwriter/PcmDestFactory.h"
#include "wavwriter/WaveHeaderRepair.h"

#include <chrono>
#include <climits>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>

namespace korvo {

namespace {

constexpr guint kWavSinkBufferBytes = 32 * 1024;

} // namespace

CRecordingWriter::CRecordingWriter(RecordingTarget target, std::string wavWriterFactory)
    : target_(std::move(target)), wavWriterFactory_(std::move(wavWriterFactory))
{
}

// The bus handler holds a plain pointer to this object, so the pipeline has to be stopped and the
// handler removed before the members go.
CRecordingWriter::~CRecordingWriter()
{
    Finish();
}

// Returns null when the element cannot be made. The bin takes over the new element's floating
// reference, so callers get a borrowed pointer and have nothing to free on failure; they create
// all their elements first and test them together.
GstElement* CRecordingWriter::Add(const char* factory, const char* name)
{
    GstElement* element = gst_element_factory_make(factory, name);
    if (element)
        gst_bin_add(GST_BIN(pipeline_.get()), element);
    return element;
}

// Tags are merged before the pipeline starts because the muxer writes them into the header at the
// front of its output.
GstElement* CRecordingWriter::AddMuxer(const char* name, bool streamable)
{
    GstElement* mux = Add("asfmux", name);
    if (!mux)
        return nullptr;
    g_object_set(mux, "streamable", streamable, nullptr);
    InstallAsfPacketFix(mux);
    const GstPtr<GstTagList> tags = AttributesToTags(target_.attributes);
    gst_tag_setter_merge_tags(GST_TAG_SETTER(mux), tags.get(), GST_TAG_MERGE_REPLACE);
    return mux;
}

HResult CRecordingWriter::BuildWav()
{
    GstElement* convert = Add("audioconvert", nullptr);
    GstElement* resample = Add("audioresample", nullptr);
    // Gets no caps here: the input format is unknown until the first Push, which fixes it for the
    // whole file.
    capsfilter_ = Add("capsfilter", nullptr);
    writerInput_ = Add(wavWriterFactory_.c_str(), "Korvo WAV Out");
    GstElement* sink = Add("filesink", "File Writer");
    if (!convert || !resample || !capsfilter_ || !writerInput_ || !sink)
        return E_FAIL;
    // Small, so that a crash takes at most 0.19 s of the receiver's audio
    // from it on top of the hand-over (filesink's default 64 KiB would hold
    // 0.37 s), and still one write for several of the writer's buffers.
    g_object_set(sink, "location", target_.fileName.c_str(), "sync", FALSE, "async", FALSE, "buffer-size",
                 kWavSinkBufferBytes, nullptr);
    if (!gst_element_link_many(appsrc_, convert, resample, capsfilter_, writerInput_, sink, nullptr))
        return E_FAIL;
    // A writer other than ours (tests) may lack the RF64 room or the tags.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(writerInput_), pcmdest::kPropLargeFile))
        g_object_set(writerInput_, pcmdest::kPropLargeFile, TRUE, nullptr);
    if (GST_IS_TAG_SETTER(writerInput_))
        SetTags(writerInput_);
    return S_OK;
}

// The element must implement GstTagSetter. BuildWav tests for that because its writer's factory
// name comes from outside; the encoder chains pass elements known to have it.
void CRecordingWriter::SetTags(GstElement* tagger)
{
    const GstPtr<GstTagList> tags = RecordingTags(target_.attributes);
    gst_tag_setter_merge_tags(GST_TAG_SETTER(tagger), tags.get(), GST_TAG_MERGE_REPLACE);
}

// The raw input of an encoder: 16-bit samples at the setting's rate and
// channel count (Opus takes 48 kHz only).
GstElement* CRecordingWriter::AddEncoderInput()
{
    // Links appsrc through to the capsfilter and returns that last element, so a caller only has
    // to link its encoder behind it. Null means an element was missing or a link failed.
    GstElement* convert = Add("audioconvert", nullptr);
    GstElement* resample = Add("audioresample", nullptr);
    capsfilter_ = Add("capsfilter", nullptr);
    if (!convert || !resample || !capsfilter_)
        return nullptr;
    const GstPtr<GstCaps> caps = Adopt(
        gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                            target_.config.rate, "channels", G_TYPE_INT, target_.config.channels, nullptr));
    g_object_set(capsfilter_, "caps", caps.get(), nullptr);
    if (!gst_element_link_many(appsrc_, convert, resample, capsfilter_, nullptr))
        return nullptr;
    return capsfilter_;
}

// The file sink of the open formats: unbuffered, so a recording killed at
// any moment leaves on disk everything the encoder had produced.
GstElement* CRecordingWriter::AddFileSink()
{
    GstElement* sink = Add("filesink", "File Writer");
    // With sync off, data is written as it arrives instead of by the clock. With async off, the
    // change to PLAYING does not wait for a first buffer, which may come much later.
    if (sink)
        g_object_set(sink, "location", target_.fileName.c_str(), "sync", FALSE, "async", FALSE, "buffer-mode",
                     2, nullptr);
    return sink;
}

//   FLAC: … → flacenc → filesink (flacenc completes STREAMINFO at the end)
HResult CRecordingWriter::BuildFlac()
{
    GstElement* input = AddEncoderInput();
    GstElement* encoder = Add("flacenc", "FLAC Encoder");
    GstElement* sink = AddFileSink();
    if (!input || !encoder || !sink)
        return E_FAIL;
    SetTags(encoder);
    return gst_element_link_many(input, encoder, sink, nullptr) ? S_OK : E_FAIL;
}

//   Opus: … → opusenc → oggmux → filesink
HResult CRecordingWriter::BuildOpus()
{
    GstElement* input = AddEncoderInput();
    GstElement* encoder = Add("opusenc", "Opus Encoder");
    GstElement* mux = Add("oggmux", "Ogg Writer");
    GstElement* sink = AddFileSink();
    if (!input || !encoder || !mux || !sink)
        return E_FAIL;
    g_object_set(encoder, "bitrate", target_.config.bitrate, nullptr);
    SetTags(encoder);
    return gst_element_link_many(input, encoder, mux, sink, nullptr) ? S_OK : E_FAIL;
}

//   MP3: … → lamemp3enc (constant bit rate) → xingmux → id3mux → filesink.
// xingmux writes the length header players seek with; id3mux puts the
// ID3v2 tag in front and moves xingmux's rewrite of its first frame behind it.
HResult CRecordingWriter::BuildMp3()
{
    GstElement* input = AddEncoderInput();
    GstElement* encoder = Add("lamemp3enc", "MP3 Encoder");
    GstElement* xing = Add("xingmux", nullptr);
    GstElement* tagger = Add("id3mux", "ID3 Writer");
    GstElement* sink = AddFileSink();
    if (!input || !encoder || !xing || !tagger || !sink)
        return E_FAIL;
    // lamemp3enc aims at a quality by default and then ignores the bit rate, so the target has to
    // be switched. Its bitrate counts in kbit/s, unlike that of opusenc: a setting of 128000
    // becomes 128.
    gst_util_set_object_arg(G_OBJECT(encoder), "target", "bitrate");
    g_object_set(encoder, "bitrate", target_.config.bitrate / 1000, "cbr", TRUE, nullptr);
    SetTags(tagger);
    return gst_element_link_many(input, encoder, xing, tagger, sink, nullptr) ? S_OK : E_FAIL;
}

// Encodes once and splits the result at the tee. The file branch is built when there is a file
// name, the network branch when the target broadcasts; Start has made sure that at least one of
// them applies.
HResult CRecordingWriter::BuildWma()
{
    GstElement* convert = Add("audioconvert", nullptr);
    GstElement* resample = Add("audioresample", nullptr);
    capsfilter_ = Add("capsfilter", nullptr);
    GstElement* split = Add("audiobuffersplit", nullptr);
    GstElement* toFloat = Add("audioconvert", nullptr);
    GstElement* encoder = Add("avenc_wmav2", "WMA Encoder");
    GstElement* tee = Add("tee", "Encoded Tee");
    if (!convert || !resample || !capsfilter_ || !split || !toFloat || !encoder || !tee)
        return E_FAIL;
    const GstPtr<GstCaps> caps = Adopt(
        gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                            target_.config.rate, "channels", G_TYPE_INT, target_.config.channels, nullptr));
    g_object_set(capsfilter_, "caps", caps.get(), nullptr);
    // The encoder reads mono input in place and needs it aligned: whole
    // codec frames (2048 samples) in fresh buffers of the last converter.
    g_object_set(split, "output-buffer-duration", 2048, target_.config.rate, nullptr);
    g_object_set(encoder, "bitrate", target_.config.bitrate, nullptr);
    g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    if (!gst_element_link_many(appsrc_, convert, resample, capsfilter_, split, toFloat, encoder, tee,
                               nullptr))
        return E_FAIL;

    if (!target_.fileName.empty()) {
        // The queue gives the branch a streaming thread of its own, so a slow disk holds up the
        // encoder and the network branch only once the queue is full.
        GstElement* queue = Add("queue", nullptr);
        GstElement* mux = AddMuxer("ASF File Writer", false);
        GstElement* sink = Add("filesink", "File Writer");
        if (!queue || !mux || !sink)
            return E_FAIL;
        // Unbuffered, so a playback of the file being recorded sees it grow.
        g_object_set(sink, "location", target_.fileName.c_str(), "sync", FALSE, "async", FALSE, "buffer-mode",
                     2, nullptr);
        if (!gst_element_link_many(tee, queue, mux, sink, nullptr))
            return E_FAIL;
    }
    if (target_.broadcast) {
        GstElement* queue = Add("queue", nullptr);
        GstElement* mux = AddMuxer("ASF Network Writer", true);
        networkSink_ = Add("multifdsink", "Network Sink");
        if (!queue || !mux || !networkSink_)
            return E_FAIL;
        CBroadcastServer::ConfigureSink(networkSink_);
        if (!gst_element_link_many(tee, queue, mux, networkSink_, nullptr))
            return E_FAIL;
    }
    return S_OK;
}

HResult CRecordingWriter::Build()
{
    switch (target_.kind) {
    case kFormatKindWav:
        return BuildWav();
    case kFormatKindWma:
        return BuildWma();
    case kFormatKindFlac:
        return BuildFlac();
    case kFormatKindOpus:
        return BuildOpus();
    case kFormatKindMp3:
        return BuildMp3();
    default:
        return E_INVALIDARG;
    }
}

HResult CRecordingWriter::Start()
{
    // Refuses a second start of a running writer and any start after Finish.
    if (started_ || finished_)
        return E_UNEXPECTED;
    if (!IsKnownFormatKind(target_.kind))
        return E_INVALIDARG;
    // Only a WMA broadcast can do without a file; the other kinds, and WMA without a broadcast,
    // need a name.
    if ((target_.kind != kFormatKindWma || !target_.broadcast) && target_.fileName.empty())
        return E_INVALIDARG;
    if (!target_.fileName.empty() && !IsUsableFileName(target_.fileName))
        return E_INVALIDARG;

    pipeline_ = Sink(gst_pipeline_new("Recording Writer"));
    // Set before any state change, so that an error while the file is being opened is caught too.
    // The handler runs on the thread that posts the message and needs no main loop.
    gst_bus_set_sync_handler(Adopt(gst_element_get_bus(pipeline_.get())).get(), BusSync, this, nullptr);

    appsrc_ = Add("appsrc", "Recording Feed");
    if (!appsrc_)
        return E_FAIL;
    // Push must not stall the capturing thread, so appsrc does not block when full. At the limit
    // of 5,292,000 bytes the leaky mode set below discards the oldest queued audio to make room
    // for the new.
    g_object_set(appsrc_, "is-live", TRUE, "format", GST_FORMAT_TIME, "max-bytes", kMaxQueuedBytes, "block",
                 FALSE, nullptr);
    gst_app_src_set_leaky_type(GST_APP_SRC(appsrc_), GST_APP_LEAKY_TYPE_DOWNSTREAM);

    HResult hr = Build();
    if (Failed(hr))
        return hr;
    started_ = true;
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // finished_ makes Push drop whatever still comes in; pipeline_ stays set, so Finish still
        // has it to release.
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        finished_ = true;
        return E_FAIL;
    }
    return S_OK;
}

// Adds the gathered list to what appsrc holds. The lock keeps a hand-over from moving bytes
// between the two while they are summed. After Finish the answer is 0.
std::uint64_t CRecordingWriter::QueuedBytes() const
{
    std::lock_guard lock(pushMutex_);
    return appsrc_ ? pendingBytes_ + gst_app_src_get_current_level_bytes(GST_APP_SRC(appsrc_)) : 0;
}

// The buffer and caps still belong to the sample; the other Push copies the one and references the
// other.
void CRecordingWriter::Push(GstSample* sample)
{
    Push(gst_sample_get_buffer(sample), gst_sample_get_caps(sample));
}

// Leaves the caller's buffer untouched: a copy with new stamps goes into the pending list, which
// moves on to appsrc once it holds HandOverNs() of audio.
void CRecordingWriter::Push(GstBuffer* buffer, GstCaps* caps)
{
    if (!buffer || !caps)
        return;
    std::lock_guard lock(pushMutex_);
    if (finished_ || !appsrc_)
        return;
    // Audio gathered in the old format goes out before the new caps are set; otherwise appsrc
    // would send it labelled with the wrong format.
    if (!inputCaps_ || !gst_caps_is_equal(inputCaps_.get(), caps)) {
        HandOverLocked();
        inputCaps_ = Adopt(gst_caps_ref(caps));
        // Read once per format rather than for every buffer.
        GstAudioInfo info;
        const bool raw = gst_audio_info_from_caps(&info, caps);
        // Zero marks caps that are not raw audio, and the check further down then discards their
        // buffers.
        inputBytesPerFrame_ = raw ? GST_AUDIO_INFO_BPF(&info) : 0;
        inputRate_ = raw ? GST_AUDIO_INFO_RATE(&info) : 0;
        gst_app_src_set_caps(GST_APP_SRC(appsrc_), caps);
        // A WAV file keeps the format it started with.
        if (target_.kind == kFormatKindWav) {
            // A capsfilter not yet set reports ANY, so the first format is stored and later ones
            // leave it alone. If a recording begins at 44.1 kHz and the input turns to 48 kHz, the
            // converters in front bring it back to 44.1 kHz.
            GstCaps* fixed = nullptr;
            g_object_get(capsfilter_, "caps", &fixed, nullptr);
            const GstPtr<GstCaps> current = Adopt(fixed);
            if (!current || gst_caps_is_any(current.get()))
                g_object_set(capsfilter_, "caps", caps, nullptr);
        }
    }
    if (inputBytesPerFrame_ == 0 || inputRate_ == 0)
        return;
    // Whole frames give the duration: 8820 bytes of 16-bit stereo are 2205 frames, which at 44100
    // Hz last 50 ms.
    const guint64 frames = gst_buffer_get_size(buffer) / static_cast<guint64>(inputBytesPerFrame_);
    const GstClockTime duration = gst_util_uint64_scale(frames, GST_SECOND, static_cast<guint64>(inputRate_));
    GstBuffer* out = gst_buffer_copy(buffer);
    // The stamp is the sum of the durations so far, not the capture time. Three 50-ms buffers get
    // 0, 50 and 100 ms even if the feed paused between them, so the file has no gap.
    GST_BUFFER_PTS(out) = static_cast<GstClockTime>(recordedNs_.load());
    GST_BUFFER_DTS(out) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(out) = duration;
    GST_BUFFER_OFFSET(out) = GST_BUFFER_OFFSET_NONE;
    GST_BUFFER_OFFSET_END(out) = GST_BUFFER_OFFSET_NONE;
    // A flag left from the capture would announce a break that the new stamps do not have.
    GST_BUFFER_FLAG_UNSET(out, GST_BUFFER_FLAG_DISCONT);
    recordedNs_ += static_cast<std::int64_t>(duration);
    if (!pending_)
        pending_ = gst_buffer_list_new();
    // The list owns the copy from here on; it is still alive for the size read below because the
    // list is not handed over before that.
    gst_buffer_list_add(pending_, out);
    pendingNs_ += duration;
    pendingBytes_ += gst_buffer_get_size(out);
    // Tested after adding, so a list can run over: 60-ms buffers leave in groups of nine, 540 ms,
    // against a threshold of 500 ms.
    if (pendingNs_ >= HandOverNs())
        HandOverLocked();
}

void CRecordingWriter::HandOver()
{
    std::lock_guard lock(pushMutex_);
    HandOverLocked();
}

// The caller must hold pushMutex_. Pushing gives the list away and the other branch releases it,
// so pending_ has to be cleared either way or it would be used after its reference is gone.
void CRecordingWriter::HandOverLocked()
{
    if (!pending_)
        return;
    if (appsrc_ && !finished_)
        gst_app_src_push_buffer_list(GST_APP_SRC(appsrc_), pending_);
    else
        gst_buffer_list_unref(pending_);
    pending_ = nullptr;
    pendingNs_ = 0;
    pendingBytes_ = 0;
}

// Returns at once when the end or an error has already been noted, and false only if neither came
// in time.
bool CRecordingWriter::WaitForEnd(int timeoutMs)
{
    std::unique_lock lock(busMutex_);
    return endedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return ended_; });
}

// Flushes the feed, ends the stream, stops the pipeline and then repairs the file, in that order,
// because the repair needs a file that the sink has closed. A started WAV recording has its header
// checked every time; the other kinds are repaired only after an error or a timeout, and only if
// they have a file.
void CRecordingWriter::Finish()
{
    {
        std::lock_guard lock(pushMutex_);
        // Both are tested because a failed Start sets finished_ yet leaves a pipeline to release.
        if (finished_ && !pipeline_)
            return;
        // Must come before finished_ is set, since a finished writer throws its gathered audio
        // away. The lock is let go before the wait, so a Push meanwhile returns at once.
        HandOverLocked();
        finished_ = true;
    }
    bool endedInTime = true;
    if (started_ && pipeline_) {
        gst_app_src_end_of_stream(GST_APP_SRC(appsrc_));
        endedInTime = WaitForEnd(kFinishTimeoutMs);
        // The error had already set ended_, so the flag is cleared for a second wait. The end of
        // stream goes straight to the writer's pad, as it may no longer get through from appsrc.
        // Both waits together are bounded by 10 s.
        if (failed_ && writerInput_) {
            // The stream stopped at the error; the WAV writer still completes
            // its header for the data that went out.
            {
                std::lock_guard lock(busMutex_);
                ended_ = false;
            }
            const GstPtr<GstPad> pad = Adopt(gst_element_get_static_pad(writerInput_, "sink"));
            if (pad && gst_pad_send_event(pad.get(), gst_event_new_eos()))
                WaitForEnd(kFinishTimeoutMs);
        }
    }
    if (pipeline_) {
        // Going to NULL stops the streaming threads and closes the file. Only then is the handler
        // taken off, so messages posted during the stop are still handled.
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        gst_bus_set_sync_handler(Adopt(gst_element_get_bus(pipeline_.get())).get(), nullptr, nullptr,
                                 nullptr);
        pipeline_.reset();
    }
    {
        std::lock_guard lock(pushMutex_);
        // These pointed into the pipeline just released. Once they are null, Push ignores its
        // input and NetworkSink answers null.
        appsrc_ = capsfilter_ = writerInput_ = networkSink_ = nullptr;
        inputCaps_.reset();
    }
    // A writer that stopped at an error (a full disk, the file size limit)
    // may not have completed its header: make it describe the data on disk.
    if (started_ && target_.kind == kFormatKindWav)
        RepairWavHeader(target_.fileName);
    else if (started_ && target_.kind == kFormatKindWma && failed_ && !target_.fileName.empty())
        RepairAsfFile(target_.fileName);
    else if (started_ && (failed_ || !endedInTime) && !target_.fileName.empty())
        RepairRecording(target_.fileName); // cuts a torn last frame or page, completes the lengths
}

// Returns a copy made under the lock, as a streaming thread may be writing the text.
std::string CRecordingWriter::ErrorText() const
{
    std::lock_guard lock(busMutex_);
    return errorText_;
}

void CRecordingWriter::SetErrorCallback(std::function<void()> callback)
{
    std::lock_guard lock(busMutex_);
    errorCallback_ = std::move(callback);
}

GstBusSyncReply CRecordingWriter::BusSync(GstBus*, GstMessage* message, gpointer self)
{
    static_cast<CRecordingWriter*>(self)->OnBusMessage(message);
    // Nothing reads this bus, so kept messages would only pile up in its queue.
    return GST_BUS_DROP;
}

void CRecordingWriter::OnBusMessage(GstMessage* message)
{
    // Copied under the lock and called after it is released, so the callback can use ErrorText,
    // which takes the same mutex. It must not call Finish, which would stop the pipeline from one
    // of its own threads.
    std::function<void()> callback;
    {
        std::lock_guard lock(busMutex_);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            ended_ = true;
            endedChanged_.notify_all();
            break;
        case GST_MESSAGE_ERROR: {
            GstPtr<GError> error;
            gst_message_parse_error(message, OutError(error), nullptr);
            // Elements often report further errors as a result of the first; the text and the
            // callback belong to the first alone.
            if (!failed_) {
                errorText_ = error ? error->message : "error";
                callback = errorCallback_;
            }
            failed_ = true;
            // An error counts as an end too, or Finish would sit out its whole timeout. failed_ is
            // set first, so a woken Finish sees it.
            ended_ = true;
            endedChanged_.notify_all();
            break;
        }
        default:
            break;
        }
    }
    if (callback)
        callback();
}

bool IsUsableFileName(const std::string& fileName)
{
    // PATH_MAX includes the terminating null, so with 4096 the longest name accepted has 4095
    // bytes. A null inside the name would cut it short where it is passed on as a C string.
    if (fileName.empty() || fileName.size() >= PATH_MAX || fileName.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    // Measures each part between slashes. For "a/bc" the parts are 1 and 2 bytes long; start then
    // becomes 5, past the size of 4, and the loop ends. Empty parts, as in "a//b", pass.
    while (start <= fileName.size()) {
        auto slash = fileName.find('/', start);
        if (slash == std::string::npos)
            slash = fileName.size();
        if (slash - start > NAME_MAX)
            return false;
        start = slash + 1;
    }
    return true;
}

} // namespace korvo
