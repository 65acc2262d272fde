// Writing an hour of capture-format PCM into filesink: the pcmdest WAV writer
// against GStreamer's wavenc, measured in the same run, each the median of
// five runs taken in turn. Prints the ratio of their times (target: at most 1.1) for the writer as it records
// (its header brought up to date every two seconds of audio) and, to show what that costs, with the header
// written only at the end.
//
// Usage: wav_writer_bench [seconds of audio, default 3600] [output folder, default $TMPDIR or /tmp]
#include "bench/BenchSupport.h"
#include "wavwriter/PcmDestFactory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>
#include <string>
#include <vector>

#ifndef KORVO_PLUGIN_DIR
#error "KORVO_PLUGIN_DIR must name the folder that holds libgstpcmdest.so"
#endif

namespace {

constexpr int kBufferBytes = 8820; // 50 ms of S16LE stereo 44100
constexpr int kRounds = 5;
constexpr char kCaps[] = "audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=44100";

// Runs one pipeline to its end; returns its wall time in seconds, or a
// negative value when it failed.
double TimePipeline(const std::string& description)
{
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline || error) {
        std::fprintf(stderr, "pipeline: %s\n", error ? error->message : "?");
        g_clear_error(&error);
        return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool failed = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
    gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return failed ? -1 : seconds;
}

std::string Pipeline(const char* writer, long buffers, const std::string& file)
{
    return "fakesrc num-buffers=" + std::to_string(buffers) +
           " sizetype=fixed sizemax=" + std::to_string(kBufferBytes) + " filltype=zero ! " + kCaps + " ! " +
           writer + " ! filesink location=" + file;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const long seconds = argc > 1 ? std::atol(argv[1]) : 3600;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 2 ? argv[2] : (tmp && *tmp ? tmp : "/tmp");
    const long buffers = seconds * 20;

    if (!korvo::bench::LoadPlugin(KORVO_PLUGIN_DIR "/libgstpcmdest.so"))
        return 1;

    const std::string ours = folder + "/korvo-bench-pcmdest.wav";
    const std::string theirs = folder + "/korvo-bench-wavenc.wav";
    const std::string periodic = std::string(korvo::pcmdest::kFactoryName) + " " +
                                 korvo::pcmdest::kPropHeaderInterval + "=" +
                                 std::to_string(korvo::pcmdest::kDefaultHeaderIntervalMs);
    const std::string atEndOnly =
        std::string(korvo::pcmdest::kFactoryName) + " " + korvo::pcmdest::kPropHeaderInterval + "=0";
    const std::string writers[] = {periodic, atEndOnly, "wavenc"};
    std::vector<double> times[3];
    // Alternate the writers so that disk and cache effects fall on all alike.
    for (int round = 0; round < kRounds; ++round) {
        for (int w = 0; w < 3; ++w) {
            const double t = TimePipeline(Pipeline(writers[w].c_str(), buffers, w < 2 ? ours : theirs));
            if (t < 0) {
                std::fprintf(stderr, "a pipeline failed: %s\n", writers[w].c_str());
                return 1;
            }
            times[w].push_back(t);
        }
    }
    std::remove(ours.c_str());
    std::remove(theirs.c_str());

    const double best[3] = {Median(times[0]), Median(times[1]), Median(times[2])};
    const double ratio = best[0] / best[2];
    const double endOnlyRatio = best[1] / best[2];
    std::printf("wav writing, %ld s of PCM into filesink, median of %d runs: pcmdest %.3f s (header every %u "
                "ms), %.3f s (header "
                "at the end only), wavenc %.3f s\n",
                seconds, kRounds, best[0], korvo::pcmdest::kDefaultHeaderIntervalMs, best[1], best[2]);
    std::printf("pcmdest/wavenc time ratio with the header at the end only: %.3f\n", endOnlyRatio);
    std::printf("pcmdest/wavenc time ratio: %.3f (target <= 1.1) %s\n", ratio, ratio <= 1.1 ? "OK" : "OVER");
    return ratio <= 1.1 ? 0 : 2;
}
