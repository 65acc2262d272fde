#include <gst/gst.h>

#ifndef PACKAGE
#define PACKAGE "korvo"
#endif

#include "circbuf/CircBuf.h"
#include "circbuf/CircBufFactory.h"

// Loading the plug-in file registers the time-shift element's factory.
static gboolean PluginInit(GstPlugin* plugin)
{
    return gst_element_register(plugin, korvo::circbuf::kFactoryName, GST_RANK_NONE, KORVO_TYPE_CIRC_BUF);
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, circbuf, "Korvo time-shift circular buffer",
                  PluginInit, "0.1", "Proprietary", "korvo", "https://korvo.invalid/")
