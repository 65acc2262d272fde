/*
 * Runs an engine on a simulated media factory so that tests can measure what a listener hears.
 * SetUp makes the factory, and MakeEngine must follow before a test uses engine_. The waiting
 * helpers block on a frame counter for a bounded time, then drain the UI queue on the test's own
 * thread.
 */
#include "tests/audio/EngineFixture.h"

#include <cmath>

namespace korvo::test {

using namespace std::chrono_literals;

void EngineFixture::SetUp()
{
    gst_init(nullptr, nullptr);
    factory_ = std::make_shared<sim::SimMediaFactory>(tuning_);
}

void EngineFixture::TearDown()
{
    if (engine_)
        engine_->Shutdown();
    // Drained while the engine still exists, so a graph event queued up to the shutdown does not
    // outlive it.
    ui_.drain();
    engine_.reset();
}

void EngineFixture::MakeEngine(const std::string& pluginFolder)
{
    engine_ = std::make_unique<CAudioEngine>(factory_, std::vector<std::string>{pluginFolder});
    engine_->SetNotifyWindow(&ui_);
}

bool EngineFixture::Hear(double seconds)
{
    auto& listener = factory_->Listener();
    // Counted from the frames already heard, so earlier audio cannot satisfy the wait.
    const auto target =
        listener.FramesHeard() + static_cast<std::uint64_t>(seconds * sim::ListenerSink::kRate);
    const bool heard = listener.WaitForFrames(target, 5s);
    ui_.drain();
    return heard;
}

bool EngineFixture::Produce(double seconds)
{
    auto& source = factory_->Source();
    const auto target =
        source.FramesProduced() + static_cast<std::uint64_t>(seconds * sim::SimAudioSource::kRate);
    const bool produced = source.WaitForFramesProduced(target, 5s);
    ui_.drain();
    return produced;
}

double EngineFixture::LevelDb(int channel) const
{
    const double rms = factory_->Listener().Rms(channel, kWindow);
    // An rms of 0.1 gives -20 dB; zero would give minus infinity, so -200 keeps level differences
    // finite.
    return rms > 0.0 ? 20.0 * std::log10(rms) : -200.0;
}

double EngineFixture::Tone(double hz, int channel) const
{
    return factory_->Listener().ToneLevel(channel, hz, kWindow);
}

GstElement* EngineFixture::Find(const char* name) const
{
    GstElement* pipeline = engine_ ? engine_->MainPipeline() : nullptr;
    return pipeline ? gst_bin_get_by_name(GST_BIN(pipeline), name) : nullptr;
}

std::string EngineFixture::PeerOf(GstElement* element, const char* pad) const
{
    std::string name;
    GstPad* own = gst_element_get_static_pad(element, pad);
    // A missing or unlinked pad yields an empty name.
    if (!own)
        return name;
    if (GstPad* peer = gst_pad_get_peer(own)) {
        // A ghost pad's element is the bin that shows it.
        GstElement* parent = gst_pad_get_parent_element(peer);
        if (parent) {
            name = GST_OBJECT_NAME(parent);
            gst_object_unref(parent);
        }
        gst_object_unref(peer);
    }
    gst_object_unref(own);
    return name;
}

} // namespace korvo::test
