#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

/**
 * SECTION:element-korvopcmdest
 *
 * "Korvo WAV Out": takes raw audio and sends a RIFF WAVE byte stream to a
 * file writer (filesink). Every buffer leaves with its byte position in the
 * file as offset (the header length plus the data passed so far) behind a
 * BYTES segment that places it there. While recording, and again when the
 * stream ends, a BYTES segment at 0 and the header with the lengths written
 * so far go out, then a segment back to the end of the data: filesink seeks
 * back and forth, and a file whose writer dies keeps a header that covers
 * all but the last `header-interval` of audio. The element does no file I/O
 * itself.
 *
 * Example launch line:
 * |[
 * gst-launch-1.0 audiotestsrc num-buffers=100 ! audioconvert ! korvopcmdest ! filesink location=take.wav
 * ]|
 * (load the plug-in first with GST_PLUGIN_PATH pointing at its folder).
 *
 * Chain and serialised events run on the streaming thread; the state change
 * that resets the lengths runs while the pads are inactive, so the lengths
 * need no lock. The one property is read and written under the object lock.
 */
#define GST_TYPE_KORVO_PCM_DEST (gst_korvo_pcm_dest_get_type())
G_DECLARE_FINAL_TYPE(GstKorvoPcmDest, gst_korvo_pcm_dest, GST, KORVO_PCM_DEST, GstElement)
GST_ELEMENT_REGISTER_DECLARE(korvopcmdest);

G_END_DECLS
