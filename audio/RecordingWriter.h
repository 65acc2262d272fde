#pragma once

#include "audio/CodecFormat.h"
#include "audio/GstPtr.h"
#include "audio/WmaEncoding.h"
#include "platform/ResultCodes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <gst/gst.h>
#include <mutex>
#include <string>

namespace korvo {

// What a recording writes: a file in one of the formats (WAV, WMA, FLAC,
// Ogg Opus, MP3), the WMA stream for the network, or both.
struct RecordingTarget {
    int kind = kFormatKindWav;
    WmaConfig config;         // the encoder's setting (not for WAV)
    std::string fileName;     // empty: no file (a broadcast alone)
    bool broadcast = false;   // WMA only: also feed the network sink
    AttributeList attributes; // the file's tags (RecordingTags; AttributesToTags for WMA)

    bool SameOutput(const RecordingTarget& other) const
    {
        return kind == other.kind && config == other.config && fileName == other.fileName &&
               broadcast == other.broadcast;
    }
};

// The writers of one recording, in a pipeline of their own fed with the
// captured PCM (Push). Because the writers do not live in the main graph, a
// rebuild of the main graph (time shift, recording source, end of a
// playback) only pauses the feed: the file goes on where it stopped.
//
//   WAV: appsrc → audioconvert → audioresample → capsfilter → pcmdest → filesink
//   WMA: appsrc → audioconvert → audioresample → capsfilter → audiobuffersplit
//          → audioconvert → avenc_wmav2 → tee
//          → queue → asfmux → filesink                    (the file)
//          → queue → asfmux streamable → multifdsink      (the network)
//   FLAC: appsrc → audioconvert → audioresample → capsfilter → flacenc → filesink
//   Opus: … → capsfilter (48 kHz) → opusenc → oggmux → filesink
//   MP3:  … → capsfilter → lamemp3enc (CBR) → xingmux → id3mux → filesink
//
// One encoder serves both outputs; each has its own muxer, so the file gets
// its index and duration while the network stream stays streamable.
class CRecordingWriter {
public:
    CRecordingWriter(RecordingTarget target, std::string wavWriterFactory);
    ~CRecordingWriter();
    CRecordingWriter(const CRecordingWriter&) = delete;
    CRecordingWriter& operator=(const CRecordingWriter&) = delete;

    // Builds and starts the pipeline; the file is opened (and truncated)
    // here. Fails with E_INVALIDARG for an unusable target, E_FAIL when an
    // element is missing or the file cannot be opened.
    HResult Start();
    // Hands captured audio to the writers; any thread. Time stamps are the
    // writer's own, continuous across pauses of the feed. The audio goes to
    // the writers' thread HandOverNs() at a time, in one buffer list: one
    // wake of that thread for every ten of the receiver's 50-ms buffers
    // (four while it broadcasts) rather than one for each.
    void Push(GstSample* sample);
    void Push(GstBuffer* buffer, GstCaps* caps);
    // Ends the stream: the writers complete their files (bounded wait), then
    // the pipeline stops. A WAV file's header is made to describe the data
    // that reached the disk; a file of the open formats whose writers failed
    // is repaired (RepairRecording). Idempotent.
    void Finish();
    // Hands the audio gathered so far to the writers now (the feed pauses).
    void HandOver();

    const RecordingTarget& Target() const { return target_; }
    // The network sink (multifdsink) of a broadcast, else null.
    GstElement* NetworkSink() const { return networkSink_; }
    // Length of the audio handed to the writers, in 100-ns units.
    std::int64_t RecordedLength100ns() const { return recordedNs_.load() / 100; }
    // Bytes handed in that the writers have not taken yet: a feed faster
    // than real time (a save from the time-shift buffer) waits while this
    // is high instead of outrunning the queue's limit.
    std::uint64_t QueuedBytes() const;
    // True once an element reported an error (a full disk, ...).
    bool HasFailed() const { return failed_.load(); }
    std::string ErrorText() const;
    // Called on a streaming thread when the first error arrives.
    void SetErrorCallback(std::function<void()> callback);

    // How long Finish waits for the writers to complete their files.
    static constexpr int kFinishTimeoutMs = 5000;
    // Audio the feed may queue ahead of slow writers before it drops (30 s).
    static constexpr guint64 kMaxQueuedBytes = 30ull * 176400;
    // Audio the feed gathers before it wakes the writers' thread. Each wake
    // of a thread idle since the last one costs far more than the audio it
    // is handed (about 80 µs on the virtual machine it was measured on), and
    // at the shares of a core a live recording takes, the number of wakes
    // is most of what the feed costs: half a second makes two wakes a
    // second. A crash can take this much more than what the encoder and
    // muxer hold anyway (the audio gathered, or the list the writers have
    // just been woken for); a pause of the feed (HandOver) and Finish hand
    // it over at once.
    static constexpr GstClockTime kHandOverNs = 500 * GST_MSECOND;
    // The same while the writers also broadcast: a listener who connects
    // waits for the audio handed over next, and must hear it within half a
    // second of connecting.
    static constexpr GstClockTime kBroadcastHandOverNs = 200 * GST_MSECOND;
    GstClockTime HandOverNs() const { return target_.broadcast ? kBroadcastHandOverNs : kHandOverNs; }

private:
    HResult Build();
    HResult BuildWav();
    HResult BuildWma();
    HResult BuildFlac();
    HResult BuildOpus();
    HResult BuildMp3();
    GstElement* AddEncoderInput();
    GstElement* AddFileSink();
    void SetTags(GstElement* tagger);
    GstElement* Add(const char* factory, const char* name);
    GstElement* AddMuxer(const char* name, bool streamable);
    bool WaitForEnd(int timeoutMs);
    void HandOverLocked();
    void OnBusMessage(GstMessage* message);
    static GstBusSyncReply BusSync(GstBus*, GstMessage* message, gpointer self);

    RecordingTarget target_;
    std::string wavWriterFactory_;
    GstPtr<GstElement> pipeline_;
    // Parts of the pipeline, which holds them.
    GstElement* appsrc_ = nullptr;
    GstElement* capsfilter_ = nullptr;
    GstElement* writerInput_ = nullptr; // pcmdest, for the end of a failed stream
    GstElement* networkSink_ = nullptr;
    bool started_ = false;
    bool finished_ = false;

    mutable std::mutex pushMutex_;
    GstPtr<GstCaps> inputCaps_;
    int inputBytesPerFrame_ = 0; // of inputCaps_, 0 when they are no raw audio
    int inputRate_ = 0;
    GstBufferList* pending_ = nullptr; // gathered, not yet handed over (owned)
    GstClockTime pendingNs_ = 0;
    guint64 pendingBytes_ = 0; // counted in QueuedBytes
    std::atomic<std::int64_t> recordedNs_{0};

    mutable std::mutex busMutex_;
    std::condition_variable endedChanged_;
    bool ended_ = false;
    std::atomic<bool> failed_{false};
    std::string errorText_;
    std::function<void()> errorCallback_;
};

// A recording file name the system can hold: not empty, at most PATH_MAX
// bytes, no component longer than NAME_MAX. Longer names are refused, never
// cut.
bool IsUsableFileName(const std::string& fileName);

} // namespace korvo
