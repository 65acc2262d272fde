// Encoding CPU of each open recording format while recording live: the
// recording writers (CRecordingBranch fed from a tee, as the engine feeds
// them) behind a live 44.1 kHz stereo tone, next to a bare gst-launch-1.0
// pipeline of the same source and encoder into a file in the same run.
// Each is measured several times, ours and the bare one in turn (the one
// that goes first alternating), and the medians compared: a share of one
// core this small moves with whatever else the machine does, and a single
// pair of runs says little. Prints the medians, every run, ours as a ratio
// of the bare one (target: at most 1.1), and the ratio of the encoders
// alone: both less the share of the same pipelines writing WAV into
// /dev/null, which is what handing the audio from the main graph to the
// writers costs.
//
// CPU time is read from the kernel's per-process CPU clocks (nanoseconds),
// not from the clock-tick counts of /proc, which at these shares would be a
// handful of ticks per run.
//
// Usage: recording_formats_cpu [seconds per run, default 10] [runs, default 5]
//                              [only the formats whose description starts so]
#include "audio/FormatList.h"
#include "audio/RecordingBranch.h"
#include "bench/BenchSupport.h"
#include "wavwriter/PcmDestFactory.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string TempFile(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

// Share of one core our writers use for `seconds` of live audio.
double OursPercent(const korvo::CodecFormat& format, double seconds, const std::string& file)
{
    korvo::bench::LiveToneTee source;
    korvo::CRecordingBranch branch(korvo::pcmdest::kFactoryName);
    const korvo::RecordingTarget target{
        format.kind, format.config, file, false, {{"Title", "Bench"}, {"Author", "Korvo"}}};
    double percent = -1;
    if (korvo::Succeeded(branch.Build(source.Pipeline(), source.TeePad(), target))) {
        gst_element_set_state(source.Pipeline(), GST_STATE_PLAYING);
        std::this_thread::sleep_for(std::chrono::seconds(1)); // settled
        const double cpu0 = korvo::bench::ProcessCpuSeconds(0);
        const auto wall0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double cpu = korvo::bench::ProcessCpuSeconds(0) - cpu0;
        percent = 100.0 * cpu / std::chrono::duration<double>(Clock::now() - wall0).count();
        branch.Detach();
        branch.Finish();
    }
    return percent;
}

// The same encoder in a bare pipeline of gst-launch-1.0, measured over the
// same stretch: from one second after its start (settled, as ours) to the
// end of the run.
double BarePercent(const korvo::CodecFormat& format, double seconds, const std::string& file)
{
    const std::string rate = std::to_string(format.config.rate ? format.config.rate : 44100);
    std::string encoder;
    switch (format.kind) {
    case korvo::kFormatKindWav:
        encoder = "wavenc";
        break;
    case korvo::kFormatKindFlac:
        encoder = "flacenc";
        break;
    case korvo::kFormatKindOpus:
        encoder = "opusenc bitrate=" + std::to_string(format.config.bitrate) + " ! oggmux";
        break;
    default:
        encoder =
            "lamemp3enc target=bitrate cbr=true bitrate=" + std::to_string(format.config.bitrate / 1000) +
            " ! xingmux ! id3mux";
        break;
    }
    const std::string description = std::string(korvo::bench::kLiveTone) +
                                    " ! audioconvert ! audioresample ! audio/x-raw,rate=" + rate +
                                    ",channels=2 ! " + encoder + " ! filesink location=" + file;
    const pid_t pid = korvo::bench::SpawnGstLaunch({"-q", "-e"}, description);
    if (pid < 0)
        return -1;
    std::this_thread::sleep_for(std::chrono::seconds(1)); // settled
    const double cpu0 = korvo::bench::ProcessCpuSeconds(pid);
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu = korvo::bench::ProcessCpuSeconds(pid) - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    kill(pid, SIGINT); // -e: the pipeline ends with EOS, as ours does
    int status = 0;
    waitpid(pid, &status, 0);
    return 100.0 * cpu / wall;
}

struct Runs {
    std::vector<double> ours, bare;
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string List(const std::vector<double>& v)
{
    std::string text;
    char one[16];
    for (double x : v) {
        std::snprintf(one, sizeof one, "%s%.3f", text.empty() ? "" : " ", x);
        text += one;
    }
    return text;
}

// `runs` pairs of runs of ours and the bare pipeline, the first of each
// pair alternating, so that a slow stretch of the machine falls on both.
Runs Measure(const korvo::CodecFormat& format, double seconds, int runs, const std::string& ours,
             const std::string& bare)
{
    Runs result;
    for (int run = 0; run < runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((run + turn) % 2 == 0)
                result.ours.push_back(OursPercent(format, seconds, ours));
            else
                result.bare.push_back(BarePercent(format, seconds, bare));
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string only = argc > 3 ? argv[3] : "";
    if (!korvo::bench::LoadPlugin(std::string(KORVO_PLUGIN_DIR) + "/" + korvo::pcmdest::kPluginFileName))
        return 1;
    korvo::CFormatList formats;
    // The feed's own share: the WAV writers (pcmdest; wavenc for the bare
    // pipeline) into /dev/null, which encode nothing. Ours hands the audio
    // from the main graph's tee to the writers' pipeline (a bare pad on the
    // tee, an appsrc): a fixed cost every format pays.
    const korvo::CodecFormat* wav = formats.Find("WAV Format");
    const Runs feed = Measure(*wav, seconds, runs, "/dev/null", "/dev/null");
    const double oursFeed = Median(feed.ours);
    const double bareFeed = Median(feed.bare);
    std::printf("Live recording, %d runs of %.0f s each in turn: share of one core (median), ours / bare "
                "gst-launch-1.0 (target <= 1.1)\n"
                "feed alone (WAV into /dev/null): ours %.3f %%, bare %.3f %%, ratio %.2f\n"
                "  runs ours: %s\n  runs bare: %s\n",
                runs, seconds, oursFeed, bareFeed, bareFeed > 0 ? oursFeed / bareFeed : 0,
                List(feed.ours).c_str(), List(feed.bare).c_str());
    std::fflush(stdout);
    int over = 0;
    for (const korvo::CodecFormat* f = formats.First(); f; f = f->next) {
        if (f->kind == korvo::kFormatKindWav || f->kind == korvo::kFormatKindWma ||
            f->description.rfind(only, 0) != 0)
            continue;
        const Runs r = Measure(*f, seconds, runs, TempFile("korvo-bench-ours"), TempFile("korvo-bench-bare"));
        const double ours = Median(r.ours);
        const double bare = Median(r.bare);
        const double ratio = bare > 0 ? ours / bare : 0;
        // The encoder's own share, the feed's taken off both.
        const double encoderRatio = bare - bareFeed > 0 ? (ours - oursFeed) / (bare - bareFeed) : 0;
        over += !(ratio > 0 && ratio <= 1.1);
        std::printf("%-36s ours %6.3f %%  bare %6.3f %%  ratio %.2f%s  encoder alone %.2f\n"
                    "  runs ours: %s\n  runs bare: %s\n",
                    f->description.c_str(), ours, bare, ratio, ratio > 1.1 ? " (over target)" : "",
                    encoderRatio, List(r.ours).c_str(), List(r.bare).c_str());
        std::fflush(stdout);
    }
    std::remove(TempFile("korvo-bench-ours").c_str());
    std::remove(TempFile("korvo-bench-bare").c_str());
    return over ? 2 : 0;
}
