#pragma once

#include "audio/GstPtr.h"
#include "platform/ResultCodes.h"

#include <chrono>
#include <cstdint>
#include <gst/gst.h>
#include <string>

namespace korvo {

// The playback graph: a recorded file played on the renderer.
//
//   uridecodebin → audioconvert → audioresample → volume → audiopanorama → renderer
//
// Positions and lengths are in 100-ns units. All calls come from the UI
// thread; the pipeline's bus is left to the engine (end of file, errors).
class CPlaybackGraph {
public:
    CPlaybackGraph() = default;
    ~CPlaybackGraph();
    CPlaybackGraph(const CPlaybackGraph&) = delete;
    CPlaybackGraph& operator=(const CPlaybackGraph&) = delete;

    // Builds the graph for `fileName` in front of `renderer` (taken over)
    // and starts reading it (PAUSED). A missing, unreadable or too long file
    // name fails at once.
    HResult Open(const std::string& fileName, GstElement* renderer);
    // Waits, at most `timeout`, until the file is decoded up to the renderer.
    // E_FAIL when the file cannot be played (not audio, damaged); success
    // when ready or still on its way at the deadline.
    HResult WaitUntilReady(std::chrono::milliseconds timeout);

    HResult Run();
    HResult Pause();
    HResult Stop();

    // Current position; false when the graph cannot tell yet.
    bool Position(std::int64_t& position100ns) const;
    // Length of the file as the decoder knows it; false when unknown.
    bool Length(std::int64_t& length100ns) const;
    // Moves to an absolute position; the end stays where it is.
    bool SetPosition(std::int64_t position100ns);

    GstElement* Pipeline() const { return pipeline_.get(); }
    GstElement* Volume() const { return volume_; }
    GstElement* Panorama() const { return panorama_; }

private:
    static void OnPadAdded(GstElement* decoder, GstPad* pad, gpointer self);

    GstPtr<GstElement> pipeline_;
    // Parts of the pipeline, which holds them.
    GstElement* convert_ = nullptr;
    GstElement* volume_ = nullptr;
    GstElement* panorama_ = nullptr;
};

} // namespace korvo
