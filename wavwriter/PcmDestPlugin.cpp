// Entry point of the pcmdest plugin file: registers the WAV writer element.
#include "wavwriter/PcmDestFactory.h"
#include "wavwriter/WavWriterFilter.h"

#include <gst/gst.h>

namespace {

gboolean PluginInit(GstPlugin* plugin)
{
    // Never picked by automatic graph building: the recording branch asks for it by name.
    return gst_element_register(plugin, korvo::kWavWriterFactoryName, GST_RANK_NONE,
                                C_TYPE_WAV_WRITER_FILTER);
}

} // namespace

#ifndef PACKAGE
#define PACKAGE "korvo"
#endif

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, pcmdest, "Korvo WAV writer", PluginInit, "0.1",
                  "Proprietary", "korvo", "https://korvo.invalid/")
