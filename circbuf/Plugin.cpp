// Entry point of the circbuf plug-in file: registers the time-shift element.
#include "circbuf/CircBuf.h"

#include <gst/gst.h>

namespace {

gboolean PluginInit(GstPlugin* plugin)
{
    return GST_ELEMENT_REGISTER(korvocircbuf, plugin);
}

} // namespace

#ifndef PACKAGE
#define PACKAGE "korvo"
#endif

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, circbuf, "Korvo time-shift circular buffer",
                  PluginInit, "0.1", "Proprietary", "korvo", "https://korvo.invalid/")
