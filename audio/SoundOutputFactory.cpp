#include "audio/SoundOutputFactory.h"

#include "audio/GstInit.h"
#include "audio/GstPtr.h"
#include "audio/OutputBuffer.h"

#include <fcntl.h>
#include <gst/gst.h>
#include <unistd.h>

namespace korvo {
namespace {

// Sound libraries print their failures to open a missing device straight to
// stderr; while the output is only being tried those lines are noise.
class QuietStderr {
public:
    QuietStderr() : saved_(::dup(STDERR_FILENO))
    {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr()
    {
        if (saved_ < 0)
            return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

// Whether autoaudiosink settled for its own null sink (it does that when no
// real output opens).
bool ChoseNullSink(GstElement* sink)
{
    if (!GST_IS_BIN(sink))
        return false;
    bool found = false;
    const GstPtr<GstIterator> it = Adopt(gst_bin_iterate_elements(GST_BIN(sink)));
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(it.get(), &item) == GST_ITERATOR_OK) {
        GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
        found =
            factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "fakesink") == 0;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    return found;
}

} // namespace

SoundOutputFactory::SoundOutputFactory(std::shared_ptr<MediaFactory> inputs, bool soundOff,
                                       SinkMaker fallback)
    : inputs_(std::move(inputs)), soundOff_(soundOff), fallback_(std::move(fallback))
{
}

std::vector<std::string> SoundOutputFactory::ListAudioInputs()
{
    return inputs_->ListAudioInputs();
}

GstElement* SoundOutputFactory::CreateCaptureElement(const std::string& friendlyName)
{
    return inputs_->CreateCaptureElement(friendlyName);
}

std::optional<std::vector<std::string>> SoundOutputFactory::ListInputs(const std::string& friendlyName)
{
    return inputs_->ListInputs(friendlyName);
}

HResult SoundOutputFactory::EnableInput(const std::string& friendlyName, const std::string& input)
{
    return inputs_->EnableInput(friendlyName, input);
}

GstElement* SoundOutputFactory::CreateRenderer()
{
    EnsureGstInitialized();
    systemOutput_ = false;
    if (!soundOff_ && !soundMissing_) {
        if (GstElement* output = CreateSoundOutput()) {
            systemOutput_ = true;
            return output;
        }
        soundMissing_ = true;
    }
    return fallback_ ? fallback_() : CreateClockedNullSink();
}

GstElement* SoundOutputFactory::CreateSoundOutput()
{
    GstPtr<GstElement> sink = Sink(gst_element_factory_make("autoaudiosink", nullptr));
    if (!sink)
        return nullptr;
    SetOutputBuffer(sink.get(), OutputBufferMs());
    // READY opens the device the sink chose; a machine without sound output
    // fails here rather than in the middle of building the graph.
    QuietStderr quiet;
    const bool usable = gst_element_set_state(sink.get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE &&
                        !ChoseNullSink(sink.get());
    gst_element_set_state(sink.get(), GST_STATE_NULL);
    if (!usable)
        return nullptr;
    // Hand it over floating again, as a factory's elements are.
    g_object_force_floating(G_OBJECT(sink.get()));
    return sink.release();
}

GstElement* SoundOutputFactory::CreateClockedNullSink()
{
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (sink)
        g_object_set(sink, "sync", TRUE, "async", FALSE, nullptr);
    return sink;
}

} // namespace korvo
