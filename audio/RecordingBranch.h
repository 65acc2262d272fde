#pragma once

#include "audio/GstPtr.h"
#include "audio/RecordingWriter.h"
#include "platform/ResultCodes.h"

#include <functional>
#include <gst/gst.h>
#include <memory>
#include <mutex>
#include <string>

namespace korvo {

// The recording branch: a feed on the main graph's tee (a sink pad of its
// own, linked to a tee output) that hands every captured buffer to the
// recording's writers (CRecordingWriter), which run in a pipeline of their
// own.
//
// The feed comes and goes with the main graph; the writers stay until the
// recording ends. A rebuild of the main graph during a recording therefore
// detaches the feed and attaches it to the new tee, and the same file
// continues: nothing recorded is lost.
class CRecordingBranch {
public:
    explicit CRecordingBranch(std::string wavWriterFactory);
    ~CRecordingBranch();
    CRecordingBranch(const CRecordingBranch&) = delete;
    CRecordingBranch& operator=(const CRecordingBranch&) = delete;

    // Makes sure writers for `target` run (the running ones when they write
    // the same output, else new ones after the old ones finished), then feeds
    // them from `teePad` of `pipeline` (no feed when either is null).
    HResult Build(GstElement* pipeline, GstPad* teePad, const RecordingTarget& target);
    // Takes the feed out of the main graph; the writers wait for more.
    void Detach();
    // Ends the recording: the feed goes, the writers complete their files.
    void Finish();

    // Also hands every captured buffer to `tap` (the broadcast's open-format
    // streams), on the feed's streaming thread; an empty one stops that.
    void SetAudioTap(std::function<void(GstSample*)> tap);

    bool HasFeed() const { return feed_ != nullptr; }
    // The running writers, or null.
    CRecordingWriter* Writer() const { return writer_.get(); }

private:
    static GstFlowReturn OnBuffer(GstPad* pad, GstObject*, GstBuffer* buffer);
    static gboolean OnEvent(GstPad* pad, GstObject*, GstEvent* event);

    std::string wavWriterFactory_;
    std::unique_ptr<CRecordingWriter> writer_;
    GstPtr<GstPad> teePad_;
    GstPtr<GstPad> feed_;
    GstPtr<GstCaps> feedCaps_; // of the feed's stream; on its streaming thread
    std::mutex tapMutex_;
    std::function<void(GstSample*)> tap_;
};

} // namespace korvo
