/*
 * Maps each control call straight onto one GObject property of the wrapped element and keeps no
 * copy of the values. Create is the only way in and checks the properties once, so the other
 * methods can skip that check and return S_OK.
 */
#include "audio/CircBufControl.h"

#include "circbuf/CircBufFactory.h"

#include <gst/gst.h>

namespace korvo {

using namespace circbuf;

std::unique_ptr<GstCircBufControl> GstCircBufControl::Create(GstElement* element)
{
    GObjectClass* cls = G_OBJECT_GET_CLASS(element);
    // g_object_set reports an unknown property only as a warning, so a missing one has to be
    // caught here, before any reference is taken.
    for (const char* name : {kPropBufferSize, kPropQuality, kPropPaused, kPropPositionPercent})
        if (!g_object_class_find_property(cls, name))
            return nullptr;
    return std::unique_ptr<GstCircBufControl>(new GstCircBufControl(element));
}

GstCircBufControl::GstCircBufControl(GstElement* element) : element_(Ref(element)) {}

HResult GstCircBufControl::SetBufferSize(std::uint32_t bytes)
{
    g_object_set(element_.get(), kPropBufferSize, static_cast<guint>(bytes), nullptr);
    return S_OK;
}

HResult GstCircBufControl::SetQuality(std::uint32_t value)
{
    g_object_set(element_.get(), kPropQuality, static_cast<guint>(value), nullptr);
    return S_OK;
}

HResult GstCircBufControl::SetPaused(bool paused)
{
    g_object_set(element_.get(), kPropPaused, static_cast<gboolean>(paused), nullptr);
    return S_OK;
}

HResult GstCircBufControl::GetPositionPercent(double& percent)
{
    // Must be a gdouble, since g_object_get writes through the pointer with the property's own
    // type.
    gdouble value = 0.0;
    g_object_get(element_.get(), kPropPositionPercent, &value, nullptr);
    percent = value;
    return S_OK;
}

HResult GstCircBufControl::SetPositionPercent(double percent)
{
    g_object_set(element_.get(), kPropPositionPercent, static_cast<gdouble>(percent), nullptr);
    return S_OK;
}

} // namespace korvo
