// The capture source at the head of the main graph.
#include "audio/CaptureSource.h"

#include "audio/AudioEngine.h"

#include <algorithm>
#include <gst/gst.h>

namespace korvo {

std::optional<std::string> ChooseCaptureDevice(const std::vector<std::string>& inputs)
{
    for (const char* wanted : {kCaptureDeviceName, kCaptureProductName})
        if (std::find(inputs.begin(), inputs.end(), wanted) != inputs.end())
            return std::string(wanted);
    return std::nullopt;
}

GstElement* MakeCaptureBin(GstElement* device)
{
    GstElement* bin = gst_bin_new(CAudioEngine::kCaptureName);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* format = gst_element_factory_make("capsfilter", kCaptureFormatName);
    if (!bin || !convert || !resample || !format) {
        for (GstElement* e : {bin, convert, resample, format, device})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return nullptr;
    }
    gst_bin_add_many(GST_BIN(bin), device, convert, resample, format, nullptr);
    GstPad* out = gst_element_get_static_pad(format, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", out));
    gst_object_unref(out);
    if (!gst_element_link_many(device, convert, resample, format, nullptr)) {
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    return bin;
}

HResult SetCaptureFormat(GstElement* captureBin, int channels, int bytesPerSample, int rate)
{
    const int averageBytes = bytesPerSample * rate * channels;
    const int bufferBytes = static_cast<int>(averageBytes * 0.05);
    if (bytesPerSample != 2 || !captureBin)
        return E_INVALIDARG;

    GstElement* format = gst_bin_get_by_name(GST_BIN(captureBin), kCaptureFormatName);
    if (!format)
        return E_FAIL;
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout",
                                        G_TYPE_STRING, "interleaved", "channels", G_TYPE_INT, channels,
                                        "rate", G_TYPE_INT, rate, nullptr);
    g_object_set(format, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_object_unref(format);

    // 50 ms buffers: sound-server sources take it as their period, other
    // sources as their block size.
    GstIterator* it = gst_bin_iterate_sources(GST_BIN(captureBin));
    GValue item = G_VALUE_INIT;
    if (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GObject* source = G_OBJECT(g_value_get_object(&item));
        GObjectClass* cls = G_OBJECT_GET_CLASS(source);
        const gint64 periodUs = static_cast<gint64>(bufferBytes) * 1000000 / averageBytes;
        if (g_object_class_find_property(cls, "latency-time"))
            g_object_set(source, "latency-time", periodUs, nullptr);
        else if (g_object_class_find_property(cls, "blocksize"))
            g_object_set(source, "blocksize", static_cast<guint>(bufferBytes), nullptr);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return S_OK;
}

HResult CAudioEngine::AddCaptureSource()
{
    const auto name = ChooseCaptureDevice(factory_->ListAudioInputs());
    if (!name)
        return E_FAIL;

    GstElement* device = factory_->CreateCaptureElement(*name);
    if (!device)
        return E_FAIL;
    GstElement* bin = MakeCaptureBin(device);
    if (!bin)
        return E_FAIL;
    source_ = GST_ELEMENT(gst_object_ref(bin));
    gst_bin_add(GST_BIN(pipeline_), bin);

    // Devices that name their inputs record from "Microphone", else from
    // "Analog Connector"; the others record from what the system mixer chose.
    if (const auto inputs = factory_->ListInputs(*name)) {
        std::string input;
        for (const char* wanted : {kMicrophoneInput, kAnalogConnectorInput})
            if (input.empty() && std::find(inputs->begin(), inputs->end(), wanted) != inputs->end())
                input = wanted;
        if (input.empty())
            return E_FAIL;
        factory_->EnableInput(*name, input);
    }

    sourcePad_ = gst_element_get_static_pad(source_, "src");
    if (!sourcePad_)
        return E_FAIL;
    SetCaptureFormat(source_, 2, 2, 44100);
    return S_OK;
}

} // namespace korvo
