// CPU of live listening with the equaliser on: the engine's main graph (the
// simulated receiver, the listening branch with its preamp and ten bands,
// volume and balance, a clocked sink) for 20 s of live audio with the
// equaliser off, then on with a curve in every band, in the same run; once
// plain and once with time shift on, as audio_listening_cpu measures
// listening. Prints each as a share of one core and the ratio of on to off.
//
// Usage: equalizer_cpu [seconds, default 20]
#include "audio/AudioEngine.h"
#include "bench/BenchFactory.h"
#include "bench/BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double ListeningPercent(double seconds, const korvo::EqualizerSettings& equalizer, bool timeShift)
{
    korvo::sim::SimTuning tuning;
    auto factory = std::make_shared<korvo::bench::BenchFactory>(tuning, true);
    korvo::CAudioEngine engine(factory, {KORVO_PLUGIN_DIR});
    engine.ApplyEqualizer(equalizer);
    engine.SetTimeShift(timeShift);
    if (korvo::Failed(engine.Initialize())) {
        std::fprintf(stderr, "engine: Initialize failed\n");
        return -1;
    }
    factory->Source().WaitForFramesProduced(44100, std::chrono::seconds(5)); // settled
    const double cpu0 = korvo::bench::CpuSeconds();
    const auto wall0 = Clock::now();
    const auto target = factory->Source().FramesProduced() + static_cast<std::uint64_t>(seconds * 44100);
    factory->Source().WaitForFramesProduced(target, std::chrono::seconds(static_cast<int>(seconds) + 10));
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    const double percent = 100.0 * (korvo::bench::CpuSeconds() - cpu0) / wall;
    engine.Shutdown();
    return percent;
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;

    korvo::EqualizerSettings music = korvo::WithEqualizerPreset({}, korvo::EqualizerPreset::Music);
    music.on = true;
    music.gainsDb[3] = 2.0; // no band left at 0 dB
    bool met = true;
    for (const bool timeShift : {false, true}) {
        const double off = ListeningPercent(seconds, {}, timeShift);
        const double on = ListeningPercent(seconds, music, timeShift);
        if (off < 0 || on < 0)
            return 1;
        const double ratio = off > 0 ? on / off : 0.0;
        std::printf("listening%s, live, %.0f s: equaliser on %.2f %% of one core, off %.2f %%, ratio %.2f "
                    "(target: on under 3 %% and within 1.2x of off)\n",
                    timeShift ? " + time shift" : "", seconds, on, off, ratio);
        met = met && on < 3.0 && ratio <= 1.2;
    }
    return met ? 0 : 2;
}
