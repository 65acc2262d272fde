#include "audio/ListeningEqualizer.h"

#include "audio/EqualizerRamp.h"

#include <cmath>
#include <gst/gst.h>
#include <mutex>
#include <string>

namespace korvo {

// Shared by the engine (UI thread) and the probe (streaming thread). The
// elements are held weakly: they hold the probe, which holds this.
struct ListeningEqualizer::State {
    std::mutex mutex;
    EqualizerRamp ramp;
    GWeakRef preamp;
    GWeakRef equalizer;

    State(GstElement* preampElement, GstElement* equalizerElement)
    {
        g_weak_ref_init(&preamp, preampElement);
        g_weak_ref_init(&equalizer, equalizerElement);
    }
    ~State()
    {
        g_weak_ref_clear(&preamp);
        g_weak_ref_clear(&equalizer);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

namespace {

void Put(GstElement* preamp, GstElement* equalizer, const EqualizerRamp::Values& values)
{
    if (preamp)
        g_object_set(preamp, "volume", std::pow(10.0, values[0] / 20.0), nullptr);
    if (!equalizer)
        return;
    for (int band = 0; band < kEqualizerBandCount; ++band) {
        const std::string property = "band" + std::to_string(band);
        g_object_set(equalizer, property.c_str(), values[static_cast<std::size_t>(band) + 1], nullptr);
    }
}

GstPadProbeReturn OnBuffer(GstPad*, GstPadProbeInfo*, gpointer data)
{
    auto& state = **static_cast<std::shared_ptr<ListeningEqualizer::State>*>(data);
    EqualizerRamp::Values values;
    {
        const std::lock_guard lock(state.mutex);
        if (!state.ramp.Step())
            return GST_PAD_PROBE_OK;
        values = state.ramp.Current();
    }
    const GstPtr<GstElement> preamp = Adopt(static_cast<GstElement*>(g_weak_ref_get(&state.preamp)));
    const GstPtr<GstElement> equalizer = Adopt(static_cast<GstElement*>(g_weak_ref_get(&state.equalizer)));
    Put(preamp.get(), equalizer.get(), values);
    return GST_PAD_PROBE_OK;
}

void DeleteState(gpointer data)
{
    delete static_cast<std::shared_ptr<ListeningEqualizer::State>*>(data);
}

} // namespace

ListeningEqualizer::ListeningEqualizer() = default;
ListeningEqualizer::~ListeningEqualizer() = default;

bool ListeningEqualizer::Create(const EqualizerSettings& settings, GstPtr<GstElement>& preamp,
                                GstPtr<GstElement>& equalizer)
{
    Reset();
    preamp = Sink(gst_element_factory_make("volume", kPreampName));
    equalizer = Sink(gst_element_factory_make("equalizer-10bands", kEqualizerName));
    if (!preamp || !equalizer)
        return false;
    auto state = std::make_shared<State>(preamp.get(), equalizer.get());
    state->ramp.SetTarget(EqualizerRamp::TargetOf(settings));
    state->ramp.Jump();
    Put(preamp.get(), equalizer.get(), state->ramp.Current());

    const GstPtr<GstPad> input = Adopt(gst_element_get_static_pad(preamp.get(), "sink"));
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
