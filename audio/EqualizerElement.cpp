/*
 * Runs the listening equaliser as an in-place GStreamer audio filter. The engine's thread sets a
 * target under a mutex; for each buffer the streaming thread steps the ramp, copies the gains and
 * chooses passthrough, then filters the samples outside the lock. Afterwards it records whether
 * the buffer played at the ramp's gains, which the settled query combines with the ramp's own
 * state. Format setup has to come before the first buffer, because the filter's channel count
 * gives the frame size.
 */
#include "audio/EqualizerElement.h"

#include "audio/EqualizerFilter.h"
#include "audio/GstInit.h"

#include <algorithm>
#include <gst/audio/audio.h>
#include <gst/audio/gstaudiofilter.h>
#include <gst/gst.h>
#include <mutex>

GST_DEBUG_CATEGORY_STATIC(korvo_equalizer_debug);
#define GST_CAT_DEFAULT korvo_equalizer_debug

namespace korvo {
namespace {

// The comparison is exact, so even 0.01 dB in one value keeps the filter working.
bool AllZero(const EqualizerRamp::Values& values)
{
    return std::all_of(values.begin(), values.end(), [](double db) { return db == 0.0; });
}

// What the engine's thread and the streaming thread share, and what the
// streaming thread keeps between buffers.
struct EqualizerState {
    std::mutex mutex;
    EqualizerRamp ramp;            // guarded
    // Starts true so that an element that has had no audio yet can count as settled.
    bool played = true;            // guarded: the last buffer played at the ramp's gains
    EqualizerFilter filter;        // streaming thread
    EqualizerRamp::Values gains{}; // streaming thread: this buffer's gains
};

} // namespace
} // namespace korvo

// The parent struct must stay first: GObject and the casts here treat a pointer to it as a pointer
// to the whole.
struct KorvoEqualizer {
    GstAudioFilter parent;
    korvo::EqualizerState* state;
};

struct KorvoEqualizerClass {
    GstAudioFilterClass parent_class;
};

G_DEFINE_TYPE(KorvoEqualizer, korvo_equalizer, GST_TYPE_AUDIO_FILTER)

namespace korvo {
namespace {

KorvoEqualizer* EqualizerOf(GstElement* element)
{
    return element && G_TYPE_CHECK_INSTANCE_TYPE(element, korvo_equalizer_get_type())
               ? reinterpret_cast<KorvoEqualizer*>(element)
               : nullptr;
}

gboolean Setup(GstAudioFilter* filter, const GstAudioInfo* info)
{
    auto& state = *reinterpret_cast<KorvoEqualizer*>(filter)->state;
    state.filter.SetFormat(GST_AUDIO_INFO_RATE(info), GST_AUDIO_INFO_CHANNELS(info));
    GST_DEBUG_OBJECT(filter, "%d Hz, %d channels", GST_AUDIO_INFO_RATE(info), GST_AUDIO_INFO_CHANNELS(info));
    return TRUE;
}

// Steps the gains for the coming buffer and decides, before the base class
// does, whether it may pass untouched (no copy of a buffer the recording
// branch shares).
void BeforeTransform(GstBaseTransform* transform, GstBuffer*)
{
    auto& state = *reinterpret_cast<KorvoEqualizer*>(transform)->state;
    {
        // Held only to step and copy, so a caller setting a target never waits for a buffer to be
        // filtered.
        const std::lock_guard lock(state.mutex);
        if (state.ramp.Step())
            state.played = false;
        state.gains = state.ramp.Current();
    }
    // Zero gains alone are not enough: while bands still ring, passing through would cut off their
    // tail.
    const bool through = AllZero(state.gains) && state.filter.Idle();
    if (through != static_cast<bool>(gst_base_transform_is_passthrough(transform)))
        GST_DEBUG_OBJECT(transform, through ? "passing the audio through" : "equalising");
    gst_base_transform_set_passthrough(transform, through);
}

GstFlowReturn TransformInPlace(GstBaseTransform* transform, GstBuffer* buffer)
{
    auto& state = *reinterpret_cast<KorvoEqualizer*>(transform)->state;
    if (!gst_base_transform_is_passthrough(transform)) {
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
            GST_WARNING_OBJECT(transform, "cannot write the buffer; it plays unequalised");
            return GST_FLOW_OK;
        }
        // One sample per channel: 4 bytes in stereo, so a 4096-byte buffer holds 1024 frames; in
        // mono it holds 2048.
        const std::size_t frameBytes =
            sizeof(std::int16_t) * static_cast<std::size_t>(state.filter.Channels());
        state.filter.Process(reinterpret_cast<std::int16_t*>(map.data), map.size / frameBytes, state.gains);
        gst_buffer_unmap(buffer, &map);
    }
    // With gains at zero but bands still ringing this is false, so the element counts as settled
    // only after a later buffer leaves the filter idle.
    const bool played = !AllZero(state.gains) || state.filter.Idle();
    const std::lock_guard lock(state.mutex);
    // The target may have been changed while this buffer was filtered; comparing with the gains
    // actually used keeps an outdated buffer from counting.
    state.played = played && state.ramp.Current() == state.gains;
    return GST_FLOW_OK;
}

} // namespace
} // namespace korvo

