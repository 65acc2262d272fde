/*
 * Finds audio inputs through a GstDeviceMonitor and makes the elements that capture from them or
 * play sound. Listing and creation share ForEachInput, so a name returned by ListAudioInputs is
 * computed by the same rules when CreateCaptureElement looks it up. Devices are enumerated afresh
 * on each call and nothing is cached, so a device unplugged in between simply yields null.
 */
#include "audio/GstMediaFactory.h"

#include "audio/GstInit.h"
#include "audio/GstPtr.h"
#include "audio/OutputBuffer.h"

#include <gst/gst.h>

namespace korvo {
namespace {

std::string FriendlyName(GstDevice* device)
{
    std::string name;
    if (const GstPtr<GstStructure> props = Adopt(gst_device_get_properties(device))) {
        for (const char* key : {"device.product.name", "alsa.card_name"}) {
            // An empty property counts as missing, so the next key or the display name gets its
            // turn.
            if (const char* value = gst_structure_get_string(props.get(), key); value && *value) {
                name = value;
                break;
            }
        }
    }
    if (name.empty()) {
        if (const GstPtr<gchar> display = Adopt(gst_device_get_display_name(device)))
            name = display.get();
    }
    return name;
}

bool IsMonitorOfOutput(GstDevice* device)
{
    bool monitor = false;
    if (const GstPtr<GstStructure> props = Adopt(gst_device_get_properties(device))) {
        const char* cls = gst_structure_get_string(props.get(), "device.class");
        monitor = cls && std::string(cls) == "monitor";
    }
    return monitor;
}

// The devices a monitor lists, each with a reference.
struct DeviceListFree {
    // Frees the list nodes and drops the reference held on each device.
    void operator()(GList* devices) const { g_list_free_full(devices, gst_object_unref); }
};

// Calls `visit(device, name)` for each audio input until it returns true.
template <typename Visit> void ForEachInput(Visit visit)
{
    EnsureGstInitialized();
    const GstPtr<GstDeviceMonitor> monitor = Adopt(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), "Audio/Source", nullptr);
    const std::unique_ptr<GList, DeviceListFree> devices(gst_device_monitor_get_devices(monitor.get()));
    for (GList* it = devices.get(); it; it = it->next) {
        auto* device = GST_DEVICE(it->data);
        // Recording from a monitor source would capture what an output plays, not an input.
        if (IsMonitorOfOutput(device))
            continue;
        std::string name = FriendlyName(device);
        // Nameless devices are skipped because callers select by name. Leaving early is fine, as
        // the list's owner still releases the devices not visited.
        if (!name.empty() && visit(device, name))
            break;
    }
}

} // namespace

std::vector<std::string> GstMediaFactory::ListAudioInputs()
{
    std::vector<std::string> names;
    ForEachInput([&](GstDevice*, const std::string& name) {
        names.push_back(name);
        return false;
    });
    return names;
}

// The comparison is exact, and when two devices share a name the first enumerated wins. The
// element does not depend on the device list, which is released before this returns.
GstElement* GstMediaFactory::CreateCaptureElement(const std::string& friendlyName)
{
    GstElement* element = nullptr;
    ForEachInput([&](GstDevice* device, const std::string& name) {
        if (name != friendlyName)
            return false;
        element = gst_device_create_element(device, nullptr);
        return true;
    });
    return element;
}

GstElement* GstMediaFactory::CreateRenderer()
{
    EnsureGstInitialized();
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    // Set before the sink is handed out: autoaudiosink creates its real sink later, and the
    // handler connected here has to be in place by then. A null sink is accepted.
    SetOutputBuffer(sink, OutputBufferMs());
    return sink;
}

// The sound server's capture elements do not expose the card's inputs by
// name; which input the card records from is left to the system's mixer.
std::optional<std::vector<std::string>> GstMediaFactory::ListInputs(const std::string&)
{
    return std::nullopt;
}

HResult GstMediaFactory::EnableInput(const std::string&, const std::string&)
{
    return S_FALSE;
}

} // namespace korvo
