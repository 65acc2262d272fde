#pragma once

#include "audio/AudioEngine.h"
#include "platform/QueueUiDispatcher.h"
#include "sim/SimMediaFactory.h"
#include "sim/SimTuning.h"

#include <chrono>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace korvo::test {

// An engine on the simulated receiver, its graph events drained from a
// queue, and helpers that wait (bounded) for the listener to hear audio.
class EngineFixture : public ::testing::Test {
protected:
    static constexpr double kHomeHz = 660.0;                             // FM 98700, where the tuning starts
    static constexpr double kPopHz = 784.0;                              // FM 101100
    static constexpr std::size_t kWindow = sim::ListenerSink::kRate / 5; // 200 ms measured

    void SetUp() override;
    void TearDown() override;

    // Makes the engine, loading the plug-ins from `pluginFolder`.
    void MakeEngine(const std::string& pluginFolder = KORVO_PLUGIN_DIR);

    // Lets `seconds` more audio reach the listener (false when it stops
    // arriving), draining graph events meanwhile.
    bool Hear(double seconds);
    // Lets the simulated receiver produce `seconds` more audio.
    bool Produce(double seconds);

    double LevelDb(int channel) const;
    double Tone(double hz, int channel = 0) const;

    // The element named `name` in the main pipeline (a new reference), or null.
    GstElement* Find(const char* name) const;
    // The element on the other side of `element`'s pad `pad`.
    std::string PeerOf(GstElement* element, const char* pad) const;

    sim::SimTuning tuning_;
    std::shared_ptr<sim::SimMediaFactory> factory_;
    QueueUiDispatcher ui_;
    std::unique_ptr<CAudioEngine> engine_;
};

} // namespace korvo::test
