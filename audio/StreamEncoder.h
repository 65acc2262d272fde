#pragma once

#include "audio/GstPtr.h"
#include "audio/LiveFormat.h"
#include "platform/ResultCodes.h"

#include <cstdint>
#include <mutex>

namespace korvo {

// One live encoding of the captured PCM for the network, in a pipeline of
// its own:
//
//   Opus: appsrc → audioconvert → audioresample → opusenc → oggmux → multifdsink
//   MP3:  appsrc → audioconvert → audioresample → lamemp3enc → multifdsink
//
// The stream headers (Ogg's identification and comment pages) travel in the
// sink's caps, so a listener who joins late gets them before its first page
// and decodes from its first byte. The muxer flushes a page every 100 ms, so
// a new listener's first audio arrives at once.
class CStreamEncoder {
public:
    explicit CStreamEncoder(LiveFormat format);
    ~CStreamEncoder();
    CStreamEncoder(const CStreamEncoder&) = delete;
    CStreamEncoder& operator=(const CStreamEncoder&) = delete;

    // Builds and starts the pipeline; E_FAIL when an element is missing.
    HResult Start();
    // Hands captured audio to the encoder; any thread. Time stamps are the
    // encoder's own, counted from its start.
    void Push(GstSample* sample);
    // Stops the pipeline at once (a live stream has no file to complete);
    // the sink lets go of its listeners. Idempotent.
    void Stop();

    LiveFormat Format() const { return format_; }
    // The multifdsink that serves the stream, while started.
    GstElement* NetworkSink() const { return sink_; }

    static constexpr int kOpusBitrate = 96000;
    static constexpr int kMp3BitrateKbps = 128;

private:
    GstElement* Add(const char* factory, const char* name);
    HResult BuildEncoder(GstElement* from);

    LiveFormat format_;
    GstPtr<GstElement> pipeline_;
    GstElement* sink_ = nullptr; // held by the pipeline

    std::mutex pushMutex_;
    GstElement* appsrc_ = nullptr;
    GstPtr<GstCaps> inputCaps_;
    std::uint64_t pushedNs_ = 0;
};

} // namespace korvo
