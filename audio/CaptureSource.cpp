// The capture source at the head of the main graph.
#include "audio/CaptureSource.h"

#include "audio/AudioEngine.h"

#include <algorithm>
#include <gst/gst.h>

namespace korvo {

// The outer loop runs over the wanted names, which gives them their priority: {"Korvo", "USB Audio
// Device"} yields "USB Audio Device". Without a match the result is empty, and AddCaptureSource
// fails.
std::optional<std::string> ChooseCaptureDevice(const std::vector<std::string>& inputs)
{
    for (const char* wanted : {kCaptureDeviceName, kCaptureProductName})
        if (std::find(inputs.begin(), inputs.end(), wanted) != inputs.end())
            return std::string(wanted);
    return std::nullopt;
}

GstPtr<GstElement> MakeCaptureBin(GstElement* deviceIn)
{
    // Taken over before any check, so the device is released on each failure path below.
    const GstPtr<GstElement> device = Sink(deviceIn);
    GstPtr<GstElement> bin = Sink(gst_bin_new(CAudioEngine::kCaptureName));
    const GstPtr<GstElement> convert = Sink(gst_element_factory_make("audioconvert", nullptr));
    const GstPtr<GstElement> resample = Sink(gst_element_factory_make("audioresample", nullptr));
    const GstPtr<GstElement> format = Sink(gst_element_factory_make("capsfilter", kCaptureFormatName));
    if (!device || !bin || !convert || !resample || !format)
        return nullptr;
    // Elements can only be linked once they share a parent, so they join the bin first. The bin
    // holds its own references; the local ones end with this function.
    gst_bin_add_many(GST_BIN(bin.get()), device.get(), convert.get(), resample.get(), format.get(), nullptr);
    const GstPtr<GstPad> out = Adopt(gst_element_get_static_pad(format.get(), "src"));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("src", out.get()));
    if (!gst_element_link_many(device.get(), convert.get(), resample.get(), format.get(), nullptr))
        return nullptr;
    return bin;
}

HResult SetCaptureFormat(GstElement* captureBin, int channels, int bytesPerSample, int rate)
{
    const int averageBytes = bytesPerSample * rate * channels;
    // 50 ms of audio in bytes. For 2 channels, 2 bytes and 44100 Hz, averageBytes is 176400 and
    // bufferBytes 8820.
    const int bufferBytes = static_cast<int>(averageBytes * 0.05);
    // The caps below are fixed to S16LE, so no other sample size than 2 bytes can be honoured.
    if (bytesPerSample != 2 || !captureBin)
        return E_INVALIDARG;

    const GstPtr<GstElement> format = Adopt(gst_bin_get_by_name(GST_BIN(captureBin), kCaptureFormatName));
    if (!format)
        return E_FAIL;
    const GstPtr<GstCaps> caps = Adopt(gst_caps_new_simple(
        "audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING, "interleaved", "channels",
        G_TYPE_INT, channels, "rate", G_TYPE_INT, rate, nullptr));
    g_object_set(format.get(), "caps", caps.get(), nullptr);

    // 50 ms buffers: sound-server sources take it as their period, other
    // sources as their block size.
    const GstPtr<GstIterator> it = Adopt(gst_bin_iterate_sources(GST_BIN(captureBin)));
    GValue item = G_VALUE_INIT;
    // Only the first source found is tuned. A bin without one still gets its caps and returns
    // S_OK.
    if (gst_iterator_next(it.get(), &item) == GST_ITERATOR_OK) {
        GObject* source = G_OBJECT(g_value_get_object(&item));
        GObjectClass* cls = G_OBJECT_GET_CLASS(source);
        // Back from bytes to microseconds: 8820 * 1000000 / 176400 = 50000. The product exceeds 32
        // bits, hence the cast before multiplying.
        const gint64 periodUs = static_cast<gint64>(bufferBytes) * 1000000 / averageBytes;
        // Setting a property the element lacks would only log a warning, so each is looked up
        // first. The values go through varargs and must have the property's exact width: 64-bit
        // for latency-time, guint for blocksize.
        if (g_object_class_find_property(cls, "latency-time"))
            g_object_set(source, "latency-time", periodUs, nullptr);
        else if (g_object_class_find_property(cls, "blocksize"))
            g_object_set(source, "blocksize", static_cast<guint>(bufferBytes), nullptr);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    return S_OK;
}

// Picks the device, wraps it, adds it to the pipeline, selects its input and then sets the format.
// source_ keeps a reference besides the pipeline's.
HResult CAudioEngine::AddCaptureSource()
{
    const auto name = ChooseCaptureDevice(factory_->ListAudioInputs());
    if (!name)
        return E_FAIL;

    GstElement* device = factory_->CreateCaptureElement(*name);
    if (!device)
        return E_FAIL;
    source_ = MakeCaptureBin(device);
    if (!source_)
        return E_FAIL;
    gst_bin_add(GST_BIN(pipeline_.get()), source_.get());

    // Devices that name their inputs record from "Microphone", else from
    // "Analog Connector"; the others record from what the system mixer chose.
    if (const auto inputs = factory_->ListInputs(*name)) {
        std::string input;
        // The empty() test keeps the first match, so "Microphone" wins when both exist. A device
        // that lists inputs but has neither of the two fails the call.
        for (const char* wanted : {kMicrophoneInput, kAnalogConnectorInput})
            if (input.empty() && std::find(inputs->begin(), inputs->end(), wanted) != inputs->end())
                input = wanted;
        if (input.empty())
            return E_FAIL;
        factory_->EnableInput(*name, input);
    }

    sourcePad_ = Adopt(gst_element_get_static_pad(source_.get(), "src"));
    if (!sourcePad_)
        return E_FAIL;
    SetCaptureFormat(source_.get(), 2, 2, 44100);
    return S_OK;
}

} // namespace korvo