static void korvo_equalizer_finalize(GObject* object)
{
    // The state is a plain C++ object that GObject does not know about, so it is freed here before
    // the parent's finalize runs.
    delete reinterpret_cast<KorvoEqualizer*>(object)->state;
    G_OBJECT_CLASS(korvo_equalizer_parent_class)->finalize(object);
}

static void korvo_equalizer_class_init(KorvoEqualizerClass* klass)
{
    GST_DEBUG_CATEGORY_INIT(korvo_equalizer_debug, korvo::kEqualizerFactoryName, 0,
                            "Korvo listening equaliser");
    G_OBJECT_CLASS(klass)->finalize = korvo_equalizer_finalize;

    auto* transform = GST_BASE_TRANSFORM_CLASS(klass);
    transform->before_transform = GST_DEBUG_FUNCPTR(korvo::BeforeTransform);
    transform->transform_ip = GST_DEBUG_FUNCPTR(korvo::TransformInPlace);
    // Called in passthrough too, to note that the buffer played as asked.
    transform->transform_ip_on_passthrough = TRUE;
    GST_AUDIO_FILTER_CLASS(klass)->setup = GST_DEBUG_FUNCPTR(korvo::Setup);

    GstCaps* caps = gst_caps_from_string("audio/x-raw, format=(string)" GST_AUDIO_NE(
        S16) ", rate=(int)[1, MAX], channels=(int)[1, 2], layout=(string)interleaved");
    gst_audio_filter_class_add_pad_templates(GST_AUDIO_FILTER_CLASS(klass), caps);
    // The pad templates keep their own references, so this one is released.
    gst_caps_unref(caps);
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Korvo listening equaliser",
                                          "Filter/Effect/Audio", "Ten bands and a preamp for what is heard",
                                          "Korvo");
}

static void korvo_equalizer_init(KorvoEqualizer* self)
{
    self->state = new korvo::EqualizerState();
    gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), TRUE);
}

namespace korvo {

bool RegisterEqualizerElement()
{
    static std::once_flag once;
    static bool registered = false;
    // The first outcome is kept: after a failure, later calls return false without trying again.
    std::call_once(once, [] {
        // Never picked by automatic graph building: the engine asks for it by name.
        registered =
            EnsureGstInitialized() &&
            gst_element_register(nullptr, kEqualizerFactoryName, GST_RANK_NONE, korvo_equalizer_get_type());
    });
    return registered;
}

GstElement* MakeEqualizerElement(const char* name)
{
    return RegisterEqualizerElement() ? gst_element_factory_make(kEqualizerFactoryName, name) : nullptr;
}

bool SetEqualizerTarget(GstElement* element, const EqualizerRamp::Values& target, bool jump)
{
    KorvoEqualizer* equalizer = EqualizerOf(element);
    if (!equalizer)
        return false;
    EqualizerState& state = *equalizer->state;
    const std::lock_guard lock(state.mutex);
    state.ramp.SetTarget(target);
    if (jump) {
        state.ramp.Jump();
        // The filter is otherwise used by the streaming thread without this lock, hence a jump
        // belongs before audio flows.
        state.filter.Start(target);
    }
    // Can only clear the flag; TransformInPlace sets it again once a buffer has played at the new
    // gains.
    state.played = state.played && state.ramp.Settled();
    return true;
}

bool IsEqualizerSettled(GstElement* element)
{
    KorvoEqualizer* equalizer = EqualizerOf(element);
    if (!equalizer)
        return true;
    EqualizerState& state = *equalizer->state;
    const std::lock_guard lock(state.mutex);
    return state.ramp.Settled() && state.played;
}

} // namespace korvo
