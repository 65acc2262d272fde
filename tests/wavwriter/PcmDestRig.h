#pragma once

#include <cstdint>
#include <gst/gst.h>
#include <mutex>
#include <string>
#include <vector>

namespace korvo::test {

// One buffer as it left the writer's source pad.
struct Placement {
    std::uint64_t offset = 0;
    std::uint64_t offsetEnd = 0;
    std::uint64_t size = 0;
    bool failed = false; // the rig made its push fail
    std::string bytes;   // kept for header buffers (offset 0) only
};

// A WAV writer in a pipeline in front of a sink, fed directly by the test
// through a pad of its own, so every push returns its flow result to the
// test. A probe on the writer's source pad records where each buffer goes
// and can make one push fail as a failing file writer would.
class PcmDestRig {
public:
    explicit PcmDestRig(const std::string& sinkDescription);
    ~PcmDestRig();
    PcmDestRig(const PcmDestRig&) = delete;
    PcmDestRig& operator=(const PcmDestRig&) = delete;

    // Sets the pipeline playing and sends stream-start, the caps and a time
    // segment; false when the writer refuses the caps.
    bool Start(const std::string& caps);
    // Sends new caps in the middle of the stream; false when refused.
    bool SendCaps(const std::string& caps);
    GstFlowReturn Push(const std::string& bytes);
    GstFlowReturn Push(GstBuffer* buffer);
    bool SendEvent(GstEvent* event);
    // Ends the stream and waits (bounded) until the sink has it or an error
    // shows; then stops the pipeline.
    void Finish();

    void FailNextPush();
    std::vector<Placement> Placements();
    std::vector<Placement> DataPlacements(); // without the headers
    // Error messages seen on the bus so far: domain and code of each.
    std::vector<std::pair<GQuark, int>> Errors();

    GstElement* writer() const { return writer_; }
    GstElement* sink() const { return sink_; }

private:
    static GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void DrainBus(GstClockTime timeout);

    GstElement* pipeline_ = nullptr;
    GstElement* writer_ = nullptr;
    GstElement* sink_ = nullptr;
    GstPad* feed_ = nullptr;
    bool sawEos_ = false;

    std::mutex mutex_;
    bool failNext_ = false;
    std::vector<Placement> placements_;
    std::vector<std::pair<GQuark, int>> errors_;
};

// Runs a pipeline from its description to the end of its stream (bounded);
// returns the error messages it posted.
std::vector<std::string> RunPipeline(const std::string& description);

} // namespace korvo::test
