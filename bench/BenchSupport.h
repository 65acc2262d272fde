#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gst/gst.h>
#include <string>
#include <sys/resource.h>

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
