#pragma once

#include "audio/BufferSaveTypes.h"
#include "audio/GstPtr.h"
#include "platform/ResultCodes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace korvo {

class CRecordingWriter;

// Copies a stretch of the time-shift buffer into a recording writer on a
// thread of its own, as fast as the writers take it: the CircBuf element's
// second reader ("read-stored") gives the stored audio, continuing
// sample-exactly from one read to the next, so following the live edge adds
// the new audio without a gap or a repeated sample.
class CBufferSave {
public:
    using Done = std::function<void(BufferSaveEnd, const std::string& error)>;

    // `circbuf` is held for as long as the save runs.
    CBufferSave(GstElement* circbuf, StoredStretch stretch, std::unique_ptr<CRecordingWriter> writer);
    ~CBufferSave(); // cancels and joins
    CBufferSave(const CBufferSave&) = delete;
    CBufferSave& operator=(const CBufferSave&) = delete;

    // Starts the save's thread, which opens the file and copies; `done` runs
    // once on that thread when the file is complete (or could not be made:
    // WriteFailed).
    HResult Start(Done done);
    // A following save ends with the audio stored by now.
    void Stop();
    // Ends as soon as possible with what was saved.
    void Cancel();

    std::uint64_t SavedBytes() const { return saved_.load(); }
    // The bytes the save will hold; grows while it follows the live edge.
    std::uint64_t TotalBytes() const;
    bool Following() const { return stopAt_.load() == kFollowing; }
    const std::string& FileName() const;

    // How much a read takes at once, and how far the feed may run ahead of
    // the writers (bytes of PCM; the writers' own queue drops past 30 s).
    static constexpr unsigned kChunkBytes = 64 * 1024;
    static constexpr std::uint64_t kMaxAheadBytes = 4ull * 176400;

private:
    static constexpr std::uint64_t kFollowing = ~std::uint64_t{0};
    void Run(Done done);
    // The end of the stored audio now, in the stretch's run; 0 when gone.
    std::uint64_t StoredEnd() const;
    bool WaitForWriters();

    GstPtr<GstElement> circbuf_;
    StoredStretch stretch_;
    std::unique_ptr<CRecordingWriter> writer_;
    GstPtr<GstCaps> caps_;
    std::atomic<std::uint64_t> saved_{0};
    std::atomic<std::uint64_t> stopAt_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

} // namespace korvo
