// Encoding CPU of each open recording format while recording live: the
// recording writers (CRecordingBranch fed from a tee, as the engine feeds
// them) behind a live 44.1 kHz stereo tone, next to a bare gst-launch-1.0
// pipeline of the same source and encoder into a file in the same run.
// Prints each as a share of one core and ours as a ratio of the bare one
// (target: at most 1.1), and the ratio of the encoders alone: both less the
// share of the same pipelines writing WAV into /dev/null, which is what
// handing the audio from the main graph to the writers costs.
//
// Usage: recording_formats_cpu [seconds per run, default 20]
#include "audio/FormatList.h"
#include "audio/RecordingBranch.h"
#include "bench/BenchSupport.h"
#include "wavwriter/PcmDestFactory.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gst/gst.h>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kSource[] = "audiotestsrc is-live=true samplesperbuffer=2205 volume=0.5 ! "
                           "audio/x-raw,format=S16LE,channels=2,rate=44100,layout=interleaved";

std::string TempFile(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

// Share of one core our writers use for `seconds` of live audio.
double OursPercent(const korvo::CodecFormat& format, double seconds, const std::string& file)
{
    GstElement* pipeline =
        gst_parse_launch((std::string(kSource) + " ! tee name=t allow-not-linked=true").c_str(), nullptr);
    GstElement* tee = gst_bin_get_by_name(GST_BIN(pipeline), "t");
    GstPad* pad = gst_element_request_pad_simple(tee, "src_%u");
    korvo::CRecordingBranch branch(korvo::pcmdest::kFactoryName);
    const korvo::RecordingTarget target{
        format.kind, format.config, file, false, {{"Title", "Bench"}, {"Author", "Korvo"}}};
    double percent = -1;
    if (korvo::Succeeded(branch.Build(pipeline, pad, target))) {
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        std::this_thread::sleep_for(std::chrono::seconds(1)); // settled
        const double cpu0 = korvo::bench::CpuSeconds();
        const auto wall0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double cpu = korvo::bench::CpuSeconds() - cpu0;
        percent = 100.0 * cpu / std::chrono::duration<double>(Clock::now() - wall0).count();
        branch.Detach();
        branch.Finish();
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_element_release_request_pad(tee, pad);
    gst_object_unref(pad);
    gst_object_unref(tee);
    gst_object_unref(pipeline);
    return percent;
}

// CPU time (user + system) of another process so far, from /proc.
double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')'); // the command name may hold blanks
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) // utime, stime
            ticks += std::atof(field.c_str());
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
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
    const std::string description = std::string(kSource) +
                                    " ! audioconvert ! audioresample ! audio/x-raw,rate=" + rate +
                                    ",channels=2 ! " + encoder + " ! filesink location=" + file;
    std::vector<std::string> words{"gst-launch-1.0", "-q", "-e"};
    for (std::size_t at = 0; at < description.size();) {
        const std::size_t space = description.find(' ', at);
        const std::size_t end = space == std::string::npos ? description.size() : space;
        if (end > at)
            words.push_back(description.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "gst-launch-1.0", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    std::this_thread::sleep_for(std::chrono::seconds(1)); // settled
    const double cpu0 = ProcessCpuSeconds(pid);
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu = ProcessCpuSeconds(pid) - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    kill(pid, SIGINT); // -e: the pipeline ends with EOS, as ours does
    int status = 0;
    waitpid(pid, &status, 0);
    return 100.0 * cpu / wall;
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    if (!korvo::bench::LoadPlugin(std::string(KORVO_PLUGIN_DIR) + "/" + korvo::pcmdest::kPluginFileName))
        return 1;
    korvo::CFormatList formats;
    // The feed's own share: the WAV writers (pcmdest; wavenc for the bare
    // pipeline) into /dev/null, which encode nothing. Ours hands the audio
    // from the main graph's tee to the writers' pipeline (queue, appsink,
    // appsrc): a fixed cost every format pays, measured here once.
    const korvo::CodecFormat* wav = formats.Find("WAV Format");
    const double oursFeed = OursPercent(*wav, seconds, "/dev/null");
    const double bareFeed = BarePercent(*wav, seconds, "/dev/null");
    std::printf("Live recording, %.0f s each: share of one core, ours / bare gst-launch-1.0 (target <= 1.1)\n"
                "feed alone (WAV into /dev/null): ours %.2f %%, bare %.2f %%\n",
                seconds, oursFeed, bareFeed);
    int over = 0;
    for (const korvo::CodecFormat* f = formats.First(); f; f = f->next) {
        if (f->kind == korvo::kFormatKindWav || f->kind == korvo::kFormatKindWma)
            continue;
        const double bare = BarePercent(*f, seconds, TempFile("korvo-bench-bare"));
        const double ours = OursPercent(*f, seconds, TempFile("korvo-bench-ours"));
        const double ratio = bare > 0 ? ours / bare : 0;
        // The encoder's own share, the feed's taken off both.
        const double encoderRatio = bare - bareFeed > 0 ? (ours - oursFeed) / (bare - bareFeed) : 0;
        over += ratio > 1.1;
        std::printf("%-36s ours %5.2f %%  bare %5.2f %%  ratio %.2f%s  encoder alone %.2f\n",
                    f->description.c_str(), ours, bare, ratio, ratio > 1.1 ? " (over target)" : "",
                    encoderRatio);
        std::fflush(stdout);
    }
    std::remove(TempFile("korvo-bench-ours").c_str());
    std::remove(TempFile("korvo-bench-bare").c_str());
    return over ? 2 : 0;
}
