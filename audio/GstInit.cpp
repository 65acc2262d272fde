#include "audio/GstInit.h"

#include <gst/gst.h>
#include <mutex>

namespace korvo {

bool EnsureGstInitialized()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ok = gst_init_check(nullptr, nullptr, &error);
        if (error)
            g_error_free(error);
    });
    return ok;
}

} // namespace korvo
