// Resident memory of time shift through the engine: the main graph with a
// 1 GiB time-shift buffer at quality index 3 (plain PCM, the most bytes per
// second) is fed by the simulated receiver as fast as it goes until the
// ring has filled and wrapped; the same run with the smallest buffer is the
// reference. Prints the peak resident growth of both and the difference as
// a ratio of the 16 MiB target (target: below 1).
//
// Usage: audio_timeshift_rss [buffer KiB, default 1048576]
// The ring file goes to $XDG_CACHE_HOME/korvo (else ~/.cache/korvo).
#include "audio/AudioEngine.h"
#include "bench/BenchFactory.h"
#include "bench/BenchSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gst/gst.h>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr double kTargetMiB = 16.0;
constexpr double kPcmBytesPerFrame = 4.0;

// Bytes this process has written so far (the ring file's writes among them).
double WrittenMiB()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    double bytes = 0;
    while (io >> key)
        if (key == "wchar:" && io >> bytes)
            break;
    return bytes / (1024.0 * 1024.0);
}

// Peak resident growth in MiB while `frames` frames pass through a buffer
// of `kib` KiB; negative when the engine did not start.
double PeakGrowth(std::uint32_t kib, std::uint64_t frames, double* writtenMiB = nullptr)
{
    korvo::sim::SimTuning tuning;
    auto factory = std::make_shared<korvo::bench::BenchFactory>(tuning, false);
    korvo::CAudioEngine engine(factory, {KORVO_PLUGIN_DIR});
    engine.SetTimeShiftQuality(3);
    engine.SetTimeShiftBufferSize(kib);
    engine.SetTimeShift(true);
    const double base = korvo::bench::ResidentMiB();
    const double written = WrittenMiB();
    if (korvo::Failed(engine.Initialize()))
        return -1;
    double peak = base;
    while (!factory->Source().WaitForFramesProduced(frames, std::chrono::milliseconds(50)))
        peak = std::max(peak, korvo::bench::ResidentMiB());
    peak = std::max(peak, korvo::bench::ResidentMiB());
    engine.Shutdown();
    if (writtenMiB)
        *writtenMiB = WrittenMiB() - written;
    return peak - base;
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const std::uint32_t kib = argc > 1 ? static_cast<std::uint32_t>(std::atol(argv[1])) : 1048576u;
    // Enough audio to fill the ring and wrap a tenth of it again.
    const auto frames = static_cast<std::uint64_t>(kib * 1024.0 * 1.1 / kPcmBytesPerFrame);

    PeakGrowth(16, frames / 100); // first-use allocations of GStreamer and the plug-ins
    const double reference = PeakGrowth(16, frames);
    double written = 0;
    const double big = PeakGrowth(kib, frames, &written);
    if (reference < 0 || big < 0) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    const double added = big - reference;
    std::printf("time shift, %u KiB buffer (%.0f MiB written): peak resident growth %.1f MiB, with a 16 KiB "
                "buffer %.1f MiB; added %.1f MiB, ratio to the %.0f MiB target %.2f (target: below 1)\n",
                kib, written, big, reference, added, kTargetMiB, added / kTargetMiB);
    return added < kTargetMiB ? 0 : 2;
}
