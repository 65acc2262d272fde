#include "audio/BufferSave.h"

#include "audio/RecordingWriter.h"
#include "circbuf/CircBufFactory.h"

#include <algorithm>
#include <chrono>
#include <gst/gst.h>
#include <utility>

namespace korvo {
namespace {

// How long one read waits for audio not yet stored before the save looks
// again whether it was stopped.
constexpr guint64 kReadWaitNs = 100 * GST_MSECOND;
// How long the feed waits for the writers to take what it gave them.
constexpr auto kWritersWait = std::chrono::milliseconds(5);

struct StoredNow {
    unsigned run = 0;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    int rate = 0;
    int channels = 0;
};

StoredNow ReadStoredNow(GstElement* circbuf)
{
    GstStructure* raw = nullptr;
    g_object_get(circbuf, circbuf::kPropStored, &raw, nullptr);
    const GstPtr<GstStructure> stored = Adopt(raw);
    StoredNow now;
    if (stored) {
        guint run = 0;
        guint64 first = 0, end = 0;
        gst_structure_get_uint(stored.get(), "run", &run);
        gst_structure_get_uint64(stored.get(), "first", &first);
        gst_structure_get_uint64(stored.get(), "readable-end", &end);
        now.first = first;
        gst_structure_get_int(stored.get(), "rate", &now.rate);
        gst_structure_get_int(stored.get(), "channels", &now.channels);
        now.run = run;
        now.end = end;
    }
    return now;
}

} // namespace

CBufferSave::CBufferSave(GstElement* circbuf, StoredStretch stretch, std::unique_ptr<CRecordingWriter> writer)
    : circbuf_(Ref(circbuf)), stretch_(stretch), writer_(std::move(writer)),
      stopAt_(stretch.follow ? kFollowing : stretch.to)
{
}

CBufferSave::~CBufferSave()
{
    Cancel();
    if (thread_.joinable())
        thread_.join();
}

const std::string& CBufferSave::FileName() const
{
    return writer_->Target().fileName;
}

std::uint64_t CBufferSave::TotalBytes() const
{
    const std::uint64_t stopAt = stopAt_.load();
    if (stopAt != kFollowing)
        return stopAt - stretch_.from;
    return std::max(StoredEnd(), stretch_.to) - stretch_.from;
}

std::uint64_t CBufferSave::StoredEnd() const
{
    const StoredNow now = ReadStoredNow(circbuf_.get());
    return now.run == stretch_.run ? now.end : 0;
}

HResult CBufferSave::Start(Done done)
{
    const StoredNow now = ReadStoredNow(circbuf_.get());
    if (now.run != stretch_.run || now.rate <= 0 || now.channels <= 0 || stretch_.to < stretch_.from)
        return E_INVALIDARG;
    caps_ = Adopt(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout",
                                      G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, now.rate, "channels",
                                      G_TYPE_INT, now.channels, nullptr));
    // The writers start on the save's thread too: building an encoder's
    // pipeline can take longer than the UI thread may wait.
    thread_ = std::thread([this, done = std::move(done)]() mutable { Run(std::move(done)); });
    return S_OK;
}

void CBufferSave::Stop()
{
    std::uint64_t expected = kFollowing;
    // Everything stored until now goes in; never less than was asked for.
    const std::uint64_t end = std::max(StoredEnd(), stretch_.to);
    stopAt_.compare_exchange_strong(expected, end);
    wake_.notify_all();
}

void CBufferSave::Cancel()
{
    cancel_ = true;
    wake_.notify_all();
}

// Waits while the writers hold more than kMaxAheadBytes not yet written;
// false when the save was cancelled meanwhile.
bool CBufferSave::WaitForWriters()
{
    std::unique_lock lock(mutex_);
    while (!cancel_ && !writer_->HasFailed() && writer_->QueuedBytes() > kMaxAheadBytes)
        wake_.wait_for(lock, kWritersWait);
    return !cancel_;
}

void CBufferSave::Run(Done done)
{
    if (Failed(writer_->Start())) {
        const std::string error =
            writer_->HasFailed() ? writer_->ErrorText() : "the file could not be written";
        writer_->Finish();
        done(BufferSaveEnd::WriteFailed, error);
        return;
    }
    BufferSaveEnd end = BufferSaveEnd::Completed;
    std::uint64_t position = stretch_.from;
    for (;;) {
        if (cancel_) {
            end = BufferSaveEnd::Stopped;
            break;
        }
        if (writer_->HasFailed()) {
            end = BufferSaveEnd::WriteFailed;
            break;
        }
        const std::uint64_t stopAt = stopAt_.load();
        if (position >= stopAt)
            break;
        const auto max = static_cast<guint>(std::min<std::uint64_t>(kChunkBytes, stopAt - position));
        GstBuffer* buffer = nullptr;
        g_signal_emit_by_name(circbuf_.get(), circbuf::kSignalReadStored, guint{stretch_.run},
                              guint64{position}, max, kReadWaitNs, &buffer);
        if (!buffer) {
            // A full buffer overwrites its oldest audio as new audio comes:
            // a save of all it holds may find its first milliseconds gone
            // before it begins. It starts at what is left; once audio is in
            // the file, a gap would be a fault, and the save ends instead.
            const StoredNow now = ReadStoredNow(circbuf_.get());
            if (saved_ == 0 && now.run == stretch_.run && position < now.first &&
                now.first < stopAt_.load()) {
                position = now.first;
                continue;
            }
            end = BufferSaveEnd::AudioGone;
            break;
        }
        const gsize size = gst_buffer_get_size(buffer);
        if (size > 0) {
            const GstPtr<GstSample> sample = Adopt(gst_sample_new(buffer, caps_.get(), nullptr, nullptr));
            writer_->Push(sample.get());
            position += size;
            saved_ += size;
        }
        gst_buffer_unref(buffer);
        if (!WaitForWriters()) {
            end = BufferSaveEnd::Stopped;
            break;
        }
    }
    writer_->Finish();
    if (writer_->HasFailed())
        end = BufferSaveEnd::WriteFailed;
    done(end, writer_->HasFailed() ? writer_->ErrorText() : std::string());
}

} // namespace korvo
