#pragma once

// The media factory of the audio benchmarks: the simulated receiver as the
// capture device and a fakesink standing in for the sound device.
#include "audio/MediaFactory.h"
#include "sim/SimAudioSource.h"

#include <gst/gst.h>

namespace korvo::bench {

class BenchFactory final : public MediaFactory {
public:
    BenchFactory(const sim::SimTuning& tuning, bool live)
        : source_(tuning, sim::BandPlan::Default(), Options(live)), live_(live)
    {
    }

    sim::SimAudioSource& Source() { return source_; }

    std::vector<std::string> ListAudioInputs() override { return {"USB Audio Device"}; }
    GstElement* CreateCaptureElement(const std::string&) override { return source_.CreateElement(); }
    GstElement* CreateRenderer() override
    {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", static_cast<gboolean>(live_), nullptr);
        return sink;
    }
    std::optional<std::vector<std::string>> ListInputs(const std::string&) override { return std::nullopt; }
    HResult EnableInput(const std::string&, const std::string&) override { return S_OK; }

private:
    static sim::SimAudioSource::Options Options(bool live)
    {
        sim::SimAudioSource::Options o;
        o.live = live;
        return o;
    }
    sim::SimAudioSource source_;
    bool live_;
};

} // namespace korvo::bench
