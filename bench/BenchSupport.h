#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gst/gst.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <time.h>
#include <vector>

extern char** environ;

// Measuring helpers shared by the benchmarks.
namespace korvo::bench {

// CPU time (user + system) this process has used, in seconds.
inline double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time (user + system, every thread) of a process so far, from the
// kernel's per-process clock (nanoseconds, not clock ticks): 0 for this
// one, else a child's; 0 when it cannot be read.
inline double ProcessCpuSeconds(pid_t pid)
{
    clockid_t clock = CLOCK_PROCESS_CPUTIME_ID;
    if (pid != 0 && clock_getcpuclockid(pid, &clock) != 0)
        return 0;
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The benchmarks' live audio: a test tone in the receiver's capture format
// (44.1 kHz, 16-bit stereo), in buffers of 50 ms, paced by the clock.
inline constexpr char kLiveTone[] = "audiotestsrc is-live=true samplesperbuffer=2205 volume=0.5 ! "
                                    "audio/x-raw,format=S16LE,channels=2,rate=44100";

// The live tone into a tee, as the main graph has it, with one output of
// the tee requested for a branch to hang on. Not yet playing.
class LiveToneTee {
public:
    LiveToneTee()
    {
        pipeline_ = gst_parse_launch((std::string(kLiveTone) + " ! tee name=t allow-not-linked=true").c_str(),
                                     nullptr);
        tee_ = gst_bin_get_by_name(GST_BIN(pipeline_), "t");
        teePad_ = gst_element_request_pad_simple(tee_, "src_%u");
    }
    ~LiveToneTee()
    {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_element_release_request_pad(tee_, teePad_);
        gst_object_unref(teePad_);
        gst_object_unref(tee_);
        gst_object_unref(pipeline_);
    }
    LiveToneTee(const LiveToneTee&) = delete;
    LiveToneTee& operator=(const LiveToneTee&) = delete;

    GstElement* Pipeline() const { return pipeline_; }
    GstPad* TeePad() const { return teePad_; }

private:
    GstElement* pipeline_ = nullptr;
    GstElement* tee_ = nullptr;
    GstPad* teePad_ = nullptr;
};

// Starts gst-launch-1.0 with `options` on the pipeline `description`
// (words apart at single spaces, as the benchmarks write them); the
// child's process id, or -1 when it could not start.
inline pid_t SpawnGstLaunch(std::vector<std::string> options, const std::string& description)
{
    std::vector<std::string> words{"gst-launch-1.0"};
    words.insert(words.end(), options.begin(), options.end());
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
    pid_t pid = -1;
    return posix_spawnp(&pid, "gst-launch-1.0", nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The process's resident memory right now, in MiB.
inline double ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Loads one of our plug-ins from the build tree; false (with a message) when it cannot.
inline bool LoadPlugin(const std::string& path)
{
    GError* error = nullptr;
    GstPlugin* plugin = gst_plugin_load_file(path.c_str(), &error);
    if (!plugin) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), error ? error->message : "?");
        if (error)
            g_error_free(error);
        return false;
    }
    gst_object_unref(plugin);
    return true;
}

// A home of the benchmark's own: a new folder under /tmp (named after
// `prefix`) that HOME, the XDG folders and the runtime folder point into
// from now on, so nothing of the user's settings is touched. It goes, with
// all the benchmark wrote into it, when this object does.
class PrivateHome {
public:
    explicit PrivateHome(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        path_ = pattern;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            setenv(name, (path_ / name).c_str(), 1);
        setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
        setenv("HOME", path_.c_str(), 1);
    }
    ~PrivateHome() { std::filesystem::remove_all(path_); }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace korvo::bench
