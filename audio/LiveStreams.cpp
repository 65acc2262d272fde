#include "audio/LiveStreams.h"

namespace korvo {
namespace {

// As much as a new listener gets of a running stream (the sink's burst).
constexpr std::uint64_t kRecentNs = 3ull * 1000 * 1000 * 1000;

} // namespace

CLiveStreams::CLiveStreams() : recent_(kRecentNs) {}

CLiveStreams::~CLiveStreams()
{
    ReleaseAll();
}

// Started outside the lock: the feed takes the lock for every buffer on the
// capture's streaming thread, which must not wait for a pipeline to start.
GstElement* CLiveStreams::Acquire(LiveFormat format)
{
    {
        std::lock_guard lock(mutex_);
        if (const auto& running = encoders_[IndexOf(format)])
            return running->NetworkSink();
    }
    auto started = std::make_unique<CStreamEncoder>(format);
    if (Failed(started->Start()))
        return nullptr;
    GstElement* sink = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto& encoder = encoders_[IndexOf(format)];
        if (!encoder) {
            // The kept audio first, under the lock the feed takes: the
            // live audio follows it without a gap or a repeat.
            recent_.ForEach([&started](GstSample* sample) { started->Push(sample); });
            encoder = std::move(started);
        } // else one started meanwhile: ours stops below, outside the lock
        sink = encoder->NetworkSink();
    }
    return sink;
}

void CLiveStreams::Release(LiveFormat format)
{
    std::unique_ptr<CStreamEncoder> stopped;
    {
        std::lock_guard lock(mutex_);
        stopped = std::move(encoders_[IndexOf(format)]);
    }
    // Stopped outside the lock, so the feed never waits for the pipeline.
    stopped.reset();
}

void CLiveStreams::ReleaseAll()
{
    for (LiveFormat format : kLiveFormats)
        Release(format);
}

bool CLiveStreams::IsRunning(LiveFormat format) const
{
    std::lock_guard lock(mutex_);
    return encoders_[IndexOf(format)] != nullptr;
}

void CLiveStreams::Push(GstSample* sample)
{
    std::lock_guard lock(mutex_);
    recent_.Add(sample);
    for (auto& encoder : encoders_) {
        if (encoder)
            encoder->Push(sample);
    }
}

} // namespace korvo
