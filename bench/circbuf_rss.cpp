// Resident memory of the time-shift buffer: PCM is pushed through CircBuf as
// fast as it goes, filling and wrapping a 1 GiB ring, once live and once
// paused (everything stored, nothing played out). The figure is the peak
// resident growth over the same pipeline with the smallest ring, measured in
// the same run, as a ratio of the 16 MiB target (target: below 1).
//
// Usage: circbuf_rss [ring bytes, default 1073741824]
// The ring file goes to $XDG_CACHE_HOME/korvo (else ~/.cache/korvo).
#include "bench/BenchSupport.h"
#include "circbuf/CircBufFactory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gst/gst.h>
#include <string>

#ifndef KORVO_PLUGIN_DIR
#error "KORVO_PLUGIN_DIR must name the folder that holds libgstcircbuf.so"
#endif

namespace {

constexpr long kBufferBytes = 8820; // 50 ms of S16LE stereo 44100
constexpr double kTargetMiB = 16.0;

// Runs one pipeline to its end, storing PCM (quality 100, the densest
// storage, so the ring wraps within the run); returns the peak resident growth in MiB, or
// a negative value when it failed.
double PeakGrowth(unsigned long long ringBytes, long buffers, bool paused)
{
    const std::string description =
        "audiotestsrc num-buffers=" + std::to_string(buffers) +
        " samplesperbuffer=" + std::to_string(kBufferBytes / 4) +
        " ! audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=44100 ! " +
        korvo::circbuf::kFactoryName + " name=circbuf " + korvo::circbuf::kPropBufferSize + "=" +
        std::to_string(ringBytes) + " " + korvo::circbuf::kPropQuality + "=100 " +
        korvo::circbuf::kPropPaused + "=" + (paused ? "true" : "false") + " ! fakesink sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline || error) {
        std::fprintf(stderr, "pipeline: %s\n", error ? error->message : "?");
        g_clear_error(&error);
        return -1;
    }
    const double before = korvo::bench::ResidentMiB();
    double peak = before;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    bool failed = false;
    for (;;) {
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 10 * GST_MSECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        peak = std::max(peak, korvo::bench::ResidentMiB());
        if (!message)
            continue;
        failed = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
        gst_message_unref(message);
        break;
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return failed ? -1 : peak - before;
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const unsigned long long ring = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : (1ULL << 30);
    if (!korvo::bench::LoadPlugin(KORVO_PLUGIN_DIR "/libgstcircbuf.so"))
        return 1;

    // A quarter more audio than the ring holds, so it wraps.
    const long buffers = static_cast<long>(ring / kBufferBytes + ring / kBufferBytes / 4 + 1);
    PeakGrowth(korvo::circbuf::kMinBufferSize, 100, false); // warm up one-time allocations
    const double reference = PeakGrowth(korvo::circbuf::kMinBufferSize, buffers, false);
    const double live = PeakGrowth(ring, buffers, false);
    const double paused = PeakGrowth(ring, buffers, true);
    if (reference < 0 || live < 0 || paused < 0)
        return 1;
    const double added = std::max(0.0, std::max(live, paused) - reference);
    std::printf("ring %llu bytes: peak resident growth live %.1f MiB, paused %.1f MiB; "
                "smallest ring %.1f MiB\n",
                ring, live, paused, reference);
    std::printf("circbuf_rss: added %.1f MiB, ratio to the %.0f MiB target %.3f (target < 1)\n", added,
                kTargetMiB, added / kTargetMiB);
    return added < kTargetMiB ? 0 : 2;
}
