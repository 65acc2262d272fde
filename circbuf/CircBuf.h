#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

// The time-shift element: stores its input in a ring file and plays it out
// from a task on its source pad, live or from any stored position.
#define KORVO_TYPE_CIRC_BUF (korvo_circ_buf_get_type())
G_DECLARE_FINAL_TYPE(KorvoCircBuf, korvo_circ_buf, KORVO, CIRC_BUF, GstElement)

G_END_DECLS
