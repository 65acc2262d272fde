#pragma once

#include <cstdio>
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

} // namespace korvo::bench
