// Entry point of the pcmdest plug-in file: registers the WAV writer element.
#include "wavwriter/PcmDest.h"

#include <gst/gst.h>

namespace {

gboolean PluginInit(GstPlugin* plugin)
{
    return GST_ELEMENT_REGISTER(korvopcmdest, plugin);
}

} // namespace

#ifndef PACKAGE
#define PACKAGE "korvo"
#endif

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, pcmdest, "Korvo WAV writer", PluginInit, "0.1",
                  "Proprietary", "korvo", "https://korvo.invalid/")
