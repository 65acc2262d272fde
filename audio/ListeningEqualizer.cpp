#include "audio/ListeningEqualizer.h"

#include "audio/EqualizerRamp.h"

#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <mutex>
#include <string>

namespace korvo {

// Shared by the engine (UI thread) and the probe (streaming thread). The
// element is held weakly: it holds the probe, which holds this.
struct ListeningEqualizer::State {
    std::mutex mutex;
    EqualizerRamp ramp;
    GWeakRef equalizer;

    explicit State(GstElement* element) { g_weak_ref_init(&equalizer, element); }
    ~State() { g_weak_ref_clear(&equalizer); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

namespace {

void PutBands(GstElement* equalizer, const EqualizerRamp::Values& values)
{
    for (int band = 0; band < kEqualizerBandCount; ++band) {
        const std::string property = "band" + std::to_string(band);
        g_object_set(equalizer, property.c_str(), values[static_cast<std::size_t>(band) + 1], nullptr);
    }
}

// The preamp on a buffer the branch plays: it may be shared with the
// recording branch, so a changed copy takes its place.
void PutPreamp(GstPad* pad, GstPadProbeInfo* info, double fromDb, double toDb)
{
    if (fromDb == 0.0 && toDb == 0.0)
        return;
    const GstPtr<GstCaps> caps = Adopt(gst_pad_get_current_caps(pad));
    GstAudioInfo format;
    if (!caps || !gst_audio_info_from_caps(&format, caps.get()) ||
        GST_AUDIO_INFO_FORMAT(&format) != GST_AUDIO_FORMAT_S16 || GST_AUDIO_INFO_CHANNELS(&format) < 1)
        return; // the branch is fed 16-bit PCM; anything else plays unchanged
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE))
        return;
    const int channels = GST_AUDIO_INFO_CHANNELS(&format);
    const std::size_t frames = map.size / (sizeof(std::int16_t) * static_cast<std::size_t>(channels));
    ApplyPreamp(reinterpret_cast<std::int16_t*>(map.data), frames, channels, fromDb, toDb);
    gst_buffer_unmap(buffer, &map);
}

GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto& state = **static_cast<std::shared_ptr<ListeningEqualizer::State>*>(data);
    EqualizerRamp::Values before;
    EqualizerRamp::Values after;
    bool stepped = false;
    {
        const std::lock_guard lock(state.mutex);
        before = state.ramp.Current();
        stepped = state.ramp.Step();
        after = state.ramp.Current();
    }
    if (stepped) {
        if (const GstPtr<GstElement> equalizer =
                Adopt(static_cast<GstElement*>(g_weak_ref_get(&state.equalizer))))
            PutBands(equalizer.get(), after);
    }
    PutPreamp(pad, info, before[0], after[0]);
    return GST_PAD_PROBE_OK;
}

void DeleteState(gpointer data)
{
    delete static_cast<std::shared_ptr<ListeningEqualizer::State>*>(data);
}

} // namespace

ListeningEqualizer::ListeningEqualizer() = default;
ListeningEqualizer::~ListeningEqualizer() = default;

bool ListeningEqualizer::Create(const EqualizerSettings& settings, GstPtr<GstElement>& equalizer)
{
    Reset();
    equalizer = Sink(gst_element_factory_make("equalizer-10bands", kEqualizerName));
    if (!equalizer)
        return false;
    auto state = std::make_shared<State>(equalizer.get());
    state->ramp.SetTarget(EqualizerRamp::TargetOf(settings));
    state->ramp.Jump();
    PutBands(equalizer.get(), state->ramp.Current());

    const GstPtr<GstPad> input = Adopt(gst_element_get_static_pad(equalizer.get(), "sink"));
    gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_BUFFER, OnBuffer, new std::shared_ptr<State>(state),
                      DeleteState);
    state_ = std::move(state);
    return true;
}

void ListeningEqualizer::Reset()
{
    state_.reset();
}

bool ListeningEqualizer::Present() const
{
    return state_ != nullptr;
}

void ListeningEqualizer::Apply(const EqualizerSettings& settings)
{
    if (!state_)
        return;
    const std::lock_guard lock(state_->mutex);
    state_->ramp.SetTarget(EqualizerRamp::TargetOf(settings));
}

bool ListeningEqualizer::Settled() const
{
    if (!state_)
        return true;
    const std::lock_guard lock(state_->mutex);
    return state_->ramp.Settled();
}

} // namespace korvo
