// CPU of live listening with time shift on: the engine's main graph (the
// simulated receiver, CircBuf in the listening branch, volume and balance,
// a clocked sink) for 20 s of live audio, next to a bare pipeline of the
// same shape launched from a description in the same run; then the same
// with a WAV recording running. Prints each as a share of one core and the
// engine's figures as ratios of the bare one.
//
// Usage: audio_listening_cpu [seconds, default 20]
#include "audio/AudioEngine.h"
#include "bench/BenchFactory.h"
#include "bench/BenchSupport.h"
#include "circbuf/CircBufFactory.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

// Share of one core used while `run` lets `seconds` of live audio pass.
template <typename Run> double CorePercent(Run run)
{
    const double cpu0 = korvo::bench::CpuSeconds();
    const auto wall0 = Clock::now();
    run();
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    return 100.0 * (korvo::bench::CpuSeconds() - cpu0) / wall;
}

// `recordTo` non-empty: a WAV recording into that file runs meanwhile.
double EnginePercent(double seconds, const std::string& recordTo = {})
{
    korvo::sim::SimTuning tuning;
    auto factory = std::make_shared<korvo::bench::BenchFactory>(tuning, true);
    korvo::CAudioEngine engine(factory, {KORVO_PLUGIN_DIR});
    engine.SetTimeShift(true);
    if (korvo::Failed(engine.Initialize())) {
        std::fprintf(stderr, "engine: Initialize failed\n");
        return -1;
    }
    if (!recordTo.empty() &&
        korvo::Failed(engine.StartRecording(recordTo, engine.FindFormat("WAV Format"), false))) {
        std::fprintf(stderr, "engine: StartRecording failed\n");
        return -1;
    }
    factory->Source().WaitForFramesProduced(44100, std::chrono::seconds(5)); // settled
    const double percent = CorePercent([&] {
        const auto target = factory->Source().FramesProduced() + static_cast<std::uint64_t>(seconds * 44100);
        factory->Source().WaitForFramesProduced(target, std::chrono::seconds(static_cast<int>(seconds) + 10));
    });
    if (!recordTo.empty())
        engine.StopRecording();
    engine.Shutdown();
    return percent;
}

double BarePercent(double seconds)
{
    const std::string caps = "audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=44100";
    const std::string description = "audiotestsrc is-live=true wave=sine samplesperbuffer=2205 ! " + caps +
                                    " ! audioconvert ! audioresample ! " + caps +
                                    " ! tee allow-not-linked=true ! " + korvo::circbuf::kFactoryName +
                                    " ! queue ! volume ! audiopanorama method=simple ! audioconvert ! " +
                                    "audioresample ! fakesink sync=true";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        std::fprintf(stderr, "bare pipeline: %s\n", error ? error->message : "?");
        return -1;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Settle for a second as the engine run does, then measure.
    gst_bus_timed_pop_filtered(bus, GST_SECOND, GST_MESSAGE_ERROR);
    const double percent = CorePercent([&] {
        if (GstMessage* m = gst_bus_timed_pop_filtered(bus, static_cast<GstClockTime>(seconds * GST_SECOND),
                                                       GST_MESSAGE_ERROR)) {
            std::fprintf(stderr, "bare pipeline stopped with an error\n");
            gst_message_unref(m);
        }
    });
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return percent;
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;

    const double engine = EnginePercent(seconds); // loads the plug-ins for both runs
    const double bare = BarePercent(seconds);
    const char* tmp = std::getenv("TMPDIR");
    const std::string wav = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvo-bench-listening.wav";
    const double recording = EnginePercent(seconds, wav);
    std::remove(wav.c_str());
    if (engine < 0 || bare < 0 || recording < 0)
        return 1;
    std::printf("listening + time shift, live, %.0f s: engine %.2f %% of one core, bare pipeline %.2f %%, "
                "ratio %.2f (target: engine under 3 %%)\n",
                seconds, engine, bare, bare > 0 ? engine / bare : 0.0);
    std::printf("listening + time shift + WAV recording, live, %.0f s: engine %.2f %% of one core, "
                "ratio to the bare listening pipeline %.2f (target: under 3 %%)\n",
                seconds, recording, bare > 0 ? recording / bare : 0.0);
    return engine < 3.0 && recording < 3.0 ? 0 : 2;
}
