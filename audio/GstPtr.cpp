/*
 * Supplies the release functions behind GstPtr and the two ways of taking a reference, keeping the
 * GStreamer calls out of the header. unique_ptr does not call its deleter on null, so the release
 * functions need no check of their own.
 */
#include "audio/GstPtr.h"

#include <gst/gst.h>

namespace korvo {

#define KORVO_DEFINE_UNREF(Type, release)                                                                    \
    void Unref<Type>::operator()(Type* p) const                                                              \
    {                                                                                                        \
        release(p);                                                                                          \
    }

// Each type needs its matching release call: objects are unreferenced, while structures,
// iterators, errors and strings have no count and are freed outright.
KORVO_DEFINE_UNREF(GstObject, gst_object_unref)
KORVO_DEFINE_UNREF(GstElement, gst_object_unref)
KORVO_DEFINE_UNREF(GstPad, gst_object_unref)
KORVO_DEFINE_UNREF(GstBus, gst_object_unref)
KORVO_DEFINE_UNREF(GstPlugin, gst_object_unref)
KORVO_DEFINE_UNREF(GstDeviceMonitor, gst_object_unref)
KORVO_DEFINE_UNREF(GstCaps, gst_caps_unref)
KORVO_DEFINE_UNREF(GstMessage, gst_message_unref)
KORVO_DEFINE_UNREF(GstSample, gst_sample_unref)
KORVO_DEFINE_UNREF(GstTagList, gst_tag_list_unref)
KORVO_DEFINE_UNREF(GstStructure, gst_structure_free)
KORVO_DEFINE_UNREF(GstIterator, gst_iterator_free)
KORVO_DEFINE_UNREF(GError, g_error_free)
KORVO_DEFINE_UNREF(gchar, g_free)

#undef KORVO_DEFINE_UNREF

void* RefGstObject(void* object)
{
    return object ? gst_object_ref(object) : nullptr;
}

// Turns a floating reference into an owned one; if the object is no longer floating, it adds a
// reference instead.
void* SinkGstObject(void* object)
{
    return object ? gst_object_ref_sink(object) : nullptr;
}

} // namespace korvo
