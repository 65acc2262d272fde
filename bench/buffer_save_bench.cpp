// Saving an hour out of the time-shift buffer: the CircBuf element is filled
// with an hour of capture-format audio (faster than real time), then the
// whole span is saved to a file through the recording writer, as "Save
// Everything in the Buffer" does. Prints how many times faster than real
// time the save runs (target: at least 50) and how long the calls the UI
// thread makes meanwhile took at most (starting the save, the status
// line's progress every 250 ms, the time-shift panel's position query,
// and taking the finished save back; target: none over 50 ms).
//
// Usage: buffer_save_bench [seconds, default 3600] [quality 0-100, default 5] [wav|wma, default both]
#include "audio/BufferSave.h"
#include "audio/RecordingWriter.h"
#include "bench/BenchSupport.h"
#include "circbuf/CircBufFactory.h"
#include "wavwriter/PcmDestFactory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gst/gst.h>
#include <mutex>
#include <string>

#ifndef KORVO_PLUGIN_DIR
#error "KORVO_PLUGIN_DIR must name the folder that holds the plug-ins"
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBytesPerSecond = 176400;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The longest of the timed calls.
struct Longest {
    double ms = 0;
    template <typename F> auto Time(F&& f)
    {
        const auto start = Clock::now();
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            ms = std::max(ms, Ms(Clock::now() - start));
        } else {
            auto result = f();
            ms = std::max(ms, Ms(Clock::now() - start));
            return result;
        }
    }
};

struct Filled {
    GstElement* pipeline = nullptr;
    GstElement* circbuf = nullptr;
    korvo::StoredStretch stretch;
};

// audiotestsrc (not live) ! CircBuf ! fakesink: an hour stored as fast as
// the element takes it. The pipeline stays PLAYING so the ring stays.
Filled Fill(int seconds, unsigned quality)
{
    Filled f;
    const long buffers = seconds * 20L; // 50 ms each
    const std::string description =
        "audiotestsrc is-live=false wave=sine freq=660 samplesperbuffer=2205 num-buffers=" +
        std::to_string(buffers) + " ! audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=44100 ! " +
        korvo::circbuf::kFactoryName +
        " name=cb buffer-size=" + std::to_string(static_cast<unsigned long>(seconds + 10) * kBytesPerSecond) +
        " quality=" + std::to_string(quality) + " ! fakesink sync=false";
    GError* error = nullptr;
    f.pipeline = gst_parse_launch(description.c_str(), &error);
    if (!f.pipeline || error) {
        std::fprintf(stderr, "pipeline: %s\n", error ? error->message : "?");
        return {};
    }
    f.circbuf = gst_bin_get_by_name(GST_BIN(f.pipeline), "cb");
    gst_element_set_state(f.pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(f.pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool failed = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
    gst_message_unref(message);
    gst_object_unref(bus);
    if (failed) {
        std::fprintf(stderr, "filling the buffer failed\n");
        return {};
    }
    GstStructure* stored = nullptr;
    g_object_get(f.circbuf, korvo::circbuf::kPropStored, &stored, nullptr);
    guint run = 0;
    guint64 first = 0, end = 0;
    gst_structure_get_uint(stored, "run", &run);
    gst_structure_get_uint64(stored, "first", &first);
    gst_structure_get_uint64(stored, "readable-end", &end); // the last Opus record waits for a next one
    gst_structure_free(stored);
    f.stretch = {run, first, end, false};
    return f;
}

bool SaveOnce(const Filled& filled, int kind, const std::string& file)
{
    korvo::RecordingTarget target;
    target.kind = kind;
    if (kind == korvo::kFormatKindWma)
        target.config = {96000, 44100, 2};
    target.fileName = file;
    Longest ui, starting, progress, finishing;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    korvo::BufferSaveEnd end = korvo::BufferSaveEnd::Stopped;

    const auto start = Clock::now();
    auto save = starting.Time([&] {
        return std::make_unique<korvo::CBufferSave>(
            filled.circbuf, filled.stretch,
            std::make_unique<korvo::CRecordingWriter>(target, korvo::pcmdest::kFactoryName));
    });
    const korvo::HResult hr = starting.Time([&] {
        return save->Start([&](korvo::BufferSaveEnd e, const std::string&) {
            std::lock_guard lock(mutex);
            end = e;
            done = true;
            ended.notify_all();
        });
    });
    if (korvo::Failed(hr)) {
        std::fprintf(stderr, "the save did not start\n");
        return false;
    }
    // What the UI thread does while the save runs: the status line's
    // progress and the panel's position, four times a second.
    std::uint64_t saved = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, std::chrono::milliseconds(250), [&] { return done; }))
                break;
        }
        progress.Time([&] { saved = save->SavedBytes() + 0 * save->TotalBytes(); });
        progress.Time([&] {
            double percent = 0;
            g_object_get(filled.circbuf, korvo::circbuf::kPropPositionPercent, &percent, nullptr);
        });
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    finishing.Time([&] { save.reset(); });
    ui.ms = std::max({starting.ms, progress.ms, finishing.ms});
    const double audio = static_cast<double>(filled.stretch.to - filled.stretch.from) / kBytesPerSecond;
    std::printf(
        "%s: saved %.0f s of audio in %.2f s: %.0fx real time (target >= 50x); "
        "longest UI-thread call %.1f ms (target <= 50 ms: start %.1f, progress %.1f, finish %.1f)%s\n",
        kind == korvo::kFormatKindWav ? "WAV" : "WMA", audio, seconds, audio / seconds, ui.ms, starting.ms,
        progress.ms, finishing.ms,
        end == korvo::BufferSaveEnd::Completed ? "" : " [the save did not complete]");
    (void)saved;
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return end == korvo::BufferSaveEnd::Completed && audio / seconds >= 50.0 && ui.ms <= 50.0;
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 3600;
    const unsigned quality =
        argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : korvo::circbuf::kDefaultQuality;
    const std::string which = argc > 3 ? argv[3] : "both";
    if (!korvo::bench::LoadPlugin(std::string(KORVO_PLUGIN_DIR) + "/" + korvo::circbuf::kPluginFileName) ||
        !korvo::bench::LoadPlugin(std::string(KORVO_PLUGIN_DIR) + "/" + korvo::pcmdest::kPluginFileName))
        return 1;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";

    std::printf("filling the time-shift buffer with %d s of audio at quality %u...\n", seconds, quality);
    const auto fillStart = Clock::now();
    const Filled filled = Fill(seconds, quality);
    if (!filled.circbuf)
        return 1;
    std::printf("filled in %.1f s\n", std::chrono::duration<double>(Clock::now() - fillStart).count());
    bool ok = true;
    if (which != "wma")
        ok &= SaveOnce(filled, korvo::kFormatKindWav, folder + "/korvo-buffer-save-bench.wav");
    if (which != "wav")
        ok &= SaveOnce(filled, korvo::kFormatKindWma, folder + "/korvo-buffer-save-bench.wma");
    gst_element_set_state(filled.pipeline, GST_STATE_NULL);
    gst_object_unref(filled.circbuf);
    gst_object_unref(filled.pipeline);
    return ok ? 0 : 1;
}
