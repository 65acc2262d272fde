/*
 * Runs a generated tone through a small GStreamer pipeline into a tee, and examines recorded files
 * with ffprobe, ffmpeg and inotify. Probes on the tee's sink pad run on the streaming thread and
 * update a byte count and an end flag; the waiting methods sleep on one condition variable whose
 * mutex guards both. Tee pads have to be requested and linked before Play if a branch is to get
 * the stream from its first buffer. The functions after the rig's methods use none of its state.
 */
#include "tests/audio/RecordingRig.h"

#include "tests/wavwriter/WavFileCheck.h"
#include "wavwriter/PcmDestFactory.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace korvo::test {

FeedRig::FeedRig(int buffers, bool live, double hz)
{
    gst_init(nullptr, nullptr);
    pipeline_ = gst_pipeline_new("Rig");
    gst_object_ref_sink(pipeline_);
    GstElement* src = gst_element_factory_make("audiotestsrc", nullptr);
    GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
    tee_ = gst_element_factory_make("tee", "Infinite Tee");
    // A frame is 4 bytes (two 16-bit samples), so a buffer has 8820 / 4 = 2205 frames, which is 50
    // ms at 44100 Hz. With `buffers` at -1 the source runs without end.
    g_object_set(src, "is-live", live, "samplesperbuffer", kBytesPerBuffer / 4, "freq", hz, "volume", 0.5,
                 "num-buffers", buffers, nullptr);
    GstCaps* c = gst_caps_from_string("audio/x-raw,format=S16LE,channels=2,rate=44100,layout=interleaved");
    g_object_set(caps, "caps", c, nullptr);
    gst_caps_unref(c);
    // Without this the tee returns not-linked while none of its outputs is connected, and the
    // source stops with an error.
    g_object_set(tee_, "allow-not-linked", TRUE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline_), src, caps, tee_, nullptr);
    gst_element_link_many(src, caps, tee_, nullptr);
    GstPad* sink = gst_element_get_static_pad(tee_, "sink");
    gst_pad_add_probe(
        sink, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* info, gpointer self) {
            static_cast<FeedRig*>(self)->CountBuffer(gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info)));
            return GST_PAD_PROBE_OK;
        },
        this, nullptr);
    // The tee may feed no sink element (the recording's feed is a bare pad),
    // so the end is taken where it enters the tee, not from the bus.
    gst_pad_add_probe(
        sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer self) {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS)
                static_cast<FeedRig*>(self)->MarkEnd();
            return GST_PAD_PROBE_OK;
        },
        this, nullptr);
    gst_object_unref(sink);
}

FeedRig::~FeedRig()
{
    // Going to NULL ends the streaming thread, so no probe uses `this` afterwards. The pads go
    // back while the tee still exists; the tee belongs to the pipeline, which is therefore
    // released last.
    Stop();
    for (GstPad* pad : pads_) {
        gst_element_release_request_pad(tee_, pad);
        gst_object_unref(pad);
    }
    gst_object_unref(pipeline_);
}

GstPad* FeedRig::RequestTeePad()
{
    GstPad* pad = gst_element_request_pad_simple(tee_, "src_%u");
    pads_.push_back(pad);
    return pad;
}

void FeedRig::Play()
{
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

bool FeedRig::WaitForEos(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(bytesMutex_);
    // The flag is never cleared, so a call made after the end has passed returns at once.
    return bytesArrived_.wait_for(lock, timeout, [&] { return ended_; });
}

void FeedRig::MarkEnd()
{
    {
        // Set under the lock, so a waiter that has just tested the flag and is about to sleep
        // cannot miss the wake-up.
        std::lock_guard lock(bytesMutex_);
        ended_ = true;
    }
    bytesArrived_.notify_all();
}

void FeedRig::CountBuffer(std::uint64_t size)
{
    {
        // The probe runs before the tee handles the buffer, so the count can be ahead of what the
        // outputs have received.
        std::lock_guard lock(bytesMutex_);
        bytes_ += size;
    }
    bytesArrived_.notify_all();
}

std::uint64_t FeedRig::BytesIntoTee() const
{
    std::lock_guard lock(bytesMutex_);
    return bytes_;
}

bool FeedRig::WaitForBytes(std::uint64_t bytes, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(bytesMutex_);
    return bytesArrived_.wait_for(lock, timeout, [&] { return bytes_ >= bytes; });
}

void FeedRig::Stop()
{
    gst_element_set_state(pipeline_, GST_STATE_NULL);
}

std::map<std::string, std::string> ProbeMedia(const std::string& pathOrUrl, int timeoutSeconds)
{
    int code = 0;
    const std::string out =
        RunCommand("timeout " + std::to_string(timeoutSeconds) +
                       " ffprobe -v error -show_entries "
                       "stream=index,codec_type,codec_name,sample_rate,channels,bit_rate:stream_tags:"
                       "format=duration:format_tags -of default=nw=1 '" +
                       pathOrUrl + "'",
                   &code);
    std::map<std::string, std::string> fields;
    // `timeout` exits with 124 when it has to end ffprobe, so a probe that hangs gives an empty
    // map too.
    if (code != 0)
        return fields;
    std::istringstream lines(out);
    // Keys go to the stream whose index line came last: "index=0" followed by "codec_name=flac" is
    // stored as "stream.0.codec_name".
    int stream = -1;
    int streams = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "index") {
            stream = std::stoi(value);
            ++streams;
        } else if (key.rfind("TAG:", 0) == 0) {
            // "TAG:TITLE=x" becomes "tag.title". Stream and format tags share these keys, so of
            // two with the same name the one printed later stays.
            key = key.substr(4);
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            fields["tag." + key] = value;
        } else if (key == "duration") {
            fields["format.duration"] = value; // only the format's duration is asked for
        } else {
            fields["stream." + std::to_string(stream) + "." + key] = value;
        }
    }
    fields["streams"] = std::to_string(streams);
    return fields;
}

std::string DecodeErrors(const std::string& pathOrUrl, int timeoutSeconds)
{
    return RunCommand("timeout " + std::to_string(timeoutSeconds) + " ffmpeg -nostdin -v error -i '" +
                      pathOrUrl + "' -f null - 2>&1");
}

bool WaitForFileSize(const std::string& path, std::uint64_t bytes, std::chrono::milliseconds timeout)
{
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0)
        return false;
    // The folder is watched because the file may not exist yet. The watch starts before the first
    // size check, so a change between that check and the poll is still queued.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    ::inotify_add_watch(fd, folder.c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool reached = false;
    for (;;) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (!ec && size >= bytes) {
            reached = true;
            break;
        }
        // Measured against a fixed deadline, so a busy folder cannot stretch the timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
            char events[4096];
            // Empties the queue until the non-blocking read fails. Events left behind would make
            // the next poll return at once, and their content doesn't matter because the size is
            // read again.
            while (::read(fd, events, sizeof events) > 0) {
            }
        }
    }
    ::close(fd);
    return reached;
}

bool LoadWavWriterPlugin()
{
    gst_init(nullptr, nullptr);
    // Initialised on the first call only; later calls get the same answer, a failure included.
    static const bool loaded = [] {
        GstPlugin* plugin = gst_plugin_load_file(
            (std::string(KORVO_PLUGIN_DIR) + "/" + pcmdest::kPluginFileName).c_str(), nullptr);
        if (plugin)
            gst_object_unref(plugin);
        return plugin != nullptr;
    }();
    return loaded;
}

} // namespace korvo::test
