#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <gst/gst.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace korvo::test {

// A small stand-in for the main graph: audiotestsrc in the capture format
// (S16LE, stereo, 44.1 kHz, 50 ms buffers) into a tee, with a count of the
// bytes that entered the tee. Finite rigs (buffers > 0) run faster than
// real time and end with EOS; live rigs run until stopped.
class FeedRig {
public:
    explicit FeedRig(int buffers, bool live = false, double hz = 440.0);
    ~FeedRig();
    FeedRig(const FeedRig&) = delete;
    FeedRig& operator=(const FeedRig&) = delete;

    GstElement* Pipeline() const { return pipeline_; }
    GstElement* Tee() const { return tee_; }
    // A new tee output (a new reference); released by the rig.
    GstPad* RequestTeePad();

    void Play();
    // Waits (bounded) for the end of a finite rig: the end of the stream
    // reached the tee, so every buffer before it went through.
    bool WaitForEos(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until at least `bytes` entered the tee.
    bool WaitForBytes(std::uint64_t bytes, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void Stop();
    std::uint64_t BytesIntoTee() const;

    static constexpr int kBytesPerBuffer = 8820;

private:
    GstElement* pipeline_ = nullptr;
    GstElement* tee_ = nullptr;
    std::vector<GstPad*> pads_;
    // Counted on the streaming thread; a waiter wakes on each buffer.
    void CountBuffer(std::uint64_t size);
    void MarkEnd();
    mutable std::mutex bytesMutex_;
    std::condition_variable bytesArrived_;
    std::uint64_t bytes_ = 0;
    bool ended_ = false;
};

// key=value lines of ffprobe for a file or URL: streams as "stream.N.key",
// format and stream tags as "tag.<lowercase name>", "streams" their count, plus
// "format.duration". Empty when ffprobe fails.
std::map<std::string, std::string> ProbeMedia(const std::string& pathOrUrl, int timeoutSeconds = 20);

// What `ffmpeg -v error` prints while it decodes a file or URL to the end
// (bounded by `timeoutSeconds`): empty for a stream without a fault.
std::string DecodeErrors(const std::string& pathOrUrl, int timeoutSeconds = 20);

// Waits until the file at `path` (which may not exist yet) holds at least
// `bytes`, woken by the file system's change events; false after `timeout`.
bool WaitForFileSize(const std::string& path, std::uint64_t bytes, std::chrono::milliseconds timeout);

// Loads the pcmdest plug-in of the build tree once.
bool LoadWavWriterPlugin();

} // namespace korvo::test
