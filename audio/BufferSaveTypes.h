#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvo {

struct CodecFormat;

// A stretch of the time-shift buffer in bytes of captured PCM, counted from
// the start of one run of the buffer (positions of another run mean nothing:
// a new size or quality, or a rebuilt graph, starts the buffer afresh).
struct StoredStretch {
    unsigned run = 0;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    // Keep going past `to` with the audio still arriving, until stopped.
    bool follow = false;
};

// The audio the time-shift buffer holds now.
struct TimeShiftSpan {
    unsigned run = 0;
    std::uint64_t first = 0; // the oldest stored byte
    std::uint64_t end = 0;   // just past the newest that can be read (compressed audio: a record late)
    int bytesPerSecond = 0;
};

// How a save out of the buffer ended.
enum class BufferSaveEnd {
    Completed,   // everything asked for is in the file
    Stopped,     // cancelled: the file holds what was saved until then
    AudioGone,   // the buffer lost the audio (emptied, overwritten, stopped)
    WriteFailed, // the writers failed (a full disk)
};

// What the engine is asked to save, and whom to tell when it is done.
struct BufferSaveOrder {
    std::string fileName;
    const CodecFormat* format = nullptr; // null: the engine's default format
    StoredStretch stretch;
    std::vector<std::pair<std::string, std::string>> attributes; // "Author", "Title", "Description"
    // Runs on the UI thread once the file is complete.
    std::function<void(BufferSaveEnd, std::uint64_t savedBytes, const std::string& error)> ended;
};

// A running save, for the status line.
struct BufferSaveProgress {
    bool running = false;
    bool following = false;
    std::uint64_t savedBytes = 0;
    std::uint64_t totalBytes = 0;
    std::string fileName;
};

} // namespace korvo
