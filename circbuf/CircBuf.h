#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

/**
 * SECTION:element-korvocircbuf
 *
 * "CircBuf", the time-shift element: stores its input in a ring file and
 * plays it out from a task on its source pad, live or from any stored
 * position. Its four properties (buffer-size, quality, paused,
 * position-percent) may change while it plays; its source pad also takes
 * seeks and answers position and duration queries in TIME and PERCENT.
 * CircBufFactory.h describes them. At GST_DEBUG=korvo*:5 it reports state changes, caps, the ring's
 * format and moves of the play position.
 *
 * Example launch line (twenty seconds of tone, delayed by pausing):
 * |[
 * gst-launch-1.0 audiotestsrc is-live=true num-buffers=800 ! audio/x-raw,format=S16LE,rate=44100,channels=2 \
 *     ! korvocircbuf buffer-size=10240000 quality=100 ! autoaudiosink
 * ]|
 * (load the plug-in first with GST_PLUGIN_PATH pointing at its folder).
 */
#define GST_TYPE_KORVO_CIRC_BUF (gst_korvo_circ_buf_get_type())
G_DECLARE_FINAL_TYPE(GstKorvoCircBuf, gst_korvo_circ_buf, GST, KORVO_CIRC_BUF, GstElement)
GST_ELEMENT_REGISTER_DECLARE(korvocircbuf);

G_END_DECLS
