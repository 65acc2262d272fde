/*
 * Runs gst_init_check under a once_flag, so simultaneous first callers wait for one attempt and
 * later ones get its stored result, failure included.
 */
#include "audio/GstInit.h"

#include "audio/GstPtr.h"

#include <gst/gst.h>
#include <mutex>

namespace korvo {

bool EnsureGstInitialized()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        GstPtr<GError> error;
        ok = gst_init_check(nullptr, nullptr, OutError(error));
        if (!ok)
            g_warning("GStreamer did not initialise: %s", error ? error->message : "no reason given");
    });
    return ok;
}

} // namespace korvo
