// CPU of live listening with the equaliser on: the engine's main graph (the
// simulated receiver, the listening branch with its preamp and ten bands,
// volume and balance, a clocked sink) with the equaliser off and on with a
// curve in every band, in the same run; once plain and once with time shift
// on, as audio_listening_cpu measures listening. Prints each as a share of
// one core and the ratio of on to off.
//
// One engine plays each line throughout; the equaliser is switched as a
// listener switches it, and off and on take turns in eight spans (off, on,
// on, off, off, on, on, off), so a machine that gets busier or quieter
// during the run weighs on both alike. Each span is measured once the
// switch has been heard in full.
//
// Usage: equalizer_cpu [seconds of each of off and on, default 20]
#include "audio/AudioEngine.h"
#include "bench/BenchFactory.h"
#include "bench/BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Share {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double Percent() const { return wallSeconds > 0 ? 100.0 * cpuSeconds / wallSeconds : 0.0; }
};

// Applies `settings`, waits until the listener hears them (and the queue
// before the renderer has played out), then adds `seconds` of live audio to
// `share`. False when the engine stops producing.
bool MeasureSpan(korvo::CAudioEngine& engine, korvo::bench::BenchFactory& factory,
                 const korvo::EqualizerSettings& settings, double seconds, Share& share)
{
    engine.ApplyEqualizer(settings);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!engine.IsEqualizerSettled() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto& source = factory.Source();
    if (!engine.IsEqualizerSettled() ||
        !source.WaitForFramesProduced(source.FramesProduced() + 44100 / 2, std::chrono::seconds(5)))
        return false;
    const double cpu0 = korvo::bench::CpuSeconds();
    const auto wall0 = Clock::now();
    const auto target = source.FramesProduced() + static_cast<std::uint64_t>(seconds * 44100);
    if (!source.WaitForFramesProduced(target, std::chrono::seconds(static_cast<int>(seconds) + 10)))
        return false;
    share.wallSeconds += std::chrono::duration<double>(Clock::now() - wall0).count();
    share.cpuSeconds += korvo::bench::CpuSeconds() - cpu0;
    return true;
}

// Off and on, `seconds` of each, in turns.
bool MeasureLine(double seconds, const korvo::EqualizerSettings& on, bool timeShift, Share& offShare,
                 Share& onShare)
{
    korvo::sim::SimTuning tuning;
    auto factory = std::make_shared<korvo::bench::BenchFactory>(tuning, true);
    korvo::CAudioEngine engine(factory, {KORVO_PLUGIN_DIR});
    engine.SetTimeShift(timeShift);
    if (korvo::Failed(engine.Initialize())) {
        std::fprintf(stderr, "engine: Initialize failed\n");
        return false;
    }
    factory->Source().WaitForFramesProduced(44100, std::chrono::seconds(5)); // settled
    const bool turns[] = {false, true, true, false, false, true, true, false};
    const double span = seconds / 4;
    bool ok = true;
    for (const bool equalized : turns) {
        ok = ok && MeasureSpan(engine, *factory, equalized ? on : korvo::EqualizerSettings{}, span,
                               equalized ? onShare : offShare);
    }
    engine.Shutdown();
    if (!ok)
        std::fprintf(stderr, "engine: the equaliser did not settle or the audio stopped\n");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;

    korvo::EqualizerSettings music = korvo::WithEqualizerPreset({}, korvo::EqualizerPreset::Music);
    music.on = true;
    for (double& gain : music.gainsDb) {
        if (gain == 0.0)
            gain = 2.0; // no band left at 0 dB
    }
    bool met = true;
    for (const bool timeShift : {false, true}) {
        Share off;
        Share on;
        if (!MeasureLine(seconds, music, timeShift, off, on))
            return 1;
        const double ratio = off.Percent() > 0 ? on.Percent() / off.Percent() : 0.0;
        std::printf(
            "listening%s, live, %.0f s each: equaliser on %.2f %% of one core, off %.2f %%, ratio %.2f "
            "(target: on under 3 %% and within 1.2x of off)\n",
            timeShift ? " + time shift" : "", seconds, on.Percent(), off.Percent(), ratio);
        met = met && on.Percent() < 3.0 && ratio <= 1.2;
    }
    return met ? 0 : 2;
}
